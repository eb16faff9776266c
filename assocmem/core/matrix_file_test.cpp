#include "matrix_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "temp_dir.h"

namespace {

// Binary mode keeps each CR LF as the two bytes the file holds. A file that is missing gives an
// empty string, just as an empty one does.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct MatrixFile : testing::Test {
    bam_parameters params_;
    // Has no initialisers of its own, so its cells are indeterminate until SetUp clears them;
    // params_ starts at 12 x 12 for both vectors by its defaults.
    bam_memory memory_;
    temp_dir dir_;
    void SetUp() override { clear_memory(memory_); }
    std::string path(const char* name) { return dir_ / name; }
    // The names in the test's directory, sorted.
    std::vector<std::string> files_left() {
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(dir_.path))
            left.push_back(entry.path().filename().string());
        std::sort(left.begin(), left.end());
        return left;
    }
    // Loads `text` from a file over a BAM of shapes a x a and b x b.
    load_result load(const std::string& text, int a = 5, int b = 6) {
        // Only the shape is set here. The cells and vectors stay as the test left them, so values
        // planted before the call show whether the load touched them.
        set_dimensions(params_, a, a, b, b);
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before it is read.
        std::ofstream(path("in.txt"), std::ios::binary) << text;
        return load_matrix_file(path("in.txt"), params_, memory_);
    }
};

TEST_F(MatrixFile, SaveWritesCrLfBeforeEachCellAndNoneAtTheEnd) {
    set_dimensions(params_, 2, 1, 1, 1);
    memory_.xty[0][0] = 1;
    memory_.xty[1][0] = -1;
    memory_.xty[0][1] = 9;  // outside the block in use
    ASSERT_EQ(save_matrix_file(path("m.txt"), params_, memory_), save_failure::none);
    EXPECT_EQ(slurp(path("m.txt")), "2 1 1 1\r\n1\r\n-1");
}

TEST_F(MatrixFile, DefaultShapeSavesTwentyThousandCellLinesAndReadsBack) {
    init_parameters(params_);
    for (int i = 0; i < max_cells; ++i)
        for (int j = 0; j < max_cells; ++j)
            memory_.xty[i][j] = int16_t((i * 331 + j * 7) % 65536 - 32768);
    ASSERT_EQ(save_matrix_file(path("m.txt"), params_, memory_), save_failure::none);
    std::string text = slurp(path("m.txt"));
    // Starts at 1 because the last line has no line feed to count: one header line and 144 * 144 =
    // 20736 cells.
    size_t lines = 1;
    for (char c : text) lines += c == '\n';
    EXPECT_EQ(lines, 1u + 20736u);
    EXPECT_NE(text.back(), '\n');

    static bam_memory saved;
    // The load overwrites memory_, so the comparison needs this copy. It also sets 5 x 5 and 6 x 6
    // first, so the 12s checked below can only come from the file.
    saved = memory_;
    EXPECT_EQ(load(text).failure, load_failure::none);
    EXPECT_EQ(params_.a_width, 12);
    EXPECT_EQ(params_.b_height, 12);
    for (int i = 0; i < max_cells; ++i)
        for (int j = 0; j < max_cells; ++j) ASSERT_EQ(memory_.xty[i][j], saved.xty[i][j]);
}

// Each text holds the header 2 1 1 2 and the cells 1, -1, 7, -32768. A has 2 cells and B has 2, so
// the first two numbers fill xty[0] and the next two xty[1]; in the third text, 99 and junk come
// after the fourth cell and are not read.
TEST_F(MatrixFile, ReadingToleratesAnyWhiteSpaceAndIgnoresWhatFollows) {
    const char* texts[] = {
        "2 1 1 2\r\n1\r\n-1\r\n7\r\n-32768",
        "2 1 1 2\n1\n-1\n7\n-32768\n",
        "2\t1 1 2 1 -1\n  7 -32768 99 junk",
        "\n\n2 1\n1 2\n1 -1 7 -32768",
    };
    for (const char* text : texts) {
        EXPECT_EQ(load(text).failure, load_failure::none);
        EXPECT_EQ(params_.a_width, 2);
        EXPECT_EQ(params_.a_height, 1);
        EXPECT_EQ(params_.b_width, 1);
        EXPECT_EQ(params_.b_height, 2);
        EXPECT_EQ(memory_.xty[0][0], 1);
        EXPECT_EQ(memory_.xty[0][1], -1);
        EXPECT_EQ(memory_.xty[1][0], 7);
        EXPECT_EQ(memory_.xty[1][1], -32768);
        EXPECT_EQ(memory_.xty[2][0], 0);
    }
}

