/*
 * Sizes and initialises a committee model, answers images with it and decodes the answers. A model
 * is sized before a response is sized from it; then an image passes through the model's kernels to
 * sums, votes and output bits, which are compared with desired bits set beforehand. Answers come
 * from the votes or bits, by way of a code book when there is one. Answering changes the response
 * and not the model.
 */
#include "model/committee.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "model/known_codes.h"
#include "model/run_error.h"

// Counts 4 bytes for each weight, for one sum per lane and for one image, and 6 per committee for
// its vote, output bit and desired bit. For 5 committees of 27 TLUs with 34 elements that is 144
// lanes and 4 * (144 * 35 + 34) + 30 = 20326 bytes. Widening to 64 bits comes before the products,
// so they don't overflow in 32.
uint64_t committee_bytes(int32_t committee_count, int32_t element_count, int32_t tlus) {
    uint64_t groups = (uint64_t(committee_count) * uint64_t(tlus) + group_lanes - 1) / group_lanes;
    uint64_t lanes = groups * group_lanes;
    return 4 * (lanes * (uint64_t(element_count) + 1) + element_count) +
           6 * uint64_t(committee_count);
}

bool size_committees(committee_model& model, int32_t tlus, uint64_t memory_budget) {
    // The product is formed in 32 bits: even 32767 * 32767 + 1 = 1073676290 fits.
    model.element_count = int32_t{model.row_count} * model.column_count + 1;
    model.tlus_per_committee = tlus;
    model.tlu_total = size_t(model.committee_count) * size_t(tlus);
    model.groups = (model.tlu_total + group_lanes - 1) / group_lanes;
    uint64_t lanes = uint64_t(model.groups) * group_lanes;
    uint64_t bytes = committee_bytes(model.committee_count, model.element_count, tlus);
    // On a false return the counts above already describe the new shape while the weights need
    // not, so the model can't be used.
    if (bytes > memory_budget_bytes(memory_budget)) return false;
    try {
        model.weights.assign(lanes * model.element_count, 0.0f);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!model.kernels) model.kernels = &fastest_kernels();
    return true;
}

void size_response(const committee_model& model, committee_response* r) {
    r->pattern_norm_sq = 0;
    r->sums.assign(model.groups * group_lanes, 0.0f);
    // One bit per lane, four groups to a 64-bit word: 9 groups take 3 words.
    r->vote_bits.assign((model.groups + 3) / 4, 0);
    r->votes.assign(size_t(model.committee_count), 0);
    r->output_bits.assign(size_t(model.committee_count), 0);
    r->desired_bits.assign(size_t(model.committee_count), 0);
}

void build_committees(committee_model& model, int32_t tlus, uint64_t memory_budget, FILE* out) {
    std::fprintf(out, "\ninitializing");
    if (!size_committees(model, tlus, memory_budget))
        abort_run("not enough memory for the committees!");
    // Every TLU starts as 0, 1, 1, ..., 1: all alike, nothing random. Padding lanes stay 0.
    for (size_t t = 0; t < model.tlu_total; ++t)
        for (int32_t k = 1; k < model.element_count; ++k) weight(model, t, k) = 1;
    std::fprintf(out, "\n");
}

float dot_product(const float* a, const float* b, int32_t n) {
    float sum = 0;
    for (int32_t k = 0; k < n; ++k) sum += a[k] * b[k];
    return sum;
}

// `r` must have been sized for this model, and its desired bits set, for the return value to mean
// anything.
bool respond_to(const committee_model& model, committee_response& r, const float* image) {
    model.kernels->single(model.weights.data(), image, model.element_count, model.groups,
                          r.sums.data());
    return votes_from_sums(model, r, r.sums.data());
}

void votes_into(const committee_model& model, const float* sums, uint64_t* vote_bits,
                int16_t* votes, int16_t* bits) {
    // Every committee's count in one call: a record answered is a few dozen cycles.
    model.kernels->committee_votes(sums, model.groups, size_t(model.tlus_per_committee),
                                   model.committee_count, vote_bits, votes);
    // A tied vote of 0 gives bit 0. An odd number of TLUs can't tie, since a sum of that many +1s
    // and -1s is odd.
    for (int i = 0; i < model.committee_count; ++i) bits[i] = votes[i] > 0 ? 1 : 0;
}

// Takes the sums as an argument so that ones formed elsewhere, as in a batch, will do; r.sums is
// then left as it was.
bool votes_from_sums(const committee_model& model, committee_response& r, const float* sums) {
    votes_into(model, sums, r.vote_bits.data(), r.votes.data(), r.output_bits.data());
    bool wrong = false;
    for (int i = 0; i < model.committee_count; ++i) wrong |= r.output_bits[i] != r.desired_bits[i];
    return wrong;
}

int16_t answer_code(const committee_model& model, const committee_response& r, bool known_only) {
    return answer_of(model, r.votes, r.output_bits, known_only);
}

int16_t answer_of(const committee_model& model, const std::vector<int16_t>& votes,
                  const std::vector<int16_t>& bits, bool known_only) {
    // The code book goes first, whatever `known_only` says. Without known codes a request for them
    // falls through to the plain code of the bits.
    if (!model.book_words.empty()) return nearest_known_code(votes, model.book_words);
    if (known_only && !model.known_codes.empty())
        return nearest_known_code(votes, model.known_codes);
    return category_code(bits);
}

void set_code_book(committee_model& model, code_book book) {
    model.book = std::move(book);
    // Formed from the model's own copy, because `book` has been moved from by now. Both have to
    // change together: class_of_word uses a position in the words as an index into the classes.
    model.book_words = book_words(model.book);
}

const code_book_class* class_of_word(const committee_model& model, int16_t word) {
    // If two classes shared a word, the first would be found.
    auto at = std::find(model.book_words.begin(), model.book_words.end(), word);
    return at == model.book_words.end()
               ? nullptr
               : &model.book.classes[size_t(at - model.book_words.begin())];
}

void set_desired_bits(const committee_model& model, committee_response& r, int16_t code) {
    for (int i = 0; i < model.committee_count; ++i) r.desired_bits[i] = code_bit(code, i);
}

int64_t count_connections(const committee_model& model) {
    // An element's weights of a group lie side by side, a vector of 4 at a time on every
    // target; padding lanes hold 0 and add nothing.
    typedef float floats __attribute__((vector_size(16)));
    typedef int32_t counts __attribute__((vector_size(16)));
    constexpr int width = 4, per_element = group_lanes / width;
    int64_t count = 0;
    for (size_t g = 0; g < model.groups; ++g) {
        const float* group = &model.weights[g * size_t(model.element_count) * group_lanes];
        counts lanes[per_element] = {};  // a lane counts at most element_count weights
        // Stops before the last weight. A newly built model of 135 TLUs with 34 elements has
        // weight 0 at 0 and 32 further weights counted, giving 135 * 32 = 4320.
        for (size_t k = 0; k + 1 < size_t(model.element_count); ++k)
            for (int v = 0; v < per_element; ++v) {
                floats w;
                std::memcpy(&w, group + k * group_lanes + v * width, sizeof w);
                // Subtracting the -1 of a true lane adds 1 to its counter. A weight of -0 equals 0
                // and isn't counted; a NaN is.
                lanes[v] -= w != 0;  // -1 where true
            }
        for (int v = 0; v < per_element; ++v)
            for (int l = 0; l < width; ++l) count += lanes[v][l];
    }
    return count;
}
