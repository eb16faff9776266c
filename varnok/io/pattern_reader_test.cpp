#include "pattern_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>

#include "file_test_support.h"
#include "numbers.h"

namespace {

const char* const example = "hdr 2 2 3\n1 0 1\n0 1 0\n2\n0 1 1\n1 1 0\n1\n";

// The desired bits of `code` for `committees` committees.
std::vector<int16_t> bits_of(int16_t code, int committees) {
    std::vector<int16_t> bits;
    for (int i = 0; i < committees; ++i) bits.push_back(code_bit(code, i));
    return bits;
}

// A reader on file `name` with a record sized from its header, as training makes it.
class Reader : public in_temp_dir {
  protected:
    void open(const std::string& name, const std::string& content) {
        write_file(name, content);
        file_ = open_for_reading(name);
        ASSERT_NE(file_, nullptr);
        attach_reader(reader_, file_);
    }
    void size_image(int16_t rows, int16_t columns) {
        size_record(record_, element_count(pattern_header{1, rows, columns}));
    }
    void TearDown() override {
        if (file_) std::fclose(file_);
        in_temp_dir::TearDown();
    }
    FILE* file_ = nullptr;
    pattern_reader reader_;
    pattern_header header_;
    pattern_record record_;
};

}  // namespace

TEST_F(Reader, ReadsTheExampleRecordByRecord) {
    for (const char* content : {example, "hdr 2 2 3\n1\n0\n1\n0\n1\n0\n2\n0\n1\n1\n1\n1\n0\n1\n",
                                "hdr2\t2 3 1 0 1 0 1 0 2 0 1 1 1 1 0 1"}) {
        open("ex.pat", content);
        ASSERT_TRUE(read_header(reader_, header_));
        EXPECT_EQ(header_.committee_count, 2);
        EXPECT_EQ(header_.row_count, 2);
        EXPECT_EQ(header_.column_count, 3);
        size_image(2, 3);
        ASSERT_TRUE(read_training_record(reader_, record_));
        EXPECT_EQ(record_.image, (std::vector<float>{1, 0, 1, 0, 1, 0, 0}));
        EXPECT_EQ(bits_of(record_.code, 2), (std::vector<int16_t>{0, 1}));
        ASSERT_TRUE(read_training_record(reader_, record_));
        EXPECT_EQ(record_.image, (std::vector<float>{0, 1, 1, 1, 1, 0, 0}));
        EXPECT_EQ(bits_of(record_.code, 2), (std::vector<int16_t>{1, 0}));
        EXPECT_FALSE(read_training_record(reader_, record_));
        EXPECT_EQ(reader_.pattern_count, 2);
        // Every header read starts again from the first byte.
        ASSERT_TRUE(read_header(reader_, header_));
        EXPECT_EQ(reader_.pattern_count, 0);
        ASSERT_TRUE(read_training_record(reader_, record_));
        EXPECT_EQ(bits_of(record_.code, 2), (std::vector<int16_t>{0, 1}));
        std::fclose(file_);
        file_ = nullptr;
    }
}

TEST_F(Reader, HeaderMarkMustBeTheFirstThreeBytesExactly) {
    for (const char* content : {" hdr 2 2 3\n", "\nhdr 2 2 3\n", "HDR 2 2 3\n", "hd 2 2 3", ""}) {
        open("h.pat", content);
        header_ = pattern_header{};
        EXPECT_FALSE(read_header(reader_, header_)) << content;
        EXPECT_EQ(header_.committee_count, 0);
        std::fclose(file_);
        file_ = nullptr;
    }
}

TEST_F(Reader, HeaderFieldsThatFailKeepTheirValue) {
    open("h.pat", "hdr 4 x 9");
    header_.row_count = 7;
    header_.column_count = 8;
    EXPECT_FALSE(read_header(reader_, header_));
    EXPECT_EQ(header_.committee_count, 4);
    EXPECT_EQ(header_.row_count, 7);
    EXPECT_EQ(header_.column_count, 8);
}

TEST_F(Reader, CodeWrittenAsRealReadsItsIntegerPartAndGoesOn) {
    // "2.0": the code reads 2 and ".0" starts the next record.
    open("c.pat", "hdr 2 1 2\n1 1 2.0 1 3\n");
    read_header(reader_, header_);
    size_image(1, 2);
    ASSERT_TRUE(read_training_record(reader_, record_));
    EXPECT_EQ(bits_of(record_.code, 2), (std::vector<int16_t>{0, 1}));
    ASSERT_TRUE(read_training_record(reader_, record_));
    EXPECT_EQ(record_.image, (std::vector<float>{0, 1, 0}));
    EXPECT_EQ(bits_of(record_.code, 2), (std::vector<int16_t>{1, 1}));
    EXPECT_EQ(reader_.pattern_count, 2);
}

