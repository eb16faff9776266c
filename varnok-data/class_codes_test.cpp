/*
 * Runs conversions of one small data set and compares the pattern file, the code book, the
 * messages and the exit code with exact texts. The ClassCodes tests work in a temporary directory
 * on the files SetUp writes, and they list that directory to show that a refused run adds no file.
 * The usage tests at the end need no files. Exit code 1 stands for a conversion that failed, 2 for
 * arguments that do not go together.
 */
#include "class_codes.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "data_test_support.h"

namespace {

// Three 2 x 3 images with labels 7, 1 and 2: the classes 1, 2, 7 take words 0, 1, 2.
const std::vector<uint8_t> pixels = {1, 2, 3, 4, 5, 255, 0, 0, 0, 0, 0, 16, 9, 9, 9, 9, 9, 9};

// The three records with codes `a`, `b`, `c` under a header of `committees`.
std::string records(int committees, int a, int b, int c) {
    // The codes are given in record order, that of labels 7, 1, 2, while a book lists its classes
    // by ascending label.
    return "hdr " + std::to_string(committees) + " 2 3\n1 2 3\n4 5 255\n" + std::to_string(a) +
           "\n0 0 0\n0 0 16\n" + std::to_string(b) + "\n9 9 9\n9 9 9\n" + std::to_string(c) + "\n";
}

// Gives each test its own images and labels files, and a way to convert them with further options.
class ClassCodes : public in_temp_dir {
  protected:
    void SetUp() override {
        // The base goes first, as it prepares the directory the two files are written to.
        in_temp_dir::SetUp();
        write_file("images", idx_bytes({3, 2, 3}, pixels));
        write_file("labels", idx_bytes({3}, {7, 1, 2}));
    }
    // Without --output among the options, the pattern file comes back in the result's `out`.
    data_run convert(std::vector<std::string> options) {
        std::vector<std::string> args = {"from-idx", "images", "labels"};
        args.insert(args.end(), options.begin(), options.end());
        return run_varnok_data(args);
    }
};

}  // namespace

// The labels 1, 2, 7 have ranks 0, 1, 2. One-hot gives them 1, 2, 4, so the records, in the order
// 7, 1, 2, hold 4, 1, 2. Spread gives 0, 1023, 32736, two of them 10 bits from 0 and from each
// other. Binary keeps the labels, and 7 needs three bits, hence 3 committees; --committees=5
// raises that count but leaves the words alone.
TEST_F(ClassCodes, EachChoiceWritesItsWordsAndItsBook) {
    const std::string head = "varnok-code-book 1\ncommittees ";
    struct {
        std::vector<std::string> options;
        std::string pattern, book, summary;
    } cases[] = {
        {{"--codes=binary"},
         records(3, 7, 1, 2),
         head + "3\n1 1\n2 2\n7 7\n",
         "3 classes, binary codes of 3 committees, at least 2 bits apart"},
        {{"--code-book=t.codes"},
         records(3, 7, 1, 2),
         head + "3\n1 1\n2 2\n7 7\n",
         "3 classes, binary codes of 3 committees, at least 2 bits apart"},
        {{"--codes=binary", "--committees=5"},
         records(5, 7, 1, 2),
         head + "5\n1 1\n2 2\n7 7\n",
         "3 classes, binary codes of 5 committees, at least 2 bits apart"},
        {{"--codes=one-hot"},
         records(3, 4, 1, 2),
         head + "3\n1 1\n2 2\n7 4\n",
         "3 classes, one-hot codes of 3 committees, at least 2 bits apart"},
        {{"--codes", "spread"},
         records(15, 32736, 0, 1023),
         head + "15\n1 0\n2 1023\n7 32736\n",
         "3 classes, spread codes of 15 committees, at least 10 bits apart"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> options = c.options;
        options.push_back("--output=t.pat");
        data_run r = convert(options);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, "");
        // The summary goes to standard error, so it cannot mix with a pattern file on standard
        // output. The book's name t.codes comes from --output=t.pat, or from --code-book in the
        // second case.
        EXPECT_EQ(r.err, "varnok-data: t.codes: " + c.summary + "\n") << c.options[0];
        EXPECT_EQ(file_text("t.pat"), c.pattern) << c.options[0];
        EXPECT_EQ(file_text("t.codes"), c.book) << c.options[0];
        // Without this, a later case could pass on the book of an earlier one, and the file list
        // at the end would hold t.codes.
        std::filesystem::remove("t.codes");
    }
    // No code option: today's file and nothing more.
    data_run r = convert({"--output=t.pat"});
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(file_text("t.pat"), records(3, 7, 1, 2));
    EXPECT_EQ(files_here(), (std::vector<std::string>{"images", "labels", "t.pat"}));
}

