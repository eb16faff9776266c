/*
 * Runs recognition on small files and compares the whole text it prints. The fixture's two
 * committees vote by the sign of an image's first value, so answers can be worked out by hand:
 * positive gives code 1, negative 2 and zero 3. Each test writes its file, names it in the
 * settings and lets the opened stream pass straight into recognition, which closes it.
 */
#include "output/recognition.h"

#include <gtest/gtest.h>

#include "io/file_test_support.h"
#include "model/run_error.h"
#include "model/test_support.h"
#include "program/command_line.h"

namespace {

class Recognition : public in_temp_dir {
  protected:
    void SetUp() override {
        in_temp_dir::SetUp();
        build_sign_committees(model_);
    }
    // Fails the test when closing the file does not give 0, and returns the printed text for
    // comparison.
    std::string recognized(const std::string& name) {
        settings_.remember_file_name = name;
        return capture([&](FILE* out) {
            EXPECT_EQ(recognize(open_remembering_file(settings_), model_, reader_, out), 0);
        });
    }
    run_settings settings_;
    committee_model model_;
    pattern_reader reader_;
};

}  // namespace

TEST_F(Recognition, NumbersEachCompleteImageAndDropsAShortLastOne) {
    // The last line has two of the three values an image needs, so it gets no number and no
    // output. The 9s do not sway the answers.
    write_file("rem.pat", "1 9 9\n-1 9 9\n0 0 0\n5 5\n");
    aligned_floats before = model_.weights;
    EXPECT_EQ(recognized("rem"),
              "Now in the Recognition Phase:\n\n"
              "\tpattern #1 is 1\n\tpattern #2 is 2\n\tpattern #3 is 3\n");
    // Recognition must leave the weights as they were; a difference would mean that answering also
    // trains.
    EXPECT_EQ(model_.weights, before);
}

TEST_F(Recognition, WithACodeBookEachImageIsTheClassNearestItsVotes) {
    // The images vote (+1, -1), (-1, +1) and (+1, +1): codes 1, 2 and 3 of the bits.
    write_file("rem.pat", "1 9 9\n-1 9 9\n0 0 0\n");
    struct {
        std::vector<code_book_class> classes;
        const char* lines;
        const char* predictions;
    } cases[] = {
        // Code 2 is no word: 00 turns one vote of committee 1, 11 and 01 turn more.
        {{{5, 0, "zero"}, {7, 3, ""}, {9, 1, "one"}},
         "\tpattern #1 is 9 (one)\n\tpattern #2 is 5 (zero)\n\tpattern #3 is 7\n",
         "9\n5\n7\n"},
        // Code 3 is one vote from either word: the first of the book, the lowest label.
        {{{0, 2, "two"}, {1, 1, "one"}},
         "\tpattern #1 is 1 (one)\n\tpattern #2 is 0 (two)\n\tpattern #3 is 0 (two)\n",
         "1\n0\n0\n"},
    };
    for (const auto& c : cases) {
        // The new book replaces the one of the case before; 2 is its number of committees, the
        // same as the model's.
        set_code_book(model_, {2, c.classes});
        settings_.remember_file_name = "rem";
        FILE* predictions = std::fopen("p.txt", "w");
        const std::string out = capture([&](FILE* out) {
            recognize(open_remembering_file(settings_), model_, reader_, out, predictions);
        });
        // Closed before the text is read back, so that buffered lines have reached the file.
        std::fclose(predictions);
        EXPECT_EQ(out, std::string("Now in the Recognition Phase:\n\n") + c.lines);
        EXPECT_EQ(file_text("p.txt"), c.predictions);
    }
}

TEST_F(Recognition, FilesWithoutImagesPrintOnlyTheHeading) {
    // Reading stops at the first item that is no number: "hdr" at once in the second file, x in
    // place of the third value in the last. Neither leaves a complete image.
    struct {
        const char* name;
        const char* content;
    } cases[] = {
        {"empty.pat", ""},
        {"header.pat", "hdr 2 1 3\n1 9 9 1\n"},  // the training file itself
        {"junk.dat", "1 2 x 4\n"},
    };
    for (const auto& c : cases) {
        write_file(c.name, c.content);
        EXPECT_EQ(recognized(c.name), "Now in the Recognition Phase:\n\n") << c.name;
    }
}

TEST_F(Recognition, MissingFileAborts) {
    std::string message;
    capture([&](FILE* out) {
        settings_.remember_file_name = "absent";
        // Caught inside the captured function, so that capture ends in its normal way and the
        // message can be compared afterwards.
        try {
            recognize(open_remembering_file(settings_), model_, reader_, out);
        } catch (const run_aborted& e) {
            message = e.what();
        }
    });
    EXPECT_EQ(message, "can't open remembering pattern file!");
}

TEST_F(Recognition, ATrainingFileIsToldByItsFirstItem) {
    // Blanks and line ends before the word are skipped, but a header after other items does not
    // count, and two letters of it are too few.
    struct {
        const char* content;
        bool header;
    } cases[] = {
        {"hdr 2 1 3\n1 9 9 1\n", true},
        {"\n \t hdr 2 1 3\n", true},
        {"1 9 9\nhdr\n", false},
        {"", false},
        {"hd", false},
    };
    for (const auto& c : cases) {
        write_file("f.pat", c.content);
        FILE* file = std::fopen("f.pat", "r");
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(starts_with_header(file), c.header) << c.content;
        EXPECT_EQ(std::ftell(file), 0) << c.content;  // the stream has not moved
        std::fclose(file);
    }
}
