/*
 * Runs the whole program through run_varnok_data on small inputs and compares the exit code, the
 * output, the messages and the files left behind. The plain format tests share one expected text,
 * three_records, which holds the IDX, CSV and LIBSVM readers to the same output byte for byte. The
 * later tests work through cropping, pooling and record selection, the default number of
 * committees, and what remains on disk after success and after a fault.
 */
#include "conversion.h"

#include <gtest/gtest.h>

#include "data_test_support.h"

namespace {

// Three 2 x 3 images with labels 7, 1 and 2.
const std::vector<uint8_t> pixels = {1, 2, 3, 4, 5, 255, 0, 0, 0, 0, 0, 16, 9, 9, 9, 9, 9, 9};
// The header's 3 is the fewest bits that hold label 7; 2 and 3 are the rows and columns. Each
// record is two rows of values and then its label.
const char* const three_records =
    "hdr 3 2 3\n1 2 3\n4 5 255\n7\n0 0 0\n0 0 16\n1\n9 9 9\n9 9 9\n2\n";
const char* const csv_rows = "7,1,2,3,4,5,255\n1,0,0,0,0,0,16\n2,9,9,9,9,9,9\n";

class Conversion : public in_temp_dir {
  protected:
    void write_idx(bool gzipped) {
        // The names stay the same when the files are gzipped, with no .gz ending, so the program
        // has to recognise compression by the contents.
        auto write = gzipped ? write_gzip_file : write_file;
        write("images", idx_bytes({3, 2, 3}, pixels));
        write("labels", idx_bytes({3}, {7, 1, 2}));
    }
};

}  // namespace

TEST_F(Conversion, IdxPlainOrGzippedGivesTheLayout) {
    for (bool gzipped : {false, true}) {
        write_idx(gzipped);
        data_run r = run_varnok_data({"from-idx", "images", "labels"});
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, three_records);
    }
}

TEST_F(Conversion, CsvAndLibsvmOfTheSameRecordsGiveTheSameFile) {
    write_file("plain.csv", csv_rows);
    // The same records with a header line, CRLF line ends, the label last and an empty line, which
    // must not count as a record.
    write_gzip_file("more.csv.gz",
                    std::string("label,p1,p2,p3,p4,p5,p6\r\n") +
                        "1,2,3,4,5,255,7\r\n\r\n0,0,0,0,0,16,1\r\n9,9,9,9,9,9,2\r\n");
    // Sparse rows leave out zeros: "1 6:16" is label 1 with five zeros and then 16.
    write_file("sparse.svm", "7 1:1 2:2 3:3 4:4 5:5 6:255\n1 6:16\n\n2 1:9 2:9 3:9 4:9 5:9 6:9\n");
    const std::vector<std::vector<std::string>> runs = {
        {"from-csv", "plain.csv", "--rows=2", "--columns=3"},
        {"from-csv", "more.csv.gz", "--rows", "2", "--columns", "3", "--header", "--label=last"},
        {"from-libsvm", "sparse.svm", "--rows=2", "--columns=3"},
    };
    for (const auto& args : runs) {
        data_run r = run_varnok_data(args);
        EXPECT_EQ(r.code, 0) << args[1] << ": " << r.err;
        EXPECT_EQ(r.out, three_records) << args[1];
    }
}

TEST_F(Conversion, CropPoolSkipAndCount) {
    // Two 4 x 4 images counting from 0 and from 16, labels 3 and 5.
    std::vector<uint8_t> two(32);
    // Value i of the first image sits at row i / 4 and column i % 4, so the results below can be
    // worked out by hand.
    for (int i = 0; i < 32; ++i) two[i] = uint8_t(i);
    write_file("images", idx_bytes({2, 4, 4}, two));
    write_file("labels", idx_bytes({2}, {3, 5}));
    // --crop=1 keeps the middle values 5 6 9 10. --pool=2 turns the block 0 1 4 5, with mean 2.5,
    // into 2. With both, cropping comes first and the mean of 5 6 9 10, 7.5, becomes 7. --pool=4
    // takes the mean of a whole image: 7.5 gives 7 and 23.5 gives 23.
    struct {
        std::vector<std::string> options;
        const char* out;
    } cases[] = {
        {{"--crop=1"}, "hdr 3 2 2\n5 6\n9 10\n3\n21 22\n25 26\n5\n"},
        {{"--pool=2"}, "hdr 3 2 2\n2 4\n10 12\n3\n18 20\n26 28\n5\n"},
        {{"--crop=1", "--pool=2"}, "hdr 3 1 1\n7\n3\n23\n5\n"},
        {{"--skip=1"}, "hdr 3 4 4\n16 17 18 19\n20 21 22 23\n24 25 26 27\n28 29 30 31\n5\n"},
        {{"--count=1", "--pool=4"}, "hdr 2 1 1\n7\n3\n"},
        {{"--skip=1", "--count=1", "--pool=4"}, "hdr 3 1 1\n23\n5\n"},
        {{"--committees=9", "--pool=4"}, "hdr 9 1 1\n7\n3\n23\n5\n"},
        {{"--images-only", "--pool=4"}, "7\n23\n"},
    };
    // The committees follow the labels taken, not all those in the file: --count=1 takes only
    // label 3, which fits in 2 bits, while --skip=1 leaves label 5, which needs 3.
    for (const auto& c : cases) {
        std::vector<std::string> args = {"from-idx", "images", "labels"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        data_run r = run_varnok_data(args);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, c.out) << c.options[0];
    }
}

