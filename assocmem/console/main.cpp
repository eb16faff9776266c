#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "bam_plot.h"
#include "main_menu.h"
#include "options.h"
#include "terminal.h"

// A failure to write the picture, told once the terminal is given back when standard
// error is that terminal (it would land in the middle of the screen), else at once.
static std::string picture_complaint;

static void tell_picture_complaint() {
    if (!picture_complaint.empty()) std::fputs(picture_complaint.c_str(), stderr);
}

// The picture follows the runs and loads of the BAM when --plot names a file.
static bam_events plot_events(bam_plot& plot, const bam_parameters& params,
                              const bam_memory& memory) {
    if (plot.file.path.empty()) return {};
    auto write = [&plot, &params, &memory] {
        picture::update_picture(plot.file, bam_picture(params, memory, plot),
                                [](const std::string& message) {
                                    std::string line = "assocmem: " + message + "\n";
                                    if (isatty(STDERR_FILENO))
                                        picture_complaint = "\n" + line;  // below the last screen
                                    else
                                        std::fputs(line.c_str(), stderr);
                                });
    };
    bam_events events;
    events.run_started = [&plot, &params, &memory] {
        plot.ran = true;
        plot.cells_per_iteration = params.cells_per_iteration;
        plot.energies.assign(1, bam_energy(params, memory));
    };
    events.half_iteration = [&plot, &params, &memory] {
        plot.energies.push_back(bam_energy(params, memory));
    };
    events.run_ended = write;
    events.matrix_loaded = [&plot, write] {
        plot.ran = false;  // the energies were of another matrix
        plot.energies.clear();
        write();
    };
    events.memory_cleared = events.matrix_loaded;  // its picture is of the empty matrix now
    return events;
}

// Exit status 0 once `text` is written out, 1 when it cannot be.
static int print_text(const char* text) {
    return std::fputs(text, stdout) < 0 || std::fflush(stdout) != 0 ? 1 : 0;
}

int main(int argc, char** argv) {
    program_options options = parse_options(argc, argv);
    switch (options.what) {
        case program_options::action::help:
            return print_text(help_text);
        case program_options::action::version:
            return print_text(version_text);
        case program_options::action::refused:
            std::fprintf(stderr, "%s\n", options.message.c_str());
            return 1;
        case program_options::action::run:
            break;
    }
    // A save past the file-size limit then fails as a write, reported on the
    // screen, instead of killing the program with the temporary file left.
    std::signal(SIGXFSZ, SIG_IGN);
    // Registered before the terminal's own handler, so it runs after that one.
    std::atexit(tell_picture_complaint);
    std::string error;
    console_backend* terminal = open_terminal(&error);
    if (!terminal) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    console con;
    open_console(con, *terminal);
    con.frame_pause_ms = options.frame_pause_ms;
    bam_parameters params;
    bam_memory memory;
    bam_random rng;
    bam_plot plot;
    plot.file.path = options.plot_path;
    bam_events events = plot_events(plot, params, memory);
    try {
        int status = run_program(con, params, memory, rng, events);
        close_terminal(true);
        return status;
    } catch (const std::exception& e) {
        close_terminal(false);
        std::fprintf(stderr, "assocmem: %s\n", e.what());
        return 1;
    }
}