// A pattern file, a file cut short or one with a token that is no number is
// refused whole: the BAM keeps its shape, its cells and its vectors.
TEST_F(MatrixFile, FileThatIsNotWholeLeavesTheBamAsItWas) {
    struct Case {
        const char* text;
        load_failure failure;
        // Starts from the current 5, 5, 6, 6 and is overwritten number by number: "2 x 1 2" stops
        // at x and gives 2, 5, 6, 6, the later numbers being lost.
        int shape[4];  // as far as the header went
        // Counts the numbers before the stop. "5x" yields its 5 before the x stops the next read,
        // giving 2 with the 4 before it; "1.5" yields 1 and stops at the point.
        int cells_read;
        // Stays false when the header itself is broken, since the loader reports it only once it
        // has read cells. A lone '-' at the end of the file counts as a bad token, and junk right
        // after the header keeps the file from passing as a header alone.
        bool bad_token;
    } cases[] = {
        {"", load_failure::no_header, {5, 5, 6, 6}, 0, false},
        {"2 1", load_failure::no_header, {2, 1, 6, 6}, 0, false},
        {"2 x 1 2\n4", load_failure::no_header, {2, 5, 6, 6}, 0, false},
        {"\x01\xff 2 1 1 2", load_failure::no_header, {5, 5, 6, 6}, 0, false},
        {"hdr 4 7 5\n0 1 1 0", load_failure::no_header, {5, 5, 6, 6}, 0, false},
        {"2 1 1 2\r\n4\r\n5", load_failure::cells_missing, {2, 1, 1, 2}, 2, false},
        {"2 1 1 2\n4\n5\n6\n", load_failure::cells_missing, {2, 1, 1, 2}, 3, false},
        {"2 1 1 2\n4\n5x\n6", load_failure::cells_missing, {2, 1, 1, 2}, 2, true},
        {"2 1 1 2\n4\n+5\n6", load_failure::cells_missing, {2, 1, 1, 2}, 1, true},
        {"2 1 1 2\n4\n- 5\n6", load_failure::cells_missing, {2, 1, 1, 2}, 1, true},
        {"2 1 1 2\n1.5\n6\n7", load_failure::cells_missing, {2, 1, 1, 2}, 1, true},
        {"2 1 1 2\n4\n5\n6\n-", load_failure::cells_missing, {2, 1, 1, 2}, 3, true},
        {"2 1 1 2 junk", load_failure::cells_missing, {2, 1, 1, 2}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Planted anew for each case. A load that went through would overwrite or clear all three,
        // as both matrix cells lie in the 2 x 2 block of the texts.
        memory_.xty[0][0] = memory_.xty[1][1] = memory_.vector_b[0] = 9;
        load_result loaded = load(c.text);
        EXPECT_EQ(loaded.failure, c.failure);
        for (int n = 0; n < 4; ++n) EXPECT_EQ(loaded.shape[n], c.shape[n]);
        EXPECT_EQ(loaded.cells_read, c.cells_read);
        EXPECT_EQ(loaded.bad_token, c.bad_token);
        EXPECT_EQ(params_.a_width, 5);
        EXPECT_EQ(params_.b_height, 6);
        EXPECT_EQ(params_.a_size, 25);
        EXPECT_EQ(memory_.xty[0][0], 9);
        EXPECT_EQ(memory_.xty[1][1], 9);
        EXPECT_EQ(memory_.vector_b[0], 9);
    }
}

TEST_F(MatrixFile, FileOfTheHeaderAloneGivesAnAllZeroMatrix) {
    for (const char* text : {"2 1 1 2", "2 1 1 2\r\n"}) {
        SCOPED_TRACE(text);
        // Cell [100][100] is far outside the 2 x 2 block, so its zero shows that the whole matrix
        // is cleared and not just the part in use.
        memory_.xty[0][0] = memory_.xty[100][100] = memory_.vector_a[0] = 9;
        load_result loaded = load(text);
        EXPECT_EQ(loaded.failure, load_failure::none);
        EXPECT_EQ(params_.a_width, 2);
        EXPECT_EQ(params_.b_size, 2);
        EXPECT_EQ(memory_.xty[0][0], 0);
        EXPECT_EQ(memory_.xty[100][100], 0);
        EXPECT_EQ(memory_.vector_a[0], 0);
    }
}

TEST_F(MatrixFile, NumbersBeyondSixteenBitsAreTakenAsTheNearestValue) {
    // The 26 digits stick at the bound of add_digit and are then cut to 32767, and -40000 becomes
    // -32768. A shape is judged after this cut, so it is refused for its size and not as
    // unreadable.
    load_result loaded = load("99999999999999999999999999 -40000 1 1\n32768 -32769 1", 1, 1);
    EXPECT_EQ(loaded.failure, load_failure::shape_does_not_fit);
    EXPECT_EQ(loaded.shape[0], 32767);
    EXPECT_EQ(loaded.shape[1], -32768);
    EXPECT_EQ(load("2 1 1 1\n32768\n-99999999999999999999999999999").failure, load_failure::none);
    EXPECT_EQ(memory_.xty[0][0], 32767);
    EXPECT_EQ(memory_.xty[1][0], -32768);
}

TEST_F(MatrixFile, LoadReplacesTheWholeMatrixAndClearsTheVectors) {
    // These cells lie outside both the 5 x 5 and 6 x 6 shape set before the load and the new one,
    // so a load that cleared only a block in use would leave them.
    memory_.xty[0][0] = memory_.xty[100][100] = 9;
    memory_.vector_a[0] = memory_.vector_b[143] = 1;
    ASSERT_EQ(load("2 1 1 2\n1 2 3 4").failure, load_failure::none);
    EXPECT_EQ(params_.a_width, 2);
    EXPECT_EQ(params_.b_height, 2);
    EXPECT_EQ(params_.a_size, 2);
    EXPECT_EQ(params_.b_size, 2);
    EXPECT_EQ(memory_.xty[1][1], 4);
    EXPECT_EQ(memory_.xty[100][100], 0);
    EXPECT_EQ(memory_.vector_a[0], 0);
    EXPECT_EQ(memory_.vector_b[143], 0);
}

TEST_F(MatrixFile, FailedLoadSaysWhyAndLeavesTheBamAsItWas) {
    // On Linux a directory can be opened for reading and fails at the first read, so this case
    // reaches the stream error check and not the failed open.
    mkdir(path("sub").c_str(), 0755);
    // B would have 13 * 12 = 156 cells, over the limit of 144. The header is judged before any
    // cell is read, so the missing cells do not matter.
    std::ofstream(path("large.txt")) << "12 12 13 12\n1 2 3";
    struct Case {
        std::string name;
        load_failure failure;
        int shape[4];
    } cases[] = {
        {path("missing.txt"), load_failure::cannot_open, {3, 2, 1, 4}},
        {"", load_failure::cannot_open, {3, 2, 1, 4}},
        {path("sub"), load_failure::cannot_open, {3, 2, 1, 4}},
        {path("large.txt"), load_failure::shape_does_not_fit, {12, 12, 13, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_dimensions(params_, 3, 2, 1, 4);
        memory_.xty[0][0] = memory_.vector_a[0] = 5;
        load_result loaded = load_matrix_file(c.name, params_, memory_);
        EXPECT_EQ(loaded.failure, c.failure);
        for (int n = 0; n < 4; ++n) EXPECT_EQ(loaded.shape[n], c.shape[n]);
        EXPECT_EQ(params_.a_width, 3);
        EXPECT_EQ(params_.b_size, 4);
        EXPECT_EQ(memory_.xty[0][0], 5);
        EXPECT_EQ(memory_.vector_a[0], 5);
    }
}

TEST_F(MatrixFile, SaveReplacesAnExistingFileAndKeepsItsMode) {
    set_dimensions(params_, 1, 1, 1, 1);
    for (mode_t mode : {0640, 0600, 0604}) {  // a private file stays private
        SCOPED_TRACE(mode);
        // Longer than the 11 bytes that replace it, so a save that wrote over the file in place
        // without cutting it would leave a tail.
        std::ofstream(path("m.txt")) << "old contents that are longer than the new ones";
        chmod(path("m.txt").c_str(), mode);
        memory_.xty[0][0] = -3;
        ASSERT_EQ(save_matrix_file(path("m.txt"), params_, memory_), save_failure::none);
        EXPECT_EQ(slurp(path("m.txt")), "1 1 1 1\r\n-3");
        struct stat st;
        stat(path("m.txt").c_str(), &st);
        EXPECT_EQ(st.st_mode & 07777, mode);
    }
    // 0666 less 027 gives 0640. The umask belongs to the whole process, so it is put back before
    // the assertion, which would leave the test on failure.
    mode_t before = umask(027);  // a new file as plain creation would make it
    save_failure saved = save_matrix_file(path("new.txt"), params_, memory_);
    umask(before);
    ASSERT_EQ(saved, save_failure::none);
    struct stat st;
    stat(path("new.txt").c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// Only root may give a file to another owner; for anyone else the file becomes theirs.
TEST_F(MatrixFile, SaveAsRootKeepsTheOwnerAndGroup) {
    if (geteuid() != 0) GTEST_SKIP() << "only root may keep another user's file theirs";
    set_dimensions(params_, 1, 1, 1, 1);
    std::ofstream(path("m.txt")) << "old";
    // Owner and group differ from each other and from root's 0, so a swapped or a lost id would
    // show.
    ASSERT_EQ(chown(path("m.txt").c_str(), 65534, 65533), 0);
    chmod(path("m.txt").c_str(), 0600);
    ASSERT_EQ(save_matrix_file(path("m.txt"), params_, memory_), save_failure::none);
    struct stat st;
    stat(path("m.txt").c_str(), &st);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65533u);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(slurp(path("m.txt")), "1 1 1 1\r\n0");
}

// What each sync of a save saw: the synced file, and which file the target
// name held at that moment.
struct sync_seen {
    // Inode numbers identify a file whatever its name, even while it has none.
    ino_t synced;
    bool directory;
    // 0 when the target did not exist at that moment.
    ino_t target_then;
    std::vector<std::string> names_then;  // in the target's directory, sorted
};
// A sync_routine is a plain function pointer and can carry no state, so the recorder keeps its log
// and settings in these globals. They outlast a test: clear or set them before each use.
std::vector<sync_seen> syncs_seen;
std::string watched_target;
int sync_error = 0;  // what a sync of a plain file fails with, or 0

// Records the state and syncs nothing. The target is looked up by name at each call, which tells
// whether the rename has happened yet.
int watching_sync(int fd) {
    struct stat synced, target;
    fstat(fd, &synced);
    ino_t then = stat(watched_target.c_str(), &target) == 0 ? target.st_ino : 0;
    std::vector<std::string> names;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(watched_target).parent_path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    syncs_seen.push_back({synced.st_ino, S_ISDIR(synced.st_mode), then, names});
    // Directories are exempt, so an error set here hits the sync before the rename and never the
    // one after it.
    if (sync_error != 0 && !S_ISDIR(synced.st_mode)) {
        errno = sync_error;
        return -1;
    }
    return 0;
}

ino_t inode_of(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// A power loss right after a save keeps the new file: it reaches the disk
// before it takes the name, and the directory with the name after.
TEST_F(MatrixFile, SaveSyncsTheFileBeforeTheRenameAndTheDirectoryAfter) {
    std::ofstream(path("m.bam")) << "old";
    ino_t old_file = inode_of(path("m.bam"));
    watched_target = path("m.bam");
    syncs_seen.clear();
    sync_error = 0;
    ASSERT_EQ(save_matrix_file(path("m.bam"), params_, memory_, watching_sync), save_failure::none);
    ino_t new_file = inode_of(path("m.bam"));
    // The new file is made while the old one still exists, so the two cannot share an inode
    // number; equal numbers would mean the old file was written in place.
    ASSERT_NE(new_file, old_file);
    // First the file, while the target name still leads to the old one, then the directory, once
    // the name leads to the new one.
    ASSERT_EQ(syncs_seen.size(), 2u);
    EXPECT_EQ(syncs_seen[0].synced, new_file);
    EXPECT_FALSE(syncs_seen[0].directory);
    EXPECT_EQ(syncs_seen[0].target_then, old_file);
    EXPECT_EQ(syncs_seen[1].synced, inode_of(dir_.path));
    EXPECT_TRUE(syncs_seen[1].directory);
    EXPECT_EQ(syncs_seen[1].target_then, new_file);
}

TEST_F(MatrixFile, FailedSyncLeavesTheOldFileWholeAndNoTemporary) {
    std::ofstream(path("old.bam")) << "kept";
    watched_target = path("old.bam");
    syncs_seen.clear();
    sync_error = EIO;
    save_failure to_old = save_matrix_file(path("old.bam"), params_, memory_, watching_sync);
    save_failure to_new = save_matrix_file(path("new.bam"), params_, memory_, watching_sync);
    // Reset before the checks, as the global would make later saves through the recorder fail too.
    sync_error = 0;
    EXPECT_EQ(to_old, save_failure::write_error);
    EXPECT_EQ(to_new, save_failure::write_error);
    // One sync for each save: a failed one ends the save before the rename, and the directory is
    // synced only after that.
    EXPECT_EQ(syncs_seen.size(), 2u);  // the files', no directory's
    EXPECT_EQ(slurp(path("old.bam")), "kept");
    EXPECT_EQ(files_left(), std::vector<std::string>{"old.bam"});
}

// Where the file system has unnamed files, the new file has no name until it is
// whole and synced, so a save killed before then (kill -9) leaves nothing.
TEST_F(MatrixFile, SaveNamesNothingBeforeTheFileIsWhole) {
    // Asks the file system itself, since without unnamed files the save falls back to a named
    // temporary, which the check of names_then would find. The probe vanishes when closed.
    int probe = open(dir_.path.c_str(), O_TMPFILE | O_WRONLY, 0600);
    if (probe < 0) GTEST_SKIP() << "this file system has no unnamed files";
    close(probe);
    std::ofstream(path("m.bam")) << "old";
    watched_target = path("m.bam");
    syncs_seen.clear();
    sync_error = 0;
    ASSERT_EQ(save_matrix_file(path("m.bam"), params_, memory_, watching_sync), save_failure::none);
    ASSERT_EQ(syncs_seen.size(), 2u);
    EXPECT_EQ(syncs_seen[0].names_then, std::vector<std::string>{"m.bam"});
    EXPECT_EQ(files_left(), std::vector<std::string>{"m.bam"});
}

// A name like the temporaries' own, even of a process that has ended, may be a user's file:
// a save takes nothing it did not make.
TEST_F(MatrixFile, SaveKeepsFilesNamedLikeTemporariesOfEndedProcesses) {
    pid_t child = fork();
    // _exit skips destructors and exit handlers, so the child cannot clean up the directory or the
    // test state it shares a copy of.
    if (child == 0) _exit(0);
    // Must come before the wait: waitpid given -1 would wait for any child.
    ASSERT_GT(child, 0);
    waitpid(child, nullptr, 0);  // its pid now names no process
    const std::string dead = "old.bam.tmp" + std::to_string(child) + "_0";
    const std::string notes = "notes.md.tmp" + std::to_string(child) + "_3";
    for (const std::string& name : {dead, notes}) std::ofstream(path(name.c_str())) << "left";
    ASSERT_EQ(save_matrix_file(path("new.bam"), params_, memory_), save_failure::none);
    std::vector<std::string> expected = {"new.bam", dead, notes};
    // files_left returns sorted names, so the expected ones need the same order.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(files_left(), expected);
}

TEST_F(MatrixFile, SaveThroughALinkWritesTheFileItPointsTo) {
    set_dimensions(params_, 1, 1, 1, 1);
    std::ofstream(path("real.txt")) << "old";
    // A relative link is resolved from the directory that holds it, not from the working
    // directory, so real.txt is found beside it.
    ASSERT_EQ(symlink("real.txt", path("link.txt").c_str()), 0);
    ASSERT_EQ(save_matrix_file(path("link.txt"), params_, memory_), save_failure::none);
    struct stat st;
    // lstat looks at the link itself, where stat would follow it and report a plain file even if
    // the link were intact.
    lstat(path("link.txt").c_str(), &st);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(slurp(path("real.txt")), "1 1 1 1\r\n0");
}

TEST_F(MatrixFile, FailedSaveLeavesNothingBehind) {
    set_dimensions(params_, 1, 1, 1, 1);
    mkdir(path("sub").c_str(), 0755);
    std::ofstream(path("sub/keep")) << "x";
    // Longer than the 255 bytes a name may have on common file systems. It must be refused before
    // anything is written, although an unnamed file could still be created.
    const std::string too_long = path(std::string(300, 'n').c_str());
    ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);  // stands for a device: never replaced
    for (const std::string& name :
         {path("sub"), path("missing/m.txt"), std::string(), too_long, path("fifo")})
        EXPECT_EQ(save_matrix_file(name, params_, memory_), save_failure::cannot_create) << name;
    // 13 * 12 = 156 cells exceed 144, so write_matrix refuses before its first byte. Creating the
    // file does not look at the shape, hence write_error and not cannot_create.
    set_dimensions(params_, 13, 12, 1, 1);  // a shape no write takes: fails once created
    EXPECT_EQ(save_matrix_file(path("m.txt"), params_, memory_), save_failure::write_error);
    EXPECT_EQ(slurp(path("sub/keep")), "x");
    struct stat st;
    ASSERT_EQ(lstat(path("fifo").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(files_left(), (std::vector<std::string>{"fifo", "sub"}));  // no temporaries
}

// The program ignores SIGXFSZ, so a write past the file-size limit fails with
// EFBIG once the temporary file exists; the target, new or old, is left as it was.
TEST_F(MatrixFile, SaveBeyondTheFileSizeLimitLeavesNothingBehind) {
    std::ofstream(path("old.bam")) << "kept";
    // The signal's default action would end the test process at the first write over the limit.
    auto* before = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit;
    getrlimit(RLIMIT_FSIZE, &limit);
    rlimit small = limit;
    // Only the soft limit is lowered; with the hard one unchanged, an ordinary user may raise it
    // again. All cells are 0 and take 3 bytes each, so the file needs 11 + 20736 * 3 = 62219
    // bytes.
    small.rlim_cur = 4096;  // the default shape writes about 60 kB
    setrlimit(RLIMIT_FSIZE, &small);
    save_failure to_new = save_matrix_file(path("new.bam"), params_, memory_);
    save_failure to_old = save_matrix_file(path("old.bam"), params_, memory_);
    // Lifted before the checks, whose own output would fall under the limit if it went to a file.
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, before);
    EXPECT_EQ(to_new, save_failure::write_error);
    EXPECT_EQ(to_old, save_failure::write_error);
    EXPECT_EQ(slurp(path("old.bam")), "kept");
    EXPECT_EQ(files_left(), std::vector<std::string>{"old.bam"});
}

// A pipe whose reader has gone refuses every write, as a full disk does.
TEST_F(MatrixFile, WriteReportsAFailedWrite) {
    set_dimensions(params_, 12, 12, 12, 12);
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    close(ends[0]);
    // Without this the first write to the broken pipe would kill the process instead of failing
    // with EPIPE.
    auto* before = std::signal(SIGPIPE, SIG_IGN);
    std::FILE* gone = fdopen(ends[1], "w");
    ASSERT_NE(gone, nullptr);
    bool ok = write_matrix(gone, params_, memory_);
    // A buffered stream may accept text and fail only when it is passed on, so the flush belongs
    // to the result. It stands before `&& ok` so that it runs even after a failed write.
    ok = std::fflush(gone) == 0 && ok;
    std::fclose(gone);
    std::signal(SIGPIPE, before);
    EXPECT_FALSE(ok);
}

}  // namespace
