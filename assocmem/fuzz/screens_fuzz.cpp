// Any key stream through the main menu, the parameters screen and the Edit/Run
// screen over the in-memory console, with the real state. Loading and saving are
// left out: their file names would come from the input. The byte 0xFE shrinks the
// terminal below 80x25 or lets it grow back; nothing may be shown while it is small.
// An input that starts with "--" gives the command line first, its words on the
// first line.
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "edit_run.h"
#include "main_menu.h"
#include "options.h"
#include "parameters_screen.h"
#include "script_console.h"

namespace {

bam_parameters params;
bam_memory memory;

// A run of the network may update up to 32767 random cells ten times over; a
// few of them per input keep each input quick.
struct budget_backend : script_backend {
    int runs_left = 4;
    bool in_edit_run = false;
    void fetch_keys(std::deque<int>& codes, bool wait) override {
        size_t before = codes.size();
        script_backend::fetch_keys(codes, wait);
        if (in_edit_run && codes.size() > before && codes.back() == '4' && runs_left-- <= 0)
            codes.back() = 'x';
    }
};

constexpr uint8_t resize_byte = 0xFE;

int fixed_clock() {
    return 1234;
}

void check_parameters() {
    if (!shapes_fit(params.a_width, params.a_height, params.b_width, params.b_height)) abort();
    if (params.a_size != params.a_width * params.a_height) abort();
    if (params.b_size != params.b_width * params.b_height) abort();
    if (params.noise_percent < 0 || params.noise_percent > 100) abort();
    if (params.cells_per_iteration < 0) abort();
}

void check_vectors() {
    for (int k = 0; k < max_cells; ++k)
        if (memory.vector_a[k] < 0 || memory.vector_a[k] > 1 || memory.vector_b[k] < 0 ||
            memory.vector_b[k] > 1)
            abort();
}

// The words of the first line as the program's arguments; false when they end
// the program before it starts.
bool take_command_line(const uint8_t*& data, size_t& size, console& con) {
    if (size < 2 || data[0] != '-' || data[1] != '-') return true;
    const uint8_t* end = static_cast<const uint8_t*>(std::memchr(data, '\n', size));
    size_t length = end ? end - data : size;
    std::vector<std::string> words(1, "assocmem");
    for (size_t k = 0; k < length; ++k) {
        if (data[k] == ' ')
            words.emplace_back();
        else
            words.back() += static_cast<char>(data[k]);
    }
    data += end ? length + 1 : length;
    size -= end ? length + 1 : length;
    std::vector<const char*> argv;
    for (const std::string& word : words) argv.push_back(word.c_str());
    program_options options = parse_options(static_cast<int>(argv.size()), argv.data());
    if (options.what == program_options::action::refused && options.message.empty()) abort();
    if (options.frame_pause_ms < 0 || options.frame_pause_ms > max_frame_pause_ms) abort();
    con.frame_pause_ms = options.frame_pause_ms;
    return options.what == program_options::action::run;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    budget_backend keys;
    console con;
    open_console(con, keys);
    if (!take_command_line(data, size, con)) return 0;
    bool small = false;
    for (size_t k = 0; k < size; ++k) {
        if (data[k] != resize_byte) {
            keys.script.push_back(data[k]);
            continue;
        }
        small = !small;
        resize_terminal(keys, small ? 79 : 80, small ? 24 : 25);
    }
    clear_memory(memory);
    init_parameters(params);
    bam_random rng;
    rng.seconds_into_hour = fixed_clock;
    try {
        for (;;) {
            switch (main_menu(con)) {
                case 1:
                    edit_parameters(con, params, memory);
                    check_parameters();
                    break;
                case 2:
                    clear_memory(memory);
                    break;
                case 5: {
                    bam_parameters kept = params;
                    // Keys queued while the terminal was too small count as well.
                    for (int& code : con.keys)
                        if (code == '4' && keys.runs_left-- <= 0) code = 'x';
                    keys.in_edit_run = true;
                    edit_run(con, params, memory, rng);
                    keys.in_edit_run = false;
                    if (std::memcmp(&kept, &params, sizeof params) != 0) abort();
                    check_vectors();
                    break;
                }
                case 6:
                    throw program_ended{0};
            }
        }
    } catch (const script_ended&) {
    } catch (const program_ended&) {
    }
    check_vectors();
    if (keys.presents_while_too_small != 0) abort();
    // Runs alone show frames, each standing for the pace set.
    if (keys.paused_ms != static_cast<long>(keys.frames.size()) * con.frame_pause_ms) abort();
    if (keys.frames.size() > static_cast<size_t>(20 * (4 - std::max(keys.runs_left, 0)))) abort();
    return 0;
}