// The first half converts to standard output, where the book must be named by option. The second
// half only parses arguments: that alone settles the book's name, so the inputs i and l need not
// exist.
TEST_F(ClassCodes, TheBookGoesBesideTheOutputOrWhereItIsNamed) {
    data_run r = convert({"--codes=spread", "--code-book=b", "--labels=l.txt"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, records(15, 32736, 0, 1023));  // the pattern file to standard output
    EXPECT_EQ(file_text("b"), "varnok-code-book 1\ncommittees 15\n1 0\n2 1023\n7 32736\n");
    for (const char* output : {"train", "train.pat", "a.b/train.x.pat", ".pat"}) {
        data_settings s;
        std::string error;
        ASSERT_TRUE(parse_data_arguments(
            {"from-idx", "i", "l", "--codes=one-hot", std::string("--output=") + output}, s,
            &error))
            << error;
        // Only the last extension of the last path component is replaced: the dots in a.b and
        // train.x stay. A name such as .pat has no extension by the rules of std::filesystem, so
        // .codes is added to it.
        EXPECT_EQ(s.code_book_file, std::string(output) == "train"       ? "train.codes"
                                    : std::string(output) == "train.pat" ? "train.codes"
                                    : std::string(output) == ".pat"      ? ".pat.codes"
                                                                         : "a.b/train.x.codes")
            << output;
    }
}

// Label 7 takes the eighth line, and a name may hold a space. The ninth name is one more than
// needed and is ignored, and names of labels absent from the data stay out of the book.
TEST_F(ClassCodes, NamesFromClassNamesGoInTheBook) {
    write_file("names", "zero\r\none\ntwo\nthree\nfour\nfive\nsix\nAnkle boot\neight\n");
    data_run r = convert({"--codes=one-hot", "--class-names=names", "--output=t.pat"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(file_text("t.codes"),
              "varnok-code-book 1\ncommittees 3\n1 1 one\n2 2 two\n7 4 Ankle boot\n");
}

TEST_F(ClassCodes, CodesOfAnotherBookKeepTheLabelsWords) {
    // The names file does not exist yet, so this run must fail, and as a failed conversion (1),
    // not a usage error (2).
    ASSERT_EQ(convert({"--codes=spread", "--class-names=names", "--output=t.pat"}).code, 1);
    write_file("names", "zero\none\ntwo\nthree\nfour\nfive\nsix\nseven\n");
    // Eight names are just enough for label 7.
    ASSERT_EQ(convert({"--codes=spread", "--class-names=names", "--output=t.pat"}).code, 0);
    const std::string book = file_text("t.codes");
    // Alone, label 7 would be the first class and take word 0; from the book it keeps 32736.
    data_run r = convert({"--codes-of=t.codes", "--count=1", "--output=one.pat"});
    EXPECT_EQ(r.code, 0) << r.err;
    // Nothing is written but the pattern file, so there is no book to sum up.
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(file_text("one.pat"), "hdr 15 2 3\n1 2 3\n4 5 255\n32736\n");
    EXPECT_FALSE(std::filesystem::exists("one.codes"));
    // With --code-book, the book goes there whole, names and classes this data lacks too.
    r = convert({"--codes-of=t.codes", "--count=1", "--code-book=copy.codes"});
    EXPECT_EQ(r.code, 0) << r.err;
    // The summary names the book the codes came from in place of a code choice.
    EXPECT_EQ(r.err,
              "varnok-data: copy.codes: 3 classes of t.codes, 15 committees, at least 10 "
              "bits apart\n");
    EXPECT_EQ(file_text("copy.codes"), book);

    // This book has no label 7, which is the label of the very first record, so the conversion
    // stops at record 1.
    write_file("short.codes", "varnok-code-book 1\ncommittees 2\n1 1\n2 2\n");
    write_file("bad.codes", "varnok-code-book 1\ncommittees 2\n1 1\n2 1\n");
    struct {
        std::vector<std::string> options;
        const char* message;
    } cases[] = {
        {{"--codes-of=short.codes"},
         "images: record 1: label 7 is not in the code book short.codes"},
        {{"--codes-of=bad.codes"}, "bad.codes: line 4: code word 1 is on line 3 already"},
        {{"--codes-of=none.codes"}, "none.codes: cannot open: No such file or directory"},
        {{"--codes-of=t.codes", "--output=t.codes"},
         "t.codes: --output would replace the input t.codes"},
    };
    // Taken after the two books above are written, so that only files left by the refused runs
    // would make a difference.
    const std::vector<std::string> before = files_here();
    for (const auto& c : cases) {
        std::vector<std::string> options = c.options;
        // Asks for a second output file, so that a run stopped midway would show it if it were
        // left behind.
        options.push_back("--labels=l.txt");
        r = convert(options);
        EXPECT_EQ(r.code, 1) << c.message;
        EXPECT_EQ(r.out, "") << c.message;
        EXPECT_EQ(r.err, std::string("varnok-data: ") + c.message + "\n");
        EXPECT_EQ(files_here(), before) << c.message;
    }
}

// Each run asks for t.pat, so the file list shows whether a fault found before or during the
// conversion leaves an output behind. --committees=2 goes with binary codes as an option and fails
// only on the data: two bits hold labels 0 to 3, and record 1 has label 7.
TEST_F(ClassCodes, RefusalsLeaveNoFile) {
    write_file("names", "zero\none\ntwo\n");
    write_file("bad names", "zero\n\ntwo\n");
    std::string sixteen, many;
    // One class more than one-hot words can serve, each a record of a label and a single pixel.
    for (int label = 0; label < 16; ++label) sixteen += std::to_string(label) + ",0\n";
    // One class more than spread words can serve. The labels are multiples of 7, up to 14336: it
    // is the number of distinct labels that counts, not their size.
    for (int label = 0; label < 2049; ++label) many += std::to_string(label * 7) + ",0\n";
    write_file("sixteen.csv", sixteen);
    write_file("many.csv", many);
    struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"from-idx", "images", "labels", "--codes=one-hot", "--class-names=names"},
         "names: names 3 labels; the data has labels up to 7"},
        {{"from-idx", "images", "labels", "--codes=one-hot", "--class-names=bad names"},
         "bad names: line 2: the name is empty (a name a line, the first for label 0)"},
        {{"from-idx", "images", "labels", "--codes=one-hot", "--class-names=none"},
         "none: cannot open: No such file or directory"},
        {{"from-csv", "sixteen.csv", "--rows=1", "--columns=1", "--codes=one-hot"},
         "sixteen.csv: 16 classes; one-hot codes give at most 15 (a committee a class)"},
        {{"from-csv", "many.csv", "--rows=1", "--columns=1", "--codes=spread"},
         "many.csv: 2049 classes; spread codes give at most 2048 (15-bit words 3 bits apart)"},
        {{"from-idx", "images", "labels", "--codes=spread", "--code-book=labels"},
         "labels: --code-book would replace the input labels"},
        {{"from-idx", "images", "labels", "--codes=spread", "--code-book=no/b.codes"},
         "no/b.codes: cannot write: No such file or directory"},
        {{"from-idx", "images", "labels", "--codes=binary", "--committees=2"},
         "images: record 1: label 7 does not fit in 2 committees (labels 0 to 3)"},
    };
    const std::vector<std::string> before = files_here();
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back("--output=t.pat");
        data_run r = run_varnok_data(args);
        EXPECT_EQ(r.code, 1) << c.message;
        EXPECT_EQ(r.err, std::string("varnok-data: ") + c.message + "\n");
        EXPECT_EQ(files_here(), before) << c.message;
    }
}

