#include <csignal>

#include "program/program.h"

int main(int argc, char** argv) {
    // Past a file size limit a write fails with EFBIG and is reported; the signal would end
    // the run with its temporary file left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    varnok_state state;
    return run_program(state, argc, argv, stdout, stderr);
}
