/*
 * Checks scoring at two levels: by calling the functions directly, and by running the program with
 * a saved model and comparing exit code, output and error text. The fixture's score file mixes
 * right answers, wrong ones and one that is no code of the file. Its expected report is shared by
 * both levels, so the two must print the same. Tests that go through the program first save the
 * fixture's model, then name that file in the arguments.
 */
#include "output/scoring.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "model/model_file.h"
#include "program/test_support.h"

namespace {

// A positive first value gives code 1, a negative one 2, and 0 gives 3.
class Scoring : public in_temp_dir {
  protected:
    // The last line, "1 2", is a record cut short and must not be counted, so five remain.
    void SetUp() override {
        in_temp_dir::SetUp();
        build_sign_committees(model_);
        // Answers 1, 2, 3, 1, 2 against codes 1, 2, 1, 0, 6 (which trains as 2).
        write_file("s.pat", "hdr 2 1 3\n1 0 0 1\n-1 0 0 2\n0 0 0 1\n2 0 0 0\n-5 0 0 6\n1 2");
    }
    committee_model model_;
};

// Records 1, 2 and 5 are right, 3 of 5. The third, code 1, is answered 3, which no record has as
// its code: the one foreign answer. Code 1 is right once in two records, hence its recall of
// 50.00%.
const char* const scored =
    "Now scoring s.pat:\n\n"
    "accuracy: 60.00% (3/5)\n"
    "answers that are no code of the file: 1\n"
    "\nconfusion matrix (rows: the file's codes; columns: the answers):\n"
    "code 0 1 2 3  recall\n"
    "0    0 1 0 0   0.00%\n"
    "1    0 1 0 1  50.00%\n"
    "2    0 0 2 0 100.00%\n";

}  // namespace

TEST_F(Scoring, CountsRightAnswersForeignAnswersAndConfusions) {
    FILE* file = open_score_file("s.pat", model_);
    score_counts c = score_records(file, model_);
    // Scoring leaves the file open, so closing it falls to the caller.
    std::fclose(file);
    EXPECT_EQ(c.records, 5);
    EXPECT_EQ(c.right, 3);
    EXPECT_EQ(c.foreign, 1);
    EXPECT_EQ(capture([&](FILE* out) { print_score("s.pat", c, out); }), scored);
}

TEST_F(Scoring, ThroughTheProgramWithALoadedModel) {
    ASSERT_EQ(save_fault(model_, "m.model"), "");
    // Nine numbers on one line make three images of three values; line ends do not matter. The
    // first values 3, -3 and 0 give codes 1, 2 and 3.
    write_file("r.pat", "3 0 0 -3 0 0 0 0 0\n");
    program_result r =
        run_varnok({"--load-model", "m.model", "-qr", "--predictions=p.txt", "--score=s.pat"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.substr(r.out.find("\nloaded")),
              std::string("\nloaded model m.model: 2 committees of 1 TLUs, 1 x 3 images\n"
                          "Now in the Recognition Phase:\n\n"
                          "\tpattern #1 is 1\n\tpattern #2 is 2\n\tpattern #3 is 3\n") +
                  scored);
    FILE* p = std::fopen("p.txt", "r");
    ASSERT_NE(p, nullptr);
    char text[64] = {};
    // Three codes of one digit, each with its line end, are six bytes. The answers for the scored
    // file must not be added to them.
    EXPECT_EQ(std::fread(text, 1, sizeof text - 1, p), 6u);
    std::fclose(p);
    EXPECT_STREQ(text, "1\n2\n3\n");
}

TEST_F(Scoring, WithACodeBookTheMatrixIsInItsLabelsAndNames) {
    // A model saved without a book, given one: codes 0 to 3 are labels 0, 4, 8 and 9. The
    // records of codes 1, 2, 1, 0 (labels 4, 8, 4, 0) are answered 1, 2, 3, 1 (4, 8, 9, 4).
    ASSERT_EQ(save_fault(model_, "m.model"), "");
    write_file("b.pat", "hdr 2 1 3\n1 0 0 1\n-1 0 0 2\n0 0 0 1\n2 0 0 0\n");
    write_file("b.codes", "varnok-code-book 1\ncommittees 2\n0 0 zero\n4 1\n8 2 two\n9 3 three\n");
    // Ten names reach label 9, the highest answer: e stands for label 4, i for 8 and j for 9.
    write_file("names.txt", "a\nb\nc\nd\ne\nf\ng\nh\ni\nj\n");
    // The answers 4 and 8 to records of the same labels are right, 2 of 4. Label 9 is the answer
    // to one record but the label of none, so it is the foreign one.
    const std::string head =
        "Now scoring b.pat:\n\n"
        "accuracy: 50.00% (2/4)\n"
        "answers that are no code of the file: 1\n"
        "\nconfusion matrix (rows: the file's labels; columns: the answers):\n";
    struct {
        std::vector<std::string> more;
        // In the first matrix label 4 appears as a number, because its class has no name in the
        // book.
        std::string matrix;
    } cases[] = {
        {{},
         "label zero 4 two three  recall\n"
         "zero     0 1   0     0   0.00%\n"
         "4        0 1   0     1  50.00%\n"
         "two      0 0   1     0 100.00%\n"},
        // --class-names names the labels, the first line label 0, in place of the book's names.
        {{"--class-names=names.txt"},
         "label a e i j  recall\n"
         "a     0 1 0 0   0.00%\n"
         "e     0 1 0 1  50.00%\n"
         "i     0 0 1 0 100.00%\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"--load-model=m.model", "--code-book=b.codes",
                                         "--score=b.pat"};
        args.insert(args.end(), c.more.begin(), c.more.end());
        program_result r = run_varnok(args);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out.substr(r.out.find("Now scoring")), head + c.matrix);
    }
}

