/*
 * Splits one pattern file into a training and a validation file. The input is read whole into
 * memory first, so the number of records of each code is known before a record is assigned.
 * Largest remainders turn the holdout into a share per code, and a seeded order then decides which
 * records fill each share. Both outputs are written in one pass over the records and committed as
 * a pair only after both are finished.
 */
#include "split.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <numeric>
#include <string>

#include "pattern_reader.h"
#include "pattern_writer.h"
#include "readable_file.h"
#include "shuffle.h"
#include "text_scanner.h"

namespace {

// Returns 1, the exit code of a failed run, so that callers can report and leave in one statement.
int fail(FILE* err, const std::string& message) {
    std::fprintf(err, "varnok-data: %s\n", message.c_str());
    return 1;
}

// The records of a pattern file as varnok reads them.
struct read_records {
    pattern_header header;
    std::vector<float> values;   ///< (records, rows * columns + 1)
    std::vector<int16_t> codes;  ///< (records,)
};

bool read_whole(const std::string& name, read_records* r, std::string* error) {
    // Cleared first because a null file with errno still 0 is reported below as a directory; a
    // stale value would give the wrong reason.
    errno = 0;
    // Closed however reading ends: a numeral too long to read throws.
    std::unique_ptr<FILE, file_closer> owned(open_for_reading(name));
    FILE* file = owned.get();
    if (!file) {
        *error = name + (errno ? std::string(": cannot open: ") + std::strerror(errno)
                               : std::string(": is a directory"));
        return false;
    }
    pattern_reader reader;
    // The records are gathered in r in a single pass, so the reader need not keep them as well.
    reader.cache.enabled = false;
    attach_reader(reader, file, name);
    bool read = read_header(reader, r->header);
    const pattern_header& h = r->header;
    // The counts are checked before element_count sizes a record from them.
    if (!read) {
        *error = name + ": no readable header (hdr and three counts)";
    } else if (h.committee_count < 1 || h.row_count < 1 || h.column_count < 1) {
        *error = name + ": the header has a count below 1";
        read = false;
    } else {
        pattern_record record;
        size_record(record, element_count(h));
        // The loop stops alike at the end of the data and at a record it cannot read. The checks
        // after it tell these apart, skip_space by finding text still left.
        while (read_training_record(reader, record)) {
            r->values.insert(r->values.end(), record.image.begin(), record.image.end());
            r->codes.push_back(record.code);
        }
        // Where varnok would stop reading before the end, split would drop records silently.
        if (reader.scanner.damaged) {
            *error = name + ": the compressed data is damaged or cut short";
            read = false;
        } else if (skip_space(reader.scanner)) {
            *error = name + ": record " + std::to_string(r->codes.size() + 1) +
                     " is cut short or holds a value that is no number (varnok-data check " + name +
                     " names the line)";
            read = false;
        } else if (r->codes.empty()) {
            *error = name + ": no records to split";
            read = false;
        }
    }
    // A read error can also look like the end of the data, so records that parsed well are still
    // refused here.
    if (read && std::ferror(file)) {
        *error = name + ": cannot read";
        read = false;
    }
    return read;
}

// Comparing names alone would miss a link or another spelling such as ./in.pat for in.pat. The
// overload with an error code returns false instead of throwing when an output does not exist yet.
bool same_file(const std::string& a, const std::string& b) {
    std::error_code ec;
    return a == b || std::filesystem::equivalent(a, b, ec);
}

}  // namespace

// The counts must not sum to 0, since each quota is divided by that sum. For counts 5, 3, 2 and
// held 5 the products are 25, 15, 10 over 10 records: shares 2, 1, 1 and remainders 5, 5, 0. The
// one record left goes to the first code, giving 3, 1, 1.
std::vector<int64_t> held_per_code(const std::vector<int64_t>& counts, int64_t held) {
    const int64_t records = std::accumulate(counts.begin(), counts.end(), int64_t{0});
    std::vector<int64_t> share(counts.size());
    std::vector<int64_t> remainder(counts.size());
    int64_t given = 0;
    for (size_t c = 0; c < counts.size(); ++c) {
        // 128 bits, because the product of two 64-bit counts may not fit in 64.
        __int128 quota = __int128(held) * counts[c];
        share[c] = int64_t(quota / records);
        remainder[c] = int64_t(quota % records);
        given += share[c];
    }
    std::vector<size_t> order(counts.size());
    std::iota(order.begin(), order.end(), size_t{0});
    // The sort must be stable: equal remainders keep the order of the counts, which makes the
    // result repeatable.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return remainder[a] > remainder[b]; });
    // Each remainder is below the record total, so fewer records are left over than there are
    // codes and i stays inside order.
    for (size_t i = 0; given < held; ++i, ++given) ++share[order[i]];
    return share;
}

