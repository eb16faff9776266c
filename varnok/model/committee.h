#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "io/category_code.h"
#include "io/code_book.h"
#include "io/pattern_reader.h"
#include "kernels/tlu_sums.h"
#include "model/pass_history.h"
#include "model/response.h"

/// The TLU committees: committee i decides bit i of a category code by majority vote. Their
/// shape and weights, what a model file saves; the answer to a record is a committee_response.
struct committee_model {
    int16_t committee_count = 0;  ///< header field 1: bits of a category code
    int16_t row_count = 0;        ///< header field 2
    int16_t column_count = 0;     ///< header field 3
    int32_t element_count = 0;    ///< row_count * column_count + 1, never wrapped
    int32_t tlus_per_committee = 0;
    size_t tlu_total = 0;              ///< committee_count * tlus_per_committee
    size_t groups = 0;                 ///< groups of group_lanes TLUs, the last one padded
    aligned_floats weights;            ///< (groups, element_count, group_lanes), see tlu_sums.h
    float maxel = 0;                   ///< largest weight magnitude a correction has made
    int64_t passes = 0;                ///< passes made, over every run that went on from it
    std::vector<int16_t> known_codes;  ///< the codes its training data held, ascending
    std::vector<pass_record> history;  ///< its last passes, one a pass, up to `passes`
    code_book book;                    ///< --code-book's classes; none: answers are codes
    std::vector<int16_t> book_words;   ///< book_words(book): what every answer is decoded to
    /// Every kernel it is answered and corrected with; the fastest, chosen by size_committees,
    /// unless set before (the plain loop's set trains the plain way, record by record).
    const tlu_kernels* kernels = nullptr;
};

/// The answer of response `r`: the code of the output bits, or with `known_only` (and known
/// codes) the known code nearest the votes; with a code book always the book's word nearest
/// the votes.
int16_t answer_code(const committee_model& model, const committee_response& r, bool known_only);

/// The same for the `votes` and output `bits` (committee_count,) of a response held elsewhere.
int16_t answer_of(const committee_model& model, const std::vector<int16_t>& votes,
                  const std::vector<int16_t>& bits, bool known_only);

/// Gives `model` the code book its answers are decoded by.
void set_code_book(committee_model& model, code_book book);

/// True when the model decodes its answers by a code book.
inline bool has_code_book(const committee_model& model) {
    return !model.book.classes.empty();
}

/// The class of the book whose word is `word`; null when none is.
const code_book_class* class_of_word(const committee_model& model, int16_t word);

/// The label of the book's class of `word`; `word` itself when no class has it.
inline int16_t label_of_word(const committee_model& model, int16_t word) {
    const code_book_class* c = class_of_word(model, word);
    return c ? int16_t(c->label) : word;
}

/// The header counts the model was sized from.
inline pattern_header header_of(const committee_model& model) {
    return {model.committee_count, model.row_count, model.column_count};
}

/// Bytes the structures of a model of these sizes take.
uint64_t committee_bytes(int32_t committee_count, int32_t element_count, int32_t tlus);

/// Sizes every structure from the header fields and `tlus`, every weight 0; false when they
/// would take more than `memory_budget` bytes (0: a quarter of physical memory).
bool size_committees(committee_model& model, int32_t tlus, uint64_t memory_budget);

/// Sizes `r` for answering with `model`, every value 0.
void size_response(const committee_model& model, committee_response* r);

/// Sizes and initialises every structure from the header fields and `tlus`; aborts when
/// they would take more than `memory_budget` bytes (0: a quarter of physical memory).
void build_committees(committee_model& model, int32_t tlus, uint64_t memory_budget, FILE* out);

/// Index of TLU `tlu` of committee `committee` among all TLUs.
inline size_t tlu_index(const committee_model& model, int committee, int tlu) {
    return static_cast<size_t>(committee) * model.tlus_per_committee + tlu;
}

/// Place of weight `element` of TLU `tlu` (an index from `tlu_index`) in the weights.
inline size_t weight_index(const committee_model& model, size_t tlu, int32_t element) {
    return weight_offset(tlu, model.element_count, element);
}

inline float& weight(committee_model& model, size_t tlu, int32_t element) {
    return model.weights[weight_index(model, tlu, element)];
}

inline float weight(const committee_model& model, size_t tlu, int32_t element) {
    return model.weights[weight_index(model, tlu, element)];
}

/// Sum of a[k] * b[k] for k = 0 .. n-1 in that order, rounded to float at each step.
float dot_product(const float* a, const float* b, int32_t n);

/// +1 for x >= 0 (a sum of 0 votes +1), -1 otherwise.
inline int sign_of(float x) {
    return x >= 0 ? 1 : -1;
}

/// -1 for v < 0, +1 otherwise (a tied vote counts as positive).
inline int vote_sign(int v) {
    return v < 0 ? -1 : 1;
}

/// Votes and output bits of every committee for `image` (element_count,), wherever it lies,
/// with the model's kernels (the same bits with any); true when some output bit
/// differs from its desired bit.
bool respond_to(const committee_model& model, committee_response& r, const float* image);

/// Votes (committee_count,) and output bits (committee_count,) of every committee from `sums`
/// (groups * group_lanes,) into buffers of the caller, with `vote_bits` (ceil(groups / 4),) as
/// scratch: the model is only read, so several threads may answer with it at once.
void votes_into(const committee_model& model, const float* sums, uint64_t* vote_bits,
                int16_t* votes, int16_t* bits);

/// Votes and output bits of every committee from `sums` (groups * group_lanes,); true when
/// some output bit differs from its desired bit.
bool votes_from_sums(const committee_model& model, committee_response& r, const float* sums);

/// Desired bit i of every committee from category code `code`.
void set_desired_bits(const committee_model& model, committee_response& r, int16_t code);

/// Multiply-adds of forming every TLU's sums for `records` records.
inline uint64_t sums_work(const committee_model& model, uint64_t records) {
    return uint64_t(model.groups) * group_lanes * uint64_t(model.element_count) * records;
}

/// Weights that are not 0, the last weight of each TLU left out.
int64_t count_connections(const committee_model& model);

/// True when the model trains the plain way: the plain loop, record by record.
inline bool plain_way(const committee_model& model) {
    return model.kernels->plain;
}
