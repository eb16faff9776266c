#include "split.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "data_test_support.h"

namespace {

class Split : public in_temp_dir {};

// The records of a split output: each one's text (values and code) in file order.
std::vector<std::string> records_of(const std::string& text, int values) {
    std::istringstream in(text);
    std::string word, record;
    std::vector<std::string> records;
    in >> word >> word >> word >> word;  // the header
    for (int n = 0; in >> word;) {
        record += word + " ";
        if (++n == values + 1) records.push_back(record), record.clear(), n = 0;
    }
    return records;
}

std::map<std::string, int> codes_of(const std::vector<std::string>& records) {
    std::map<std::string, int> codes;
    for (const std::string& r : records) ++codes[r.substr(r.rfind(' ', r.size() - 2) + 1)];
    return codes;
}

}  // namespace

TEST(SplitShares, EachCodeItsShareAndTheRestToTheLargestRemainders) {
    struct {
        std::vector<int64_t> counts;
        int64_t held;
        std::vector<int64_t> shares;
    } cases[] = {
        {{6000, 6000, 6000}, 1800, {600, 600, 600}},
        {{3, 3, 3, 3}, 6, {2, 2, 1, 1}},  // 1.5 each: the lower codes take the halves
        {{10, 1}, 1, {1, 0}},             // 0.91 and 0.09
        {{1, 10}, 1, {0, 1}},
        {{5, 3, 2}, 5, {3, 1, 1}},  // 2.5, 1.5, 1: 2 + 1 + 1 and one more to the first
        {{7}, 3, {3}},
        {{1, 1, 1}, 2, {1, 1, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(held_per_code(c.counts, c.held), c.shares);
}

TEST(SplitShares, APercentageHoldsOutTheNearestWholeRecord) {
    struct {
        int64_t records;
        double percent;
        int64_t held;
    } cases[] = {
        {30, 25, 8},  // 7.5: a half goes up
        {30, 10, 3}, {10, 15, 2}, {10, 14, 1}, {3, 50, 2}, {40, 24, 10}, {7, 0.1, 0},
    };
    for (const auto& c : cases) {
        data_settings s;
        s.holdout_percent = c.percent;
        EXPECT_EQ(held_of(s, c.records), c.held) << c.records << " at " << c.percent << "%";
    }
}

TEST_F(Split, ThirtyRecordsAtAQuarterHoldOutEight) {
    std::string text = "hdr 1 1 1\n";
    for (int i = 0; i < 30; ++i) text += std::to_string(i) + " " + std::to_string(i % 2) + "\n";
    write_file("in.pat", text);
    data_run r = run_varnok_data(
        {"split", "in.pat", "--holdout=25%", "--output=train.pat", "--validation-output=held.pat"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "in.pat: 30 records of 2 codes: 22 to train.pat, 8 to held.pat\n");
    EXPECT_EQ(records_of(file_text("held.pat"), 1).size(), 8u);
}

TEST_F(Split, StratifiedDeterministicAndWholeInFileOrder) {
    // 40 records of 1 x 2 values: code 0 twenty times, 1 twelve, -3 eight; each record unique.
    std::string text = "hdr 3 1 2\n";
    std::vector<std::string> all;
    for (int i = 0; i < 40; ++i) {
        const int code = i % 10 < 5 ? 0 : i % 10 < 8 ? 1 : -3;
        const std::string record = std::to_string(i) + " 0.5\n" + std::to_string(code) + "\n";
        text += record;
    }
    write_file("in.pat", text);
    all = records_of(text, 2);
    const std::map<std::string, int> per_code = codes_of(all);
    auto split = [](const std::string& seed, const std::string& holdout) {
        return run_varnok_data({"split", "in.pat", "--holdout=" + holdout, "--seed=" + seed,
                                "--output=train.pat", "--validation-output=held.pat"});
    };
    data_run r = split("5", "25%");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "in.pat: 40 records of 3 codes: 30 to train.pat, 10 to held.pat\n");
    const std::string train = file_text("train.pat"), held = file_text("held.pat");
    EXPECT_EQ(train.substr(0, 10), "hdr 3 1 2\n");
    EXPECT_EQ(held.substr(0, 10), "hdr 3 1 2\n");
    std::vector<std::string> kept = records_of(train, 2), out = records_of(held, 2);
    // A quarter of each code held out.
    std::map<std::string, int> held_codes = codes_of(out);
    for (const auto& [code, n] : per_code) EXPECT_EQ(held_codes[code] * 4, n) << code;
    // Every record in one file or the other, each file in the order of the input.
    std::vector<std::string> merged;
    size_t a = 0, b = 0;
    for (const std::string& record : all) {
        if (a < kept.size() && kept[a] == record)
            merged.push_back(kept[a++]);
        else if (b < out.size() && out[b] == record)
            merged.push_back(out[b++]);
    }
    EXPECT_EQ(merged, all);
    // The same seed, the same files; another seed, other records.
    ASSERT_EQ(split("5", "25%").code, 0);
    EXPECT_EQ(file_text("held.pat"), held);
    ASSERT_EQ(split("6", "25%").code, 0);
    EXPECT_NE(file_text("held.pat"), held);
    // A count instead of a share: 10 records is the same as 25%.
    ASSERT_EQ(split("5", "10").code, 0);
    EXPECT_EQ(file_text("held.pat"), held);
    EXPECT_EQ(file_text("train.pat"), train);
    // A gzipped file splits as its text does.
    write_gzip_file("in.pat", text);
    ASSERT_EQ(split("5", "25%").code, 0);
    EXPECT_EQ(file_text("held.pat"), held);
    EXPECT_EQ(file_text("train.pat"), train);
}
