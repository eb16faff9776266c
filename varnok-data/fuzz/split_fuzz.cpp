// split through the whole program on a fuzzed pattern file and holdout. Input: 3 option bytes
// (the holdout as a percentage or a count, and the seed), then the file. A split that succeeds
// must put every record in one output or the other, each code held out by its share; one that
// fails must leave no output behind.
#include <dirent.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "data_program.h"
#include "pattern_reader.h"
#include "readable_file.h"
#include "split.h"

namespace {

// In TMPDIR, where scripts/fuzz-run sees what a run ended without its exit handlers (out of
// memory, say) leaves.
std::string own_directory;

void leave_own_directory() {
    for (const char* name : {"in", "train.pat", "held.pat"}) std::remove(name);
    rmdir(own_directory.c_str());
}

// The codes of the records of pattern file `name` as varnok reads them.
std::vector<int16_t> codes_of(const char* name) {
    std::vector<int16_t> codes;
    FILE* file = open_for_reading(name);
    if (!file) std::abort();
    pattern_reader reader;
    reader.cache.enabled = false;
    attach_reader(reader, file);
    pattern_header header;
    if (read_header(reader, header)) {
        pattern_record record;
        size_record(record, element_count(header));
        while (read_training_record(reader, record)) codes.push_back(record.code);
    }
    std::fclose(file);
    return codes;
}

bool exists(const char* name) {
    return access(name, F_OK) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool entered = [] {
        own_directory =
            (std::filesystem::temp_directory_path() / "varnok_data_split_fuzz_XXXXXX").string();
        if (!mkdtemp(own_directory.data()) || chdir(own_directory.c_str()) != 0) std::abort();
        std::atexit(leave_own_directory);
        return true;
    }();
    (void)entered;
    if (size < 3) return 0;
    const std::string holdout =
        data[0] & 1 ? std::to_string(data[1] % 101) + "%" : std::to_string(data[1] % 40);
    const std::string seed = std::to_string(data[2]);
    FILE* in = std::fopen("in", "wb");
    if (!in) std::abort();
    std::fwrite(data + 3, 1, size - 3, in);
    std::fclose(in);
    const std::string args[] = {"split",
                                "in",
                                "--holdout=" + holdout,
                                "--seed=" + seed,
                                "--output=train.pat",
                                "--validation-output=held.pat"};
    std::vector<const char*> argv{"varnok-data"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    FILE* sink = std::fopen("/dev/null", "w");
    int code = run_data_program(int(argv.size()), argv.data(), sink, sink);
    std::fclose(sink);
    if (code != 0) {
        if (exists("train.pat") || exists("held.pat")) std::abort();  // nothing written
        return 0;
    }
    std::map<int16_t, int64_t> all, held;
    for (int16_t c : codes_of("in")) ++all[c];
    for (int16_t c : codes_of("held.pat")) ++held[c];
    std::map<int16_t, int64_t> kept;
    for (int16_t c : codes_of("train.pat")) ++kept[c];
    std::vector<int64_t> counts;
    int64_t records = 0, held_records = 0;
    for (const auto& [c, n] : all) counts.push_back(n), records += n;
    for (const auto& [c, n] : held) held_records += n;
    std::vector<int64_t> shares = held_per_code(counts, held_records);
    size_t i = 0;
    for (const auto& [c, n] : all) {
        if (held[c] != shares[i++] || held[c] + kept[c] != n) std::abort();
    }
    if (held_records < 1 || held_records >= records) std::abort();
    std::remove("train.pat");
    std::remove("held.pat");
    return 0;
}
