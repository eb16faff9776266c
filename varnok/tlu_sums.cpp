#include "tlu_sums.h"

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

// acc[i][c] += row lanes of chain c * p[i]: one element's step for every image.
template <typename V, int width, int chains, int images>
[[gnu::always_inline]] inline void add_products(V (&acc)[images][chains], const float* row,
                                                const float (&p)[images]) {
    for (int c = 0; c < chains; ++c) {
        V x;
        std::memcpy(&x, row + c * width, sizeof x);
        for (int i = 0; i < images; ++i) acc[i][c] += x * p[i];
    }
}

// One slice of `width * chains` lanes of a group for `images` patterns: independent
// accumulators, so no addition waits for another chain's, and each weight loaded once serves
// every image. The last element's value is 0, the reader never fills it.
template <int width, int chains, int images>
[[gnu::always_inline]] inline void slice_sums(const float* w, const float* const* patterns,
                                              int32_t n, float* sums, size_t sums_stride) {
    using V = typename vec<width>::type;
    static_assert(sizeof(V) == width * sizeof(float));
    V acc[images][chains] = {};
    float p[images];
    for (int32_t k = 0; k + 1 < n; ++k) {
        for (int i = 0; i < images; ++i) p[i] = patterns[i][k];
        add_products<V, width, chains, images>(acc, w + static_cast<size_t>(k) * group_lanes, p);
    }
    for (int i = 0; i < images; ++i) p[i] = 0.0f;
    add_products<V, width, chains, images>(acc, w + static_cast<size_t>(n - 1) * group_lanes, p);
    for (int i = 0; i < images; ++i) std::memcpy(sums + i * sums_stride, acc[i], sizeof acc[i]);
}

template <int width, int chains, int images>
[[gnu::always_inline]] inline void group_sums(const float* weights, const float* const* patterns,
                                              int32_t n, size_t groups, float* sums) {
    constexpr int slice = width * chains;
    static_assert(group_lanes % slice == 0);
    const size_t stride = groups * group_lanes;
    for (size_t g = 0; g < groups; ++g) {
        const float* group = weights + g * static_cast<size_t>(n) * group_lanes;
        for (int s = 0; s < group_lanes; s += slice)
            slice_sums<width, chains, images>(group + s, patterns, n, sums + g * group_lanes + s,
                                              stride);
    }
}

// Register budgets: 32 vector registers with AVX-512, 16 with AVX2 and SSE.
#define VARNOK_KERNELS(name, target, width, chains, batch_chains)                              \
    target void name##_single(const float* w, const float* p, int32_t n, size_t groups,       \
                              float* sums) {                                                 \
        group_sums<width, chains, 1>(w, &p, n, groups, sums);                                \
    }                                                                                        \
    target void name##_batch(const float* w, const float* const* p, int32_t n, size_t groups, \
                             float* sums) {                                                  \
        group_sums<width, batch_chains, batch_images>(w, p, n, groups, sums);                \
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
        kernels.push_back({"avx512", avx512_single, avx512_batch});
    if (__builtin_cpu_supports("avx2")) kernels.push_back({"avx2", avx2_single, avx2_batch});
#endif
    kernels.push_back({"portable", portable_single, portable_batch});
    return kernels;
}

}  // namespace

void plain_tlu_sums(const float* weights, const float* pattern, int32_t element_count,
                    size_t groups, float* sums) {
    for (size_t t = 0; t < groups * group_lanes; ++t) {
        const float* w = weights + (t / group_lanes) * element_count * group_lanes + t % group_lanes;
        float sum = 0;
        for (int32_t k = 0; k < element_count; ++k) {
            float p = k + 1 < element_count ? pattern[k] : 0.0f;
            sum += w[size_t(k) * group_lanes] * p;
        }
        sums[t] = sum;
    }
}

void transpose_batch(const float* const* patterns, int32_t element_count, float* columns) {
    for (int32_t k = 0; k + 1 < element_count; ++k)
        for (int j = 0; j < batch_images; ++j) columns[size_t(k) * batch_images + j] = patterns[j][k];
}

void one_tlu_sums(const float* weights, size_t tlu, const float* columns, int32_t element_count,
                  float* sums) {
    using V = vec<batch_images>::type;
    const float* w = weights + (tlu / group_lanes) * element_count * group_lanes + tlu % group_lanes;
    V acc = {};
    for (int32_t k = 0; k + 1 < element_count; ++k) {
        V p;
        std::memcpy(&p, columns + size_t(k) * batch_images, sizeof p);
        acc += w[size_t(k) * group_lanes] * p;
    }
    acc += w[size_t(element_count - 1) * group_lanes] * 0.0f;
    std::memcpy(sums, &acc, sizeof acc);
}

const std::vector<tlu_kernels>& vector_kernels() {
    static const std::vector<tlu_kernels> kernels = supported_kernels();
    return kernels;
}

const tlu_kernels& fastest_kernels() { return vector_kernels().front(); }
