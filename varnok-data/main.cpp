/*
 * Hands the arguments and the standard streams to run_data_program and returns its result as the
 * exit status.
 */
#include "data_program.h"

int main(int argc, char** argv) {
    return run_data_program(argc, argv, stdout, stderr);
}
