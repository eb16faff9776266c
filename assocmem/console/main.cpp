#include <cstdio>
#include <exception>
#include <string>

#include "main_menu.h"
#include "terminal.h"

int main() {
    std::string error;
    console_backend* terminal = open_terminal(&error);
    if (!terminal) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    console con;
    open_console(con, *terminal);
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