TEST_F(Reader, ShortOrBrokenRecordsAreDroppedAndEndReading) {
    struct {
        const char* content;
        int64_t count;
    } cases[] = {
        {"hdr 1 1 2\n1 2 0\n3 4\n", 1},         // last record without its code
        {"hdr 1 1 2\n1 2 0\n3\n", 1},           // cut inside the image
        {"hdr 1 1 2\n1 2 0\n3 x 1\n5 6 1", 1},  // a value that is not a number
        {"hdr 1 1 2\n1 2 1.5e\n", 1},           // code 1; ".5" starts a record that "e" ends
    };
    for (const auto& c : cases) {
        open("s.pat", c.content);
        read_header(reader_, header_);
        size_image(1, 2);
        while (read_training_record(reader_, record_)) {
        }
        EXPECT_EQ(reader_.pattern_count, c.count) << c.content;
        std::fclose(file_);
        file_ = nullptr;
    }
}

TEST_F(Reader, NumbersAcrossTheEndOfTheReadBufferReadWhole) {
    // Blanks push "000...01.25e+2 7" (longer than the reader's look-ahead) over the first
    // 64 KiB read at every offset, so each part of it in turn is cut there; a numeral of the
    // longest length read comes after the buffer's end.
    const std::string numeral = std::string(200, '0') + "1.25e+2 7", huge(longest_numeral, '1');
    for (size_t cut = 0; cut <= numeral.size(); ++cut) {
        std::string text = "hdr 1 1 1";
        text += std::string(65536 - text.size() - cut, ' ') + numeral + " -1e-2 " + huge + " ";
        open("b.pat", text);
        read_header(reader_, header_);
        size_image(1, 1);
        ASSERT_TRUE(read_training_record(reader_, record_)) << cut;
        EXPECT_EQ(record_.image[0], 125.0f) << cut;
        EXPECT_EQ(code_bit(record_.code, 0), 1) << cut;
        ASSERT_TRUE(read_training_record(reader_, record_)) << cut;
        EXPECT_EQ(record_.image[0], -0.01f) << cut;
        EXPECT_EQ(record_.code, integer_value(huge)) << cut;
        std::fclose(file_);
        file_ = nullptr;
    }
}

TEST_F(Reader, ANumeralLongerThanAnyNumberIsRefusedAtOnceWithItsLine) {
    // However long it goes on, in a value, a code or the header; the line counted across
    // many reads of the buffer.
    const std::string blanks = std::string(100000, ' ') + "\n\n" + std::string(70000, '\t');
    const std::string over(longest_numeral + 1, '7');
    std::string many_lines;  // line ends densely packed, over many reads of the buffer
    for (int k = 0; k < 100000; ++k) many_lines += "0.5 1\n";
    many_lines += std::string(300000, '\n');
    struct {
        std::string text;
        int64_t line;
    } cases[] = {
        {"hdr 1 1 1\n0.5 1\n" + blanks + over + std::string(200000, '7') + " 1\n", 5},
        {"hdr 1 1 1\n0.5 1\n" + blanks + "1\n" + over + "\n", 6},
        {"hdr 1 1 " + over + "\n", 1},
        {"hdr 1 1 1\n" + std::string(longest_numeral, '0') + "e-7" + over + "\n", 2},
        {"hdr 1 1 1\n" + many_lines + over + "\n", 400002},
    };
    for (const auto& c : cases) {
        open("o.pat", c.text);
        attach_reader(reader_, file_, "o.pat");
        try {
            if (read_header(reader_, header_)) {
                size_image(1, 1);
                while (read_training_record(reader_, record_)) {
                }
            }
            ADD_FAILURE() << "not refused: line " << c.line;
        } catch (const overlong_numeral& e) {
            EXPECT_EQ(e.file, "o.pat");
            EXPECT_EQ(e.line, c.line);
            EXPECT_STREQ(e.what(), "a numeral of more than 4096 characters");
        }
        EXPECT_EQ(reader_.scanner.buffer.size(), size_t(1) << 16);
        std::fclose(file_);
        file_ = nullptr;
    }
}

TEST_F(Reader, AHeaderAskingForHugeRecordsCostsNothingUntilTheyCome) {
    open("h.pat", "hdr 1 32767 32767\n");
    read_header(reader_, header_);
    pattern_record record;
    size_record(record, element_count(header_));
    EXPECT_LE(record.image.capacity(), size_t(1) << 16);
    EXPECT_FALSE(read_training_record(reader_, record));
    std::fclose(file_);
    // A whole record has all its values, the 0 after them too.
    open(
        "w.pat", "hdr 1 3 30000\n" + [] {
            std::string values;
            for (int k = 0; k < 90000; ++k) values += std::to_string(k % 7) + " ";
            return values;
        }() + "1\n");
    read_header(reader_, header_);
    size_record(record, element_count(header_));
    ASSERT_TRUE(read_training_record(reader_, record));
    ASSERT_EQ(record.image.size(), 90001u);
    EXPECT_EQ(record.image[89999], float(89999 % 7));
    EXPECT_EQ(record.image[90000], 0.0f);
}

