/*
 * Checks that text read in pieces leaves the same cache as the general way. The first tests cover
 * the cutting and the reading of pieces alone. The others write a file, read it once with 0 pieces
 * as the reference, then again with several piece counts, piece sizes and runners, and compare the
 * whole results.
 */
#include "records_in_pieces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <thread>

#include "cached_records.h"
#include "file_test_support.h"
#include "whole_number_pieces.h"

namespace {

// Seven digits reach 9999999 at most, below 2^24 = 16777216, so each such number is exact as a
// float; eight can pass that, so 12345678 is to be refused though it is itself below.
TEST(WholeNumberPieces, ReadShortWholeNumbersAndNothingElse) {
    const struct {
        const char* text;
        bool read;
        std::vector<uint32_t> numbers;
    } cases[] = {
        {"", true, {}},
        {" \n\t", true, {}},
        {"0 12 345\n6789", true, {0, 12, 345, 6789}},
        {"\v007\f\r\n1234567 ", true, {7, 1234567}},
        {"12345678", false, {}},  // past 2^24 a float may round: the general grammar's
        {"1.5", false, {}},
        {"-1", false, {}},
        {"+1", false, {}},
        {"1e3", false, {}},
        {"12a", false, {}},
        {"5 .5", false, {}},
    };
    for (const auto& c : cases) {
        std::vector<uint32_t> numbers;
        EXPECT_EQ(read_whole_numbers(c.text, &numbers), c.read) << c.text;
        // After a refusal the numbers may be half read, so they are not compared.
        if (c.read) {
            EXPECT_EQ(numbers, c.numbers) << c.text;
        }
    }
}

TEST(WholeNumberPieces, CutNoNumeral) {
    const std::string text = "1 22 333 4444\n55555 666666\t7";
    // The text has 28 bytes, so 40 pieces must leave some empty.
    for (int pieces : {1, 2, 3, 5, 40}) {
        const std::vector<size_t> cuts = piece_cuts(text, pieces);
        ASSERT_EQ(cuts.size(), size_t(pieces) + 1);
        EXPECT_EQ(cuts.front(), 0u);
        EXPECT_EQ(cuts.back(), text.size());
        // Gathered over all pieces: a cut inside 333 would show as two numbers where one is
        // expected.
        std::vector<uint32_t> numbers;
        for (int i = 0; i < pieces; ++i) {
            ASSERT_LE(cuts[size_t(i)], cuts[size_t(i) + 1]);
            const std::string_view piece = std::string_view(text).substr(
                cuts[size_t(i)], cuts[size_t(i) + 1] - cuts[size_t(i)]);
            EXPECT_TRUE(read_whole_numbers(piece, &numbers)) << pieces << " pieces";
        }
        EXPECT_EQ(numbers, (std::vector<uint32_t>{1, 22, 333, 4444, 55555, 666666, 7}));
    }
    // With no white space to cut at, the first piece takes the whole numeral and the rest are
    // empty.
    EXPECT_EQ(piece_cuts("12345", 3), (std::vector<size_t>{0, 5, 5, 5}));
}

// Runs the tasks on threads of their own, or on this one last first: neither may change the
// cache they make.
task_runner threads_runner() {
    return [](int tasks, const std::function<void(int)>& task) {
        std::vector<std::thread> threads;
        for (int i = 0; i < tasks; ++i) threads.emplace_back(task, i);
        // The tasks refer to their caller's local variables, so none may outlive this call.
        for (auto& thread : threads) thread.join();
    };
}
task_runner backwards_runner() {
    return [](int tasks, const std::function<void(int)>& task) {
        for (int i = tasks - 1; i >= 0; --i) task(i);
    };
}

// `records` records of 2 x 3 values, each value and code followed by one of `separators`.
std::string records_text(int records, unsigned seed, const std::string& separators = " \n") {
    std::mt19937 rng(seed);
    // The header line is 10 bytes long, which is why the tests use substr(10) to get records
    // alone.
    std::string text = "hdr 2 2 3\n";
    for (int r = 0; r < records; ++r)
        for (int k = 0; k < 7; ++k)
            text += std::to_string(k < 6 ? rng() % 256 : rng() % 4) +
                    separators[rng() % separators.size()];
    return text;
}

class RecordsInPieces : public in_temp_dir {};

TEST_F(RecordsInPieces, GiveTheGeneralWaysCacheOfAnyText) {
    const std::string many = records_text(300, 1);
    // Seven numbers make a record of `many`. A 100 x 100 image needs 10001 with its code, more
    // than the 2100 there, so its numbers stay pending to the file's end and no record is stored.
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"whole numbers", many},
        {"tabs and line breaks of every kind", records_text(200, 2, " \t\r\n\v\f")},
        {"no line end at the end", many.substr(0, many.size() - 1)},
        {"a record cut short", many + "1 2 3"},
        {"a code cut to 16 bits, the longest value", "hdr 1 1 2 1234567 0 70000 5 6 65537\n"},
        {"the header alone", "hdr 1 1 1\n"},
        {"a record longer than the file", "hdr 1 100 100\n" + many.substr(10)},
        {"no space after the header's counts", "hdr 1 1 1 7 1"},
        // Read the general way, from the header on.
        {"a point", many + "0.5 1 2 3 4 5 1\n" + many.substr(10)},
        {"a sign", "hdr 1 1 1\n1 2 -3 1\n"},
        {"a numeral of 8 digits", "hdr 1 1 1\n12345678 1\n"},
        {"a numeral longer than a block", "hdr 1 1 1\n" + std::string(300, '9') + " 1\n"},
        {"a byte no numeral holds", many.substr(0, 400) + "x " + many.substr(10)},
    };
    const task_runner runs[] = {threads_runner(), backwards_runner()};
    for (const auto& c : cases) {
        write_file("p.pat", c.text);
        const cached_records general = read_cached("p.pat", 1 << 20, 0, nullptr, 0);
        for (const task_runner& run : runs)
            for (int pieces : {2, 3, 8})
                for (size_t bytes : {size_t{5}, size_t{64}, size_t{1} << 20}) {
                    // Runners cannot be compared with each other, so their addresses are; this
                    // needs `run` to be a reference into `runs`, not a copy.
                    if (bytes == 5 && &run != &runs[1]) continue;  // threads for every few bytes
                    const cached_records split = read_cached("p.pat", 1 << 20, pieces, &run, bytes);
                    EXPECT_TRUE(split == general)
                        << c.what << ": " << pieces << " pieces of " << bytes << " bytes";
                }
    }
}

