#include "kernels/tlu_sums.h"

#include <bit>
#include <cmath>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif
#include <cstring>

namespace {

// Vectors of `width` floats (an alias template would drop the attribute).
template <int width>
struct vec;
template <>
struct vec<4> {
    typedef float type __attribute__((vector_size(16)));
};
template <>
struct vec<8> {
    typedef float type __attribute__((vector_size(32)));
};
template <>
struct vec<16> {
    typedef float type __attribute__((vector_size(64)));
};

// acc[i][c] += the lanes of column c at element k * p[i]: one element's step for every image.
template <typename V, int width, int chains, int images>
[[gnu::always_inline]] inline void add_products(V (&acc)[images][chains],
                                                const float* const (&columns)[chains], size_t k,
                                                const float* p) {
    for (int c = 0; c < chains; ++c) {
        V x;
        std::memcpy(&x, columns[c] + k * group_lanes, sizeof x);
        for (int i = 0; i < images; ++i) acc[i][c] += x * p[i];
    }
}

// `chains` columns of `width` lanes for `images` interleaved patterns (value k of image i at
// values[k * images + i]): independent accumulators, so no addition waits for another
// chain's, and each weight loaded once serves every image. The last element's value is 0,
// the reader never fills it.
template <int width, int chains, int images>
[[gnu::always_inline]] inline void columns_sums(const float* const (&columns)[chains],
                                                const float* values, int32_t n,
                                                float* const (&sums)[chains], size_t sums_stride) {
    using V = typename vec<width>::type;
    static_assert(sizeof(V) == width * sizeof(float));
    static const float zeros[images] = {};
    V acc[images][chains] = {};
    for (int32_t k = 0; k + 1 < n; ++k)
        add_products<V, width, chains, images>(acc, columns, size_t(k),
                                               values + size_t(k) * images);
    add_products<V, width, chains, images>(acc, columns, size_t(n - 1), zeros);
    for (int i = 0; i < images; ++i)
        for (int c = 0; c < chains; ++c)
            std::memcpy(sums[c] + i * sums_stride, &acc[i][c], sizeof acc[i][c]);
}

// A column is `width` lanes of one group (width divides group_lanes); column c starts at
// TLU c * width.
template <int width, int chains, int images>
[[gnu::always_inline]] inline void columns_at(const float* weights, const float* values, int32_t n,
                                              const size_t (&at)[chains], float* sums,
                                              size_t stride) {
    const float* columns[chains];
    float* out[chains];
    for (int c = 0; c < chains; ++c) {
        columns[c] = weights + weight_offset(at[c] * width, n, 0);  // its first TLU
        out[c] = sums + at[c] * width;
    }
    columns_sums<width, chains, images>(columns, values, n, out, stride);
}

template <int width, int chains, int images>
[[gnu::always_inline]] inline void block_sums(const float* weights, const float* values, int32_t n,
                                              size_t first, float* sums, size_t stride) {
    size_t at[chains];
    for (int c = 0; c < chains; ++c) at[c] = first + c;
    columns_at<width, chains, images>(weights, values, n, at, sums, stride);
}

// The sums of groups [first, last) of `groups`.
template <int width, int chains, int images>
[[gnu::always_inline]] inline void group_sums(const float* weights, const float* values, int32_t n,
                                              size_t groups, size_t first, size_t last,
                                              float* sums) {
    static_assert(group_lanes % width == 0);
    constexpr size_t per_group = group_lanes / width;
    const size_t end = last * per_group, stride = groups * group_lanes;
    size_t c = first * per_group;
    for (; c + chains <= end; c += chains)
        block_sums<width, chains, images>(weights, values, n, c, sums, stride);
    for (; c < end; ++c) block_sums<width, 1, images>(weights, values, n, c, sums, stride);
}

// The sums of the listed groups: their columns taken `chains` at a time, as if side by side.
template <int width, int chains, int images>
[[gnu::always_inline]] inline void listed_sums(const float* weights, const float* values, int32_t n,
                                               size_t groups, const uint32_t* list, size_t count,
                                               float* sums) {
    constexpr size_t per_group = group_lanes / width;
    const size_t end = count * per_group, stride = groups * group_lanes;
    auto column = [&](size_t j) { return size_t(list[j / per_group]) * per_group + j % per_group; };
    size_t j = 0;
    for (; j + chains <= end; j += chains) {
        size_t at[chains];
        for (int c = 0; c < chains; ++c) at[c] = column(j + c);
        columns_at<width, chains, images>(weights, values, n, at, sums, stride);
    }
    for (; j < end; ++j) {
        const size_t at[1] = {column(j)};
        columns_at<width, 1, images>(weights, values, n, at, sums, stride);
    }
}

[[gnu::always_inline]] inline int count_votes(const uint64_t* bits, size_t first, size_t count) {
    const size_t end = first + count;
    int ones = 0;
    for (size_t w = first / 64; w * 64 < end; ++w) {
        uint64_t word = bits[w];
        if (first > w * 64) word &= ~uint64_t{0} << (first - w * 64);
        if (end < w * 64 + 64) word &= (uint64_t{1} << (end - w * 64)) - 1;
        ones += std::popcount(word);
    }
    return 2 * ones - int(count);
}

// Vote bits (see tlu_committee_votes), 16 a group: `mask` gives those of group g's sums. Each
// instruction set below reads a group's sums in one or two vectors. Then the votes of each
// committee, counted in the same call.
#define VARNOK_VOTE_BITS(name, target, mask)                                             \
    target void name##_vote_bits(const float* sums, size_t groups, uint64_t* bits) {     \
        constexpr size_t per_word = 64 / group_lanes;                                    \
        for (size_t w = 0; w * per_word < groups; ++w) {                                 \
            uint64_t word = 0; /* in a register: no store waits for the one before */    \
            for (size_t g = w * per_word; g < groups && g < (w + 1) * per_word; ++g) {   \
                const float* s = sums + g * group_lanes;                                 \
                word |= uint64_t(mask) << (g % per_word * group_lanes);                  \
            }                                                                            \
            bits[w] = word;                                                              \
        }                                                                                \
    }                                                                                    \
    target void name##_committee_votes(const float* sums, size_t groups, size_t tlus,    \
                                       int committees, uint64_t* bits, int16_t* votes) { \
        name##_vote_bits(sums, groups, bits);                                            \
        for (int i = 0; i < committees; ++i)                                             \
            votes[i] = int16_t(count_votes(bits, size_t(i) * tlus, tlus));               \
    }

