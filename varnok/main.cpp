/*
 * Hands a new state, the arguments and the standard streams to run_program.
 */
#include "program.h"

int main(int argc, char** argv) {
    varnok_state state;
    return run_program(state, argc, argv, stdout, stderr);
}
