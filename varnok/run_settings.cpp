#include "run_settings.h"

// Thrown rather than exiting so that tests and the fuzz harness see the end of a run
// while the program itself still ends with the message and exit code 1.
void abort_run(const char* message) { throw run_aborted(message); }
