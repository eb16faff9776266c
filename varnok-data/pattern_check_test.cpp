/*
 * Feeds small pattern files, many of them damaged, to the checker and compares faults, line
 * numbers and counts with exact expected values. The helpers derive damaged texts from one intact
 * training file. The fixture writes a text to disk, checks it and lets a second reader, which
 * stands for varnok, read the same file, so that the two must agree. Later tests run the whole
 * command and compare its exit code and output.
 */
#include "pattern_check.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "as_varnok_reads.h"
#include "data_test_support.h"
#include "text_scanner.h"

namespace {

// Six records of 2 x 3 values (0 and 1, so that a shifted read still finds small codes),
// laid out as the converters write them: record r has rows on lines 3r-1 and 3r, its code
// on line 3r+1.
const std::vector<std::string> six_records = {
    "hdr 2 2 3", "1 0 1", "0 1 0", "0",     "0 0 1", "1 1 0", "1",     "1 1 1", "0 0 0", "2",
    "0 1 1",     "1 0 0", "3",     "1 0 0", "0 0 1", "1",     "0 1 0", "1 0 1", "2",
};

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    return text;
}

// six_records with line `number` (from 1) replaced; an empty text drops the line.
std::string with_line(int number, const std::string& text, bool drop = false) {
    std::vector<std::string> lines = six_records;
    if (drop)
        lines.erase(lines.begin() + number - 1);
    else
        lines[number - 1] = text;
    return joined(lines);
}

// six_records with empty lines (and one of blanks) after the header and between records.
std::string spaced_records() {
    std::string text;
    // Index 0 is the header and indexes 3, 6 and so on are codes, so i % 3 == 0 picks the places
    // where a record has just ended or the first is about to start. The first code (i == 3) gets
    // the line of blanks as well.
    for (size_t i = 0; i < six_records.size(); ++i)
        text += six_records[i] + (i % 3 == 0 ? "\n\n" : "\n") + (i == 3 ? " \t\n\n" : "");
    return text;
}

// What varnok's own reader takes from file `name`: nothing when it refuses the file.
varnok_read read_as_varnok(const std::string& name, const check_options& options) {
    varnok_read v;
    FILE* file = open_for_reading(name);
    read_as_varnok(file, options, &v);
    std::fclose(file);
    return v;
}

class PatternCheck : public in_temp_dir {
  protected:
    // Checks `text`, and that check reads the same records as varnok does.
    check_result check(const std::string& text, const check_options& options = {}) {
        write_file("t.pat", text);
        FILE* file = std::fopen("t.pat", "r");
        check_result r = check_pattern_file(file, options);
        std::fclose(file);
        // Without a record size varnok would read records of no values for ever.
        if (options.images_only && options.rows == 0) return r;
        varnok_read v = read_as_varnok("t.pat", options);
        EXPECT_EQ(r.records, v.records);
        // With no whole record there are no values, so the range has no meaning to compare.
        if (r.records > 0) {
            EXPECT_EQ(r.low, v.low);
            EXPECT_EQ(r.high, v.high);
        }
        return r;
    }
};

// Puts line number and text in one string, such as "1: no readable header: the file is empty", so
// that one vector comparison covers number, text, order and count of the faults.
std::vector<std::string> fault_lines(const check_result& r) {
    std::vector<std::string> lines;
    for (const check_fault& f : r.faults) lines.push_back(std::to_string(f.line) + ": " + f.text);
    return lines;
}

}  // namespace

