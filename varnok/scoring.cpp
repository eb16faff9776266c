/*
 * Measures a model against a file of records with known codes. The file is opened and its header
 * checked first, then each record's answer is counted in a matrix of true code against answer, and
 * the totals and the matrix are printed. The open file passes from the first step to the second,
 * which reads the header again to reach the records.
 */
#include "scoring.h"

#include <set>

#include "pattern_reader.h"

FILE* open_score_file(const std::string& name, const committee_model& model) {
    FILE* file = open_for_reading(name);
    if (!file) abort_run("can't open score file!");
    pattern_reader reader;
    reader.cache.enabled = false;
    attach_reader(reader, file);
    pattern_header header;
    bool read = read_header(reader, header);
    // A model without weights has no sizes to compare yet, so any readable header is accepted.
    bool sized = !model.weights.empty();
    if (!read || (sized && header != header_of(model))) {
        std::fclose(file);
        abort_run(read ? "score file header does not match the model's sizes!"
                       : "score file has no readable header!");
    }
    return file;
}

score_counts score_records(FILE* file, committee_model& model) {
    pattern_reader reader;
    reader.cache.enabled = false;
    attach_reader(reader, file);
    pattern_header header;
    read_header(reader, header);  // back to the first record
    pattern_record record;
    size_record(record, model.element_count);
    score_counts c;
    while (read_training_record(reader, record)) {
        // The file's code goes through the model's desired bits and back, so truth and answer come
        // from the same conversion and can be compared.
        set_desired_bits(model, record.code);
        respond_to(model, record.image.data());
        int16_t truth = category_code(model.desired_bits),
                answer = category_code(model.output_bits);
        ++c.records;
        c.right += answer == truth;
        ++c.confusion[truth][answer];
    }
    // Rows exist only for true codes, so an answer without a row is foreign: with true codes 1 and
    // 2, four answers of 3 add 4.
    for (const auto& [truth, row] : c.confusion)
        for (const auto& [answer, n] : row)
            if (!c.confusion.count(answer)) c.foreign += n;
    return c;
}

void print_score(const std::string& name, const score_counts& c, FILE* out) {
    std::fprintf(out, "Now scoring %s:\n\n", name.c_str());
    // A file without records gives 0.00% instead of dividing by zero.
    double share = c.records ? 100.0 * double(c.right) / double(c.records) : 0.0;
    std::fprintf(out, "accuracy: %.2f%% (%lld/%lld)\n", share, (long long)c.right,
                 (long long)c.records);
    std::fprintf(out, "answers that are no code of the file: %lld\n", (long long)c.foreign);
    // Columns join true codes and answers in ascending order, so a foreign answer gets a column
    // too, and pairs that never occurred print as 0.
    std::set<int16_t> columns;
    for (const auto& [truth, row] : c.confusion) {
        columns.insert(truth);
        for (const auto& [answer, n] : row) columns.insert(answer);
    }
    std::fprintf(out, "\nconfusion matrix (rows: the file's codes; columns: the answers):\n");
    std::fprintf(out, "code");
    for (int16_t answer : columns) std::fprintf(out, "\t%d", answer);
    std::fprintf(out, "\n");
    for (const auto& [truth, row] : c.confusion) {
        std::fprintf(out, "%d", truth);
        for (int16_t answer : columns) {
            auto found = row.find(answer);
            std::fprintf(out, "\t%lld", (long long)(found == row.end() ? 0 : found->second));
        }
        std::fprintf(out, "\n");
    }
}
