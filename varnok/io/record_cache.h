#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

/// Size and modification time of a file: when either changes, the file is read again.
struct file_stamp {
    int64_t size = -1;
    int64_t modified_ns = 0;
    bool operator==(const file_stamp&) const = default;
};

/// The stamp of an open file; size -1 when it cannot be had.
file_stamp stamp_of(FILE* file);

/// Makes a vector's new floats without writing them: room the parse then fills whole, on
/// threads side by side, whose first writes find the pages rather than one thread zeroing all.
template <typename T>
struct unfilled_allocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = unfilled_allocator<U>;
    };
    unfilled_allocator() = default;
    template <typename U>
    unfilled_allocator(const unfilled_allocator<U>&) {}
    template <typename U>
    void construct(U* p) {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

/// Training records parsed once, replayed by later passes instead of parsing the text again.
/// On cache lines of its own: threads side by side read it for every record, and a line it
/// shared with the counts the training thread writes as often would move between their cores.
struct alignas(64) record_cache {
    bool enabled = true;    ///< off: every pass parses the file from its start
    bool valid = false;     ///< holds what the file held at `stamp`
    bool complete = false;  ///< the parse met the first value that could not be read
    file_stamp stamp;
    int16_t header[3] = {};         ///< the counts the header read gave
    int32_t values_per_record = 0;  ///< an image and the 0 after it: element_count
    std::vector<float, unfilled_allocator<float>> values;  ///< (records, values_per_record)
    std::vector<int16_t> codes;                            ///< (records,)
    std::vector<float> norms;     ///< (records,) dot product of each image with itself, NaN
                                  ///< until a correction first needs it (it is never NaN itself)
    size_t replayed = 0;          ///< records the current pass has taken from the cache
    uint64_t budget_bytes = 0;    ///< beyond this, training streams the file instead
    size_t read_ahead = 0;        ///< records a first pass parses ahead of the one it takes
    uint64_t generation = 0;      ///< what a user kept of the records is stale when it moves
    std::vector<uint32_t> order;  ///< (records,) of a complete cache: the records in the order
                                  ///< a pass takes them; empty: file order
};

/// Bytes the cached records take, as the budget counts them.
inline uint64_t cached_bytes(const record_cache& cache) {
    return cache.values.size() * sizeof(float) + cache.codes.size() * sizeof(int16_t);
}

/// Forgets every record, keeping the memory for the next parse.
void clear_cache(record_cache& cache);

/// Stores one parsed record, `count` values of which the last is the 0 after the image; drops
/// the cache for good when it would outgrow its budget. Returns the stored values, or null.
const float* store_record(record_cache& cache, const float* values, int32_t count, int16_t code);

/// The cached record a pass takes `n`-th: record n in file order, else as `order` says.
inline size_t taken_record(const record_cache& cache, size_t n) {
    return cache.order.empty() || n >= cache.order.size() ? n : cache.order[n];
}

/// Cached record `r`'s values, or null past the records cached.
inline const float* cached_values(const record_cache& cache, size_t r) {
    return r < cache.codes.size() ? &cache.values[r * size_t(cache.values_per_record)] : nullptr;
}

/// The image of the record a pass takes `ahead` records after the `taken` it has taken, when
/// the cache holds it; null otherwise.
inline const float* image_ahead(const record_cache& cache, size_t taken, size_t ahead) {
    return cache.valid ? cached_values(cache, taken_record(cache, taken + ahead)) : nullptr;
}
