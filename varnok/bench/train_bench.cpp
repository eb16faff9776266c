// Training speed on jobs shaped like real ones: 4 committees of 31 or 127 TLUs, 1000 images of
// 14 x 14 and of 28 x 28 values from 0 to 255, absolute correction. The plain in-order loop
// with per-pass parsing runs beside the fast path, the 127-TLU jobs also on 2, 4 and all
// threads; the batch kernel runs alone against the core's peak, and over 1000 and 16000
// records. A summary of the fastest repetitions is printed at the end.
//   varnok_bench [--write-jobs=DIR] [benchmark options]
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "program/program.h"
#include "threads/worker_pool.h"
#include "training/training_batch.h"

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

// The core's peak for separate multiplies and adds of 16 floats: 12 independent multiplies
// and 12 independent adds a round, nothing else.
#if defined(__x86_64__)
__attribute__((target("avx512f"), noinline)) void peak_rounds(int64_t rounds) {
    asm volatile(
        "vpxord %%zmm0, %%zmm0, %%zmm0\n"
        "1:\n"
        "vmulps %%zmm0, %%zmm1, %%zmm1\n vaddps %%zmm0, %%zmm13, %%zmm13\n"
        "vmulps %%zmm0, %%zmm2, %%zmm2\n vaddps %%zmm0, %%zmm14, %%zmm14\n"
        "vmulps %%zmm0, %%zmm3, %%zmm3\n vaddps %%zmm0, %%zmm15, %%zmm15\n"
        "vmulps %%zmm0, %%zmm4, %%zmm4\n vaddps %%zmm0, %%zmm16, %%zmm16\n"
        "vmulps %%zmm0, %%zmm5, %%zmm5\n vaddps %%zmm0, %%zmm17, %%zmm17\n"
        "vmulps %%zmm0, %%zmm6, %%zmm6\n vaddps %%zmm0, %%zmm18, %%zmm18\n"
        "vmulps %%zmm0, %%zmm7, %%zmm7\n vaddps %%zmm0, %%zmm19, %%zmm19\n"
        "vmulps %%zmm0, %%zmm8, %%zmm8\n vaddps %%zmm0, %%zmm20, %%zmm20\n"
        "vmulps %%zmm0, %%zmm9, %%zmm9\n vaddps %%zmm0, %%zmm21, %%zmm21\n"
        "vmulps %%zmm0, %%zmm10, %%zmm10\n vaddps %%zmm0, %%zmm22, %%zmm22\n"
        "vmulps %%zmm0, %%zmm11, %%zmm11\n vaddps %%zmm0, %%zmm23, %%zmm23\n"
        "vmulps %%zmm0, %%zmm12, %%zmm12\n vaddps %%zmm0, %%zmm24, %%zmm24\n"
        "dec %0\n jnz 1b\n"
        : "+r"(rounds)
        :
        : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10",
          "xmm11", "xmm12", "xmm13", "xmm14", "xmm15", "xmm16", "xmm17", "xmm18", "xmm19", "xmm20",
          "xmm21", "xmm22", "xmm23", "xmm24", "cc");
}
#endif

// The same for 8 floats, as the AVX2 kernels use them: 7 and 7 of the 16 registers.
#if defined(__x86_64__)
__attribute__((target("avx2"), noinline)) void avx2_peak_rounds(int64_t rounds) {
    asm volatile(
        "vxorps %%ymm0, %%ymm0, %%ymm0\n"
        "1:\n"
        "vmulps %%ymm0, %%ymm1, %%ymm1\n vaddps %%ymm0, %%ymm8, %%ymm8\n"
        "vmulps %%ymm0, %%ymm2, %%ymm2\n vaddps %%ymm0, %%ymm9, %%ymm9\n"
        "vmulps %%ymm0, %%ymm3, %%ymm3\n vaddps %%ymm0, %%ymm10, %%ymm10\n"
        "vmulps %%ymm0, %%ymm4, %%ymm4\n vaddps %%ymm0, %%ymm11, %%ymm11\n"
        "vmulps %%ymm0, %%ymm5, %%ymm5\n vaddps %%ymm0, %%ymm12, %%ymm12\n"
        "vmulps %%ymm0, %%ymm6, %%ymm6\n vaddps %%ymm0, %%ymm13, %%ymm13\n"
        "vmulps %%ymm0, %%ymm7, %%ymm7\n vaddps %%ymm0, %%ymm14, %%ymm14\n"
        "dec %0\n jnz 1b\n"
        : "+r"(rounds)
        :
        : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10",
          "xmm11", "xmm12", "xmm13", "xmm14", "cc");
}
#endif