// The reader takes items one after another whatever line they are on, so one lost or added value
// shifts everything behind it. The intact file has 6 x 7 = 42 items after the header. With one
// dropped, 41 = 5 x 7 + 6 give five records and six values without a code; with one added, 43 = 6
// x 7 + 1 give six records and one value over. The layout fault is still expected just at the
// damaged line.
TEST_F(PatternCheck, DamagedFilesNameTheLine) {
    struct {
        const char* name;
        std::string text;
        // Whole records read before the end or the first unreadable item. Layout faults and codes
        // that do not fit do not stop the reading.
        int64_t records;
        // Codes are trained by their low bits, two of them for 2 committees: 6 is binary 110 and
        // gives 2, -1 gives 3, and 65539 has already wrapped to 3 as a 16-bit number. The header
        // count 65538 wraps to 2 likewise, and all six records still read.
        std::vector<std::string> faults;
    } cases[] = {
        {"clean", joined(six_records), 6, {}},
        {"trailing blank lines", joined(six_records) + "\n\n", 6, {}},
        {"dropped value",
         with_line(9, "0 0"),
         5,
         {"9: 2 values where the layout has 3 (record 3, row 2)",
          "19: last record (6) cut short: all 6 values but no code"}},
        {"dropped value in the first row",
         with_line(2, "1 0"),
         5,
         {"2: 2 values where the layout has 3 (record 1, row 1)",
          "19: last record (6) cut short: all 6 values but no code"}},
        {"extra value",
         with_line(9, "0 0 0 1"),
         6,
         {"9: 4 values where the layout has 3 (record 3, row 2)",
          "19: last record (7) cut short: 1 of 6 values and no code, 5 missing"}},
        {"a word",
         with_line(12, "abc 0 0"),
         3,
         {"12: \"abc\" is no number: varnok stops reading here, at value 4 of record 4"}},
        {"a word for a code",
         with_line(7, "one"),
         1,
         {"7: \"one\" is no number: varnok stops reading here, at the code of record 2"}},
        {"beyond a float",
         with_line(5, "0 1e39 1"),
         1,
         {"5: \"1e39\" is beyond the range of a 32-bit float: varnok stops reading here, at "
          "value 2 of record 2"}},
        {"cut last record",
         joined(six_records).substr(0, joined(six_records).size() - 5),
         5,
         {"18: last record (6) cut short: 5 of 6 values and no code, 1 missing"}},
        {"cut last code",
         with_line(19, "", true),
         5,
         {"18: last record (6) cut short: all 6 values but no code"}},
        {"code too large",
         with_line(7, "6"),
         6,
         {"7: code 6 does not fit in 2 committees (codes 0 to 3): varnok trains it as 2"}},
        {"codes too large, negative and beyond 16 bits",
         with_line(13, "-1").replace(joined(six_records).find("\n2\n"), 3, "\n65539\n"),
         6,
         {"10: code 65539 does not fit in 2 committees (codes 0 to 3): varnok trains it as 3",
          "13: code -1 does not fit in 2 committees (codes 0 to 3): varnok trains it as 3"}},
        {"blank lines between records", spaced_records(), 6, {}},
        {"a blank line inside a record",
         with_line(6, ""),
         5,
         {"6: 0 values where the layout has 3 (record 2, row 2)",
          "19: last record (6) cut short: 4 of 6 values and no code, 2 missing"}},
        // Where a record starts an empty line may part records: the lost row shows one later.
        {"a first row left empty",
         with_line(5, ""),
         5,
         {"7: 1 values where the layout has 3 (record 2, row 2)",
          "19: last record (6) cut short: 4 of 6 values and no code, 2 missing"}},
        {"no header",
         with_line(1, "", true),
         0,
         {"1: no readable header: the file does not start with \"hdr\""}},
        {"space before the header",
         std::string(1, ' ').append(joined(six_records)),
         0,
         {"1: no readable header: the file does not start with \"hdr\" (white space comes "
          "before it)"}},
        {"gzip-compressed once more than it is inflated",
         std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\n", 11),
         0,
         {"1: no readable header: the file does not start with \"hdr\" (it is compressed "
          "twice; varnok inflates it once)"}},
        {"header in capitals",
         with_line(1, "HDR 2 2 3"),
         0,
         {"1: no readable header: the file does not start with \"hdr\""}},
        {"empty file", "", 0, {"1: no readable header: the file is empty"}},
        {"header cut",
         "hdr 2\n2",
         0,
         {"2: no readable header: the file ends before the column count"}},
        {"header word",
         with_line(1, "hdr 2 x 3"),
         0,
         {"1: no readable header: \"x\" where the row count is due"}},
        {"header count zero",
         with_line(1, "hdr 2 0 3"),
         0,
         {"1: header has a count below 1: varnok refuses the file"}},
        {"header beyond 16 bits",
         with_line(1, "hdr 65538 2 3"),
         6,
         {"1: committee count 65538 is beyond 16 bits and reads as 2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        check_result r = check(c.text);
        EXPECT_EQ(r.records, c.records);
        EXPECT_EQ(fault_lines(r), c.faults);
    }
}

TEST_F(PatternCheck, ItemsSpreadFreelyReadAsVarnokReadsThem) {
    // One value a line, then a code written 2.0: read as 2, and .0 starts the next record.
    check_result r = check("hdr 2 1 2\n1\n0\n3\n\n0.5\n  -2 2.0 1 4\n");
    EXPECT_FALSE(r.layout_checked);
    // Record 1 is 1 and 0 with code 3, record 2 is 0.5 and -2 with code 2, record 3 is .0 and 1
    // with code 4. The last line thus ends one record and holds the whole of the next.
    EXPECT_EQ(r.records, 3);
    EXPECT_EQ(fault_lines(r),
              std::vector<std::string>{
                  "7: code 4 does not fit in 2 committees (codes 0 to 3): varnok trains it as 0"});
    // The map is keyed by the code as read: 4 stands under 4, although it is trained as 0.
    EXPECT_EQ(r.codes, (std::map<int16_t, int64_t>{{2, 1}, {3, 1}, {4, 1}}));
    EXPECT_EQ(r.low, -2);
    EXPECT_EQ(r.high, 1);
}

// Each item is a value here, so two rows of three make a record with no code behind it. With rows
// and columns given as 0, the row length can come only from the lines themselves, and a layout
// fault names no record or row.
TEST_F(PatternCheck, RememberingFiles) {
    const std::string images = "1 0 1\n0 1 0\n0 0 1\n1 1 0\n";
    struct {
        const char* name;
        std::string text;
        check_options options;
        // With a shape, just the values of whole records count: the cut case has 14 values and
        // expects 12. Without one, `records` stays 0 and every value counts: 11 when one of the 12
        // is dropped.
        int64_t records, values;
        std::vector<std::string> faults;
    } cases[] = {
        {"shaped", images, {true, 2, 3}, 2, 12, {}},
        {"shape unknown", images, {true, 0, 0}, 0, 12, {}},
        {"blank lines between records",
         "1 0 1\n0 1 0\n\n\n0 0 1\n1 1 0\n\n",
         {true, 2, 3},
         2,
         12,
         {}},
        {"blank lines, shape unknown", "\n1 0 1\n\n0 1 0\n0 0 1\n1 1 0\n", {true, 0, 0}, 0, 12, {}},
        {"a blank line inside a record",
         "1 0 1\n\n0 1 0\n0 0 1\n1 1 0\n",
         {true, 2, 3},
         2,
         12,
         {"2: 0 values where the layout has 3 (record 1, row 2)"}},
        // The short last line is the cut record's fault alone.
        {"cut",
         images + "1 1\n",
         {true, 2, 3},
         2,
         12,
         {"5: last record (3) cut short: 2 of 6 values, 4 missing"}},
        {"dropped value",
         "1 0 1\n0 1\n0 0 1\n1 1 0\n",
         {true, 0, 0},
         0,
         11,
         {"2: 2 values where the layout has 3"}},
        {"a header",
         "hdr 1 2 3\n" + images,
         {true, 2, 3},
         0,
         0,
         {"1: \"hdr\" is no number: varnok stops reading here, at value 1 of record 1",
          "1: 4 values where the layout has 3 (record 1, row 1)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        check_result r = check(c.text, c.options);
        EXPECT_EQ(r.records, c.records);
        EXPECT_EQ(r.values, c.values);
        EXPECT_EQ(fault_lines(r), c.faults);
    }
}

TEST_F(PatternCheck, ReportEndsWithTheSummary) {
    write_file("t.pat", with_line(7, "6"));
    data_run r = run_varnok_data({"check", "t.pat"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "");
    // The 36 values are 6 records of 2 x 3. Record 2 has its code changed from 1 to 6, so code 1
    // is left with one record, and 6 gets its own line instead of being added to code 2.
    EXPECT_EQ(r.out,
              "t.pat: hdr 2 2 3: 2 committees, images of 2 x 3 values\n"
              "t.pat: line 7: code 6 does not fit in 2 committees (codes 0 to 3): varnok trains "
              "it as 2\n"
              "records: 6\nvalues: 36, from 0 to 1\ncode 0: 1\ncode 1: 1\ncode 2: 2\n"
              "code 3: 1\ncode 6: 1\nlayout: as varnok-data writes it, every line checked\n"
              "1 fault\n");
    write_file("t.pat", joined(six_records));
    r = run_varnok_data({"check", "t.pat"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out.substr(r.out.rfind("layout")),
              "layout: as varnok-data writes it, every line checked\nclean\n");
    r = run_varnok_data({"check", "missing.pat"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "varnok-data: missing.pat: cannot open: No such file or directory\n");
}

// A 16-bit code widened to more bits repeats its sign bit, so for -3 the bits from 17 up are all
// 1, like bit 16. A committee past the sixteenth therefore has nothing new to learn. The note is
// no fault: the exit code stays 0.
TEST_F(PatternCheck, SaysWhichCommitteesCanOnlyLearnTheSignBitAgain) {
    struct {
        int committees;
        const char* said;  // the line after the header's, or none
    } cases[] = {
        {16, nullptr},
        {17,
         "t.pat: committee 17 learns only the sign bit of each code again (a code has 16 bits)"},
        {20,
         "t.pat: committees 17 to 20 learn only the sign bit of each code again (a code has "
         "16 bits)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.committees);
        write_file("t.pat", "hdr " + std::to_string(c.committees) + " 1 2\n1 0\n-3\n");
        data_run r = run_varnok_data({"check", "t.pat"});
        EXPECT_EQ(r.code, 0) << r.out;
        // Cuts out the second line of the output. Without a note the summary follows the header's
        // line at once, hence "records: 1" for 16 committees.
        std::string second = r.out.substr(r.out.find('\n') + 1);
        second = second.substr(0, second.find('\n'));
        EXPECT_EQ(second, c.said ? c.said : "records: 1");
    }
}

TEST_F(PatternCheck, ReadsACompressedFileAsVarnokDoesAndRefusesWhatVarnokRefuses) {
    write_gzip_file("t.pat.gz", joined(six_records));
    data_run r = run_varnok_data({"check", "t.pat.gz"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')),
              "t.pat.gz: hdr 2 2 3: 2 committees, images of 2 x 3 values");
    EXPECT_NE(r.out.find("\nrecords: 6\n"), std::string::npos);
    EXPECT_EQ(r.out.substr(r.out.rfind("layout")),
              "layout: as varnok-data writes it, every line checked\nclean\n");
    // Cut short, it cannot be read whole.
    const std::string packed = file_text("t.pat.gz");
    // Gzip data ends with an 8-byte trailer, so taking 12 bytes off cuts into the compressed data
    // as well.
    write_file("cut.pat.gz", packed.substr(0, packed.size() - 12));
    r = run_varnok_data({"check", "cut.pat.gz"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "varnok-data: cut.pat.gz: cannot read\n");
    // A numeral longer than varnok reads, anywhere varnok reads one.
    const std::string huge(longest_numeral + 1, '1');
    // One character over the limit is enough. The three places are a header count, a value (the
    // first of record 2) and a code (that of record 1), each with its own line number.
    struct {
        std::string text, fault;
    } cases[] = {
        {"hdr 1 1 " + huge + "\n", "t.pat: line 1: \"11111111111111111111...\" is a numeral"},
        {"hdr 1 1 1\n0.5\n1\n" + huge + "\n1\n", "t.pat: line 4: \"1111"},
        {"hdr 1 1 1\n0.5\n" + huge + "\n", "t.pat: line 3: \"1111"},
    };
    for (const auto& c : cases) {
        write_file("t.pat", c.text);
        r = run_varnok_data({"check", "t.pat"});
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.out.find(c.fault), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(" is a numeral of more than 4096 characters: varnok refuses the "
                             "file\n"),
                  std::string::npos)
            << r.out;
    }
}
