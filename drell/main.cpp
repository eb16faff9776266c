#include "dialogue.h"

int main() {
    dialogue_io io{stdin, stdout, stderr};
    drell_state state;
    random_state rng;
    print_banner(io);
    build_units(state.units);
    build_links(state.units, rng);
    int status = run_commands(io, state);
    release_network(state.units);
    return status;
}
