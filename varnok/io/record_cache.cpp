/*
 * Takes file stamps and grows the cache one record at a time, with an entry in codes and norms for
 * each stored row of values, until a record exceeds the budget or memory and the cache is emptied
 * and switched off.
 */
#include "record_cache.h"

#include <sys/stat.h>

#include <cmath>
#include <new>

file_stamp stamp_of(FILE* file) {
    struct stat info;
    if (fstat(fileno(file), &info) != 0) return {};
    return {static_cast<int64_t>(info.st_size),
            static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

void clear_cache(record_cache& cache) {
    cache.valid = cache.complete = false;
    cache.values.clear();
    cache.codes.clear();
    cache.norms.clear();
    cache.order.clear();
    cache.replayed = 0;
    ++cache.generation;
}

const float* store_record(record_cache& cache, const float* values, int32_t count, int16_t code) {
    uint64_t after = cached_bytes(cache) + count * sizeof(float) + sizeof(int16_t);
    bool stored = after <= cache.budget_bytes;
    if (stored) {
        try {
            cache.values.insert(cache.values.end(), values, values + count);
            cache.codes.push_back(code);
            cache.norms.push_back(std::nanf(""));
        } catch (const std::bad_alloc&) {
            stored = false;
        }
    }
    // A failed push_back can leave values longer than codes, so the vectors are emptied together
    // before their memory is given back.
    if (!stored) {
        clear_cache(cache);
        cache.enabled = false;
        cache.values.shrink_to_fit();
        cache.codes.shrink_to_fit();
        cache.norms.shrink_to_fit();
        return nullptr;
    }
    // The stride by which cached_values, called just below, finds a record.
    if (cache.codes.size() == 1) cache.values_per_record = count;
    cache.replayed = cache.codes.size();
    return cached_values(cache, cache.codes.size() - 1);
}
