/*
 * Runs the text dialogue around a small back-propagation net: a command loop starts either
 * training or a round of questions, and both work on the units, training data and plot held in one
 * drell_state. Training leaves an error for each pattern, from which the verdict is drawn. A round
 * of questions fills the query row, runs a forward pass and prints the behaviours whose outputs
 * are high enough. The end of the input at any prompt ends the run, and the net is released after
 * the loop.
 */
#include "dialogue.h"

#include <cstring>

// The order matters: question k fills column k of the query row.
static const char* const feature_questions[input_count] = {
    "Big Ears?", "Big Eyes?", "Big Teeth?", "Kindly?\t", "Wrinkled?", "Handsome?",
};

static const char* const error_formats[training_pattern_count] = {
    "Error for Wolf pattern = \t%lf\n",
    "Error for Grandma pattern = \t%lf\n",
    "Error for Woodcutter pattern = \t%lf\n",
};

// One reply piece into `line`; the output is flushed first so the prompt shows.
static bool read_reply(const dialogue_io& io, char (&line)[line_buffer_size]) {
    std::fflush(io.out);
    // A reply longer than the buffer leaves its rest in the stream, where the next prompt reads it
    // as its answer.
    return std::fgets(line, line_buffer_size, io.in) != nullptr;
}

void print_banner(const dialogue_io& io) {
    std::fputs("\n\tDRELL -- Back Propagation Learning Rule Neural Net Simulator\n", io.out);
    std::fputs("\t\t for the tabula rasa Little Red Riding Hood example.\n\n", io.out);
}

int read_command(const dialogue_io& io, const char* prompt) {
    char line[line_buffer_size];
    std::fputs(prompt, io.out);
    if (!read_reply(io, line)) return EOF;
    // The cast keeps a byte of 0xFF at 255, so it cannot be mistaken for the negative EOF.
    return static_cast<unsigned char>(line[0]);
}

// Skips white space, takes one optional sign and stops at the first character that is no digit.
// Only the low 16 bits count: "40000" gives -25536, while "65536" and text without a number both
// give 0.
int16_t leading_count(const char* text) {
    while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
    bool negative = *text == '-';
    if (*text == '-' || *text == '+') ++text;
    uint32_t value = 0;  // wraps modulo 2^32 like a 32-bit accumulator
    for (; *text >= '0' && *text <= '9'; ++text) value = value * 10u + uint32_t(*text - '0');
    // For "-5" this gives 4294967291, whose low 16 bits, 65531, read as -5 in the signed result.
    if (negative) value = 0u - value;
    return static_cast<int16_t>(static_cast<uint16_t>(value & 0xFFFFu));
}

static void print_verdict(const dialogue_io& io, const training_state& training) {
    static const char* const verdicts[training_pattern_count] = {
        "\nI don't know the Wolf very well.\n%s%s",
        "\nI don't know Grandma very well.\n%s%s",
        "\nI don't know Mr. Woodcutter very well.\n%s%s",
    };
    // Only the first pattern with an error above 0.01 is named, even when several are.
    for (int p = 0; p < training_pattern_count; ++p) {
        if (training.pattern_errors[p] > 0.01) {
            std::fprintf(io.out, verdicts[p], "Perhaps, Little Red Riding Hood ",
                         "should do more learning.\n");
            return;
        }
    }
    std::fputs("\nI feel pretty smart, now.\n", io.out);
}

bool learn_mode(const dialogue_io& io, drell_state& state) {
    char line[line_buffer_size];
    std::fputs("Enter # iterations (default is 250) => ", io.out);
    if (!read_reply(io, line)) return false;
    line[std::strcspn(line, "\n")] = '\0';
    int16_t count = leading_count(line);
    // An empty line and a typed 0 both give 0 and keep the count set last, which also stays for
    // later rounds.
    if (count != 0) state.iteration_count = count;

    std::fputs("\nLearning ", io.out);
    int total = state.iteration_count;
    for (int i = 0; i < total; ++i) {
        if (i % 10 == 0) {
            std::fputs(".", io.out);
            std::fflush(io.out);
        }
        // The last three steps present three different patterns, refreshing each error.
        int pattern = state.training.current_pattern;
        if (state.plot.file.path.empty()) {
            // With 250 iterations the flag is true for i = 247, 248 and 249; with three or fewer
            // it is true at each step.
            train_step(state.units, state.training, i >= total - 3);
        } else {
            double error;
            train_step(state.units, state.training, i >= total - 3, &error);
            // Filed under the pattern read before the step, as train_step may have moved
            // current_pattern on.
            state.plot.errors.add(pattern, error);
        }
    }
    std::fputs(" Done\n\n", io.out);

    for (int p = 0; p < training_pattern_count; ++p)
        std::fprintf(io.out, error_formats[p], state.training.pattern_errors[p]);
    print_verdict(io, state.training);
    update_plot(io, state);
    return true;
}