#if defined(__x86_64__) || defined(__i386__)
VARNOK_VOTE_BITS(avx512, __attribute__((target("avx512f,popcnt"))),
                 _mm512_cmp_ps_mask(_mm512_loadu_ps(s), _mm512_setzero_ps(), _CMP_GE_OQ))
VARNOK_VOTE_BITS(avx2, __attribute__((target("avx2,popcnt"))),
                 uint32_t(_mm256_movemask_ps(_mm256_cmp_ps(_mm256_loadu_ps(s), _mm256_setzero_ps(),
                                                           _CMP_GE_OQ))) |
                     uint32_t(_mm256_movemask_ps(_mm256_cmp_ps(_mm256_loadu_ps(s + 8),
                                                               _mm256_setzero_ps(), _CMP_GE_OQ)))
                         << 8)
#endif

uint32_t portable_mask(const float* s) {
    uint32_t m = 0;
    for (int l = 0; l < group_lanes; ++l) m |= uint32_t(s[l] >= 0) << l;
    return m;
}
VARNOK_VOTE_BITS(portable, , portable_mask(s))

// Register budgets: 32 vector registers with AVX-512, 16 with AVX2 and SSE.
#define VARNOK_SINGLE_KERNEL(name, target, width, chains)                               \
    target void name##_single(const float* w, const float* p, int32_t n, size_t groups, \
                              float* sums) {                                            \
        group_sums<width, chains, 1>(w, p, n, groups, 0, groups, sums);                 \
    }
#define VARNOK_KERNELS(name, target, width, chains, batch_chains)                                 \
    VARNOK_SINGLE_KERNEL(name, target, width, chains)                                             \
    target void name##_batch(const float* w, const float* columns, int32_t n, size_t groups,      \
                             size_t first, size_t last, float* sums) {                            \
        group_sums<width, batch_chains, batch_images>(w, columns, n, groups, first, last, sums);  \
    }                                                                                             \
    target void name##_listed(const float* w, const float* columns, int32_t n, size_t groups,     \
                              const uint32_t* list, size_t count, float* sums) {                  \
        listed_sums<width, batch_chains, batch_images>(w, columns, n, groups, list, count, sums); \
    }

