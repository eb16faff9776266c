#include "records_in_pieces.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>

#include "numbers.h"
#include "numerals.h"
#include "whole_number_pieces.h"

namespace {

// The block's numbers, piece by piece, and whether every piece was whole numbers alone.
struct block_numbers {
    std::vector<std::vector<uint32_t>> pieces;
    std::atomic<bool> regular{true};
};

// Reads text[cuts[i] .. cuts[i + 1]) for each piece i on `run_tasks`'s threads.
void read_pieces(std::string_view text, const std::vector<size_t>& cuts, block_numbers& out,
                 const task_runner& run_tasks) {
    const int pieces = int(cuts.size()) - 1;
    out.pieces.resize(size_t(pieces));
    run_tasks(pieces, [&](int i) {
        // Filled apart from the others': the vectors side by side share cache lines.
        std::vector<uint32_t> numbers = std::move(out.pieces[size_t(i)]);
        numbers.clear();
        const std::string_view piece =
            text.substr(cuts[size_t(i)], cuts[size_t(i) + 1] - cuts[size_t(i)]);
        bool read = false;
        try {
            numbers.reserve(piece.size() / 2 + 1);
            read = read_whole_numbers(piece, &numbers);
        } catch (const std::bad_alloc&) {
        }
        if (!read) out.regular.store(false, std::memory_order_relaxed);
        out.pieces[size_t(i)] = std::move(numbers);
    });
}

// The whole records of `pending` (numbers of a record begun in an earlier block) and the
// block's numbers, stored into the cache on `run_tasks`'s threads, each piece where its numbers go;
// what is left of a record begun becomes `pending`. False when the cache cannot hold them.
bool store_numbers(record_cache& cache, int32_t per_record, std::vector<uint32_t>& pending,
                   block_numbers& block, const task_runner& run_tasks) {
    const size_t e = size_t(per_record);
    std::vector<size_t> starts{pending.size()};  // of each piece, in the stream of numbers
    for (const auto& piece : block.pieces) starts.push_back(starts.back() + piece.size());
    const size_t total = starts.back(), records = total / e, first = cache.codes.size();
    if (records > 0) {
        const uint64_t after =
            cached_bytes(cache) + records * (e * sizeof(float) + sizeof(int16_t));
        if (after > cache.budget_bytes) return false;
        try {
            cache.values.resize((first + records) * e);
            cache.codes.resize(first + records);
            cache.norms.resize(first + records, std::nanf(""));
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    // Number n of the stream is value n % e of record n / e, its code at the last place, where
    // the record's values hold the 0 after the image.
    const size_t stored = records * e;
    auto put = [&](size_t n, const uint32_t* numbers, size_t count) {
        size_t r = first + n / e, k = n % e;
        for (size_t j = 0; j < count; ++j) {
            if (k + 1 < e) {
                cache.values[r * e + k] = float(numbers[j]);
                ++k;
            } else {
                cache.values[r * e + k] = 0;
                cache.codes[r] = to_int16(numbers[j]);
                ++r;
                k = 0;
            }
        }
    };
    put(0, pending.data(), std::min(pending.size(), stored));
    run_tasks(int(block.pieces.size()), [&](int i) {
        const std::vector<uint32_t>& piece = block.pieces[size_t(i)];
        const size_t start = starts[size_t(i)];
        if (start < stored) put(start, piece.data(), std::min(piece.size(), stored - start));
    });
    // What is left of the last record begun, for the next block: the numbers after the last
    // whole record, which are all of them where none was (pending, shorter than a record, is
    // then only added to: a record longer than many blocks is not copied block after block).
    if (stored > 0) pending.clear();
    for (size_t i = 0; i < block.pieces.size(); ++i) {
        const std::vector<uint32_t>& piece = block.pieces[i];
        const size_t from = stored > starts[i] ? stored - starts[i] : 0;
        if (from < piece.size())
            pending.insert(pending.end(), piece.begin() + std::ptrdiff_t(from), piece.end());
    }
    return true;
}

// Room in the cache for as many records as the file holds if the rest is like the first
// `bytes` of its text, which gave `block`: the cache grows once, not copied over as it doubles.
void make_room(record_cache& cache, int32_t per_record, const block_numbers& block, size_t bytes) {
    if (bytes == 0 || cache.stamp.size <= 0) return;
    size_t numbers = 0;
    for (const auto& piece : block.pieces) numbers += piece.size();
    const size_t record_bytes = size_t(per_record) * sizeof(float) + sizeof(int16_t);
    const double likely =
        double(numbers) / double(bytes) * double(cache.stamp.size) / double(per_record) * 1.01;
    const double most = double(cache.budget_bytes) / double(record_bytes);
    const size_t records = size_t(std::min(likely, most)) + 1;
    try {
        cache.values.reserve(records * size_t(per_record));
        cache.codes.reserve(records);
        cache.norms.reserve(records);
    } catch (const std::bad_alloc&) {
    }
}

}  // namespace

bool cache_every_record_in_pieces(pattern_reader& reader, pattern_record& parsed, int pieces,
                                  const task_runner& run_tasks, size_t piece_bytes) {
    record_cache& cache = reader.cache;
    text_scanner& scanner = reader.scanner;
    const int32_t e = parsed.element_count;
    // Right after the header, before any record: what the general way would begin with.
    if (pieces < 2 || scanner.gzip || !cache.valid || cache.complete || !cache.codes.empty() ||
        e < 1)
        return cache_every_record(reader, parsed);
    cache.order.clear();
    std::vector<char, unfilled_allocator<char>> text;
    std::vector<uint32_t> pending;
    block_numbers block;
    size_t carried = 0;  // bytes of a numeral cut by the last block's end, at text's start
    bool ended = false, regular = true, first_block = true;
    try {
        // No larger than the file, and one byte more so that its end is seen in one block; a
        // pipe's size says nothing.
        const size_t most = piece_bytes * size_t(pieces);
        text.resize(cache.stamp.size > 0 ? std::min(most, size_t(cache.stamp.size) + 1) : most);
        while (regular && !ended) {
            size_t length = carried;
            while (length < text.size()) {
                const size_t got = take_text(scanner, text.data() + length, text.size() - length);
                if (got == 0) break;
                length += got;
            }
            ended = length < text.size();
            // The block ends at its last white space; a numeral cut there goes on in the next.
            size_t cut = length;
            if (!ended) {
                while (cut > 0 && !is_space(text[cut - 1])) --cut;
                if (cut == 0) break;  // a block of one numeral: the general way refuses it
            }
            const std::string_view whole(text.data(), cut);
            read_pieces(whole, piece_cuts(whole, pieces), block, run_tasks);
            if (first_block) make_room(cache, e, block, cut);
            first_block = false;
            regular = block.regular.load() && store_numbers(cache, e, pending, block, run_tasks);
            carried = length - cut;
            std::copy(text.begin() + std::ptrdiff_t(cut), text.begin() + std::ptrdiff_t(length),
                      text.begin());
        }
    } catch (const std::bad_alloc&) {
        regular = false;
    }
    if (!regular || !ended) {
        // Read again the general way, from the header on.
        clear_cache(cache);
        pattern_header header;
        read_header(reader, header);
        return cache_every_record(reader, parsed);
    }
    // As the general way leaves it: every whole record taken, the first value it could not read
    // (the file's end) met.
    if (!cache.codes.empty()) cache.values_per_record = e;
    cache.replayed = cache.codes.size();
    reader.pattern_count += int64_t(cache.codes.size());
    cache.complete = true;
    return true;
}
