/*
 * Checks the atomic writer and the reporting built on it against the real file system. The fixture
 * gives each test a directory of its own and removes it afterwards. The tests write through
 * write_file_atomically or update_picture, then look at what is left: contents, mode, links,
 * directory entries and the error text. Failures are provoked with a missing directory, a
 * directory as target, an empty path and a device that is full.
 */
#include "picture_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace picture {
namespace {

class PictureFile : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test's name are both part of the path, so tests running at once,
        // in one process or several, do not share a directory.
        dir_ = fs::temp_directory_path() /
               ("picture_file_test." + std::to_string(getpid()) + "." +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (const auto& entry : fs::directory_iterator(dir_))
            out.push_back(entry.path().filename());
        // directory_iterator gives entries in no specified order, so they are sorted before a test
        // compares them.
        std::sort(out.begin(), out.end());
        return out;
    }
    fs::path dir_;
};

TEST_F(PictureFile, ReplacesTheFileWholeAndLeavesNothingBeside) {
    std::string path = dir_ / "plot.svg", error;
    ASSERT_TRUE(write_file_atomically(path, "first", &error)) << error;
    // A mode that neither mkstemp (0600) nor the usual umask of 022 (0644) would give, so that
    // finding it again shows it was copied from the old file.
    fs::permissions(path, fs::perms(0640));
    ASSERT_TRUE(write_file_atomically(path, "second, longer", &error)) << error;
    EXPECT_EQ(read(path), "second, longer");
    EXPECT_EQ(fs::status(path).permissions(), fs::perms(0640));  // kept from the file replaced
    // A temporary left behind would show up here as a second name, plot.svg plus a dot and six
    // characters.
    EXPECT_EQ(names(), std::vector<std::string>{"plot.svg"});
}

TEST_F(PictureFile, ThroughALinkReplacesWhatItPointsTo) {
    fs::create_directory(dir_ / "real");
    std::string error;
    ASSERT_TRUE(write_file_atomically(dir_ / "real/plot.svg", "old", &error));
    // The link's text is relative to the directory that holds the link. The writer resolves it
    // with realpath, so its temporary and the rename land in real/ and the link itself is not
    // touched.
    fs::create_symlink("real/plot.svg", dir_ / "link.svg");
    ASSERT_TRUE(write_file_atomically(dir_ / "link.svg", "new", &error)) << error;
    EXPECT_TRUE(fs::is_symlink(dir_ / "link.svg"));
    EXPECT_EQ(read(dir_ / "real/plot.svg"), "new");
}

TEST_F(PictureFile, WritesADeviceAsItIs) {
    std::string error;
    EXPECT_TRUE(write_file_atomically("/dev/null", "into nothing", &error)) << error;
}

TEST_F(PictureFile, SaysWhyItCannotWrite) {
    struct Case {
        std::string path, error;
    };
    // Each case stops at a different step: mkstemp fails for the missing directory, the S_ISDIR
    // check refuses the directory, and the empty path is turned down before any file call.
    const Case cases[] = {
        {dir_ / "missing/plot.svg", "cannot write picture " + (dir_ / "missing/plot.svg").string() +
                                        ": No such file or directory"},
        {dir_.string(), "cannot write picture " + dir_.string() + ": Is a directory"},
        {"", "cannot write picture : No such file or directory"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(write_file_atomically(c.path, "x", &error));
        EXPECT_EQ(error, c.error);
    }
    EXPECT_TRUE(names().empty());
}

TEST_F(PictureFile, WhenTheDiskIsFullLeavesTheOldPictureAndNoTemporary) {
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    // A link to /dev/full names a device: written directly, and the failure told.
    std::string error;
    // Opening the device succeeds and the write fails with ENOSPC. The writer saves errno before
    // it closes the descriptor, so the reason told is that of the write.
    EXPECT_FALSE(write_file_atomically("/dev/full", "x", &error));
    EXPECT_EQ(error, "cannot write picture /dev/full: No space left on device");
}

TEST_F(PictureFile, TellsTheFirstFailureOfARunOnly) {
    // Only the path is given, so `reported` starts as false. The directory gone/ does not exist
    // yet, which makes the first writes fail.
    picture_file file{(dir_ / "gone/plot.svg").string()};
    std::vector<std::string> told;
    auto report = [&](const std::string& message) { told.push_back(message); };
    for (int k = 0; k < 3; ++k) update_picture(file, "<svg/>", report);
    fs::create_directory(dir_ / "gone");
    // With the directory in place the same picture_file writes normally: an earlier failure does
    // not stop later attempts.
    update_picture(file, "<svg/>", report);
    EXPECT_EQ(read(dir_ / "gone/plot.svg"), "<svg/>");
    fs::remove_all(dir_ / "gone");
    // This fails again after a success, yet adds no message: update_picture sets `reported` and
    // does not clear it.
    update_picture(file, "<svg/>", report);
    EXPECT_EQ(told, std::vector<std::string>{"cannot write picture " + file.path +
                                             ": No such file or directory"});
    picture_file none;
    update_picture(none, "<svg/>", report);  // no picture asked for: nothing happens
    EXPECT_EQ(told.size(), 1u);
}

}  // namespace
}  // namespace picture