// The peak, in multiply-adds a second, of the vectors the chosen kernels use, over about
// `rounds` rounds; 0 where there is no such loop.
double peak_rate(int64_t rounds) {
#if defined(__x86_64__)
    const std::string name = fastest_kernels().name;
    if (name != "avx512" && name != "avx2") return 0;
    const bool wide = name == "avx512";
    auto start = std::chrono::steady_clock::now();
    if (wide)
        peak_rounds(rounds);
    else
        avx2_peak_rounds(rounds);
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return double(rounds) * (wide ? 12 * 16 : 7 * 8) / took.count();
#else
    (void)rounds;
    return 0;
#endif
}

// The peak just before and just after a measured run, the larger: the clock of the moment, so
// that no figure is above 100% of it.
double peak_around(double before) {
    return std::max(before, peak_rate(200000));
}

struct run_result {
    int64_t passes = 0;
    int64_t patterns = 0;
    int64_t tlus = 0;
    int32_t elements = 0;
};

run_result train_job(int side, int tlus, bool fast, int threads) {
    std::string name = job_dir + "/job" + std::to_string(side) + ".pat";
    std::string t = "-t" + std::to_string(tlus), th = "--threads=" + std::to_string(threads);
    // Threads below 0: as many as the program chooses.
    const char* argv[] = {"varnok", t.c_str(), "-a", name.c_str(), th.c_str()};
    varnok_state state;
    state.reader.cache.enabled = fast;
    if (!fast) state.model.kernels = &plain_kernels();
    FILE* sink = std::fopen("/dev/null", "w");
    int code = run_program(state, threads < 0 ? 4 : 5, argv, sink, stderr);
    std::fclose(sink);
    if (code != 0) std::abort();
    return {state.training.pass_count, state.reader.pattern_count,
            static_cast<int64_t>(state.model.tlu_total), state.model.element_count};
}

int all_threads() {
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// Arguments: side, TLUs per committee, threads (0: all the machine's cores; -1: the
// program's default).
void bm_train(benchmark::State& state, bool fast) {
    int side = static_cast<int>(state.range(0)), tlus = static_cast<int>(state.range(1));
    int threads = state.range(2) == 0 ? all_threads() : static_cast<int>(state.range(2));
    run_result r;
    const double before = fast ? peak_rate(200000) : 0;
    for (auto _ : state) r = train_job(side, tlus, fast, threads);
    if (fast) state.counters["peak"] = peak_around(before);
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
        pattern_header header;
        pattern_record record;
        attach_reader(reader, file);
        limit_cache(reader, uint64_t{1} << 30);
        read_header(reader, header);
        size_record(record, element_count(header));
        while (read_training_record(reader, record)) {
        }
        benchmark::DoNotOptimize(reader.pattern_count);
        std::fclose(file);
    }
}

// Weights and `records` images of `side` x `side` (the first 1000 repeated), interleaved by
// batches as training hands them to the kernel.
struct kernel_job {
    int32_t elements;
    size_t groups;
    aligned_floats weights;
    std::vector<float> columns;  // (records / batch_images) batches of (elements - 1, 8)
    std::vector<float> sums;
};

kernel_job make_kernel_job(int side, int tlus, size_t records) {
    kernel_job j;
    j.elements = side * side + 1;
    j.groups = (size_t(4) * tlus + group_lanes - 1) / group_lanes;
    j.weights.assign(j.groups * j.elements * group_lanes, 1.0f);
    const size_t per_batch = size_t(j.elements - 1) * batch_images;
    j.columns.resize(records / batch_images * per_batch);
    for (size_t r = 0; r < records; ++r)
        for (int32_t k = 0; k + 1 < j.elements; ++k)
            j.columns[r / batch_images * per_batch + k * batch_images + r % batch_images] =
                float((k * 7 + r % 1000) % 256);
    j.sums.resize(batch_images * j.groups * group_lanes);
    return j;
}

