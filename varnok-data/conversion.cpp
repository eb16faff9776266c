/*
 * Turns a labelled data set into a pattern file by going over the source twice. The first pass
 * only gathers facts about the records taken: how many there are, the largest label and which
 * labels occur. From these the code settles the committee count and, where one is used, the code
 * book, and refuses labels that have no fitting code. Only then are the outputs opened and the
 * records read again, reshaped and written. The outputs are finished together and then committed,
 * and a failure on the way discards them and returns 1.
 */
#include "conversion.h"

#include <algorithm>
#include <bit>

#include "class_codes.h"
#include "image_reshape.h"
#include "pattern_writer.h"
#include "record_source.h"
#include "same_file.h"

namespace {

// Hands back the exit code 1, so that a caller can report and leave in one return statement.
int fail(FILE* err, const std::string& message) {
    std::fprintf(err, "varnok-data: %s\n", message.c_str());
    return 1;
}

// The records the settings take, in order: `visit(record, index)` for each, false to stop.
template <typename Visit>
bool each_taken_record(const data_settings& s, record_source& source, source_record& record,
                       std::string* error, Visit visit) {
    // Starting over here is what lets the same source be walked for checking, for finding a bad
    // label and for writing.
    restart_source(source);
    int64_t taken = 0;
    // The index counts skipped records too, so it gives the place in the source. With skip 2 and
    // count 3, records 0 and 1 are passed over, 2, 3 and 4 are visited, and the loop ends without
    // reading record 5.
    for (int64_t index = 0; s.count < 0 || taken < s.count; ++index) {
        read_status status = next_record(source, record, error);
        // Skipped records are read as well, so a fault in one of them also ends the walk. False
        // can mean this or a visitor that stopped; only here does the reader's message go with it.
        if (status == read_status::fault) return false;
        // Running out early is no fault here; the caller compares the number taken with the number
        // asked for.
        if (status == read_status::end) break;
        if (index < s.skip) continue;
        ++taken;
        if (!visit(record, index)) return false;
    }
    return true;
}

}  // namespace

int32_t committees_for(int32_t largest) {
    // The largest label 9 needs 4 bits, and 16 needs 5. Label 0 has a bit width of 0, which the
    // maximum raises to 1.
    return std::max(1, int32_t(std::bit_width(uint32_t(largest))));
}

