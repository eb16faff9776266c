/*
 * Helpers that let tests of the model make inputs and state expectations in a line. The value and
 * weight helpers serve comparisons of sums and weights, and the fault helpers turn a save or load
 * into one string to compare.
 */
#include "model/test_support.h"

#include <cmath>

#include "io/file_test_support.h"
#include "model/model_file.h"

float random_value(std::mt19937& rng) {
    std::uniform_int_distribution<int> kind(0, 3), exponent(-30, 30), pixel(0, 255);
    std::uniform_real_distribution<float> unit(-1, 1);
    switch (kind(rng)) {
        case 0:
            return static_cast<float>(pixel(rng));
        case 1:
            return 0;
        case 2:
            // Scales a value between -1 and 1 by a power of two from 2^-30 to 2^30.
            return std::ldexp(unit(rng), exponent(rng));
        default:
            return unit(rng) * 1000;
    }
}

std::vector<float> weights_of(const committee_model& model, size_t tlu) {
    std::vector<float> w;
    for (int32_t k = 0; k < model.element_count; ++k) w.push_back(weight(model, tlu, k));
    return w;
}

void build_sign_committees(committee_model& model) {
    model.committee_count = 2;
    model.row_count = 1;
    model.column_count = 3;
    // The sizes have to be set before this call; the text it writes to `out` is dropped.
    capture([&](FILE* out) { build_committees(model, 1, 0, out); });
    // Only the first image value carries weight, 1 or -1; the fourth entry belongs to the constant
    // element.
    float w0[] = {1, 0, 0, 1}, w1[] = {-1, 0, 0, 1};
    for (int k = 0; k < 4; ++k) {
        weight(model, 0, k) = w0[k];
        weight(model, 1, k) = w1[k];
    }
}

std::string save_fault(const committee_model& model, const std::string& path) {
    std::string fault;
    bool saved = save_model(model, path, &fault);
    // A message must come exactly when saving fails.
    EXPECT_EQ(saved, fault.empty());
    return fault;
}

std::string load_fault(const std::string& path, uint64_t memory_budget, committee_model& model) {
    std::string fault;
    bool loaded = load_model(path, memory_budget, model, &fault);
    EXPECT_EQ(loaded, fault.empty());
    return fault;
}
