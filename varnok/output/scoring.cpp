/*
 * Measures a model against a file whose records carry their codes. Opening checks that the header
 * fits the model, scoring answers each record and fills a table of true code against answer, and
 * printing lays that table out. The open file is handed from step to step: each pass over the
 * records attaches a fresh reader and reads the header again, which brings it back to the first
 * record. With a code book, codes turn into labels before they are counted, so the table and all
 * that is printed from it speak in labels.
 */
#include "output/scoring.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>

#include "io/pattern_reader.h"
#include "io/readable_file.h"
#include "model/known_codes.h"
#include "output/validation.h"

std::vector<int16_t> codes_of(const score_counts& counts) {
    // The set drops duplicates and sorts. Answers go in beside the file's codes, so that an answer
    // no record has as its code still gets a column.
    std::set<int16_t> codes;
    for (const auto& [truth, row] : counts.confusion) {
        codes.insert(truth);
        for (const auto& [answer, n] : row) codes.insert(answer);
    }
    return {codes.begin(), codes.end()};
}

double accuracy_percent(const score_counts& counts) {
    return accuracy_percent(validation_score{counts.right, counts.records});
}

std::string code_label(int16_t code, const std::vector<std::string>* names) {
    // With two names, code 15 has none and is shown as "15"; a negative code is ruled out before
    // the cast to an index.
    if (names && code >= 0 && size_t(code) < names->size()) return (*names)[size_t(code)];
    return std::to_string(code);
}

// The caller owns the returned file and must close it; on a bad header it is closed here before
// the abort.
FILE* open_score_file(const std::string& name, const committee_model& model) {
    FILE* file = open_for_reading(name);
    if (!file) abort_run("can't open score file!");
    pattern_reader reader;
    reader.cache.enabled = false;
    attach_reader(reader, file, "score file");
    pattern_header header;
    bool read = read_header(reader, header);
    // A model without weights has no sizes to compare with yet, so a readable header is enough for
    // it.
    bool sized = !model.weights.empty();
    if (!read || (sized && header != header_of(model))) {
        std::fclose(file);
        abort_run(read ? "score file header does not match the model's sizes!"
                       : "score file has no readable header!");
    }
    return file;
}

score_counts score_records(FILE* file, committee_model& model, bool known_only) {
    pattern_reader reader;
    reader.cache.enabled = false;
    attach_reader(reader, file, "score file");
    pattern_header header;
    read_header(reader, header);  // back to the first record
    pattern_record record;
    size_record(record, model.element_count);
    committee_response r;
    size_response(model, &r);
    score_counts c;
    c.labels = has_code_book(model);
    while (read_training_record(reader, record)) {
        // The truth is taken back from the bits the committees would be trained toward, not from
        // the record itself: with two committees, code 6 counts as 2.
        set_desired_bits(model, r, record.code);
        respond_to(model, r, record.image.data());
        int16_t truth = category_code(r.desired_bits), answer = answer_code(model, r, known_only);
        // Both sides are converted before anything is counted, since a label compared with a code
        // would mean nothing.
        if (c.labels) truth = label_of_word(model, truth), answer = label_of_word(model, answer);
        ++c.records;
        c.right += answer == truth;
        // The row and cell are created at zero on first use. A row thus exists just for codes the
        // file has, which the count of foreign answers relies on.
        ++c.confusion[truth][answer];
    }
    if (reader.scanner.damaged) abort_run("score file's compressed data is damaged or cut short!");
    // This has to wait for the last record, when every row exists. If the file has codes 0, 1 and
    // 2, an answer 3 has no row and its count is added.
    for (const auto& [truth, row] : c.confusion)
        for (const auto& [answer, n] : row)
            if (!c.confusion.count(answer)) c.foreign += n;
    return c;
}

namespace {

// `visit(code)` for the code of each record of the open file, read from its start, until it
// returns false; false when it did. Damaged compressed data is told by `*damaged`.
template <typename Visit>
bool visit_codes(FILE* file, const committee_model& model, bool* damaged, Visit visit) {
    pattern_reader reader;
    reader.cache.enabled = false;
    attach_reader(reader, file, "score file");
    pattern_header header;
    read_header(reader, header);
    pattern_record record;
    size_record(record, model.element_count);
    // Tells a stop asked for by visit from the plain end of the records; after a false, visit is
    // not called again.
    bool all = true;
    while (all && read_training_record(reader, record)) all = visit(record.code);
    *damaged = reader.scanner.damaged;
    return all;
}

}  // namespace

int32_t largest_score_code(FILE* file, const committee_model& model) {
    int32_t largest = -1;
    bool damaged = false;
    visit_codes(file, model, &damaged, [&](int16_t code) {
        // The code is cut to what the committees can learn before it is compared, in step with how
        // score_records counts it.
        code = learned_code(code, model.committee_count);
        largest = std::max<int32_t>(largest, label_of_word(model, code));
        return true;
    });
    if (damaged) abort_run("score file's compressed data is damaged or cut short!");
    return largest;
}