int run_conversion(const data_settings& s, FILE* out, FILE* err) {
    // An output never replaces an input, by any name or link: refused before anything runs.
    const std::pair<const char*, const std::string&> outputs[] = {
        {"--output", s.output_file},
        {"--labels", s.labels_file},
        {"--code-book", s.code_book_file}};
    std::vector<std::string> inputs = s.inputs;
    inputs.insert(inputs.end(), {s.codes_of_file, s.class_names_file});
    for (const auto& [option, name] : outputs)
        for (const std::string& input : inputs)
            if (same_file(name, input))
                return fail(err, name + ": " + option + " would replace the input " + input);
    record_source source;
    std::string error;
    if (!open_source(s, source, &error)) return fail(err, error);
    image_shape shape;
    if (!reshaped_shape(source.shape, s.crop, s.pool, &shape, &error))
        return fail(err, source.name + ": " + error);
    // The limit applies to the shape after cropping and pooling, so a larger source image is
    // accepted if these bring it down far enough.
    if (shape.rows > 32767 || shape.columns > 32767)
        return fail(err, source.name + ": images of " + std::to_string(shape.rows) + " x " +
                             std::to_string(shape.columns) +
                             " values; a pattern file holds at most 32767 rows and columns");

    // First pass: every fault of the input is found before a byte is written.
    source_record record;
    int64_t taken = 0;
    int32_t largest = 0;
    std::vector<bool> seen(32768);  // labels run from 0 to 32767
    if (!each_taken_record(s, source, record, &error, [&](const source_record& r, int64_t) {
            ++taken;
            largest = std::max(largest, r.label);
            seen[size_t(r.label)] = true;
            return true;
        }))
        return fail(err, error);
    // Tested before the --count shortfall, so that an empty selection gets its own message whether
    // or not a count was given.
    if (taken == 0)
        return fail(err,
                    source.name + ": no records to take (" + std::to_string(s.skip) + " skipped)");
    // With --skip=5 and --count=10 on 12 records, 7 are taken and the run is refused. The default
    // count of -1 never gets here.
    if (s.count > 0 && taken < s.count)
        return fail(err, source.name + ": --count=" + std::to_string(s.count) + " but only " +
                             std::to_string(taken) + " records follow the " +
                             std::to_string(s.skip) + " skipped");
    // "FILE: record N: label L" of the first record whose label `unfit` refuses.
    auto first_unfit = [&](const auto& unfit) {
        std::string place;
        int32_t label = 0;
        // This costs another walk through the source, but it happens only once a label is known to
        // be refused. Returning false stops at the first such record.
        each_taken_record(s, source, record, &error, [&](const source_record& r, int64_t i) {
            if (!unfit(r.label)) return true;
            place = record_place(source, r, i);
            label = r.label;
            return false;
        });
        return place + ": label " + std::to_string(label);
    };
    const bool book_codes = uses_code_book(s);
    int32_t committees = s.committees ? s.committees : committees_for(largest);
    // True when the label itself is the code, which is when it has to fit in the committees.
    const bool label_codes = s.codes == code_choice::binary && s.codes_of_file.empty();
    // Labels end at 32767, which 15 bits hold, so 16 or more committees need no test, and the
    // shift stays below the width of the integer. With 3 committees and largest label 9, 9 >> 3 is
    // 1, so the run is refused and the message gives labels 0 to 7.
    if (label_codes && committees < 16 && largest >> committees != 0)
        return fail(err, first_unfit([&](int32_t label) { return label >> committees != 0; }) +
                             " does not fit in " + std::to_string(committees) +
                             " committees (labels 0 to " + std::to_string((1 << committees) - 1) +
                             ")");

    // With a code book, each label's records carry its word.
    code_book book;
    // Indexed by label; -1 marks a label without a word. The table stays empty when no code book
    // is used, so it must be read only under book_codes.
    std::vector<int32_t> code_of(book_codes ? 32768 : 0, -1);
    if (book_codes) {
        std::vector<int32_t> present;
        // Counting upward gives make_code_book the labels in ascending order and without
        // duplicates.
        for (int32_t label = 0; label <= largest; ++label)
            if (seen[size_t(label)]) present.push_back(label);
        if (!make_code_book(s, present, committees, source.name, &book, &error))
            return fail(err, error);
        // The book's own count replaces the requested or derived one, so the header agrees with
        // the words written.
        committees = book.committees;
        for (const code_book_class& c : book.classes) code_of[size_t(c.label)] = c.word;
        // A label left at -1 must be refused here, because the writing pass uses -1 as the code
        // for records without one.
        for (int32_t label : present)
            if (code_of[size_t(label)] < 0)
                return fail(err, first_unfit([&](int32_t l) { return code_of[size_t(l)] < 0; }) +
                                     " is not in the code book " + s.codes_of_file);
    }

    // Each failed open below discards what was opened before it, so the order of opening and the
    // lists of discards must change together.
    output_file pattern, labels, codes;
    if (!open_output(s.output_file, out, &pattern, &error)) return fail(err, error);
    if (!s.labels_file.empty() && !open_output(s.labels_file, out, &labels, &error)) {
        discard_output(pattern);
        return fail(err, error);
    }
    if (writes_code_book(s)) {
        if (!open_output(s.code_book_file, out, &codes, &error)) {
            discard_output(pattern);
            discard_output(labels);
            return fail(err, error);
        }
        write_code_book(codes.stream, book);
    }
    if (!s.images_only) write_pattern_header(pattern.stream, committees, shape.rows, shape.columns);
    // The earlier limit keeps this product at 32767 x 32767 = 1073676289 or less, which a signed
    // 32-bit integer holds. The buffer is reused for each record.
    std::vector<float> image(size_t(shape.rows * shape.columns));
    std::vector<char> line;
    each_taken_record(s, source, record, &error, [&](const source_record& r, int64_t) {
        reshape_image(r.values.data(), source.shape, s.crop, s.pool, image.data());
        write_pattern_record(pattern.stream, image.data(), shape.rows, shape.columns,
                             s.images_only ? -1
                             : book_codes  ? code_of[size_t(r.label)]
                                           : r.label,
                             line);
        if (labels.stream) std::fprintf(labels.stream, "%d\n", r.label);
        return true;
    });
    // Every file written whole, or none is left.
    bool finished = finish_output(pattern, &error) &&
                    (!labels.stream || finish_output(labels, &error)) &&
                    (!codes.stream || finish_output(codes, &error));
    // No commit is tried until every open file has been finished, so a write fault in the code
    // book also holds back the pattern file.
    if (!finished || !commit_output(pattern, &error) || !commit_output(labels, &error) ||
        !commit_output(codes, &error)) {
        discard_output(pattern);
        discard_output(labels);
        discard_output(codes);
        return fail(err, error);
    }
    // The summary goes to the error stream because the pattern itself may be on standard output.
    if (writes_code_book(s))
        std::fprintf(err, "varnok-data: %s\n", code_book_summary(s, book).c_str());
    return 0;
}
