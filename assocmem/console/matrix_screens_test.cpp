/*
 * Drives the load and save screens with scripted keys on real files in a temporary directory, and
 * checks the text shown, the bytes written and the BAM left behind. The helpers return true when
 * the screen function came back to its caller and false when it was still waiting for a key, which
 * tells a return to the menu from another prompt. Console, parameters and BAM live through all
 * calls of one test, so loops that change them set them again on each pass.
 */
#include "matrix_screens.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "script_console.h"
#include "temp_dir.h"

namespace {

struct MatrixScreens : testing::Test {
    scripted_console screen_;
    bam_parameters params_;
    bam_memory memory_;
    temp_dir dir_;
    // The screens are called directly here, without run_program and the clearing it does first.
    void SetUp() override { clear_memory(memory_); }
    std::string path(const std::string& name) { return dir_ / name; }
    void write(const std::string& name, const std::string& text) {
        // The unnamed stream closes at the end of this statement, so the file is complete before a
        // screen opens it.
        std::ofstream(path(name), std::ios::binary) << text;
    }
    std::string read(const std::string& name) {
        std::ifstream in(path(name), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // script_ended unwinds out of the screen function, so a later call starts it from its first
    // prompt and does not resume the old wait.
    template <typename Screen>
    bool run(Screen screen_function, const std::string& keys) {
        type(screen_.keys, keys);
        try {
            screen_function();
            return true;
        } catch (const script_ended&) {
            return false;
        }
    }
    // The result of load_matrix itself is dropped: true here means only that it returned, be it
    // after a load, a refusal or ESC.
    bool load(const std::string& keys) {
        return run([&] { load_matrix(screen_.con, params_, memory_); }, keys);
    }
    bool save(const std::string& keys) {
        return run([&] { save_matrix(screen_.con, params_, memory_); }, keys);
    }
    std::string text() { return screen_text(screen_.con); }
};

TEST_F(MatrixScreens, LoadReadsTheFileAndTellsWhatItReads) {
    // The four cells go row by row, a row for each cell of A: 1 and -1, then 7 and -32768, the
    // lowest 16-bit value. The last line has no line end and must still count.
    write("m.txt", "2 1 1 2\r\n1\r\n-1\r\n7\r\n-32768");
    // Marks in both vectors and far outside the new 2 x 2 corner of the matrix; a load must wipe
    // them all.
    memory_.vector_a[0] = memory_.vector_b[5] = memory_.xty[50][50] = 1;
    EXPECT_TRUE(load(path("m.txt") + "\r"));
    EXPECT_EQ(text(),
              "\n\n\n\n"
              "Please enter name of file containing memory values\n"
              "you wish to restore: " +
                  path("m.txt") +
                  "\n"
                  "\n\n"
                  " Reading A array 2 x 1 and B array 1 x 2\n"
                  "2x2 xTy -> 4 lines to be read!\n"
                  "Depending upon your machine, this could take a minute or so...\n" +
                  std::string(14, '\n'));
    EXPECT_EQ(params_.a_width, 2);
    EXPECT_EQ(params_.b_size, 2);
    EXPECT_EQ(memory_.xty[1][1], -32768);
    EXPECT_EQ(memory_.xty[50][50] + memory_.vector_a[0] + memory_.vector_b[5], 0);
    EXPECT_EQ(screen_.keys.bells, 0);
}

TEST_F(MatrixScreens, NameThatDoesNotOpenIsReportedAndAskedAgain) {
    // Two names without a word, a missing file, the directory itself, and a name longer than a
    // file system accepts.
    const std::string names[] = {"", "   ", path("missing"), path(""),
                                 path(std::string(5000, 'x'))};
    for (const std::string& name : names) {
        SCOPED_TRACE(name.substr(0, 60));
        EXPECT_FALSE(load(name + "\r"));
        std::string word = name.find_first_not_of(' ') == std::string::npos ? "" : name;
        // A long name wraps over several rows, so the message can be matched as a single line only
        // for short ones.
        if (word.size() < 40) {  // blanks at the ends of rows do not show
            std::string shown = "Can't open INPUT FILE " + word;
            shown.erase(shown.find_last_not_of(' ') + 1);
            EXPECT_NE(text().find("\n" + shown + "\n\nTry again!  Hit [ENTER] to continue...\n"),
                      std::string::npos);
        }
        EXPECT_NE(text().find("Try again!  Hit [ENTER] to continue..."), std::string::npos);
        EXPECT_FALSE(load("\r"));  // any key: the prompt again on a cleared screen
        // Four line ends, 50 characters and one more line end make 55. The first line of the save
        // prompt has the same length, so the same cut serves both.
        EXPECT_EQ(text().substr(0, 55),
                  "\n\n\n\nPlease enter name of file containing memory values\n");
    }
}

TEST_F(MatrixScreens, OnlyTheFirstWordNamesTheFile) {
    write("m.txt", "1 1 1 1 5");
    // Were the blanks or the extra words part of the name, the open would fail and the script
    // would end at the key wait, giving false.
    EXPECT_TRUE(load("  " + path("m.txt") + " and more\r"));
    EXPECT_EQ(memory_.xty[0][0], 5);
}

TEST_F(MatrixScreens, ShapeOutsideTheLimitsIsRefusedAndTheBamKept) {
    // In turn: 13 x 12 = 156 cells, over 144; width 0; height 17 with only 17 cells, so the height
    // limit alone refuses it; a negative width; a number too large for 16 bits. The last file
    // lacks B's height, so the 13 set below is used and 12 x 13 = 156 is too many.
    const char* files[] = {"13 12 12 12", "0 1 1 1",           "1 17 1 1",
                           "12 12 -1 12", "99999999999 1 1 1", "12 12 12"};
    for (const char* contents : files) {
        SCOPED_TRACE(contents);
        init_parameters(params_);
        params_.b_height = 13;  // a file with a short header keeps this one
        memory_.xty[3][3] = memory_.vector_a[0] = 4;
        write("bad.txt", contents);
        // The first Enter ends the name and the second answers the refusal; true then shows that
        // the screen returned without asking for another name.
        EXPECT_TRUE(load(path("bad.txt") + "\r\r"));
        EXPECT_NE(
            text().find(
                "\n\nThese dimensions do not fit: each width at least 1, each height 1 to 16,\n"
                "at most 144 cells an array.  The BAM is left as it was.\n"
                "Hit [ENTER] to continue..."),
            std::string::npos)
            << text();
        EXPECT_EQ(params_.a_width, 12);
        EXPECT_EQ(params_.b_height, 13);
        EXPECT_EQ(memory_.xty[3][3], 4);
        EXPECT_EQ(memory_.vector_a[0], 4);
    }
}

// On Linux a directory can be opened for reading and fails only at the first read. Either way the
// user must see the same message, and the BAM must stay untouched.
TEST_F(MatrixScreens, DirectoryIsAFileThatCannotBeOpened) {
    mkdir(path("sub").c_str(), 0755);
    memory_.xty[0][0] = 3;
    EXPECT_FALSE(load(path("sub") + "\r"));
    EXPECT_NE(text().find("Can't open INPUT FILE " + path("sub")), std::string::npos);
    EXPECT_EQ(memory_.xty[0][0], 3);
}

TEST_F(MatrixScreens, SaveWritesTheFileAndRingsTheBell) {
    set_dimensions(params_, 2, 1, 1, 1);
    memory_.xty[0][0] = 1;
    // First index A, second index B: this is the cell for A's second element and B's first,
    // written as the second line after the header.
    memory_.xty[1][0] = -1;
    EXPECT_TRUE(save(path("m.txt") + "\r"));
    // One cell a line, with CR LF between lines and none after the last.
    EXPECT_EQ(read("m.txt"), "2 1 1 1\r\n1\r\n-1");
    EXPECT_EQ(screen_.keys.bells, 1);
    EXPECT_EQ(text(),
              "\n\n\n\n"
              "Please enter name of file to contain memory values\n"
              "you wish to save: " +
                  path("m.txt") +
                  "\n"
                  "\n\n"
                  " Writing A array 2 x 1 and B array 1 x 1\n"
                  "to " +
                  path("m.txt") +
                  "\n"
                  "2x1 xTy -> 2 lines to be written!\n"
                  "Depending upon your machine, this could take a minute or so...\n" +
                  std::string(13, '\n'));
}

TEST_F(MatrixScreens, SaveThatCannotCreateIsReportedAndAskedAgain) {
    mkdir(path("sub").c_str(), 0755);
    // Opening a FIFO for writing normally waits for a reader, and there is none here, so the save
    // has to turn it down without blocking.
    ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);  // stands for a device: never replaced
    const std::string names[] = {"", path("sub"), path("no/such/dir"), path("fifo")};
    for (const std::string& name : names) {
        EXPECT_FALSE(save(name + "\r"));
        // With an empty name the blank before it ends the row and is not shown, so it is expected
        // only when a name follows.
        EXPECT_EQ(text().substr(text().find("you wish to save:")),
                  "you wish to save:" + (name.empty() ? "" : " " + name) +
                      "\n\nCan't open OUTPUT FILE" + (name.empty() ? "" : " " + name) +
                      "\n\nTry again!  Hit [ENTER] to continue...\n" + std::string(15, '\n'));
        EXPECT_FALSE(save("x"));
        EXPECT_EQ(text().substr(0, 55),
                  "\n\n\n\nPlease enter name of file to contain memory values\n");
    }
    EXPECT_EQ(screen_.keys.bells, 0);
}

// A file that is not a matrix, or not all of one, is refused with the reason;
// a key then leads back to the menu with the BAM as it was.
TEST_F(MatrixScreens, FileThatIsNotWholeIsRefusedAndTheBamKept) {
    // Shown once the shape is accepted, so it precedes complaints about cells but not those about
    // the header.
    const std::string counted =
        " Reading A array 2 x 1 and B array 1 x 2\n"
        "2x2 xTy -> 4 lines to be read!\n"
        "Depending upon your machine, this could take a minute or so...\n"
        "\n";
    // The first two files fail in the header, by a word and by too few numbers. The third stops
    // after 2 cells. In the fourth, "5x" yields 5 as cell 2, and the x left over is what cell 3
    // finds.
    struct Case {
        const char* contents;
        std::string shown;  // after the typed name and the blank line below it
    } cases[] = {
        {"hdr 4 7 5\n0 1 1 0 1",
         "This file does not begin with the four dimensions of a matrix.\n"
         "The BAM is left as it was.\n"},
        {"2 1",
         "This file does not begin with the four dimensions of a matrix.\n"
         "The BAM is left as it was.\n"},
        {"2 1 1 2\r\n4\r\n5",
         counted + "The file ends after 2 of these 4 cells.  The BAM is left as it was.\n"},
        {"2 1 1 2\r\n4\r\n5x",
         counted + "Cell 3 of these 4 is not a number.  The BAM is left as it was.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contents);
        // A shape unlike any in the files, so that a header taken over before the refusal would
        // show in the checks below.
        set_dimensions(params_, 3, 2, 1, 4);
        memory_.xty[0][0] = memory_.vector_a[0] = 4;
        write("bad.txt", c.contents);
        EXPECT_TRUE(load(path("bad.txt") + "\r\r"));
        std::string shown = text().substr(text().find("you wish to restore:"));
        EXPECT_EQ(shown.substr(0, shown.find("Hit [ENTER] to continue...")),
                  "you wish to restore: " + path("bad.txt") + "\n\n\n" + c.shown)
            << text();
        EXPECT_EQ(params_.a_width, 3);
        EXPECT_EQ(params_.b_size, 4);
        EXPECT_EQ(memory_.xty[0][0], 4);
        EXPECT_EQ(memory_.vector_a[0], 4);
    }
}

// ESC gives up a name prompt, typed text or not and after a name that failed;
// nothing is read or written.
TEST_F(MatrixScreens, EscAtANamePromptReturnsToTheMenu) {
    write("m.txt", "1 1 1 1 5");
    // Differs from the 1 x 1 file holding 5, so a load by mistake would change both the width and
    // the cell, and a save by mistake would change the file.
    set_dimensions(params_, 2, 1, 1, 1);
    memory_.xty[0][0] = 3;
    // ESC at once, ESC after a full name that was not entered, and ESC at the second prompt: there
    // Enter tries the bad name and x answers the key wait.
    const std::string typed[] = {"\x1b", path("m.txt") + "\x1b", path("no/such/dir") + "\rx\x1b"};
    for (const std::string& keys : typed) {
        SCOPED_TRACE(keys);
        // The extra z must still be unread when the screen returns; the read below takes it, so
        // the save starts with an empty queue.
        EXPECT_TRUE(load(keys + "z"));
        EXPECT_EQ(read_key(screen_.con), 'z');  // the ESC was used up, nothing after it
        EXPECT_EQ(text().substr(0, 55),
                  "\n\n\n\nPlease enter name of file containing memory values\n");
        EXPECT_TRUE(save(keys));
        EXPECT_EQ(text().substr(0, 55),
                  "\n\n\n\nPlease enter name of file to contain memory values\n");
    }
    EXPECT_EQ(params_.a_width, 2);
    EXPECT_EQ(memory_.xty[0][0], 3);
    EXPECT_EQ(read("m.txt"), "1 1 1 1 5");
    EXPECT_EQ(screen_.keys.bells, 0);
}

}  // namespace