#if defined(__x86_64__) || defined(__i386__)
VARNOK_KERNELS(avx512, __attribute__((target("avx512f"))), 16, 4, 2)
VARNOK_KERNELS(avx2, __attribute__((target("avx2"))), 8, 8, 1)
#endif
VARNOK_SINGLE_KERNEL(portable, , 4, 8)

// The portable batch kernels turn the vectors the other way: four TLUs at a time, each with
// its sums of the batch in two vectors of four images. With vectors of four lanes a batch
// vector of values, loaded once, then serves four TLUs and each weight is one broadcast: six
// loads to sixteen vector operations where a broadcast of every value needs nine (SSE and
// WebAssembly SIMD alike).
constexpr int across_tlus = 4;
static_assert(batch_images % 4 == 0 && group_lanes % across_tlus == 0);

// Sums (batch_images, stride) of the across_tlus TLUs whose weights start at `w` (the first
// weight of a column, as in columns_sums), each in element order.
[[gnu::always_inline]] inline void across_sums(const float* w, const float* columns, int32_t n,
                                               float* sums, size_t stride) {
    using V = vec<4>::type;
    constexpr int halves = batch_images / 4;
    V acc[across_tlus][halves] = {};
    auto step = [&acc](const float* weights, const V(&values)[halves]) {
        for (int t = 0; t < across_tlus; ++t)
            for (int h = 0; h < halves; ++h) acc[t][h] += weights[t] * values[h];
    };
    for (int32_t k = 0; k + 1 < n; ++k) {
        V values[halves];
        std::memcpy(&values, columns + size_t(k) * batch_images, sizeof values);
        step(w + size_t(k) * group_lanes, values);
    }
    const V zeros[halves] = {};
    step(w + size_t(n - 1) * group_lanes, zeros);
    // Lane j of acc[t][h] is image h * 4 + j's sum of TLU t.
    for (int i = 0; i < batch_images; ++i) {
        float row[across_tlus];
        for (int t = 0; t < across_tlus; ++t) row[t] = acc[t][i / 4][i % 4];
        std::memcpy(sums + size_t(i) * stride, row, sizeof row);
    }
}

// The sums of the TLUs [first, last) of `groups`, across_tlus at a time.
[[gnu::always_inline]] inline void across_range(const float* w, const float* columns, int32_t n,
                                                size_t groups, size_t first, size_t last,
                                                float* sums) {
    for (size_t t = first; t < last; t += across_tlus)
        across_sums(w + weight_offset(t, n, 0), columns, n, sums + t, groups * group_lanes);
}

void portable_batch(const float* w, const float* columns, int32_t n, size_t groups, size_t first,
                    size_t last, float* sums) {
    across_range(w, columns, n, groups, first * group_lanes, last * group_lanes, sums);
}

void portable_listed(const float* w, const float* columns, int32_t n, size_t groups,
                     const uint32_t* list, size_t count, float* sums) {
    for (size_t j = 0; j < count; ++j)
        across_range(w, columns, n, groups, size_t(list[j]) * group_lanes,
                     size_t(list[j] + 1) * group_lanes, sums);
}

}  // namespace

float plain_tlu_sum(const float* weights, size_t tlu, const float* pattern, int32_t element_count) {
    const float* w = weights + weight_offset(tlu, element_count, 0);
    float sum = 0;
    for (int32_t k = 0; k < element_count; ++k) {
        float p = k + 1 < element_count ? pattern[k] : 0.0f;
        sum += w[size_t(k) * group_lanes] * p;
    }
    return sum;
}

// On a cache line's start: where its inner loop falls against the fetch blocks changed its
// speed by 30% as the code before it grew, and it is the reference the benchmark compares with.
__attribute__((aligned(64))) void plain_sums_of_all_tlus(const float* weights, const float* pattern,
                                                         int32_t element_count, size_t groups,
                                                         float* sums) {
    for (size_t t = 0; t < groups * group_lanes; ++t)
        sums[t] = plain_tlu_sum(weights, t, pattern, element_count);
}

namespace {

#if defined(__x86_64__) || defined(__i386__)
// An instruction for the count of ones, where the baseline has a library call.
__attribute__((target("popcnt"))) int popcnt_votes(const uint64_t* bits, size_t first,
                                                   size_t count) {
    return count_votes(bits, first, count);
}
#endif

int counted_votes(const uint64_t* bits, size_t first, size_t count) {
    return count_votes(bits, first, count);
}

}  // namespace

