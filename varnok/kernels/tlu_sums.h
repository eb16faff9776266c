#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

/// TLUs are stored in groups of this many, element by element: weight k of lane l of group g
/// at (g * element_count + k) * group_lanes + l, so one pass over an image advances the sums of
/// a whole group in vector lanes, and the weights of one TLU lie one cache line apart.
constexpr int group_lanes = 16;

/// Where weight `element` of TLU `tlu` lies in weights of `element_count` values a TLU.
inline size_t weight_offset(size_t tlu, int32_t element_count, int32_t element) {
    return ((tlu / group_lanes) * size_t(element_count) + size_t(element)) * group_lanes +
           tlu % group_lanes;
}

/// Allocates on 64-byte boundaries, so that no vector load straddles two cache lines.
template <typename T>
struct aligned_allocator {
    using value_type = T;
    aligned_allocator() = default;
    template <typename U>
    aligned_allocator(const aligned_allocator<U>&) {}
    T* allocate(size_t n) {
        return static_cast<T*>(::operator new (n * sizeof(T), std::align_val_t{64}));
    }
    void deallocate(T* p, size_t) { ::operator delete (p, std::align_val_t{64}); }
    bool operator==(const aligned_allocator&) const = default;
};

using aligned_floats = std::vector<float, aligned_allocator<float>>;

/// Images whose sums one batch call forms in a single sweep over the weights.
constexpr int batch_images = 8;

/// weights (groups, element_count, group_lanes) @ pattern (element_count,) -> sums
/// (groups * group_lanes,); each lane summed in element order, rounded to float at each step.
/// Only the first element_count - 1 values of the pattern are read: the last is always 0.
using tlu_sums_kernel = void (*)(const float* weights, const float* pattern, int32_t element_count,
                                 size_t groups, float* sums);

/// The same for batch_images patterns at once, for groups [first, last) of `groups`: columns
/// (element_count - 1, batch_images) from transpose_batch -> sums (batch_images, groups *
/// group_lanes), of which only the lanes of those groups are written.
using tlu_batch_kernel = void (*)(const float* weights, const float* columns, int32_t element_count,
                                  size_t groups, size_t first, size_t last, float* sums);

/// The same for the groups `list[0 .. count)` of `groups` alone, in any order: the sums of
/// those groups the records' kept sums lack.
using tlu_list_kernel = void (*)(const float* weights, const float* columns, int32_t element_count,
                                 size_t groups, const uint32_t* list, size_t count, float* sums);

/// sums (groups * group_lanes,) -> bits (ceil(groups / 4),): bit t set when sum t votes +1,
/// that is when it is at least 0; then votes (committees,): of each committee of `tlus` TLUs,
/// from TLU 0 on, the count of its TLUs that vote +1 less the count of the others.
using tlu_committee_votes = void (*)(const float* sums, size_t groups, size_t tlus, int committees,
                                     uint64_t* bits, int16_t* votes);

/// Votes of `count` TLUs from `first` on: the bits set count +1, the others -1.
using bit_votes_kernel = int (*)(const uint64_t* bits, size_t first, size_t count);

/// The plain loop: TLU `tlu`'s sum over the pattern, element by element in order, each
/// product and addition rounded to float; the last element meets the value 0.
float plain_tlu_sum(const float* weights, size_t tlu, const float* pattern, int32_t element_count);

/// The plain loop for every TLU, one after the other: the reference every kernel matches.
void plain_sums_of_all_tlus(const float* weights, const float* pattern, int32_t element_count,
                            size_t groups, float* sums);

/// patterns (batch_images, element_count - 1) -> columns (element_count - 1, batch_images).
void transpose_batch(const float* const* patterns, int32_t element_count, float* columns);

/// One set of kernels, for one instruction set or for the plain loop: every entry point,
/// chosen together once for a model (committee_model::kernels) and used for all it answers and
/// corrects. Every set gives the plain loop's bits.
struct tlu_kernels {
    const char* name;
    /// The plain loop, one TLU after the other: the reference. Training with it answers record
    /// by record, with no batches, kept sums or committees side by side.
    bool plain;
    tlu_sums_kernel single;
    tlu_batch_kernel batch;
    tlu_list_kernel listed;
    tlu_committee_votes committee_votes;
    bit_votes_kernel bit_votes;

    /// Sums of the `count` TLUs of `tlus` alone for the batch_images patterns of `columns` (from
    /// transpose_batch), each in element order as the kernels form them: for the records of a
    /// batch whose sums a correction of those TLUs has made stale. sums (count, batch_images).
    void (*sums_of_tlus)(const float* weights, const size_t* tlus, size_t count,
                         const float* columns, int32_t element_count, float* sums);

    /// The same into rows of all TLUs' sums, for the first `images` of the batch: the sum of TLU
    /// tlus[c] for image i at rows[i * stride + tlus[c]], nothing else written. stride > 0.
    void (*sums_into_rows)(const float* weights, const size_t* tlus, size_t count,
                           const float* columns, int32_t element_count, float* rows, size_t stride,
                           int images);

    /// The same for two batches at once, `columns` and `next_columns` (from transpose_batch),
    /// into 2 * batch_images rows: one sweep over the weights for twice the records.
    void (*pair_sums_into_rows)(const float* weights, const size_t* tlus, size_t count,
                                const float* columns, const float* next_columns,
                                int32_t element_count, float* rows, size_t stride);

    /// A correction of TLU `tlu` and its new sums at once: each weight k becomes w - c *
    /// pattern[k] (the TLU's last weight too), and `sums` (batch_images,) gets the sums
    /// sums_of_tlus forms of the moved weights over `columns`. Returns the larger of `maxel` and
    /// the magnitudes of the moved weights, compared one after the other (a NaN never counts).
    float (*correct_and_sum)(float* weights, size_t tlu, int32_t element_count, float c,
                             const float* pattern, float maxel, const float* columns, float* sums);

    /// The same correction without the sums: returns the new largest magnitude as
    /// correct_and_sum.
    float (*move_weights)(float* weights, size_t tlu, int32_t element_count, float c,
                          const float* pattern, float maxel);
};

/// Every set this machine can run: the vector sets widest first, the plain loop last.
const std::vector<tlu_kernels>& kernel_sets();

/// The widest set this machine can run.
const tlu_kernels& fastest_kernels();

/// The plain loop's set.
const tlu_kernels& plain_kernels();
