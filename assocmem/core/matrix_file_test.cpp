#include "matrix_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "temp_dir.h"

namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct MatrixFile : testing::Test {
    bam_parameters params_;
    bam_memory memory_;
    temp_dir dir_;
    void SetUp() override { clear_memory(memory_); }
    std::string path(const char* name) { return dir_ / name; }
    // Reads `text` as load does: header over `shape`, then the cells of that shape.
    std::unique_ptr<loaded_matrix> read(const std::string& text, int16_t a = 5, int16_t b = 6) {
        auto loaded = std::make_unique<loaded_matrix>();
        *loaded = {};
        std::FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
        if (text.empty()) f = std::fopen("/dev/null", "r");
        matrix_reader reader{f};
        int16_t* s = loaded->shape;
        s[0] = a, s[1] = a, s[2] = b, s[3] = b;
        read_shape(reader, s);
        read_cells(reader, s[0] * s[1], s[2] * s[3], loaded->xty);
        std::fclose(f);
        return loaded;
    }
};

TEST_F(MatrixFile, SaveWritesCrLfBeforeEachCellAndNoneAtTheEnd) {
    set_dimensions(params_, 2, 1, 1, 1);
    memory_.xty[0][0] = 1;
    memory_.xty[1][0] = -1;
    memory_.xty[0][1] = 9;  // outside the block in use
    ASSERT_TRUE(save_matrix_file(path("m.txt"), params_, memory_));
    EXPECT_EQ(slurp(path("m.txt")), "2 1 1 1\r\n1\r\n-1");
}

TEST_F(MatrixFile, DefaultShapeSavesTwentyThousandCellLinesAndReadsBack) {
    init_parameters(params_);
    for (int i = 0; i < max_cells; ++i)
        for (int j = 0; j < max_cells; ++j)
            memory_.xty[i][j] = int16_t((i * 331 + j * 7) % 65536 - 32768);
    ASSERT_TRUE(save_matrix_file(path("m.txt"), params_, memory_));
    std::string text = slurp(path("m.txt"));
    size_t lines = 1;
    for (char c : text) lines += c == '\n';
    EXPECT_EQ(lines, 1u + 20736u);
    EXPECT_NE(text.back(), '\n');

    auto loaded = read(text);
    EXPECT_EQ(loaded->shape[0], 12);
    EXPECT_EQ(loaded->shape[3], 12);
    for (int i = 0; i < max_cells; ++i)
        for (int j = 0; j < max_cells; ++j) ASSERT_EQ(loaded->xty[i][j], memory_.xty[i][j]);
}

TEST_F(MatrixFile, ReadingToleratesAnyWhiteSpaceAndIgnoresWhatFollows) {
    const char* texts[] = {
        "2 1 1 2\r\n1\r\n-1\r\n7\r\n-32768",
        "2 1 1 2\n1\n-1\n7\n-32768\n",
        "2\t1 1 2 1 -1\n  7 -32768 99 junk",
        "\n\n2 1\n1 2\n1 -1 7 -32768",
    };
    for (const char* text : texts) {
        auto loaded = read(text);
        EXPECT_EQ(loaded->shape[0], 2);
        EXPECT_EQ(loaded->shape[1], 1);
        EXPECT_EQ(loaded->shape[2], 1);
        EXPECT_EQ(loaded->shape[3], 2);
        EXPECT_EQ(loaded->xty[0][0], 1);
        EXPECT_EQ(loaded->xty[0][1], -1);
        EXPECT_EQ(loaded->xty[1][0], 7);
        EXPECT_EQ(loaded->xty[1][1], -32768);
        EXPECT_EQ(loaded->xty[2][0], 0);
    }
}

