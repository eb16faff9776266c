/*
 * Holds a file of records with codes in memory and counts how many of them a model answers right.
 * Loading checks the file against the model's sizes and the memory budget; after that the set can
 * be validated again and again without reading the file. Each validation splits the records into
 * parts of whole batches, one task a part, and adds up their counts. Scratch space and worker
 * threads stay with the caller's answerers between calls, and each part has its own scratch, so
 * tasks do not write to each other's.
 */
#include "output/validation.h"

#include <algorithm>
#include <functional>
#include <memory>

#include "io/pattern_reader.h"
#include "io/readable_file.h"
#include "model/known_codes.h"
#include "model/run_error.h"
#include "threads/worker_pool.h"

namespace {

// Records [first, last) of `set` answered batch_images at a time: how many were right.
int64_t right_answers(const committee_model& model, const validation_set& set, size_t first,
                      size_t last, bool known_only, answer_scratch& s) {
    const size_t lanes = model.groups * group_lanes;
    s.sums.resize(batch_images * lanes);
    s.columns.resize(size_t(model.element_count - 1) * batch_images);
    committee_response& r = s.response;
    size_response(model, &r);
    int64_t right = 0;
    for (size_t at = first; at < last; at += batch_images) {
        const size_t count = std::min<size_t>(batch_images, last - at);
        const float* images[batch_images];
        // The kernel is given a full batch even when fewer records are left. Places from count on
        // point at the last image again, which keeps them inside the values: with count 3, places
        // 3 and up repeat the third. Their sums are not looked at.
        for (size_t i = 0; i < batch_images; ++i)
            images[i] = &set.values[(at + std::min(i, count - 1)) * size_t(set.element_count)];
        transpose_batch(images, model.element_count, s.columns.data());
        model.kernels->batch(model.weights.data(), s.columns.data(), model.element_count,
                             model.groups, 0, model.groups, s.sums.data());
        for (size_t i = 0; i < count; ++i) {
            votes_into(model, &s.sums[i * lanes], r.vote_bits.data(), r.votes.data(),
                       r.output_bits.data());
            right += answer_of(model, r.votes, r.output_bits, known_only) == set.codes[at + i];
        }
    }
    return right;
}

}  // namespace

void load_validation(const std::string& name, const committee_model& model, uint64_t memory_budget,
                     validation_set* set) {
    // The owner closes the file on leaving, so the aborts below need no closing of their own.
    std::unique_ptr<FILE, file_closer> file(open_for_reading(name));
    if (!file) abort_run("can't open validation file!");
    pattern_reader reader;
    reader.cache.enabled = false;
    attach_reader(reader, file.get(), "validation file");
    pattern_header header;
    if (!read_header(reader, header)) abort_run("validation file has no readable header!");
    // Compared without exception, so the model must have its sizes before a validation file is
    // loaded.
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
        // Tested with the coming record included, before it is stored. With 4-byte floats and 4
        // elements a record takes 18 bytes, so a budget of 100 admits five and aborts at the
        // sixth.
        if ((set->codes.size() + 1) * per_record > budget)
            abort_run("validation file does not fit in memory!");
        set->values.insert(set->values.end(), record.image.begin(), record.image.end());
        // Kept as the committees learn it, because answers are compared with it directly.
        set->codes.push_back(learned_code(record.code, model.committee_count));
    }
    if (reader.scanner.damaged)
        abort_run("validation file's compressed data is damaged or cut short!");
    if (set->codes.empty()) abort_run("validation file holds no record!");
}

int validation_threads(const committee_model& model, int asked, size_t records) {
    return threads_for(asked, sums_work(model, records));
}

validation_score validate(const committee_model& model, const validation_set& set, bool known_only,
                          int threads, answerers* a) {
    const size_t records = set.codes.size();
    // Parts of whole batches, one a thread; each counts its own, so the sum is the same on
    // any number of threads.
    const size_t batches = (records + batch_images - 1) / batch_images;
    // No more parts than batches, so none is empty, yet at least one when there are no records.
    const int parts = int(std::max<size_t>(1, std::min<size_t>(size_t(threads), batches)));
    // Sized before the tasks start, as growing it later would move scratch that is in use.
    a->scratch.resize(size_t(parts));
    std::vector<int64_t> right(size_t(parts), 0);
    const std::function<void(int)> answer_part = [&](int p) {
        // Bounds are reckoned in batches and then multiplied, so neighbours meet at a batch edge
        // without gap or overlap: 5 batches in 2 parts give 2 and 3. The end is cut to records
        // because the last batch may be short.
        size_t first = batches * size_t(p) / size_t(parts) * batch_images,
               last = std::min(records, batches * size_t(p + 1) / size_t(parts) * batch_images);
        right[size_t(p)] =
            right_answers(model, set, first, last, known_only, a->scratch[size_t(p)]);
    };
    // The workers are kept from call to call and started anew only when their number does not
    // suit; a single part starts none.
    if (parts > 1 && a->pool.threads.size() != size_t(parts - 1)) start_workers(a->pool, parts - 1);
    // However many threads started: where none could, the same answers one part after another.
    pool_run_tasks(a->pool, parts, answer_part);
    validation_score score;
    for (int64_t r : right) score.right += r;
    score.records = int64_t(records);
    return score;
}
