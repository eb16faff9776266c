/*
 * Applies one entry of the parameters screen to the BAM and words the reply. Dimensions are
 * accepted one at a time, so their product may exceed the storage in between; only selection 7
 * checks the sizes and lets the screen end. A typed line becomes a 16-bit number through
 * typed_value, which leaves judging the range to choose_parameter.
 */
#include "parameters.h"

#include <cctype>
#include <cstdio>

#include "int16.h"

static std::string not_acceptable(int value) {
    char text[64];
    std::snprintf(text, sizeof text, "\nSorry. %d is not acceptable.  Try again!", value);
    return text;
}

// `which` brings its own article, as in "an A" or "a B".
static std::string too_large(const char* which, int width, int height, long size) {
    char text[160];
    std::snprintf(text, sizeof text, "\nSorry. %d x %d yields %s array size of %ld.", width, height,
                  which, size);
    return std::string(text) + "\nThis is too large.  Try again!";
}

// Selections 1 to 4: take the value when it passes, then resize and clear regardless.
static std::string set_dimension(bam_parameters& params, bam_memory& memory, int16_t& field,
                                 int16_t value, bool is_height) {
    // A width has no upper bound here: 13 x 12 = 156 is taken now and refused on leaving.
    bool ok = value >= 1 && (!is_height || value <= max_height);
    // `field` refers to a member of `params`, so the sizes computed next already use the new
    // value.
    if (ok) field = value;
    recompute_sizes(params);
    clear_memory(memory);
    return ok ? std::string() : not_acceptable(value);
}

parameter_outcome choose_parameter(bam_parameters& params, bam_memory& memory, int selection,
                                   int16_t value) {
    parameter_outcome out;
    switch (selection) {
        case 1:
            out.message = set_dimension(params, memory, params.a_width, value, false);
            break;
        case 2:
            out.message = set_dimension(params, memory, params.a_height, value, true);
            break;
        case 3:
            out.message = set_dimension(params, memory, params.b_width, value, false);
            break;
        case 4:
            out.message = set_dimension(params, memory, params.b_height, value, true);
            break;
        case 5:
            // Passing either test is enough, so the limit is the larger size: with sizes 24 and 3,
            // 24 passes and 25 does not.
            if (value >= 0 && (value <= params.a_size || value <= params.b_size))
                params.cells_per_iteration = value;
            else
                out.message = not_acceptable(value);
            break;
        case 6:
            if (value >= 0 && value <= 100)
                params.noise_percent = value;
            else
                out.message = not_acceptable(value);
            break;
        case 7:
            // The check must not rest on sizes from before the last change. A is judged first, so
            // it is the one named when both are too large.
            recompute_sizes(params);
            if (params.a_size > max_cells)
                out.message = too_large("an A", params.a_width, params.a_height, params.a_size);
            else if (params.b_size > max_cells)
                out.message = too_large("a B", params.b_width, params.b_height, params.b_size);
            else
                out.leave = true;
            break;
        default:
            out.message = "\nSorry, not understood.  Try again!";
            break;
    }
    return out;
}

int16_t typed_value(const std::string& line) {
    size_t k = 0;
    while (k < line.size() && std::isspace(static_cast<unsigned char>(line[k]))) ++k;
    bool negative = k < line.size() && line[k] == '-';
    if (negative) ++k;
    long long number = 0;
    // isdigit is undefined for negative values, hence the cast of a char that may be signed.
    for (; k < line.size() && std::isdigit(static_cast<unsigned char>(line[k])); ++k)
        number = add_digit(number, line[k] - '0');
    // The sign is applied before the cut: -40000 gives -32768, where cutting 40000 first would
    // give -32767.
    return clamp16(negative ? -number : number);
}
