// Input of both targets: the arguments one a line, then a NUL byte, the training file (t.pat),
// another NUL, the remembering file (r.pat), another NUL, a model file (m.model). Inputs naming
// paths with "/" are skipped, so the runs stay in a directory of their own (give libFuzzer
// absolute paths: the harness changes directory), which is emptied before every run; the
// differential target also compares the files the two runs write (models, predictions).
// Training has no pass limit of its own; here the runs are bounded in memory, passes and
// multiply-adds, and a run that reaches a bound simply ends.
#include "fuzz_harness.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "program/program.h"

namespace {

std::filesystem::path own_directory;

void leave_own_directory() {
    std::error_code ignored;
    std::filesystem::remove_all(own_directory, ignored);
}

bool enter_own_directory() {
    own_directory =
        std::filesystem::temp_directory_path() / ("varnok_fuzz_" + std::to_string(getpid()));
    std::filesystem::remove_all(own_directory);
    std::filesystem::create_directories(own_directory);
    std::filesystem::current_path(own_directory);
    std::atexit(leave_own_directory);
    return true;
}

// Every file in the directory, by name, with its content.
std::map<std::string, std::string> files_left() {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        files[entry.path().filename().string()] = text.str();
    }
    return files;
}

void empty_directory() {
    for (const auto& entry : std::filesystem::directory_iterator("."))
        std::filesystem::remove_all(entry.path());
}

void write_file(const char* name, const std::string& content) {
    FILE* f = std::fopen(name, "wb");
    if (!f) std::abort();
    std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
}

std::string run(const std::vector<std::string>& args, bool fast, int threads, int* code,
                uint64_t cache_budget = 0) {
    std::vector<const char*> argv{"varnok"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    varnok_state state;
    state.settings.memory_budget = 1 << 20;
    state.settings.cache_budget = cache_budget;
    state.settings.pass_limit = 200;
    state.settings.work_limit = 1'500'000;
    state.reader.cache.enabled = fast;
    if (!fast) state.model.kernels = &plain_kernels();
    state.settings.threads = threads;
    // On one thread the usual way; on more, every pass that can goes committee by committee.
    state.settings.time_committee_passes = threads == 1;
    char* text = nullptr;
    size_t length = 0;
    FILE* out = open_memstream(&text, &length);
    FILE* err = std::fopen("/dev/null", "w");
    *code = run_program(state, static_cast<int>(argv.size()), argv.data(), out, err);
    std::fclose(err);
    std::fclose(out);
    std::string result(text, length);
    std::free(text);
    // The one thing allowed to differ: the seconds the training took. The words may also stand
    // in the arguments the title block echoes, so only a count of seconds is masked.
    const std::string mark = "training completed in ", unit = " seconds.";
    for (size_t at = result.find(mark); at != std::string::npos; at = result.find(mark, at + 1)) {
        const size_t digits = at + mark.size();
        size_t end = digits;
        while (end < result.size() && result[end] >= '0' && result[end] <= '9') ++end;
        if (end > digits && result.compare(end, unit.size(), unit) == 0)
            result.replace(digits, end - digits, "N");
    }
    return result;
}

}  // namespace

int run_fuzz_input(const uint8_t* data, size_t size, bool differential) {
    static bool ready = enter_own_directory();
    (void)ready;
    std::string input(reinterpret_cast<const char*>(data), size);
    size_t first = input.find('\0');
    size_t second = first == std::string::npos ? first : input.find('\0', first + 1);
    std::string arg_text = input.substr(0, first);
    std::string training =
        first == std::string::npos ? "" : input.substr(first + 1, second - first - 1);
    size_t third = second == std::string::npos ? second : input.find('\0', second + 1);
    std::string remembering =
        second == std::string::npos ? "" : input.substr(second + 1, third - second - 1);
    std::string model = third == std::string::npos ? "" : input.substr(third + 1);
    std::vector<std::string> args;
    size_t start = 0;
    while (start <= arg_text.size() && !arg_text.empty()) {
        size_t end = arg_text.find('\n', start);
        if (end == std::string::npos) end = arg_text.size();
        args.push_back(arg_text.substr(start, end - start));
        start = end + 1;
    }
    if (args.size() > 32) return 0;
    // The harness chooses the threads: a fuzzed count could start a thousand.
    for (const std::string& a : args)
        if (a.find('/') != std::string::npos || a.rfind("--threads", 0) == 0) return 0;
    auto write_inputs = [&] {
        empty_directory();
        write_file("t.pat", training);
        write_file("r.pat", remembering);
        write_file("m.model", model);
    };
    write_inputs();
    int fast_code = 0;
    std::string fast = run(args, true, 1, &fast_code);
    if (!differential) return 0;
    std::map<std::string, std::string> fast_files = files_left();
    // Each other way of running must give what the fast path on one thread gave.
    auto agree = [&](bool plain_way, int threads, const char* message, uint64_t cache_budget = 0) {
        write_inputs();
        int code = 0;
        std::string out = run(args, !plain_way, threads, &code, cache_budget);
        if (out != fast || code != fast_code || files_left() != fast_files) {
            std::fprintf(stderr, "%s\n", message);
            std::abort();
        }
    };
    agree(true, 1, "fast and plain runs differ");
    agree(false, 3, "runs on one and on three threads differ");
    // Room about the size of the cached records: the kept sums of some records or of none, or
    // no cache at all.
    agree(false, 1, "runs with and without room for the kept sums differ",
          4 * training.size() + 4096);
    return 0;
}
