// The whole program on a fuzzed input file and a fuzzed choice of options, for one from-
// command. Input: 8 option bytes, then the input file; for from-idx the labels file follows
// the images after two length bytes. The run must end without a crash, a leak or a sanitizer
// report, and leave nothing but its output file behind.
#include <dirent.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "data_program.h"

namespace {

// In TMPDIR, where scripts/fuzz-run sees what a run ended without its exit handlers leaves.
std::string own_directory;

void leave_own_directory() {
    for (const char* name : {"in", "labels", "out.pat", "out.labels"}) std::remove(name);
    rmdir(own_directory.c_str());
}

void enter_own_directory() {
    own_directory = (std::filesystem::temp_directory_path() / "varnok_data_fuzz_XXXXXX").string();
    if (!mkdtemp(own_directory.data()) || chdir(own_directory.c_str()) != 0) std::abort();
    std::atexit(leave_own_directory);
}

void write_file(const char* name, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(name, "wb");
    if (!f) std::abort();
    std::fwrite(data, 1, size, f);
    std::fclose(f);
}

// Options from the first bytes; sizes stay small so that every run is quick.
std::vector<std::string> fuzzed_options(const uint8_t* o, const std::string& command) {
    const bool text_input = command != "from-idx", csv = command == "from-csv";
    std::vector<std::string> args;
    auto add = [&](const char* name, int value) {
        args.push_back(std::string("--") + name + "=" + std::to_string(value));
    };
    if (text_input) {
        add("rows", 1 + o[0] % 6);
        add("columns", 1 + o[1] % 6);
    }
    if (csv && (o[2] & 1)) args.push_back("--header");
    if (csv && (o[2] & 2)) args.push_back("--label=last");
    if (o[2] & 4) args.push_back("--images-only");
    if (o[2] & 8) args.push_back("--labels=out.labels");
    if (o[3] % 4) add("crop", o[3] % 4 - 1);
    if (o[4] % 5) add("pool", o[4] % 5);
    if (o[5] % 4) add("skip", o[5] % 4 - 1);
    if (o[6] % 6) add("count", o[6] % 6);
    if (o[7] % 18) add("committees", o[7] % 18);
    args.push_back("--output=out.pat");
    return args;
}

void run_conversion_command(const char* command, const uint8_t* data, size_t size) {
    static bool entered = (enter_own_directory(), true);
    (void)entered;
    if (size < 8) return;
    const bool idx = std::string(command) == "from-idx";
    std::vector<std::string> args = {command, "in"};
    if (idx) args.push_back("labels");
    for (const std::string& o : fuzzed_options(data, command)) args.push_back(o);
    data += 8, size -= 8;
    size_t first = size;
    if (idx) {
        if (size < 2) return;
        first = std::min<size_t>(size - 2, size_t(data[0]) << 8 | data[1]);
        data += 2, size -= 2;
        write_file("labels", data + first, size - first);
    }
    write_file("in", data, first);
    std::vector<const char*> argv{"varnok-data"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    FILE* sink = std::fopen("/dev/null", "w");
    run_data_program(int(argv.size()), argv.data(), sink, sink);
    std::fclose(sink);
    std::remove("out.pat");
    std::remove("out.labels");
    // Finished or failed, a run leaves no temporary file behind.
    DIR* dir = opendir(".");
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != ".." && name != "in" && name != "labels") std::abort();
    }
    closedir(dir);
}

}  // namespace
