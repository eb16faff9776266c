#include "tlu_sums.h"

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
[[gnu::always_inline]] inline void block_sums(const float* weights, const float* values, int32_t n,
                                              size_t first, float* sums, size_t stride) {
    const float* columns[chains];
    float* out[chains];
    for (int c = 0; c < chains; ++c) {
        size_t column = first + c;
        columns[c] = weights + weight_offset(column * width, n, 0);  // its first TLU
        out[c] = sums + column * width;
    }
    columns_sums<width, chains, images>(columns, values, n, out, stride);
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

// Vote bits (see tlu_vote_bits), 16 a group: `mask` gives those of group g's sums. Each
// instruction set below reads a group's sums in one or two vectors.
#define VARNOK_VOTE_BITS(name, target, mask)                                         \
    target void name##_vote_bits(const float* sums, size_t groups, uint64_t* bits) { \
        constexpr size_t per_word = 64 / group_lanes;                                \
        for (size_t w = 0; w < (groups + per_word - 1) / per_word; ++w) bits[w] = 0; \
        for (size_t g = 0; g < groups; ++g) {                                        \
            const float* s = sums + g * group_lanes;                                 \
            bits[g / per_word] |= uint64_t(mask) << (g % per_word * group_lanes);    \
        }                                                                            \
    }

#if defined(__x86_64__) || defined(__i386__)
VARNOK_VOTE_BITS(avx512, __attribute__((target("avx512f"))),
                 _mm512_cmp_ps_mask(_mm512_loadu_ps(s), _mm512_setzero_ps(), _CMP_GE_OQ))
VARNOK_VOTE_BITS(avx2, __attribute__((target("avx2"))),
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
#define VARNOK_KERNELS(name, target, width, chains, batch_chains)                                \
    target void name##_single(const float* w, const float* p, int32_t n, size_t groups,          \
                              float* sums) {                                                     \
        group_sums<width, chains, 1>(w, p, n, groups, 0, groups, sums);                          \
    }                                                                                            \
    target void name##_batch(const float* w, const float* columns, int32_t n, size_t groups,     \
                             size_t first, size_t last, float* sums) {                           \
        group_sums<width, batch_chains, batch_images>(w, columns, n, groups, first, last, sums); \
    }

#if defined(__x86_64__) || defined(__i386__)
VARNOK_KERNELS(avx512, __attribute__((target("avx512f"))), 16, 4, 2)
VARNOK_KERNELS(avx2, __attribute__((target("avx2"))), 8, 8, 1)
#endif
VARNOK_KERNELS(portable, , 4, 8, 1)

std::vector<tlu_kernels> supported_kernels() {
    std::vector<tlu_kernels> kernels;
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f"))
        kernels.push_back({"avx512", avx512_single, avx512_batch, avx512_vote_bits});
    if (__builtin_cpu_supports("avx2"))
        kernels.push_back({"avx2", avx2_single, avx2_batch, avx2_vote_bits});
#endif
    kernels.push_back({"portable", portable_single, portable_batch, portable_vote_bits});
    return kernels;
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

void plain_sums_of_all_tlus(const float* weights, const float* pattern, int32_t element_count,
                            size_t groups, float* sums) {
    for (size_t t = 0; t < groups * group_lanes; ++t)
        sums[t] = plain_tlu_sum(weights, t, pattern, element_count);
}

namespace {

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

#if defined(__x86_64__) || defined(__i386__)
// An instruction for the count of ones, where the baseline has a library call.
__attribute__((target("popcnt"))) int popcnt_votes(const uint64_t* bits, size_t first,
                                                   size_t count) {
    return count_votes(bits, first, count);
}
#endif

}  // namespace

int bit_votes(const uint64_t* bits, size_t first, size_t count) {
#if defined(__x86_64__) || defined(__i386__)
    static const bool popcnt = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("popcnt") != 0;
    }();
    if (popcnt) return popcnt_votes(bits, first, count);
#endif
    return count_votes(bits, first, count);
}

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