int64_t first_record_outside_book(FILE* file, const committee_model& model, int16_t* code) {
    int64_t number = 0;
    bool damaged = false;  // told by the reading that follows, in its own words
    bool all = visit_codes(file, model, &damaged, [&](int16_t c) {
        // Counted before the test, so that when the visit stops, number is already that of the
        // failing record, from 1.
        ++number;
        *code = c;
        return class_of_word(model, c) != nullptr;
    });
    // *code is overwritten by each record, so it has a meaning for the caller only when the result
    // is not 0.
    return all ? 0 : number;
}

std::vector<std::string> book_label_names(const code_book& book) {
    std::vector<std::string> names;
    for (const code_book_class& c : book.classes) {
        // Labels may leave gaps, and the skipped places stay empty: labels 0, 4, 8 and 9 give ten
        // entries, six of them empty.
        if (names.size() <= size_t(c.label)) names.resize(size_t(c.label) + 1);
        names[size_t(c.label)] = c.name.empty() ? std::to_string(c.label) : c.name;
    }
    return names;
}

std::vector<std::string> read_class_names(const std::string& name, int32_t codes) {
    std::unique_ptr<FILE, file_closer> file(open_for_reading(name));
    if (!file) abort_run("can't open class-names file!");
    std::vector<std::string> names;
    std::string line;
    // c is an int so that EOF stays distinct from each byte value.
    for (int c; (c = std::getc(file.get())) != EOF;) {
        if (c != '\n') {
            line.push_back(char(c));
            continue;
        }
        names.push_back(line);
        line.clear();
    }
    if (!line.empty()) names.push_back(line);  // a last line without its end
    // getc returns EOF for a read error too, so the lines are not used until this has been asked.
    if (std::ferror(file.get())) abort_run("can't read class-names file!");
    for (size_t n = 0; n < names.size(); ++n) {
        // The CR of a CR LF line end goes first, so that a line holding nothing else counts as
        // empty.
        if (!names[n].empty() && names[n].back() == '\r') names[n].pop_back();
        if (names[n].empty())
            abort_run("class-names file line " + std::to_string(n + 1) +
                      " is empty: a name a line, the first for code 0!");
    }
    // More names than needed are accepted, fewer are not: two names with codes = 3 abort, and the
    // message gives the range as 0 to 2.
    if (int64_t(names.size()) < codes)
        abort_run("class-names file names " + std::to_string(names.size()) +
                  " codes; the score file has codes 0 to " + std::to_string(codes - 1) + "!");
    return names;
}

void print_score(const std::string& name, const score_counts& c, FILE* out,
                 const std::vector<std::string>* names) {
    std::fprintf(out, "Now scoring %s:\n\n", name.c_str());
    std::fprintf(out, "accuracy: %.2f%% (%lld/%lld)\n", accuracy_percent(c), (long long)c.right,
                 (long long)c.records);
    std::fprintf(out, "answers that are no code of the file: %lld\n", (long long)c.foreign);
    const std::vector<int16_t> columns = codes_of(c);
    auto label = [&](int16_t code) { return code_label(code, names); };
    // A pair that never occurred has no cell in the map and counts as 0.
    auto count = [&](const std::map<int16_t, int64_t>& row, int16_t answer) {
        auto found = row.find(answer);
        return found == row.end() ? int64_t{0} : found->second;
    };
    // Each column as wide as its widest entry, the labels' column too.
    const char* corner = c.labels ? "label" : "code";
    size_t label_width = std::strlen(corner);
    for (const auto& [truth, row] : c.confusion)
        label_width = std::max(label_width, label(truth).size());
    std::map<int16_t, size_t> width;
    // The label and each count compete for the width: label 0 over a count of 1200 gives 4, label
    // 15 over 7 gives 2.
    for (int16_t answer : columns) {
        size_t w = label(answer).size();
        for (const auto& [truth, row] : c.confusion)
            w = std::max(w, std::to_string(count(row, answer)).size());
        width[answer] = w;
    }
    std::fprintf(out, "\nconfusion matrix (rows: the file's %ss; columns: the answers):\n", corner);
    std::fprintf(out, "%-*s", int(label_width), corner);
    for (int16_t answer : columns)
        std::fprintf(out, " %*s", int(width[answer]), label(answer).c_str());
    std::fprintf(out, "  recall\n");
    for (const auto& [truth, row] : c.confusion) {
        std::fprintf(out, "%-*s", int(label_width), label(truth).c_str());
        int64_t total = 0;
        for (int16_t answer : columns) {
            std::fprintf(out, " %*lld", int(width[answer]), (long long)count(row, answer));
            total += count(row, answer);
        }
        // total is not 0 for counts from score_records, which makes a row only by counting a
        // record in it, and the columns cover each answer. A row with 1200 right and 7 wrong gives
        // 1200 / 1207, 99.42%.
        std::fprintf(out, " %6.2f%%\n", 100.0 * double(count(row, truth)) / double(total));
    }
}
