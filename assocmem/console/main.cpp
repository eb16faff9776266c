#include <csignal>
#include <cstdio>
#include <exception>
#include <string>

#include "main_menu.h"
#include "options.h"
#include "terminal.h"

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
    try {
        int status = run_program(con, params, memory, rng);
        close_terminal(true);
        return status;
    } catch (const std::exception& e) {
        close_terminal(false);
        std::fprintf(stderr, "assocmem: %s\n", e.what());
        return 1;
    }
}