TEST_F(Reader, ShortWholeNumbersReadAsEveryOtherNumeralDoes) {
    // Whole numbers of up to 7 digits are read the short way; the rest, and whatever goes on
    // past the digits, as before: every value the float the numeral rounds to, bit for bit.
    const std::vector<std::string> values = {
        "0",        "7",        "255",  "0000007", "1234567", "9999999", "12345678",
        "00000001", "16777217", "12.",  "12.5",    "12e1",    "12E-1",   "-0",
        "+4",       "007.5",    "-255", "0.0",     "1e0",     "99999999"};
    std::string text = "hdr 1 1 " + std::to_string(values.size());
    const char* blanks[] = {" ", "\t", "\n", "\r\n", "   "};
    for (size_t i = 0; i < values.size(); ++i) text += blanks[i % 5] + values[i];
    open("w.pat", text + " 3\n");
    ASSERT_TRUE(read_header(reader_, header_));
    size_image(1, int16_t(values.size()));
    ASSERT_TRUE(read_training_record(reader_, record_));
    for (size_t i = 0; i < values.size(); ++i) {
        float want = 0;
        ASSERT_TRUE(numeral_to_float(values[i], &want)) << values[i];
        EXPECT_EQ(std::memcmp(&record_.image[i], &want, sizeof want), 0) << values[i];
    }
    EXPECT_EQ(record_.code, 3);
}

TEST_F(Reader, DesiredBitsAreThe16BitCodeShiftedArithmetically) {
    struct {
        int16_t committees;
        const char* code;
        std::vector<int16_t> bits;
    } cases[] = {
        {2, "6", {0, 1}},
        {2, "-1", {1, 1}},
        {3, "5", {1, 0, 1}},
        {18, "-32768", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1}},
        {17, "32767", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0}},
        {2, "65538", {0, 1}},  // cut to 16 bits: 2
    };
    for (const auto& c : cases) {
        open("d.pat", std::string("hdr 1 1 1\n0 ") + c.code + "\n");
        read_header(reader_, header_);
        size_image(1, 1);
        ASSERT_TRUE(read_training_record(reader_, record_));
        EXPECT_EQ(bits_of(record_.code, c.committees), c.bits) << c.code;
        std::fclose(file_);
        file_ = nullptr;
    }
}

TEST_F(Reader, OpeningADirectoryOrAMissingFileFails) {
    EXPECT_EQ(open_for_reading("."), nullptr);
    EXPECT_EQ(open_for_reading("no-such-file.pat"), nullptr);
}

namespace {

// The codes of every record a pass reads, after its header read.
std::vector<int16_t> pass_codes(pattern_reader& reader, pattern_record& record, size_t most = 99) {
    std::vector<int16_t> codes;
    pattern_header header;
    EXPECT_TRUE(read_header(reader, header));
    while (codes.size() < most && read_training_record(reader, record))
        codes.push_back(record.code);
    return codes;
}

void set_modified(const char* name, const timespec& when) {
    timespec times[2] = {when, when};
    ASSERT_EQ(utimensat(AT_FDCWD, name, times, 0), 0);
}

}  // namespace

TEST_F(Reader, LaterPassesReplayTheParsedRecordsAndGoOnWhereTheFirstStopped) {
    open("r.pat", "hdr 3 1 1\n1 1\n2 2\n3 3\n4 4 2 1.5e 9 9\n");
    read_header(reader_, header_);
    size_image(1, 1);
    limit_cache(reader_, 1 << 20);
    EXPECT_EQ(pass_codes(reader_, record_, 1), (std::vector<int16_t>{1}));  // as with -o
    EXPECT_EQ(reader_.cache.codes.size(), 1u);
    // "2 1.5e": value 2, code 1, then .5 starts a record that "e" ends.
    EXPECT_EQ(pass_codes(reader_, record_), (std::vector<int16_t>{1, 2, 3, 4, 1}));
    EXPECT_TRUE(reader_.cache.complete);
    EXPECT_EQ(pass_codes(reader_, record_), (std::vector<int16_t>{1, 2, 3, 4, 1}));
    EXPECT_EQ(reader_.pattern_count, 5);
}

