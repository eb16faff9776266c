#include "training/committee_passes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <random>
#include <regex>

#include "program/test_support.h"

namespace {

class CommitteePasses : public in_temp_dir {};

// `records` noisy images of `kinds` prototypes, 6 x 6, in `committees` bits of code: more
// records than a few chunks hold, so that the committees run apart and their logs are used
// again. Without noise the prototypes themselves, which training can learn to the end.
std::string noisy_file(int committees, int records, unsigned seed, int kinds = 16,
                       bool noisy = true) {
    std::mt19937 rng(seed);
    std::string text = "hdr " + std::to_string(committees) + " 6 6\n";
    std::vector<std::vector<int>> prototypes(size_t(kinds), std::vector<int>(36));
    for (auto& p : prototypes)
        for (int& v : p) v = static_cast<int>(rng() % 256);
    for (int r = 0; r < records; ++r) {
        const int kind = r % kinds;
        for (int v : prototypes[size_t(kind)])
            text += std::to_string(!noisy || rng() % 4 ? v : int(rng() % 256)) + " ";
        // Up to 8 committees, codes of the low bits; more, bits spread over every committee.
        const int code =
            committees <= 8 ? kind * 3 % (1 << committees) : (kind * 4099 + 1) % (1 << committees);
        text += std::to_string(code) + "\n";
    }
    return text;
}

// --quiet's pass lines with their seconds left out, which differ from run to run.
std::string mask_pass_times(const std::string& err) {
    static const std::regex seconds(", [0-9.]+ s\n");
    return std::regex_replace(err, seconds, ", s\n");
}

void plain_way(varnok_state& s) {
    s.reader.cache.enabled = false;
    s.model.kernels = &plain_kernels();
}

TEST_F(CommitteePasses, GiveThePlainLoopsBytesOnAnyThreadsAtEveryLogLevel) {
    write_file("four.pat", noisy_file(4, 1300, 5));
    write_file("five.pat", noisy_file(5, 1100, 6));
    write_file("fifteen.pat", noisy_file(15, 1300, 9));
    write_file("clean.pat", noisy_file(15, 1300, 4, 64, false));
    const std::vector<std::vector<std::string>> runs = {
        {"-t9", "-a", "--max-passes=40", "four"},
        {"-t9", "-a", "-l1", "--max-passes=40", "five"},
        {"-t7", "-r1", "-l2", "--max-passes=40", "four"},
        {"-t9", "-f0.5", "-r1", "-l3", "--max-passes=8", "five"},
        {"-t9", "-a", "-l1", "--shuffle=3", "--max-passes=30", "four"},
        {"-t9", "-a", "--validation=five.pat", "--max-passes=20", "--save-model=m.model", "five"},
        {"--load-model=m.model", "-a", "-l1", "--max-passes=10", "five"},
        // The usual way: a pass ends at its first missed record.
        {"-t9", "-a", "-o", "-l1", "--max-passes=300", "four"},
        // More committees than threads: they change hands between stretches.
        {"-t9", "-a", "-l1", "--max-passes=30", "fifteen"},
        {"-t7", "-r1", "-l3", "--max-passes=6", "fifteen"},
        {"-t9", "-a", "-l2", "--shuffle=5", "--max-passes=20", "fifteen"},
        {"-t9", "-a", "--validation=fifteen.pat", "--max-passes=12", "--save-model=m.model",
         "fifteen"},
        {"--load-model=m.model", "-a", "-l1", "--max-passes=8", "fifteen"},
        {"-t9", "-a", "-o", "-l1", "--max-passes=100", "fifteen"},
        // Right records corrected too, after the record's miss is told; shrinking corrections.
        {"-t9", "-a", "-l3", "--margin=3", "--max-passes=8", "fifteen"},
        {"-t9", "-a", "-l1", "--margin=2", "--shrink=3", "--max-passes=20", "five"},
        {"-t7", "-r1", "-l2", "--margin=4", "--shuffle=2", "--max-passes=10", "fifteen"},
        // Learnt to the end: the last pass is the first to widen no margin.
        {"-t9", "-a", "-l1", "--margin=3", "--max-passes=200", "clean"},
        {"-t15", "-r1", "--margin=5", "--max-passes=200", "clean"},
        // Nothing told of a record: the merge only counts.
        {"-t9", "-a", "--quiet", "--max-passes=30", "fifteen"},
        {"-t9", "-a", "--quiet", "--margin=3", "--max-passes=20", "fifteen"},
        {"-t9", "-a", "--quiet", "--margin=3", "--max-passes=200", "clean"},
    };
    // Room beside the cached records for every kept sum, for none, and too little for the
    // records: the first pass, which reads every record first when the threads can take the
    // committees, reads the text again the usual way, as every pass then does.
    const uint64_t budgets[] = {0, 1300 * (37 * 4 + 2) + 100, 1000};
    for (const auto& args : runs) {
        const program_result plain = run_varnok(args, plain_way);
        const bool saves =
            std::find(args.begin(), args.end(), "--save-model=m.model") != args.end();
        const std::string model = saves ? file_text("m.model") : "";
        const bool shuffles = std::any_of(args.begin(), args.end(), [](const std::string& a) {
            return a.starts_with("--shuffle");
        });
        for (uint64_t budget : budgets)
            for (int threads : {1, 2, 3, 4, 8, 15}) {
                if (shuffles && budget == budgets[2]) continue;  // needs every record held
                const program_result lanes = run_varnok(args, [&](varnok_state& s) {
                    s.settings.threads = threads;
                    s.settings.cache_budget = budget;
                    s.settings.time_committee_passes = false;
                });
                const std::string where = args[0] + args[1] + args[2] + " on " +
                                          std::to_string(threads) + " threads in " +
                                          std::to_string(budget) + " bytes";
                EXPECT_EQ(lanes.code, plain.code) << where;
                EXPECT_EQ(mask_seconds(lanes.out), mask_seconds(plain.out)) << where;
                EXPECT_EQ(mask_pass_times(lanes.err), mask_pass_times(plain.err)) << where;
                if (saves) {
                    EXPECT_EQ(file_text("m.model"), model) << where;
                }
            }
    }
}

TEST_F(CommitteePasses, AWorkLimitMetAfterSomePassesSavesWhatThePlainLoopSaves) {
    // Passes that cannot reach the limit go side by side, the last ones the usual way; the
    // abort comes at the same record with the same model saved.
    const struct {
        int committees;
        int64_t limit;  // about five passes' work
    } cases[] = {{4, 12'000'000}, {15, 40'000'000}};
    for (const auto& c : cases) {
        write_file("noisy.pat", noisy_file(c.committees, 1300, 7));
        const std::vector<std::string> args = {"-t9", "-a", "--save-model=m.model", "noisy"};
        auto limited = [&](varnok_state& s) { s.settings.work_limit = c.limit; };
        const program_result plain = run_varnok(args, [&](varnok_state& s) {
            limited(s);
            plain_way(s);
        });
        ASSERT_EQ(plain.code, 1);
        ASSERT_NE(plain.err.find("Aborting: work limit reached!"), std::string::npos);
        const std::string model = file_text("m.model");
        for (int threads : {2, 4, 8}) {
            const program_result lanes = run_varnok(args, [&](varnok_state& s) {
                limited(s);
                s.settings.threads = threads;
                s.settings.time_committee_passes = false;
            });
            const std::string where =
                std::to_string(c.committees) + " committees on " + std::to_string(threads);
            EXPECT_EQ(lanes.code, 1) << where;
            EXPECT_EQ(mask_seconds(lanes.out), mask_seconds(plain.out)) << where;
            EXPECT_EQ(lanes.err, plain.err) << where;
            EXPECT_EQ(file_text("m.model"), model) << where;
        }
    }
}

// A trainer of committees of 9 TLUs, -a, over `file`, writing to `out`.
struct run_on {
    run_on(const char* file, FILE* out, int threads) : t(settings, model, reader, state, out) {
        settings.tlus_per_committee = 9;
        settings.absolute = true;
        settings.threads = threads;
        settings.quiet = true;
        settings.time_committee_passes = false;
        f = std::fopen(file, "rb");
        attach_reader(reader, f);
        prepare_training(t);
    }
    ~run_on() { std::fclose(f); }
    run_settings settings;
    committee_model model;
    pattern_reader reader;
    training_state state;
    trainer t;
    FILE* f = nullptr;
};

TEST_F(CommitteePasses, AnInterruptEndsThePassAfterTheChunksUnderWayAndKeepsTheirWork) {
    // `cut`: the pass the interrupt comes in, counted from 0; the first reads every record
    // before it trains.
    const struct {
        int committees, threads, cut;
    } cases[] = {{4, 4, 2}, {15, 4, 2}, {15, 8, 2}, {15, 8, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.committees) + " committees on " + std::to_string(c.threads) +
                     ", pass " + std::to_string(c.cut));
        const std::string text = noisy_file(c.committees, 1500, 8);
        write_file("all.pat", text);
        // The first 1024 records alone: four chunks.
        size_t at = 0;
        for (int line = 0; line < 1 + 1024; ++line) at = text.find('\n', at) + 1;
        write_file("head.pat", text.substr(0, at));
        capture([&](FILE* out) {
            run_on lanes("all.pat", out, c.threads);
            // Noticed long ago as the pass starts, so the pass ends at its first chance.
            lanes.t.before_pass = [&] {
                if (lanes.state.pass_count != c.cut) return;
                lanes.state.interrupts.signal = SIGINT;
                lanes.state.interrupts.noticed = {};
            };
            run_training(lanes.t);
            EXPECT_TRUE(lanes.state.pass_cut);
            EXPECT_EQ(lanes.state.pass_count, c.cut + 1);
            ASSERT_EQ(lanes.reader.pattern_count, 1024);

            // The same work the usual way: the passes before over every record, then one over
            // the 1024.
            run_on plain("all.pat", out, 1);
            plain.model.kernels = &plain_kernels();
            if (c.cut > 0) {
                plain.settings.max_passes = c.cut;
                run_training(plain.t);
                plain.settings.load_model_name = "the model of the passes before";
            }
            plain.settings.max_passes = 1;
            FILE* head = std::fopen("head.pat", "rb");
            attach_reader(plain.reader, head);
            prepare_training(plain.t);
            run_training(plain.t);
            std::fclose(head);
            EXPECT_EQ(plain.state.missed, lanes.state.missed);
            EXPECT_EQ(plain.state.adjustments, lanes.state.adjustments);
            EXPECT_EQ(plain.state.misrecognitions, lanes.state.misrecognitions);
            EXPECT_EQ(plain.model.maxel, lanes.model.maxel);
            ASSERT_EQ(plain.model.weights.size(), lanes.model.weights.size());
            EXPECT_EQ(std::memcmp(plain.model.weights.data(), lanes.model.weights.data(),
                                  lanes.model.weights.size() * sizeof(float)),
                      0);
        });
    }
}

}  // namespace
