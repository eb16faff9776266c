/*
 * Turns the command line into one action: print a fixed text, refuse with a message and status 1,
 * or run the dialogue on the standard streams.
 */
#include <cstdio>

#include "dialogue.h"
#include "options.h"

// Exit status 0 once `text` is written out, 1 when it cannot be.
static int print(const char* text) {
    // Output is buffered, so a failed write may show only at the flush.
    return std::fputs(text, stdout) < 0 || std::fflush(stdout) != 0 ? 1 : 0;
}

int main(int argc, char** argv) {
    program_options options = parse_options(argc, argv);
    switch (options.what) {
        case program_options::action::help:
            return print(help_text);
        case program_options::action::version:
            return print(version_text);
        case program_options::action::refused:
            std::fprintf(stderr, "%s\n", options.message.c_str());
            return 1;
        case program_options::action::run:
            break;
    }
    drell_state state;
    state.plot.file.path = options.plot_path;
    return run_program({stdin, stdout, stderr}, state);
}