// A negative holdout_percent means that --holdout gave a count. A small percentage can round to 0,
// as 0.1% of 7 records does, and run_split refuses that.
int64_t held_of(const data_settings& s, int64_t records) {
    if (s.holdout_percent < 0) return s.holdout_count;
    return std::llround(double(records) * s.holdout_percent / 100.0);
}

int run_split(const data_settings& s, FILE* out, FILE* err) {
    const std::string& name = s.inputs[0];
    // Tested before any output is opened, so the input cannot be overwritten.
    for (const std::string* output : {&s.output_file, &s.validation_output_file})
        if (same_file(*output, name)) return fail(err, *output + ": would replace the file split");
    read_records r;
    std::string error;
    if (!read_whole(name, &r, &error)) return fail(err, error);
    const int64_t records = int64_t(r.codes.size()), held = held_of(s, records);
    if (held < 1 || held >= records)
        return fail(err, name + ": --holdout=" + s.holdout_text + " of " + std::to_string(records) +
                             " records " +
                             (held < 1 ? "holds out none" : "leaves none to train on"));

    // Each code's share, then which of its records: the first ones a seeded order meets.
    std::map<int16_t, int64_t> per_code;
    for (int16_t code : r.codes) ++per_code[code];
    std::vector<int64_t> counts;
    // The map is walked in ascending code order, so counts, and the shares made from them, line up
    // with a second walk of per_code below.
    for (const auto& [code, n] : per_code) counts.push_back(n);
    std::vector<int64_t> shares = held_per_code(counts, held);
    std::map<int16_t, int64_t> wanted;
    size_t c = 0;
    for (const auto& [code, n] : per_code) wanted[code] = shares[c++];
    shuffle_generator g{s.seed};
    std::vector<uint32_t> order;
    shuffled_order(g, uint32_t(records), &order);
    // Marks by record index rather than a list in shuffled order, so that writing can follow the
    // file order.
    std::vector<bool> held_out(size_t(records), false);
    for (uint32_t i : order) {
        // A reference, so each record taken lowers what its code still needs. With 20, 12 and 8
        // records and 10 held out, the walk takes the first 5, 3 and 2 it meets of each code.
        int64_t& left = wanted[r.codes[i]];
        if (left > 0) held_out[i] = true, --left;
    }

    output_file train, validation;
    if (!open_output(s.output_file, out, &train, &error)) return fail(err, error);
    if (!open_output(s.validation_output_file, out, &validation, &error)) {
        // The first output is already open and must be dropped when the second cannot be opened.
        discard_output(train);
        return fail(err, error);
    }
    const pattern_header& h = r.header;
    for (output_file* o : {&train, &validation})
        write_pattern_header(o->stream, h.committee_count, h.row_count, h.column_count);
    // The same stride as read_whole stored, so record i starts at i times per_record.
    const size_t per_record = size_t(element_count(h));
    std::vector<char> line;
    for (int64_t i = 0; i < records; ++i) {
        FILE* to = held_out[size_t(i)] ? validation.stream : train.stream;
        // The code as it stands, negative codes too.
        write_pattern_record(to, &r.values[size_t(i) * per_record], h.row_count, h.column_count, -1,
                             line);
        std::fprintf(to, "%d\n", r.codes[size_t(i)]);
    }
    // Both files must finish before either is committed; a failure at any step discards both.
    bool finished = finish_output(train, &error) && finish_output(validation, &error);
    if (!finished || !commit_output_pair(train, validation, &error)) {
        discard_output(train);
        discard_output(validation);
        return fail(err, error);
    }
    std::fprintf(out, "%s: %lld records of %zu codes: %lld to %s, %lld to %s\n", name.c_str(),
                 (long long)records, per_code.size(), (long long)(records - held),
                 s.output_file.c_str(), (long long)held, s.validation_output_file.c_str());
    return 0;
}