// These faults lie in the arguments alone, so a plain TEST without the directory of files will do.
// Where a case breaks more than one rule, the expected message also fixes the order of the checks:
// --code-book with --images-only and no --output is told of --images-only.
TEST(ClassCodeOptions, UsageErrors) {
    struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"from-idx", "i", "l", "--codes=gray", "--output=o"},
         "--codes is binary, one-hot or spread, not 'gray'"},
        {{"from-idx", "i", "l", "--codes=spread"},
         "the code book needs a name: give --code-book=FILE when the output goes to standard "
         "output"},
        {{"from-idx", "i", "l", "--class-names=n", "--output=o"},
         "--class-names needs --codes or --code-book: the names go in the code book"},
        {{"from-idx", "i", "l", "--codes=spread", "--images-only", "--output=o"},
         "--codes, --codes-of and --code-book do not go with --images-only: a remembering file "
         "holds no codes"},
        {{"from-idx", "i", "l", "--code-book=b", "--images-only"},
         "--codes, --codes-of and --code-book do not go with --images-only: a remembering file "
         "holds no codes"},
        {{"from-idx", "i", "l", "--codes=one-hot", "--committees=4", "--output=o"},
         "--committees does not go with --codes=one-hot, which sets the committees itself"},
        {{"from-idx", "i", "l", "--codes=spread", "--output=o.codes"},
         "--output=o.codes leaves the code book no name of its own: give --code-book=FILE"},
        {{"from-idx", "i", "l", "--codes=spread", "--output=o", "--code-book=o"},
         "--code-book and --output name the same file"},
        {{"from-idx", "i", "l", "--code-book=l.txt", "--labels=l.txt"},
         "--code-book and --labels name the same file"},
        {{"from-idx", "i", "l", "--code-book="}, "--code-book needs a file name"},
        {{"from-idx", "i", "l", "--codes-of=b", "--codes=spread", "--output=o"},
         "--codes does not go with --codes-of: the book gives the codes"},
        {{"from-idx", "i", "l", "--codes-of=b", "--class-names=n", "--output=o"},
         "--class-names does not go with --codes-of: the book gives the names"},
        {{"from-idx", "i", "l", "--codes-of=b", "--committees=4", "--output=o"},
         "--committees does not go with --codes-of: the book gives the committees"},
        {{"from-idx", "i", "l", "--codes-of=b", "--images-only", "--output=o"},
         "--codes, --codes-of and --code-book do not go with --images-only: a remembering file "
         "holds no codes"},
        {{"split", "f", "--codes=spread"}, "option --codes does not go with split"},
        {{"check", "f", "--code-book=b"}, "option --code-book does not go with check"},
    };
    for (const auto& c : cases) {
        data_run r = run_varnok_data(c.args);
        EXPECT_EQ(r.code, 2) << c.message;
        // A usage error adds the hint at --help, which the failed conversions above do not have.
        EXPECT_EQ(r.err,
                  std::string("varnok-data: ") + c.message + "\nTry 'varnok-data --help'.\n");
    }
}