TEST_F(Conversion, CommitteesByDefaultHoldTheLargestLabel) {
    struct {
        const char* labels;
        int32_t committees;
    } cases[] = {{"0", 1}, {"1", 1}, {"2", 2}, {"9", 4}, {"15", 4}, {"16", 5}, {"32767", 15}};
    // The second record has label 0, so the first one decides. 15 and 16 lie on either side of the
    // step from 4 bits to 5, and 0 still gets one committee.
    for (const auto& c : cases) {
        write_file("one.csv", std::string(c.labels) + ",0\n0,1\n");
        data_run r = run_varnok_data({"from-csv", "one.csv", "--rows=1", "--columns=1"});
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out.substr(0, r.out.find('\n')),
                  "hdr " + std::to_string(c.committees) + " 1 1");
        EXPECT_EQ(committees_for(std::stoi(c.labels)), c.committees);
    }
}

TEST_F(Conversion, OutputAndLabelsGoToTheirFilesWhole) {
    // --images-only keeps the codes out of the pattern file but not out of the labels file;
    // --skip=1 drops the first record from both.
    write_idx(false);
    data_run r = run_varnok_data({"from-idx", "images", "labels", "--images-only",
                                  "--labels=taken.txt", "--output=test.pat", "--skip=1"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(file_text("test.pat"), "0 0 0\n0 0 16\n9 9 9\n9 9 9\n");
    EXPECT_EQ(file_text("taken.txt"), "1\n2\n");
    // The exact list also shows that no temporary file stays behind.
    EXPECT_EQ(files_here(),
              (std::vector<std::string>{"images", "labels", "taken.txt", "test.pat"}));
}

TEST_F(Conversion, AFaultLeavesNoFileAndNamesTheRecord) {
    write_file("rows.csv", "1,0\n2,0\n9,0\n4,x\n");
    const std::vector<std::string> base = {"from-csv",    "rows.csv",         "--rows=1",
                                           "--columns=1", "--output=out.pat", "--labels=l.txt"};
    struct {
        std::vector<std::string> options;
        const char* message;
    } cases[] = {
        {{}, "rows.csv: line 4: field 2: \"x\" is no number"},
        {{"--count=3", "--committees=3"},
         "rows.csv: line 3: label 9 does not fit in 3 committees (labels 0 to 7)"},
        {{"--count=3", "--committees=1"},
         "rows.csv: line 2: label 2 does not fit in 1 committees (labels 0 to 1)"},
        {{"--count=5"}, "rows.csv: line 4: field 2: \"x\" is no number"},
        {{"--skip=2", "--count=3"}, "rows.csv: line 4: field 2: \"x\" is no number"},
        {{"--skip=9", "--count=1"}, "rows.csv: line 4: field 2: \"x\" is no number"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = base;
        args.insert(args.end(), c.options.begin(), c.options.end());
        data_run r = run_varnok_data(args);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err, std::string("varnok-data: ") + c.message + "\n");
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(files_here(), std::vector<std::string>{"rows.csv"});
    }
    // Both rows are sound here, so the shortage itself is the fault: one skipped of two leaves
    // one, and --count asks for two.
    write_file("short.csv", "1,0\n2,0\n");
    data_run r = run_varnok_data({"from-csv", "short.csv", "--rows=1", "--columns=1", "--skip=1",
                                  "--count=2", "--output=o.pat"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "varnok-data: short.csv: --count=2 but only 1 records follow the 1 skipped\n");
    r = run_varnok_data({"from-csv", "short.csv", "--rows=1", "--columns=1", "--skip=2"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "varnok-data: short.csv: no records to take (2 skipped)\n");
}
