// Any bytes as a matrix file, read by the real load screen: the shapes must stay
// within the limits, a refused file must leave the BAM alone, and a loaded
// matrix must come back unchanged through a save and a second load.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "matrix_file.h"
#include "matrix_screens.h"
#include "script_console.h"

namespace {

std::string scratch_dir;

void remove_scratch_dir() {
    std::error_code ignored;
    std::filesystem::remove_all(scratch_dir, ignored);
}

// A file in a directory of the run's own, removed when the run ends.
std::string scratch(const char* name) {
    if (scratch_dir.empty()) {
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "assocmem-fuzz-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) abort();
        scratch_dir = tmpl;
        std::atexit(remove_scratch_dir);
    }
    return scratch_dir + "/" + name;
}

void write_file(const std::string& path, const uint8_t* data, size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0) abort();
}

// Loads `path` through the screen; true when the file was taken.
bool load(const std::string& path, bam_parameters& params, bam_memory& memory) {
    scripted_console screen;
    type(screen.keys, path + "\r\r");
    try {
        return load_matrix(screen.con, params, memory);
    } catch (const script_ended&) {
        abort();  // a plain file always opens
    }
}

bam_parameters params, again_params;
bam_memory memory, before, again;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file = scratch("input.bam"), copy = scratch("copy.bam");
    write_file(file, data, size);
    init_parameters(params);
    params.b_height = 3;  // a file with a short header keeps this
    recompute_sizes(params);
    clear_memory(memory);
    memory.vector_a[5] = memory.xty[143][143] = 7;
    before = memory;
    bam_parameters old = params;

    bool taken = load(file, params, memory);
    if (!shapes_fit(params.a_width, params.a_height, params.b_width, params.b_height)) abort();
    if (params.a_size != params.a_width * params.a_height) abort();
    if (params.b_size != params.b_width * params.b_height) abort();
    if (!taken) {
        if (std::memcmp(&params, &old, sizeof params) != 0) abort();
        if (std::memcmp(&memory, &before, sizeof memory) != 0) abort();
        return 0;
    }
    if (memory.vector_a[5] != 0) abort();

    if (save_matrix_file(copy, params, memory) != save_failure::none) abort();
    init_parameters(again_params);
    clear_memory(again);
    if (!load(copy, again_params, again)) abort();
    if (std::memcmp(&again_params, &params, sizeof params) != 0) abort();
    if (std::memcmp(again.xty, memory.xty, sizeof memory.xty) != 0) abort();
    return 0;
}