// The batch kernel alone on one batch, in multiply-adds per second. Arguments: side, TLUs.
void bm_kernel(benchmark::State& state) {
    kernel_job j = make_kernel_job(int(state.range(0)), int(state.range(1)), batch_images);
    const tlu_kernels& kernels = fastest_kernels();
    const double before = peak_rate(200000);
    for (auto _ : state) {
        kernels.batch(j.weights.data(), j.columns.data(), j.elements, j.groups, 0, j.groups,
                      j.sums.data());
        benchmark::DoNotOptimize(j.sums.data());
    }
    double macs = double(j.groups) * group_lanes * j.elements * batch_images;
    state.counters["MACs"] =
        benchmark::Counter(macs, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak"] = peak_around(before);
    state.SetLabel(kernels.name);
}

// One pass's batches over `records` cached records of 14 x 14 (the first 1000 repeated), as
// training forms them (interleaving, then the kernel), per record: 1000 records stay in the
// caches, 16000 do not. Arguments: records, and whether the next batch's records are fetched
// ahead as training does.
void bm_records(benchmark::State& state) {
    const size_t records = size_t(state.range(0));
    const bool ahead = state.range(1) != 0;
    committee_model model;
    model.committee_count = 4;
    model.row_count = model.column_count = 14;
    FILE* sink = std::fopen("/dev/null", "w");
    build_committees(model, 31, 0, sink);
    std::fclose(sink);
    const size_t n = size_t(model.element_count);
    std::vector<float> cache(records * n, 0.0f);
    for (size_t r = 0; r < records; ++r)
        for (size_t k = 0; k + 1 < n; ++k) cache[r * n + k] = float((k * 7 + r % 1000) % 256);
    training_batch batch;
    for (auto _ : state) {
        for (size_t r = 0; r + batch_images <= records; r += batch_images) {
            const float* upcoming[batch_images] = {};
            for (int i = 0; i < batch_images; ++i) {
                batch.images[i] = &cache[(r + i) * n];
                if (ahead && r + batch_images + i < records)
                    upcoming[i] = &cache[(r + batch_images + i) * n];
            }
            form_batch(batch, model, upcoming);
        }
        benchmark::DoNotOptimize(batch.sums.data());
    }
    state.counters["ns_per_record"] =
        benchmark::Counter(double(records) * 1e-9, benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}

void bm_peak(benchmark::State& state) {
    const int64_t rounds = 100000;
    if (peak_rate(rounds) == 0) {
        state.SkipWithError("no AVX-512 or AVX2 on x86-64");
        return;
    }
    double best = 0;
    for (auto _ : state) best = std::max(best, peak_rate(rounds));
    state.counters["MACs"] = best;
    state.SetLabel(fastest_kernels().name);
}

// One batch handed to the pool and waited for, with no work in it: the cost of a hand-off.
void bm_handoff(benchmark::State& state) {
    worker_pool pool;
    start_workers(pool, int(state.range(0)) - 1);
    tlu_batch_kernel nothing = [](const float*, const float*, int32_t, size_t, size_t, size_t,
                                  float*) {};
    for (auto _ : state) pool_batch(pool, nothing, nullptr, nullptr, 2, 64, nullptr);
    stop_workers(pool);
}

void train_args(benchmark::internal::Benchmark* b, bool fast) {
    for (int side : {14, 28}) {
        b->Args({side, 31, 1});
        b->Args({side, 127, 1});
        if (fast) {
            for (int threads : {2, 4, 0}) b->Args({side, 127, threads});
            for (int tlus : {31, 127}) b->Args({side, tlus, -1});
        }
    }
}

BENCHMARK_CAPTURE(bm_train, plain, false)
    ->Apply([](benchmark::internal::Benchmark* b) { train_args(b, false); })
    ->ArgNames({"side", "tlus", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(bm_train, fast, true)
    ->Apply([](benchmark::internal::Benchmark* b) { train_args(b, true); })
    ->ArgNames({"side", "tlus", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5);
BENCHMARK(bm_parse)->Arg(14)->Arg(28)->Unit(benchmark::kMillisecond);
BENCHMARK(bm_peak);
BENCHMARK(bm_handoff)->ArgName("threads")->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime();
BENCHMARK(bm_kernel)
    ->ArgNames({"side", "tlus"})
    ->Args({14, 31})
    ->Args({28, 31})
    ->Args({14, 127})
    ->Args({28, 127});
BENCHMARK(bm_records)
    ->ArgNames({"records", "ahead"})
    ->Args({1000, 1})
    ->Args({16000, 1})
    ->Args({16000, 0})
    ->Unit(benchmark::kMillisecond);

// Prints, after the usual table, the fastest repetition of each run side by side.
class summary_reporter : public benchmark::ConsoleReporter {
  public:
    using ConsoleReporter::ConsoleReporter;
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            entry& e = best_[run.benchmark_name()];
            double ms = run.GetAdjustedRealTime();
            if (e.ms == 0 || ms < e.ms) {
                e.ms = ms;
                e.counters.clear();
                for (const auto& [name, c] : run.counters) e.counters[name] = c.value;
            }
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf(
            "\npeak of one core for separate multiplies and adds (%s): %.1f G/s, measured "
            "alone; each rate below is a share of the peak measured around it\n",
            fastest_kernels().name, counter("bm_peak", "MACs") / 1e9);
        // The kept sums leave most of the plain loop's multiply-adds unformed: its work done a
        // second can pass the peak, which the kernel alone never does.
        std::printf("\n%-16s %10s %10s %7s %12s %8s %12s\n", "job (-a)", "plain ms", "fast ms",
                    "ratio", "plain work/s", "x peak", "default ms");
        for (int side : {14, 28})
            for (int tlus : {31, 127}) {
                std::string job = train_name(side, tlus, 1);
                double plain = ms("bm_train/plain/" + job), fast = ms("bm_train/fast/" + job);
                double rate = counter("bm_train/fast/" + job, "response_MACs"),
                       peak = counter("bm_train/fast/" + job, "peak");
                char name[32];
                std::snprintf(name, sizeof name, "%dx%d -t%d", side, side, tlus);
                std::printf("%-16s %10.0f %10.1f %7.1f %10.1f G %8.2f %12.1f\n", name, plain, fast,
                            fast > 0 ? plain / fast : 0, rate / 1e9, peak > 0 ? rate / peak : 0,
                            ms("bm_train/fast/" + train_name(side, tlus, -1)));
            }
        std::printf("\n%-16s", "threads (-t127)");
        for (int threads : {1, 2, 4, 0})
            std::printf(" %9s", threads ? std::to_string(threads).c_str() : "all");
        std::printf("\n");
        for (int side : {14, 28}) {
            char name[32];
            std::snprintf(name, sizeof name, "%dx%d ms (x)", side, side);
            std::printf("%-16s", name);
            double one = ms("bm_train/fast/" + train_name(side, 127, 1));
            for (int threads : {1, 2, 4, 0}) {
                double t = ms("bm_train/fast/" + train_name(side, 127, threads));
                std::printf(" %4.0f (%.1f)", t, t > 0 ? one / t : 0);
            }
            std::printf("\n");
        }
        std::printf("\nkernel alone:");
        for (const char* job : {"14/tlus:31", "28/tlus:31", "14/tlus:127", "28/tlus:127"}) {
            double rate = counter(std::string("bm_kernel/side:") + job, "MACs"),
                   peak = counter(std::string("bm_kernel/side:") + job, "peak");
            std::printf("  %s %.1f G/s (%.0f%%)", job, rate / 1e9,
                        peak > 0 ? 100 * rate / peak : 0);
        }
        double small = counter("bm_records/records:1000/ahead:1", "ns_per_record"),
               large = counter("bm_records/records:16000/ahead:1", "ns_per_record"),
               unfetched = counter("bm_records/records:16000/ahead:0", "ns_per_record");
        std::printf(
            "\nper record of a pass, 14x14 -t31: 1000 records %.0f ns, 16000 records %.0f ns "
            "(%+.0f%%), 16000 without fetching ahead %.0f ns (%+.0f%%)",
            small, large, small > 0 ? 100 * (large / small - 1) : 0, unfetched,
            small > 0 ? 100 * (unfetched / small - 1) : 0);
        double load[3] = {};
        getloadavg(load, 3);
        std::printf(
            "\nparsing: 14x14 %.0f ms, 28x28 %.0f ms; load average at the end %.1f %.1f %.1f\n",
            ms("bm_parse/14"), ms("bm_parse/28"), load[0], load[1], load[2]);
    }

  private:
    struct entry {
        double ms = 0;
        std::map<std::string, double> counters;
    };
    static std::string train_name(int side, int tlus, int threads) {
        return "side:" + std::to_string(side) + "/tlus:" + std::to_string(tlus) +
               "/threads:" + std::to_string(threads);
    }
    const entry* find(const std::string& prefix) {
        for (const auto& [name, e] : best_)
            if (name.rfind(prefix, 0) == 0 &&
                (name.size() == prefix.size() || name[prefix.size()] == '/'))
                return &e;
        return nullptr;
    }
    double ms(const std::string& prefix) {
        const entry* e = find(prefix);
        return e ? e->ms : 0;
    }
    double counter(const std::string& prefix, const std::string& name) {
        const entry* e = find(prefix);
        if (!e) return 0;
        auto it = e->counters.find(name);
        return it == e->counters.end() ? 0 : it->second;
    }
    std::map<std::string, entry> best_;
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
    summary_reporter reporter(isatty(STDOUT_FILENO) ? summary_reporter::OO_Defaults
                                                    : summary_reporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (keep.empty()) std::filesystem::remove_all(job_dir);
    return 0;
}