TEST_F(Reader, AChangedFileIsReadAgainFromItsStart) {
    open("c.pat", "hdr 3 1 1\n1 1\n2 2\n");
    read_header(reader_, header_);
    size_image(1, 1);
    limit_cache(reader_, 1 << 20);
    EXPECT_EQ(pass_codes(reader_, record_), (std::vector<int16_t>{1, 2}));
    // Same size and time: the cache stands for the file, so the new text is not seen.
    timespec then = {1000000000, 0};
    set_modified("c.pat", then);
    write_file("c.pat", "hdr 3 1 1\n5 5\n6 6\n");
    set_modified("c.pat", then);
    EXPECT_EQ(pass_codes(reader_, record_), (std::vector<int16_t>{5, 6}));  // stamp differs now
    write_file("c.pat", "hdr 3 1 1\n7 7\n6 6\n");
    set_modified("c.pat", then);
    EXPECT_EQ(pass_codes(reader_, record_), (std::vector<int16_t>{5, 6}));
    write_file("c.pat", "hdr 3 1 1\n7 7\n6 6\n1 1\n");  // longer
    EXPECT_EQ(pass_codes(reader_, record_), (std::vector<int16_t>{7, 6, 1}));
}

TEST_F(Reader, OverBudgetTheFileIsStreamedEveryPass) {
    open("b.pat", "hdr 3 1 2\n1 1 1\n2 2 2\n3 3 3\n");
    read_header(reader_, header_);
    size_image(1, 2);
    limit_cache(reader_, 2 * (3 * sizeof(float) + sizeof(int16_t)));  // two records
    EXPECT_EQ(pass_codes(reader_, record_), (std::vector<int16_t>{1, 2, 3}));
    EXPECT_FALSE(reader_.cache.enabled);
    EXPECT_EQ(reader_.cache.values.capacity(), 0u);
    EXPECT_EQ(pass_codes(reader_, record_), (std::vector<int16_t>{1, 2, 3}));
}

TEST_F(Reader, AWholeCacheIsTakenInTheOrderItIsGiven) {
    open("o.pat", "hdr 3 1 1\n1 1\n2 2\n3 3\n4 4\n");
    read_header(reader_, header_);
    size_image(1, 1);
    limit_cache(reader_, 1 << 20);
    ASSERT_TRUE(cache_every_record(reader_, record_));
    EXPECT_EQ(reader_.cache.codes.size(), 4u);
    reader_.cache.order = {2, 0, 3, 1};
    read_header(reader_, header_);
    // The images ahead come in the same order as the records.
    const record_cache& cache = reader_.cache;
    EXPECT_EQ(*image_ahead(cache, cache.replayed, 0), 3.0f);
    EXPECT_EQ(*image_ahead(cache, cache.replayed, 3), 2.0f);
    EXPECT_EQ(image_ahead(cache, cache.replayed, 4), nullptr);
    EXPECT_EQ(pass_codes(reader_, record_), (std::vector<int16_t>{3, 1, 4, 2}));
    EXPECT_EQ(reader_.pattern_count, 4);
    // Over budget there is no whole cache to take in another order.
    std::fclose(file_);
    open("b.pat", "hdr 3 1 1\n1 1\n2 2\n3 3\n");
    read_header(reader_, header_);
    limit_cache(reader_, 2 * (2 * sizeof(float) + sizeof(int16_t)));
    EXPECT_FALSE(cache_every_record(reader_, record_));
}

TEST_F(Reader, AGzipFileReadsAsItsTextAndDamageEndsIt) {
    const std::string text = "hdr 3 1 1\n1 1\n2 2\n3 3\n4 4\n";
    write_gzip_file("z.pat", text);
    file_ = open_for_reading("z.pat");
    ASSERT_NE(file_, nullptr);
    attach_reader(reader_, file_);
    size_image(1, 1);
    EXPECT_EQ(pass_codes(reader_, record_), (std::vector<int16_t>{1, 2, 3, 4}));
    EXPECT_FALSE(reader_.scanner.damaged);
    // Read again from the start, as every pass does.
    EXPECT_EQ(pass_codes(reader_, record_), (std::vector<int16_t>{1, 2, 3, 4}));
    std::fclose(file_);
    // Two members one after the other read as one text, as gzip reads them.
    write_gzip_file("a.gz", "hdr 3 1 1\n1 1\n2");
    write_gzip_file("b.gz", " 2\n3 3\n");
    write_file("two.pat", file_text("a.gz") + file_text("b.gz"));
    open("two.pat", file_text("two.pat"));
    EXPECT_EQ(pass_codes(reader_, record_), (std::vector<int16_t>{1, 2, 3}));
    EXPECT_FALSE(reader_.scanner.damaged);
    std::fclose(file_);
    // Cut short: the records before the cut, and the damage noted.
    const std::string whole = file_text("z.pat");
    open("cut.pat", whole.substr(0, whole.size() - 12));
    pass_codes(reader_, record_);
    EXPECT_TRUE(reader_.scanner.damaged);
}
