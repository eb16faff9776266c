/*
 * Loads a held-out record file into two flat arrays once, then scores the model against them as
 * often as asked. Loading checks the header against the model before it stores a record, so
 * scoring can index images by a fixed stride. Scoring forms sums for a batch of images, turns each
 * record's sums into votes in the model, and compares the resulting answer with the stored code.
 */
#include "validation.h"

#include <memory>

#include "known_codes.h"
#include "pattern_reader.h"
#include "readable_file.h"
#include "run_settings.h"

namespace {

struct file_closer {
    void operator()(FILE* file) const { std::fclose(file); }
};

}  // namespace

void load_validation(const std::string& name, const committee_model& model, uint64_t memory_budget,
                     validation_set* set) {
    std::unique_ptr<FILE, file_closer> file(open_for_reading(name));
    if (!file) abort_run("can't open validation file!");
    pattern_reader reader;
    reader.cache.enabled = false;
    attach_reader(reader, file.get());
    pattern_header header;
    if (!read_header(reader, header)) abort_run("validation file has no readable header!");
    if (header != header_of(model))
        abort_run("validation file header does not match the model's sizes!");
    set->name = name;
    set->element_count = model.element_count;
    set->values.clear();
    set->codes.clear();
    const uint64_t budget = memory_budget_bytes(memory_budget),
                   per_record = uint64_t(model.element_count) * sizeof(float) + sizeof(int16_t);
    pattern_record record;
    size_record(record, model.element_count);
    while (read_training_record(reader, record)) {
        // Counts the record about to be stored, so the limit is tested before the arrays grow.
        if ((set->codes.size() + 1) * per_record > budget)
            abort_run("validation file does not fit in memory!");
        set->values.insert(set->values.end(), record.image.begin(), record.image.end());
        set->codes.push_back(learned_code(record.code, model.committee_count));
    }
    if (set->codes.empty()) abort_run("validation file holds no record!");
}

validation_score validate(training_batch& batch, committee_model& model, const validation_set& set,
                          bool known_only) {
    validation_score score;
    const size_t records = set.codes.size(), lanes = model.groups * group_lanes;
    // These buffers live in the batch, so later calls for the same model sizes reuse their memory.
    std::vector<float>& sums = batch.validation_sums;
    sums.resize(batch_images * lanes);
    std::vector<float>& columns = batch.validation_columns;
    columns.resize(size_t(model.element_count - 1) * batch_images);
    for (size_t first = 0; first < records; first += batch_images) {
        const size_t count = std::min<size_t>(batch_images, records - first);
        const float* images[batch_images];
        // A short last batch repeats its final record to fill every slot. With 10 records and
        // batches of 8, the second has count 2 and points at records 8, 9, 9 and so on.
        for (size_t i = 0; i < batch_images; ++i)
            images[i] = &set.values[(first + std::min(i, count - 1)) * size_t(set.element_count)];
        if (model.plain_sums) {
            for (size_t i = 0; i < count; ++i)
                plain_sums_of_all_tlus(model.weights.data(), images[i], model.element_count,
                                       model.groups, &sums[i * lanes]);
        } else {
            transpose_batch(images, model.element_count, columns.data());
            run_batch_kernel(batch, model, columns.data(), sums.data());
        }
        // Stops at count, so repeated records are not scored twice. Votes must be formed just
        // before each answer, since the next record overwrites them.
        for (size_t i = 0; i < count; ++i) {
            votes_from_sums(model, &sums[i * lanes]);
            score.right += answer_code(model, known_only) == set.codes[first + i];
        }
    }
    score.records = int64_t(records);
    return score;
}
