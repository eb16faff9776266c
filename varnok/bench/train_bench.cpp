// Training speed on jobs shaped like real ones: 4 committees of 31 TLUs, 1000 images of 14 x 14
// and of 28 x 28 values from 0 to 255, absolute correction. The plain in-order loop with
// per-pass parsing runs beside the fast path; the ratio is printed at the end.
//   varnok_bench [--write-jobs=DIR] [benchmark options]
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "program.h"

namespace {

std::string job_dir;

// 16 random prototypes, one per category; each image keeps a pixel of its prototype with
// probability 0.2 and otherwise draws a fresh one, so training takes about a hundred passes.
std::string write_job(const std::string& dir, int side) {
    uint32_t seed = 12345;
    auto draw = [&] {
        seed = (seed * 1103515245u + 12345u) & 0x7FFFFFFFu;
        return seed >> 8;
    };
    const int pixels = side * side, categories = 16;
    std::vector<std::vector<int>> prototypes(categories, std::vector<int>(pixels));
    for (auto& p : prototypes)
        for (int& v : p) v = static_cast<int>(draw() % 256);
    std::string name = dir + "/job" + std::to_string(side) + ".pat";
    FILE* out = std::fopen(name.c_str(), "w");
    std::fprintf(out, "hdr 4 %d %d\n", side, side);
    for (int r = 0; r < 1000; ++r) {
        const std::vector<int>& proto = prototypes[r % categories];
        for (int k = 0; k < pixels; ++k) {
            int fresh = static_cast<int>(draw() % 256);
            int v = draw() % 1000 < 800 ? fresh : proto[k];
            std::fprintf(out, "%d%c", v, k % side == side - 1 ? '\n' : ' ');
        }
        std::fprintf(out, "%d\n", r % categories);
    }
    std::fclose(out);
    return name;
}

struct run_result {
    int64_t passes = 0;
    int64_t patterns = 0;
    int64_t tlus = 0;
    int32_t elements = 0;
};

run_result train_job(int side, bool fast) {
    std::string name = job_dir + "/job" + std::to_string(side) + ".pat";
    const char* argv[] = {"varnok", "-t31", "-a", name.c_str()};
    varnok_state state;
    state.reader.cache.enabled = fast;
    state.model.plain_sums = !fast;
    FILE* sink = std::fopen("/dev/null", "w");
    int code = run_program(state, 4, argv, sink, stderr);
    std::fclose(sink);
    if (code != 0) std::abort();
    return {state.training.pass_count, state.reader.pattern_count,
            static_cast<int64_t>(state.model.tlu_total), state.model.element_count};
}

void bm_train(benchmark::State& state, bool fast) {
    int side = static_cast<int>(state.range(0));
    run_result r;
    for (auto _ : state) r = train_job(side, fast);
    state.counters["passes"] = static_cast<double>(r.passes);
    // Multiply-adds of the response alone, over the whole training.
    double macs = double(r.passes) * r.patterns * r.tlus * r.elements;
    state.counters["response_MACs"] =
        benchmark::Counter(macs, benchmark::Counter::kIsIterationInvariantRate);
}

// Parsing the job once, as the first pass of the fast path does.
void bm_parse(benchmark::State& state) {
    int side = static_cast<int>(state.range(0));
    std::string name = job_dir + "/job" + std::to_string(side) + ".pat";
    for (auto _ : state) {
        FILE* file = std::fopen(name.c_str(), "r");
        pattern_reader reader;
        committee_model model;
        attach_reader(reader, file);
        reader.cache.budget_bytes = uint64_t{1} << 30;
        read_header(reader, model);
        FILE* sink = std::fopen("/dev/null", "w");
        build_committees(model, 31, 0, sink);
        std::fclose(sink);
        while (read_training_record(reader, model)) {
        }
        benchmark::DoNotOptimize(reader.pattern_count);
        std::fclose(file);
    }
}

// The response kernels alone: one image at a time, and a batch of images in one sweep.
void bm_response(benchmark::State& state, bool batch) {
    int side = static_cast<int>(state.range(0));
    const int32_t elements = side * side + 1;
    const size_t tlus = 4 * 31, groups = (tlus + group_lanes - 1) / group_lanes;
    aligned_floats weights(groups * elements * group_lanes, 1.0f);
    std::vector<std::vector<float>> images(batch_images, std::vector<float>(elements));
    const float* patterns[batch_images];
    for (int i = 0; i < batch_images; ++i) {
        for (int32_t k = 0; k + 1 < elements; ++k) images[i][k] = float((k * 7 + i) % 256);
        patterns[i] = images[i].data();
    }
    std::vector<float> sums(batch_images * groups * group_lanes);
    const tlu_kernels& kernels = fastest_kernels();
    for (auto _ : state) {
        if (batch)
            kernels.batch(weights.data(), patterns, elements, groups, sums.data());
        else
            kernels.single(weights.data(), patterns[0], elements, groups, sums.data());
        benchmark::DoNotOptimize(sums.data());
    }
    double macs = double(tlus) * elements * (batch ? batch_images : 1);
    state.counters["MACs"] =
        benchmark::Counter(macs, benchmark::Counter::kIsIterationInvariantRate);
    state.SetLabel(kernels.name);
}

BENCHMARK_CAPTURE(bm_train, plain_loop_per_pass_parsing, false)
    ->Arg(14)
    ->Arg(28)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);
BENCHMARK_CAPTURE(bm_train, fast, true)
    ->Arg(14)
    ->Arg(28)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);
BENCHMARK(bm_parse)->Arg(14)->Arg(28)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(bm_response, single, false)->Arg(14)->Arg(28);
BENCHMARK_CAPTURE(bm_response, batch, true)->Arg(14)->Arg(28);

// Prints, after the usual table, the fastest repetition of each training run side by side.
class ratio_reporter : public benchmark::ConsoleReporter {
  public:
    using ConsoleReporter::ConsoleReporter;
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration) continue;
            double ms = run.GetAdjustedRealTime();
            auto [it, fresh] = best_.emplace(run.benchmark_name(), ms);
            if (!fresh && ms < it->second) it->second = ms;
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (int side : {14, 28}) {
            double plain = best("bm_train/plain_loop_per_pass_parsing", side);
            double fast = best("bm_train/fast", side);
            double parse = best("bm_parse", side);
            if (plain > 0 && fast > 0)
                std::printf(
                    "%dx%d: plain %.0f ms, fast %.0f ms, ratio %.1f; parsing %.0f%% of fast\n",
                    side, side, plain, fast, plain / fast, parse > 0 ? 100 * parse / fast : 0);
        }
    }

  private:
    double best(const std::string& prefix, int side) {
        for (const auto& [name, ms] : best_)
            if (name.rfind(prefix + "/" + std::to_string(side), 0) == 0) return ms;
        return 0;
    }
    std::map<std::string, double> best_;
};

}  // namespace

int main(int argc, char** argv) {
    std::string keep;
    std::vector<char*> args;
    for (int a = 0; a < argc; ++a) {
        if (std::strncmp(argv[a], "--write-jobs=", 13) == 0)
            keep = argv[a] + 13;
        else
            args.push_back(argv[a]);
    }
    job_dir =
        keep.empty() ? (std::filesystem::temp_directory_path() / "varnok_bench").string() : keep;
    std::filesystem::create_directories(job_dir);
    for (int side : {14, 28}) write_job(job_dir, side);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    ratio_reporter reporter(isatty(STDOUT_FILENO) ? ratio_reporter::OO_Defaults
                                                  : ratio_reporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (keep.empty()) std::filesystem::remove_all(job_dir);
    return 0;
}