TEST_F(RecordsInPieces, GiveUpTheCacheAsTheGeneralWayWhereTheRecordsDoNotFit) {
    write_file("p.pat", records_text(300, 3));
    // 7 * 4 + 2 = 30 bytes, so 300 records take 9000: a budget of 9000 just holds them and 8999
    // does not.
    const uint64_t record = 7 * sizeof(float) + sizeof(int16_t);
    const task_runner run = threads_runner();
    for (uint64_t budget : {uint64_t{0}, 100 * record, 300 * record - 1, 300 * record}) {
        const cached_records general = read_cached("p.pat", budget, 0, nullptr, 0);
        EXPECT_EQ(general.returned, budget >= 300 * record);
        // Blocks of 4 * 64 bytes pass the budget of 100 records only after some are stored, which
        // must then be dropped; with the large size one block holds the whole file and is refused
        // before anything is stored.
        for (size_t bytes : {size_t{64}, size_t{1} << 20})
            EXPECT_TRUE(read_cached("p.pat", budget, 4, &run, bytes) == general) << budget;
    }
}

TEST_F(RecordsInPieces, LeaveCompressedTextToTheGeneralWay) {
    write_gzip_file("p.pat.gz", records_text(100, 4));
    const cached_records general = read_cached("p.pat.gz", 1 << 20, 0, nullptr, 0);
    // Makes sure the reference holds records, so that the comparison below cannot pass on two
    // empty caches.
    EXPECT_EQ(general.codes.size(), 100u);
    const task_runner run = threads_runner();
    EXPECT_TRUE(read_cached("p.pat.gz", 1 << 20, 4, &run, 64) == general);
}

}  // namespace