void transpose_batch(const float* const* patterns, int32_t element_count, float* columns) {
    using V = vec<4>::type;
    static_assert(batch_images == 8);
    // Local copies: a store to the columns could otherwise alias the pointers.
    const float* rows[batch_images];
    for (int j = 0; j < batch_images; ++j) rows[j] = patterns[j];
    const int32_t n = element_count - 1;
    int32_t k = 0;
    // Four values of each record at a time, as two 4 x 4 transposes of vectors.
    for (; k + 4 <= n; k += 4) {
        for (int half = 0; half < 2; ++half) {
            V r[4];
            for (int j = 0; j < 4; ++j) std::memcpy(&r[j], rows[half * 4 + j] + k, sizeof r[j]);
            V t0 = __builtin_shufflevector(r[0], r[1], 0, 4, 1, 5),
              t1 = __builtin_shufflevector(r[0], r[1], 2, 6, 3, 7),
              t2 = __builtin_shufflevector(r[2], r[3], 0, 4, 1, 5),
              t3 = __builtin_shufflevector(r[2], r[3], 2, 6, 3, 7);
            V c[4] = {__builtin_shufflevector(t0, t2, 0, 1, 4, 5),
                      __builtin_shufflevector(t0, t2, 2, 3, 6, 7),
                      __builtin_shufflevector(t1, t3, 0, 1, 4, 5),
                      __builtin_shufflevector(t1, t3, 2, 3, 6, 7)};
            for (int i = 0; i < 4; ++i)
                std::memcpy(columns + size_t(k + i) * batch_images + half * 4, &c[i], sizeof c[i]);
        }
    }
    for (; k < n; ++k)
        for (int j = 0; j < batch_images; ++j) columns[size_t(k) * batch_images + j] = rows[j][k];
}