bool recognize_mode(const dialogue_io& io, drell_state& state) {
    char line[line_buffer_size];
    for (int k = 0; k < input_count; ++k) {
        std::fprintf(io.out, "%s\t(y/n) ", feature_questions[k]);
        if (!read_reply(io, line)) return false;
        // Any reply that does not start with y or Y counts as no, an empty line included.
        bool yes = line[0] == 'Y' || line[0] == 'y';
        state.training.input_patterns[query_row][k] = yes ? 1.0 : 0.0;
    }
    set_inputs(state.units, state.training, query_row);
    forward_pass(state.units);
    print_behaviours(io, state.units);
    if (!state.plot.file.path.empty()) {
        drell_plot& plot = state.plot;
        // The outputs and answers are copied into the plot because a later round overwrites the
        // query row and runs the units again.
        plot.recognized = true;
        plot.recognized_after = plot.errors.iterations;
        for (int n = 0; n < unit_count; ++n) plot.outputs[n] = state.units[n]->output;
        // Comparing exactly with 1.0 works because the row was filled with nothing but 1.0 and
        // 0.0.
        for (int k = 0; k < input_count; ++k)
            plot.answers[k] = state.training.input_patterns[query_row][k] == 1.0;
        update_plot(io, state);
    }
    return true;
}

void update_plot(const dialogue_io& io, drell_state& state) {
    if (state.plot.file.path.empty()) return;
    // Messages go to the error stream through the callback instead of back to the caller.
    picture::update_picture(state.plot.file, drell_picture(state.units, state.plot),
                            [&](const std::string& message) {
                                std::fflush(io.out);  // the complaint after what was said
                                std::fprintf(io.err, "drell: %s\n", message.c_str());
                            });
}

void print_behaviours(const dialogue_io& io, const unit_table& units) {
    std::fputs("\nLittle Red Riding Hood: \n", io.out);
    // Each output is judged on its own, so several behaviours may be printed, or none.
    for (int k = 0; k < output_count; ++k)
        if (units[first_output + k]->output > 0.8)
            std::fprintf(io.out, "\t%s\n", behaviour_names[k]);
    std::fputs("\n", io.out);
}

int run_commands(const dialogue_io& io, drell_state& state) {
    // Quit and the end of the input both end the run with status 1.
    for (;;) {
        int command = read_command(io, "\nEnter Command (Learn, Recognize, Quit) => ");
        switch (command) {
            case EOF:
            case 'Q':
            case 'q':
                std::fflush(io.out);
                return 1;
            case 'L':
            case 'l':
                std::fputs("\n\tLEARN MODE\n\n", io.out);
                // False means the input ended in the middle of the round, so no further prompt is
                // shown.
                if (!learn_mode(io, state)) return 1;
                break;
            case 'R':
            case 'r':
                std::fputs("\n\tRECOGNIZE MODE\n\n", io.out);
                if (!recognize_mode(io, state)) return 1;
                break;
            default:
                std::fputs("Invalid Command\n", io.err);
                break;
        }
    }
}

int run_program(const dialogue_io& io, drell_state& state) {
    print_banner(io);
    // This value stands when memory runs out before run_commands can return a status.
    int status = 1;
    try {
        random_state rng;
        // The units come first, because the links are built on the table they fill.
        build_units(state.units, propagation_routines, state.memory);
        build_links(state.units, rng, state.memory);
        status = run_commands(io, state);
    } catch (const out_of_memory& e) {
        std::fflush(io.out);
        std::fprintf(io.err, "%s\n", e.what());
    }
    // Placed after the handler so that a net left half built by out_of_memory is released too.
    release_network(state.units);
    return status;
}