// One TLU's sums over a batch, two vectors of four: images 0-3 and 4-7. Every target keeps
// them in registers.
using half_batch = vec<4>::type;
static_assert(batch_images == 8);
struct batch_sums {
    half_batch low = {}, high = {};
};

// The batch's values at element k: columns (element_count - 1, batch_images).
[[gnu::always_inline]] inline batch_sums batch_values(const float* columns, int32_t k) {
    batch_sums p;
    std::memcpy(&p.low, columns + size_t(k) * batch_images, sizeof p.low);
    std::memcpy(&p.high, columns + size_t(k) * batch_images + 4, sizeof p.high);
    return p;
}

// The step of every element but the last: sums += weight x * the batch's values p.
[[gnu::always_inline]] inline void add_weight(batch_sums& sums, float x, const batch_sums& p) {
    sums.low += x * p.low;
    sums.high += x * p.high;
}

// The last weight meets the value 0, as in the plain loop; then out (batch_images,).
[[gnu::always_inline]] inline void end_sums(batch_sums& sums, float last, float* out) {
    sums.low += last * 0.0f;
    sums.high += last * 0.0f;
    std::memcpy(out, &sums.low, sizeof sums.low);
    std::memcpy(out + 4, &sums.high, sizeof sums.high);
}

// batch_sums_of_tlus for `m` TLUs at once: independent accumulators, so one TLU's additions
// need not wait for another's.
template <int m>
void batch_sums_at_once(const float* weights, const size_t* tlus, const float* columns,
                        int32_t element_count, float* sums) {
    const float* w[m];
    for (int t = 0; t < m; ++t) w[t] = weights + weight_offset(tlus[t], element_count, 0);
    batch_sums acc[m];
    for (int32_t k = 0; k + 1 < element_count; ++k) {
        const batch_sums p = batch_values(columns, k);
        for (int t = 0; t < m; ++t) add_weight(acc[t], w[t][size_t(k) * group_lanes], p);
    }
    for (int t = 0; t < m; ++t)
        end_sums(acc[t], w[t][size_t(element_count - 1) * group_lanes], sums + t * batch_images);
}

}  // namespace

void batch_sums_of_tlus(const float* weights, const size_t* tlus, size_t count,
                        const float* columns, int32_t element_count, float* sums) {
    constexpr size_t at_once = 4;
    size_t t = 0;
    for (; t + at_once <= count; t += at_once)
        batch_sums_at_once<at_once>(weights, tlus + t, columns, element_count,
                                    sums + t * batch_images);
    float* rest = sums + t * batch_images;
    switch (count - t) {
        case 3:
            batch_sums_at_once<3>(weights, tlus + t, columns, element_count, rest);
            break;
        case 2:
            batch_sums_at_once<2>(weights, tlus + t, columns, element_count, rest);
            break;
        case 1:
            batch_sums_at_once<1>(weights, tlus + t, columns, element_count, rest);
            break;
        default:
            break;
    }
}

float correct_and_sum(float* weights, size_t tlu, int32_t element_count, float c,
                      const float* pattern, float maxel, const float* columns, float* sums) {
    float* w = weights + weight_offset(tlu, element_count, 0);
    batch_sums acc;
    for (int32_t k = 0; k + 1 < element_count; ++k) {
        float& x = w[size_t(k) * group_lanes];
        x = x - c * pattern[k];
        if (std::fabs(x) > maxel) maxel = std::fabs(x);
        add_weight(acc, x, batch_values(columns, k));
    }
    float& last = w[size_t(element_count - 1) * group_lanes];
    last = last - c * pattern[element_count - 1];
    if (std::fabs(last) > maxel) maxel = std::fabs(last);
    end_sums(acc, last, sums);
    return maxel;
}

const std::vector<tlu_kernels>& vector_kernels() {
    static const std::vector<tlu_kernels> kernels = supported_kernels();
    return kernels;
}

const tlu_kernels& fastest_kernels() {
    return vector_kernels().front();
}