namespace {

// One TLU's sums over a batch: one vector of eight, which AVX2 holds in one register and the
// baseline in two.
using batch_vector = vec<8>::type;
static_assert(batch_images == 8);

// p += x * the batch's values at element k of columns (element_count - 1, batch_images). (A
// vector of eight is never returned: outside AVX functions that would change the ABI.)
[[gnu::always_inline]] inline void add_weight(batch_vector& sums, float x, const float* columns,
                                              int32_t k) {
    batch_vector p;
    std::memcpy(&p, columns + size_t(k) * batch_images, sizeof p);
    sums += x * p;
}

// The last weight meets the value 0, as in the plain loop; then out (batch_images,).
[[gnu::always_inline]] inline void end_sums(batch_vector& sums, float last, float* out) {
    sums += last * 0.0f;
    std::memcpy(out, &sums, sizeof sums);
}

// Where the sums of the TLUs go: with `stride` 0 (count, batch_images), else those of TLU t
// and image i < images at t + i * stride, as rows of all TLUs' sums (images of two batches
// when there are two blocks of columns).
struct sums_out {
    float* sums;
    size_t stride;
    int images;
};

// sums_of_tlus for `m` TLUs at once: independent accumulators, so one TLU's additions
// need not wait for another's. With two blocks, each weight loaded serves the images of both.
template <int m, int blocks>
[[gnu::always_inline]] inline void batch_sums_at_once(const float* weights, const size_t* tlus,
                                                      const float* const* columns,
                                                      int32_t element_count, sums_out out) {
    const float* w[m];
    for (int t = 0; t < m; ++t) w[t] = weights + weight_offset(tlus[t], element_count, 0);
    batch_vector acc[m][blocks] = {};
    for (int32_t k = 0; k + 1 < element_count; ++k)
        for (int t = 0; t < m; ++t) {
            const float x = w[t][size_t(k) * group_lanes];
            for (int b = 0; b < blocks; ++b) add_weight(acc[t][b], x, columns[b], k);
        }
    for (int t = 0; t < m; ++t)
        for (int b = 0; b < blocks; ++b) {
            const float last = w[t][size_t(element_count - 1) * group_lanes];
            if (out.stride == 0) {
                end_sums(acc[t][b], last, out.sums + t * batch_images);
            } else {
                float sums[batch_images];
                end_sums(acc[t][b], last, sums);
                for (int i = 0; i < batch_images && b * batch_images + i < out.images; ++i)
                    out.sums[tlus[t] + size_t(b * batch_images + i) * out.stride] = sums[i];
            }
        }
}

// `count` TLUs, 1 to m, in one sweep.
template <int m, int blocks>
[[gnu::always_inline]] inline void batch_sums_of_rest(const float* weights, const size_t* tlus,
                                                      size_t count, const float* const* columns,
                                                      int32_t element_count, sums_out out) {
    if constexpr (m > 0) {
        if (count == m)
            batch_sums_at_once<m, blocks>(weights, tlus, columns, element_count, out);
        else
            batch_sums_of_rest<m - 1, blocks>(weights, tlus, count, columns, element_count, out);
    }
}

// At most `at_once` TLUs a sweep, the sweeps as even as they can be: a sweep of few TLUs waits
// on its additions, one of many keeps the adders busy.
template <int at_once, int blocks>
[[gnu::always_inline]] inline void sums_of_tlus(const float* weights, const size_t* tlus,
                                                size_t count, const float* const* columns,
                                                int32_t element_count, sums_out out) {
    for (size_t t = 0; t < count;) {
        const size_t left = count - t, sweeps = (left + at_once - 1) / at_once,
                     m = (left + sweeps - 1) / sweeps;
        sums_out part = out;
        if (out.stride == 0) part.sums += t * batch_images;
        batch_sums_of_rest<at_once, blocks>(weights, tlus + t, m, columns, element_count, part);
        t += m;
    }
}

// The correction's weights one after the other, their largest magnitude in four partial
// maxima (a maximum is the same in any order, and a NaN never counts), so no comparison
// waits for the one before.
template <bool with_sums>
[[gnu::always_inline]] inline float correct_weights(float* weights, size_t tlu,
                                                    int32_t element_count, float c,
                                                    const float* pattern, float maxel,
                                                    const float* columns, float* sums) {
    float* w = weights + weight_offset(tlu, element_count, 0);
    batch_vector acc = {};
    constexpr int parts = 4;
    float most[parts] = {maxel, maxel, maxel, maxel};
    auto step = [&](int32_t k, int part) {
        float& x = w[size_t(k) * group_lanes];
        x = x - c * pattern[k];
        const float a = std::fabs(x);
        most[part] = a > most[part] ? a : most[part];
        if constexpr (with_sums) {
            if (k + 1 < element_count) add_weight(acc, x, columns, k);
        }
    };
    int32_t k = 0;
    for (; k + parts <= element_count; k += parts)
        for (int part = 0; part < parts; ++part) step(k + part, part);
    for (; k < element_count; ++k) step(k, 0);
    if constexpr (with_sums) end_sums(acc, w[size_t(element_count - 1) * group_lanes], sums);
    for (int part = 1; part < parts; ++part) most[0] = most[part] > most[0] ? most[part] : most[0];
    return most[0];
}

#define VARNOK_CORRECTIONS(name, target, at_once)                                                  \
    target void name##_sums_of_tlus(const float* weights, const size_t* tlus, size_t count,        \
                                    const float* columns, int32_t n, float* sums) {                \
        sums_of_tlus<at_once, 1>(weights, tlus, count, &columns, n, {sums, 0, 0});                 \
    }                                                                                              \
    target void name##_sums_into_rows(const float* weights, const size_t* tlus, size_t count,      \
                                      const float* columns, int32_t n, float* rows, size_t stride, \
                                      int images) {                                                \
        if (count > 0)                                                                             \
            sums_of_tlus<at_once, 1>(weights, tlus, count, &columns, n, {rows, stride, images});   \
    }                                                                                              \
    target void name##_pair_sums_into_rows(const float* weights, const size_t* tlus, size_t count, \
                                           const float* columns, const float* next_columns,        \
                                           int32_t n, float* rows, size_t stride) {                \
        const float* both[2] = {columns, next_columns};                                            \
        if (count > 0)                                                                             \
            sums_of_tlus<at_once / 2, 2>(weights, tlus, count, both, n,                            \
                                         {rows, stride, 2 * batch_images});                        \
    }                                                                                              \
    target float name##_correct_and_sum(float* weights, size_t tlu, int32_t n, float c,            \
                                        const float* pattern, float maxel, const float* columns,   \
                                        float* sums) {                                             \
        return correct_weights<true>(weights, tlu, n, c, pattern, maxel, columns, sums);           \
    }                                                                                              \
    target float name##_move(float* weights, size_t tlu, int32_t n, float c, const float* pattern, \
                             float maxel) {                                                        \
        return correct_weights<false>(weights, tlu, n, c, pattern, maxel, nullptr, nullptr);       \
    }