TEST_F(Scoring, FileThatDoesNotFitIsRefusedBeforeAnyTraining) {
    // 3 x 1 has as many values as the model's 1 x 3 and is still refused: the sizes themselves
    // must agree, not their product.
    write_file("other.pat", "hdr 2 3 1\n1 0 0 1\n");
    write_file("none.pat", "1 0 0 1\n");
    write_file("t.pat", "hdr 2 1 3\n1 0 0 1\n");
    ASSERT_EQ(save_fault(model_, "m.model"), "");
    struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--load-model=m.model", "--score=absent.pat"}, "can't open score file!"},
        {{"--load-model=m.model", "--score=other.pat"},
         "score file header does not match the model's sizes!"},
        {{"--load-model=m.model", "--score=none.pat"}, "score file has no readable header!"},
        {{"-t1", "-r1", "--score=other.pat", "t.pat"},
         "score file header does not match the model's sizes!"},
    };
    for (const auto& c : cases) {
        program_result r = run_varnok(c.args);
        EXPECT_EQ(r.code, 1) << c.message;
        EXPECT_EQ(r.err, std::string("Aborting: ") + c.message + "\n");
        // The message alone would not tell when the check was made; the missing completion line
        // shows that training had not run to its end before it.
        EXPECT_EQ(r.out.find("training completed"), std::string::npos) << c.message;
    }
}

TEST_F(Scoring, ColumnsAsWideAsTheirEntriesAndNamedByTheClassNames) {
    // Filled by hand to get both kinds of column: one whose count is wider than its label (1200
    // over 0) and one whose label is wider than its counts (15 over 7).
    score_counts c;
    c.records = 1200 + 7 + 3;
    c.right = 1200 + 3;
    c.confusion[0][0] = 1200;
    c.confusion[0][15] = 7;
    c.confusion[1][1] = 3;
    const std::string head =
        "Now scoring f.pat:\n\naccuracy: 99.42% (1203/1210)\nanswers that are no code of the "
        "file: 0\n\nconfusion matrix (rows: the file's codes; columns: the answers):\n";
    EXPECT_EQ(capture([&](FILE* out) { print_score("f.pat", c, out); }),
              head +
                  "code    0 1 15  recall\n"
                  "0    1200 0  7  99.42%\n"
                  "1       0 3  0 100.00%\n");
    // With two names, 15 keeps its number. The first name, 11 characters long, now sets the width
    // of the label column and of its own.
    const std::vector<std::string> names = {"T-shirt/top", "Trouser"};
    EXPECT_EQ(capture([&](FILE* out) { print_score("f.pat", c, out, &names); }),
              head +
                  "code        T-shirt/top Trouser 15  recall\n"
                  "T-shirt/top        1200       0  7  99.42%\n"
                  "Trouser               0       3  0 100.00%\n");
}

TEST_F(Scoring, ClassNamesMustNameEveryCodeOfTheScoreFile) {
    ASSERT_EQ(save_fault(model_, "m.model"), "");
    write_file("two.txt", "none\none\n");
    write_file("gap.txt", "none\n\ntwo\n");
    write_file("names.txt", "none\r\none\r\ntwo");  // CR LF lines, the last without its end
    struct {
        const char* names;
        const char* message;
    } cases[] = {
        {"absent.txt", "can't open class-names file!"},
        {"two.txt", "class-names file names 2 codes; the score file has codes 0 to 2!"},
        {"gap.txt", "class-names file line 2 is empty: a name a line, the first for code 0!"},
    };
    // Images and a predictions file are asked for as well, so that the checks below can show the
    // refusal comes before recognition prints its heading or the predictions file is created.
    write_file("r.pat", "1 0 0\n");
    for (const auto& c : cases) {
        program_result r =
            run_varnok({"--load-model=m.model", "--score=s.pat",
                        std::string("--class-names=") + c.names, "-qr.pat", "--predictions=p.txt"});
        EXPECT_EQ(r.code, 1) << c.message;
        EXPECT_EQ(r.err, std::string("Aborting: ") + c.message + "\n");
        EXPECT_EQ(r.out.find("Recognition"), std::string::npos);
        EXPECT_FALSE(std::filesystem::exists("p.txt"));
    }
    program_result r =
        run_varnok({"--load-model=m.model", "--score=s.pat", "--class-names=names.txt"});
    EXPECT_EQ(r.code, 0) << r.err;
    // The names cover codes 0 to 2, which is all the score file has. Answer 3 needs no name and
    // heads its column as a number, and no CR from the file shows in the others.
    EXPECT_NE(r.out.find("\ncode none one two 3  recall\nnone    0   1   0 0   0.00%\n"),
              std::string::npos)
        << r.out;
}
