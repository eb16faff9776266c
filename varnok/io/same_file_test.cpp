/*
 * Runs both comparisons over tables of name pairs, against real files, links, directories and a
 * FIFO made beforehand; a failure prints its pair.
 */
#include "same_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "file_test_support.h"

namespace {

class SameFile : public in_temp_dir {};

}  // namespace

TEST_F(SameFile, ByDeviceAndInodeThroughLinksButNeverADevice) {
    write_file("a", "1\n");
    write_file("b", "1\n");  // the same content is not the same file
    std::filesystem::create_directory("d");
    // The target is resolved from the link's own directory, so "../a" inside d reaches the `a`
    // beside d.
    std::filesystem::create_symlink("../a", "d/link");
    std::filesystem::create_hard_link("a", "hard");
    // stat succeeds on a FIFO and gives equal inodes for the pair, so only the plain-file check
    // makes it false.
    ASSERT_EQ(mkfifo("fifo", 0600), 0);
    struct {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"a", "a", true},       {"a", "./a", true},          {"a", "d/../a", true},
        {"a", "d/link", true},  {"a", "hard", true},         {"a", "b", false},
        {"a", "absent", false}, {"absent", "absent", false}, {"", "", false},
        {"d", "d", false},      {"fifo", "fifo", false},
    };
    for (const auto& c : cases) EXPECT_EQ(same_file(c.a, c.b), c.same) << c.a << " " << c.b;
}

TEST_F(SameFile, OutputsNotYetMadeAreOneWhenTheirDirectoryAndNameAre) {
    write_file("a", "1\n");
    std::filesystem::create_directory("d");
    // Makes "d/new" and "link/new" differ as text while stat leads both directories to one inode.
    std::filesystem::create_symlink("d", "link");
    struct {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"new", "new", true},
        {"new", "./new", true},
        {"d/new", "d/../d/new", true},
        {"d/new", "link/new", true},
        {"new", "d/new", false},
        {"new", "other", false},
        {"a", "./a", true},
        {"a", "new", false},
        {"absent/x", "absent/x", true},
        {"absent/x", "./absent/x", false},
        {"", "", false},
    };
    // "absent/x" twice matches as equal text alone; against "./absent/x" the missing directory has
    // no inode to compare, so the answer is false.
    for (const auto& c : cases) EXPECT_EQ(same_output(c.a, c.b), c.same) << c.a << " " << c.b;
}
