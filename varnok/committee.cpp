/*
 * Sizes the tables of a committee model and computes its answer to the pattern it holds. Each
 * TLU's dot product with the pattern is reduced to a sign, the signs of a committee add up to its
 * vote, the vote gives one output bit, and the bits pack into a 16-bit code. build_committees has
 * to run first, because the other steps index the tables it sizes.
 */
#include "committee.h"

#include <unistd.h>

#include <new>

#include "run_settings.h"

namespace {

// A quarter of physical memory, or 1 GiB when sysconf cannot tell.
uint64_t default_budget() {
    long pages = sysconf(_SC_PHYS_PAGES), page_size = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || page_size <= 0) return uint64_t{1} << 30;
    return static_cast<uint64_t>(pages) * static_cast<uint64_t>(page_size) / 4;
}

}  // namespace

void build_committees(committee_model& model, int32_t tlus, uint64_t memory_budget, FILE* out) {
    std::fprintf(out, "\ninitializing");
    // One element more than the grid has cells: 5 rows of 7 columns give 36.
    model.element_count = int32_t{model.row_count} * model.column_count + 1;
    model.tlus_per_committee = tlus;
    uint64_t tlu_total = uint64_t(model.committee_count) * uint64_t(tlus);
    // Four bytes for each weight, sum and pattern element, six for a committee's three 16-bit
    // entries. 2 committees of 3 TLUs with 36 elements need 4 * (6 * 37 + 36) + 12 = 1044.
    // Computed before allocating, so an oversized model is refused up front.
    uint64_t bytes = 4 * (tlu_total * (uint64_t(model.element_count) + 1) + model.element_count) +
                     6 * uint64_t(model.committee_count);
    if (memory_budget == 0) memory_budget = default_budget();
    if (bytes > memory_budget) abort_run("not enough memory for the committees!");
    try {
        model.pattern.assign(model.element_count, 0.0f);
        model.desired_bits.assign(model.committee_count, 0);
        model.votes.assign(model.committee_count, 0);
        model.output_bits.assign(model.committee_count, 0);
        model.sums.assign(tlu_total, 0.0f);
        model.weights.assign(tlu_total * model.element_count, 1.0f);
    } catch (const std::bad_alloc&) {
        abort_run("not enough memory for the committees!");
    }
    // Every TLU starts as 0, 1, 1, ..., 1: all alike, nothing random.
    for (size_t t = 0; t < tlu_total; ++t) weight(model, t, 0) = 0;
    std::fprintf(out, "\n");
}

float dot_product(const float* a, const float* b, int32_t n) {
    float sum = 0;
    for (int32_t k = 0; k < n; ++k) sum += a[k] * b[k];
    return sum;
}

// Besides returning the vote, leaves each TLU's sum in model.sums.
int16_t committee_vote(committee_model& model, int committee) {
    int vote = 0;
    for (int j = 0; j < model.tlus_per_committee; ++j) {
        size_t t = tlu_index(model, committee, j);
        model.sums[t] = dot_product(&weight(model, t, 0), model.pattern.data(), model.element_count);
        vote += sign_of(model.sums[t]);
    }
    return static_cast<int16_t>(vote);
}

void respond(committee_model& model) {
    for (int i = 0; i < model.committee_count; ++i) {
        model.votes[i] = committee_vote(model, i);
        // A tied vote of 0 gives bit 0.
        model.output_bits[i] = model.votes[i] > 0 ? 1 : 0;
    }
}

// Bits 1, 0, 1 give 1 + 4 = 5. After sixteen doublings `place` wraps to 0, which is why later bits
// add nothing.
int16_t category_code(const std::vector<int16_t>& bits) {
    uint16_t code = 0, place = 1;
    for (int16_t bit : bits) {
        if (bit != 0) code = static_cast<uint16_t>(code + place);
        place = static_cast<uint16_t>(place * 2);
    }
    return static_cast<int16_t>(code);
}

void print_code(FILE* out, const char* label, const std::vector<int16_t>& bits) {
    std::fprintf(out, "\t%s %d", label, category_code(bits));
}

int64_t count_connections(const committee_model& model) {
    int64_t count = 0;
    size_t tlu_total = model.sums.size();
    for (size_t t = 0; t < tlu_total; ++t) {
        const float* w = &model.weights[t * model.element_count];
        // Stops before the last element, so that weight is never counted.
        for (int32_t k = 0; k + 1 < model.element_count; ++k) count += w[k] != 0;
    }
    return count;
}
