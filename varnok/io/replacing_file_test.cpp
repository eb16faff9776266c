#include "replacing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>

#include "file_test_support.h"

namespace {

class ReplacingFile : public in_temp_dir {};

// "" when `text` went to `path`, else the reason.
std::string written(const std::string& path, const std::string& text) {
    replacing_file f;
    std::string fault;
    if (!open_replacing(f, path, &fault)) return fault;
    errno = 0;
    bool wrote = std::fputs(text.c_str(), f.file) >= 0;
    int write_error = errno;
    bool committed = commit_replacing(f, &fault);
    EXPECT_EQ(committed, fault.empty());
    // The stream's error flag outlives the write: the commit must not rename the file.
    if (!wrote) {
        EXPECT_FALSE(committed);
        return std::strerror(write_error);
    }
    return fault;
}

std::string replaceable(const std::string& path) {
    std::string fault;
    bool replaceable = check_replaceable(path, &fault);
    EXPECT_EQ(replaceable, fault.empty());
    return fault;
}

mode_t mode_of(const char* path) {
    struct stat info;
    return stat(path, &info) == 0 ? info.st_mode & 07777 : 0;
}

// The umask for one test, put back however it ends.
struct umask_for_test {
    explicit umask_for_test(mode_t mask) : before(umask(mask)) {}
    ~umask_for_test() { umask(before); }
    mode_t before;
};

}  // namespace

TEST_F(ReplacingFile, ThroughALinkTheFileItPointsToIsReplacedAndTheLinkKept) {
    std::filesystem::create_directory("data");
    write_file("data/target", "old content\n");
    std::filesystem::create_symlink("data/target", "link");
    EXPECT_EQ(replaceable("link"), "");
    EXPECT_EQ(written("link", "new\n"), "");
    EXPECT_TRUE(std::filesystem::is_symlink("link"));
    EXPECT_EQ(file_text("data/target"), "new\n");
    EXPECT_EQ(files_here(), (std::vector<std::string>{"data", "link"}));
}

// A rename would put a plain file where the FIFO (or a device, such as /dev/null) was.
TEST_F(ReplacingFile, AFifoIsWrittenDirectlyAndStays) {
    ASSERT_EQ(mkfifo("fifo", 0600), 0);
    EXPECT_EQ(replaceable("fifo"), "");  // without waiting for a reader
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
    EXPECT_EQ(replaceable("dir"), "Is a directory");
    EXPECT_EQ(written("dir", "x"), "Is a directory");
    EXPECT_EQ(files_here(), std::vector<std::string>{"dir"});
}

// A replacement must not make a private file readable by all, nor a shared one private.
TEST_F(ReplacingFile, AnExistingFileKeepsItsModeAndANewOneFollowsTheUmask) {
    umask_for_test mask(022);
    struct {
        const char* name;
        mode_t before;  // 0: no file yet
        mode_t after;
    } cases[] = {
        {"private", 0600, 0600},   {"group", 0640, 0640}, {"shared", 0664, 0664},
        {"read_only", 0444, 0444}, {"new", 0, 0644},
    };
    for (const auto& c : cases) {
        if (c.before) {
            write_file(c.name, "old\n");
            ASSERT_EQ(chmod(c.name, c.before), 0);
            EXPECT_EQ(replaceable(c.name), "") << c.name;
            EXPECT_EQ(mode_of(c.name), c.before) << c.name;  // the probe leaves it be
        }
        EXPECT_EQ(written(c.name, "new\n"), "") << c.name;
        EXPECT_EQ(file_text(c.name), "new\n") << c.name;
        EXPECT_EQ(mode_of(c.name), c.after) << c.name;
    }
    EXPECT_EQ(files_here(),
              (std::vector<std::string>{"group", "new", "private", "read_only", "shared"}));
}

TEST_F(ReplacingFile, AFailedWriteLeavesTheOldFileWholeAndNoTemporaryFile) {
    write_file("kept", "the old content\n");
    ASSERT_EQ(chmod("kept", 0600), 0);
    // A write that fails half-way, on a file size limit.
    std::string fault;
    with_file_size_limit(100, [&] { fault = written("kept", std::string(100000, 'x')); });
    EXPECT_EQ(fault, "File too large");
    EXPECT_EQ(file_text("kept"), "the old content\n");
    EXPECT_EQ(mode_of("kept"), 0600u);
    EXPECT_EQ(files_here(), std::vector<std::string>{"kept"});
}

// A save killed before its commit: the unnamed temporary file goes with the process; a
// named one (a file system without unnamed files) goes at the next save beside it.
TEST_F(ReplacingFile, AKilledSaveLeavesTheOldFileAndNoSaveTakesAFileItDidNotMake) {
    const bool unnamed_files = [] {
        int fd = open(".", O_TMPFILE | O_WRONLY, 0600);
        if (fd >= 0) close(fd);
        return fd >= 0;
    }();
    write_file("kept", "the old content\n");
    // Killed while writing, then once the file is whole and synced but not yet renamed.
    for (bool finished : {false, true}) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            replacing_file f;
            std::string fault;
            if (!open_replacing(f, "kept", &fault)) _exit(1);
            std::fputs("half of the new", f.file);
            std::fflush(f.file);
            if (finished && !finish_replacing(f, &fault)) _exit(1);
            raise(SIGKILL);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(file_text("kept"), "the old content\n");
        if (unnamed_files) {
            EXPECT_EQ(files_here(), std::vector<std::string>{"kept"}) << finished;
        }
    }
    // Names like the fallback's of a process that has ended may be anyone's.
    pid_t child = fork();
    if (child == 0) _exit(0);
    ASSERT_GT(child, 0);
    waitpid(child, nullptr, 0);
    const std::string dead = std::to_string(child);
    std::vector<std::string> left = files_here();
    for (const std::string& name : {"thesis.tex.tmp" + dead + "_0", "notes.md.tmp" + dead + "_3"}) {
        write_file(name, "the user's\n");
        left.push_back(name);
    }
    EXPECT_EQ(written("new.pat", "new\n"), "");
    left.push_back("new.pat");
    std::sort(left.begin(), left.end());
    EXPECT_EQ(files_here(), left);
}

TEST_F(ReplacingFile, AReservationThatDoesNotFitIsRefusedAndOneThatDoesIsCutToTheContent) {
    write_file("kept", "the old content\n");
    std::string fault;
    bool reserved = true;
    with_file_size_limit(1000, [&] {
        replacing_file f;
        if (open_replacing(f, "kept", &fault)) reserved = reserve_replacing(f, 5000, &fault);
    });
    EXPECT_FALSE(reserved);
    EXPECT_EQ(fault, "File too large");
    EXPECT_EQ(files_here(), std::vector<std::string>{"kept"});
    EXPECT_EQ(file_text("kept"), "the old content\n");

    replacing_file f;
    ASSERT_TRUE(open_replacing(f, "kept", &fault)) << fault;
    ASSERT_TRUE(reserve_replacing(f, 1 << 20, &fault)) << fault;
    std::fputs("new\n", f.file);
    ASSERT_TRUE(commit_replacing(f, &fault)) << fault;
    EXPECT_EQ(file_text("kept"), "new\n");
    EXPECT_EQ(std::filesystem::file_size("kept"), 4u);
}