// Up to twelve accumulators of AVX2's sixteen registers; the baseline holds four TLUs in two
// halves each.
#if defined(__x86_64__) || defined(__i386__)
VARNOK_CORRECTIONS(avx2, __attribute__((target("avx2"))), 12)
#endif
VARNOK_CORRECTIONS(portable, , 4)

// The plain loop's sum of TLU `tlu` for image `image` of a batch's columns, as plain_tlu_sum
// forms it from the image itself.
float plain_column_sum(const float* weights, size_t tlu, const float* columns, int image,
                       int32_t element_count) {
    const float* w = weights + weight_offset(tlu, element_count, 0);
    float sum = 0;
    for (int32_t k = 0; k < element_count; ++k) {
        float p = k + 1 < element_count ? columns[size_t(k) * batch_images + size_t(image)] : 0.0f;
        sum += w[size_t(k) * group_lanes] * p;
    }
    return sum;
}

void plain_group_sums(const float* w, const float* columns, int32_t n, size_t groups, size_t group,
                      float* sums) {
    for (int i = 0; i < batch_images; ++i)
        for (size_t t = group * group_lanes; t < (group + 1) * group_lanes; ++t)
            sums[size_t(i) * groups * group_lanes + t] = plain_column_sum(w, t, columns, i, n);
}

void plain_batch(const float* w, const float* columns, int32_t n, size_t groups, size_t first,
                 size_t last, float* sums) {
    for (size_t g = first; g < last; ++g) plain_group_sums(w, columns, n, groups, g, sums);
}

void plain_listed(const float* w, const float* columns, int32_t n, size_t groups,
                  const uint32_t* list, size_t count, float* sums) {
    for (size_t j = 0; j < count; ++j) plain_group_sums(w, columns, n, groups, list[j], sums);
}

// Each committee's vote as the count of its TLUs' signs, one after the other.
void plain_committee_votes(const float* sums, size_t groups, size_t tlus, int committees,
                           uint64_t* bits, int16_t* votes) {
    portable_vote_bits(sums, groups, bits);
    for (int i = 0; i < committees; ++i) {
        int vote = 0;
        for (size_t j = 0; j < tlus; ++j) vote += sums[size_t(i) * tlus + j] >= 0 ? 1 : -1;
        votes[i] = int16_t(vote);
    }
}

#define VARNOK_SET(label, sums, corrections, votes)                                              \
    tlu_kernels {                                                                                \
        label, false, sums##_single, sums##_batch, sums##_listed, sums##_committee_votes, votes, \
            corrections##_sums_of_tlus, corrections##_sums_into_rows,                            \
            corrections##_pair_sums_into_rows, corrections##_correct_and_sum, corrections##_move \
    }

// Every set this machine can run, widest first, then the plain loop with the widest
// corrections (which give the plain steps' bits in any set).
std::vector<tlu_kernels> supported_kernels() {
    std::vector<tlu_kernels> sets;
    bit_votes_kernel votes = counted_votes;
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("popcnt")) votes = popcnt_votes;
    if (__builtin_cpu_supports("avx2")) {
        if (__builtin_cpu_supports("avx512f"))
            sets.push_back(VARNOK_SET("avx512", avx512, avx2, votes));
        sets.push_back(VARNOK_SET("avx2", avx2, avx2, votes));
    }
#endif
    sets.push_back(VARNOK_SET("portable", portable, portable, votes));
    tlu_kernels plain = sets.front();
    plain.name = "plain";
    plain.plain = true;
    plain.single = plain_sums_of_all_tlus;
    plain.batch = plain_batch;
    plain.listed = plain_listed;
    plain.committee_votes = plain_committee_votes;
    sets.push_back(plain);
    return sets;
}

}  // namespace

const std::vector<tlu_kernels>& kernel_sets() {
    static const std::vector<tlu_kernels> sets = supported_kernels();
    return sets;
}

const tlu_kernels& fastest_kernels() {
    return kernel_sets().front();
}

const tlu_kernels& plain_kernels() {
    return kernel_sets().back();
}
