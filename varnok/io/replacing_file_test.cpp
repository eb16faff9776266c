#include "replacing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "file_test_support.h"

namespace {

class ReplacingFile : public in_temp_dir {};

std::string written(const std::string& path, const char* text) {
    replacing_file f;
    std::string fault = open_replacing(f, path);
    if (!fault.empty()) return fault;
    std::fputs(text, f.file);
    return commit_replacing(f);
}

}  // namespace

TEST_F(ReplacingFile, ThroughALinkTheFileItPointsToIsReplacedAndTheLinkKept) {
    std::filesystem::create_directory("data");
    write_file("data/target", "old content\n");
    std::filesystem::create_symlink("data/target", "link");
    EXPECT_EQ(check_replaceable("link"), "");
    EXPECT_EQ(written("link", "new\n"), "");
    EXPECT_TRUE(std::filesystem::is_symlink("link"));
    EXPECT_EQ(file_text("data/target"), "new\n");
    EXPECT_EQ(files_here(), (std::vector<std::string>{"data", "link"}));
}

// A rename would put a plain file where the FIFO (or a device, such as /dev/null) was.
TEST_F(ReplacingFile, AFifoIsWrittenDirectlyAndStays) {
    ASSERT_EQ(mkfifo("fifo", 0600), 0);
    EXPECT_EQ(check_replaceable("fifo"), "");  // without waiting for a reader
    // The reading end open first, so that the writer need not wait; the pipe holds the text.
    int reader = open("fifo", O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(written("fifo", "through the pipe\n"), "");
    char text[64] = {};
    ssize_t n = read(reader, text, sizeof text - 1);
    close(reader);
    EXPECT_EQ(std::string(text, size_t(std::max<ssize_t>(n, 0))), "through the pipe\n");
    struct stat info;
    ASSERT_EQ(stat("fifo", &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_EQ(files_here(), std::vector<std::string>{"fifo"});
}

TEST_F(ReplacingFile, ADirectoryIsRefused) {
    std::filesystem::create_directory("dir");
    EXPECT_EQ(check_replaceable("dir"), "Is a directory");
    EXPECT_EQ(written("dir", "x"), "Is a directory");
    EXPECT_EQ(files_here(), std::vector<std::string>{"dir"});
}
