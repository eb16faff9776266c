#pragma once
#include <cstdint>
#include <cstdio>

#include "network.h"
#include "plot.h"
#include "propagation.h"

/// The streams of the dialogue: replies come from `in`, answers go to `out`,
/// complaints to `err`.
struct dialogue_io {
    std::FILE* in;
    std::FILE* out;
    std::FILE* err;
};

/// Everything a run of the dialogue carries from one command to the next.
struct drell_state {
    unit_table units{};
    training_state training;
    int16_t iteration_count = 250;  // training steps per Learn
    record_allowance memory;
    drell_plot plot;  // rewritten after every Learn and Recognize when it has a path
};

/// Room for one reply piece: at most 511 characters and the terminator.
constexpr int line_buffer_size = 512;

/// Writes the two banner lines.
void print_banner(const dialogue_io& io);

/// Writes `prompt`, reads one reply piece and returns its first character,
/// or EOF when the input has ended.
int read_command(const dialogue_io& io, const char* prompt);

/// One Learn command; false when the input ended at its prompt.
bool learn_mode(const dialogue_io& io, drell_state& state);

/// One Recognize query; false when the input ended at one of its questions.
bool recognize_mode(const dialogue_io& io, drell_state& state);

/// The behaviours whose output unit is above 0.8, in their fixed order.
void print_behaviours(const dialogue_io& io, const unit_table& units);

/// The command loop, until Quit or the end of the input; returns the exit status.
int run_commands(const dialogue_io& io, drell_state& state);

/// The whole program on a fresh `state`: banner, network, command loop. Returns the exit
/// status, 1 also when memory runs out while the network is built (reported on `io.err`).
int run_program(const dialogue_io& io, drell_state& state);

/// Rewrites the picture, if one is asked for; the first failure of the run is told on
/// `io.err`, and the dialogue goes on.
void update_plot(const dialogue_io& io, drell_state& state);

/// The leading decimal integer of `text` as atoi would take it, cut to 16 bits.
int16_t leading_count(const char* text);