TEST_F(MatrixFile, EarlyEndOrABadTokenLeavesTheRestUnread) {
    struct Case {
        const char* text;
        int shape[4];
        int cells[4];  // xty[0][0], [0][1], [1][0], [1][1]
    } cases[] = {
        {"", {5, 5, 6, 6}, {0, 0, 0, 0}},
        {"2 1", {2, 1, 6, 6}, {0, 0, 0, 0}},
        {"2 1 1 2", {2, 1, 1, 2}, {0, 0, 0, 0}},
        {"2 1 1 2\r\n4\r\n5", {2, 1, 1, 2}, {4, 5, 0, 0}},
        {"2 1 1 2\n4\n5x\n6", {2, 1, 1, 2}, {4, 5, 0, 0}},
        {"2 1 1 2\n4\n+5\n6", {2, 1, 1, 2}, {4, 0, 0, 0}},
        {"2 1 1 2\n4\n- 5\n6", {2, 1, 1, 2}, {4, 0, 0, 0}},
        {"2 x 1 2\n4", {2, 5, 6, 6}, {0, 0, 0, 0}},
        {"2 1 1 2\n1.5\n6\n7", {2, 1, 1, 2}, {1, 0, 0, 0}},
        {"\x01\xff 2 1 1 2", {5, 5, 6, 6}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto loaded = read(c.text);
        for (int n = 0; n < 4; ++n) EXPECT_EQ(loaded->shape[n], c.shape[n]);
        EXPECT_EQ(loaded->xty[0][0], c.cells[0]);
        EXPECT_EQ(loaded->xty[0][1], c.cells[1]);
        EXPECT_EQ(loaded->xty[1][0], c.cells[2]);
        EXPECT_EQ(loaded->xty[1][1], c.cells[3]);
    }
}

TEST_F(MatrixFile, NumbersBeyondSixteenBitsAreTakenAsTheNearestValue) {
    auto loaded = read("99999999999999999999999999 -40000 1 1\n32768 -32769 1", 1, 1);
    EXPECT_EQ(loaded->shape[0], 32767);
    EXPECT_EQ(loaded->shape[1], -32768);
    auto cells = read("2 1 1 1\n32768\n-99999999999999999999999999999");
    EXPECT_EQ(cells->xty[0][0], 32767);
    EXPECT_EQ(cells->xty[1][0], -32768);
}

TEST_F(MatrixFile, AdoptingReplacesTheWholeMatrixAndClearsTheVectors) {
    auto loaded = read("2 1 1 2\n1 2 3 4");
    memory_.xty[0][0] = memory_.xty[100][100] = 9;
    memory_.vector_a[0] = memory_.vector_b[143] = 1;
    adopt_matrix(*loaded, params_, memory_);
    EXPECT_EQ(params_.a_width, 2);
    EXPECT_EQ(params_.b_height, 2);
    EXPECT_EQ(params_.a_size, 2);
    EXPECT_EQ(params_.b_size, 2);
    EXPECT_EQ(memory_.xty[1][1], 4);
    EXPECT_EQ(memory_.xty[100][100], 0);
    EXPECT_EQ(memory_.vector_a[0], 0);
    EXPECT_EQ(memory_.vector_b[143], 0);
}

TEST_F(MatrixFile, SaveReplacesAnExistingFileAndKeepsItsMode) {
    set_dimensions(params_, 1, 1, 1, 1);
    std::ofstream(path("m.txt")) << "old contents that are longer than the new ones";
    chmod(path("m.txt").c_str(), 0640);
    memory_.xty[0][0] = -3;
    ASSERT_TRUE(save_matrix_file(path("m.txt"), params_, memory_));
    EXPECT_EQ(slurp(path("m.txt")), "1 1 1 1\r\n-3");
    struct stat st;
    stat(path("m.txt").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(MatrixFile, SaveThroughALinkWritesTheFileItPointsTo) {
    set_dimensions(params_, 1, 1, 1, 1);
    std::ofstream(path("real.txt")) << "old";
    ASSERT_EQ(symlink("real.txt", path("link.txt").c_str()), 0);
    ASSERT_TRUE(save_matrix_file(path("link.txt"), params_, memory_));
    struct stat st;
    lstat(path("link.txt").c_str(), &st);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(slurp(path("real.txt")), "1 1 1 1\r\n0");
}

TEST_F(MatrixFile, FailedSaveLeavesNothingBehind) {
    set_dimensions(params_, 1, 1, 1, 1);
    mkdir(path("sub").c_str(), 0755);
    std::ofstream(path("sub/keep")) << "x";
    EXPECT_FALSE(save_matrix_file(path("sub"), params_, memory_));
    EXPECT_FALSE(save_matrix_file(path("missing/m.txt"), params_, memory_));
    EXPECT_FALSE(save_matrix_file("", params_, memory_));
    EXPECT_FALSE(save_matrix_file(path(std::string(300, 'n').c_str()), params_, memory_));
    EXPECT_FALSE(save_matrix_file("/dev/null", params_, memory_));  // never replace a device
    EXPECT_EQ(slurp(path("sub/keep")), "x");
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"sub"});  // no temporaries
}

TEST_F(MatrixFile, WriteReportsAFullDevice) {
    set_dimensions(params_, 12, 12, 12, 12);
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    bool ok = write_matrix(full, params_, memory_);
    ok = std::fflush(full) == 0 && ok;
    std::fclose(full);
    EXPECT_FALSE(ok);
}

}  // namespace
