#include "training/record_step.h"

#include <algorithm>
#include <cmath>

#include "model/run_error.h"

namespace {

// After an interrupt the pass under way goes on to its end, unless that takes longer than this.
constexpr std::chrono::milliseconds interrupt_grace{500};

}  // namespace

void count_record(training_state& s, const committee_model& m, int16_t code) {
    add_code(s.seen_codes, learned_code(code, m.committee_count));
    s.work += int64_t(sums_work(m, 1));
}

void train_record(trainer& t) {
    set_desired_bits(t.model, t.response, t.record.code);
    count_record(t.state, t.model, t.record.code);
    t.batch.corrected.clear();
    t.batch.fresh.clear();
    const bool wrong = answer_record(t);
    bool widened = false;
    if (wrong) check_pattern(t);
    if (t.settings.margin > 0) widened = widen_margins(t);
    if (widened) t.state.widened += 1;
    if (t.state.pattern_wrong || widened) refresh_batch(t.batch, t.model);
    if (t.settings.work_limit > 0 && t.state.work > t.settings.work_limit)
        abort_run("work limit reached!");
}

bool interrupt_cuts_pass(trainer& t) {
    // An interrupt lets the pass run on a moment.
    if (interrupt_requested(t.state.interrupts) &&
        std::chrono::steady_clock::now() - t.state.interrupts.noticed > interrupt_grace) {
        t.state.pass_cut = true;
        return true;
    }
    return false;
}

bool answer_record(trainer& t) {
    committee_model& m = t.model;
    t.state.pattern_wrong = false;
    const float* sums =
        plain_way(m) ? nullptr : batch_sums_for(t.batch, m, t.reader.cache, t.record);
    if (!sums) return respond_to(m, t.response, t.record.image);
    const bool wrong = votes_from_sums(m, t.response, sums);
    // Only corrections look at the sums of the model; with a margin, a right record's too.
    if (!wrong && t.settings.margin == 0) return false;
    std::copy(sums, sums + m.groups * group_lanes, t.response.sums.begin());
    return wrong;
}

namespace {

// Only corrections use the norm: a right record never needs it, and a record the cache replays
// needs it worked out once.
void find_norm(trainer& t) {
    committee_response& r = t.response;
    float* known = t.record.norm;
    if (known && !std::isnan(*known)) {
        r.pattern_norm_sq = *known;
    } else {
        const float* image = t.record.image;
        r.pattern_norm_sq = dot_product(image, image, t.model.element_count);
        if (known) *known = r.pattern_norm_sq;
    }
}

}  // namespace

void check_pattern(trainer& t) {
    committee_model& m = t.model;
    committee_response& r = t.response;
    t.state.pattern_wrong = false;
    for (int i = 0; i < m.committee_count; ++i) {
        if (r.output_bits[i] != r.desired_bits[i]) {
            if (!t.state.pattern_wrong) find_norm(t);
            t.state.pattern_wrong = true;
            t.state.misrecognitions += 1;
            correct_committee(t, i);
        }
    }
    if (t.state.pattern_wrong) {
        t.state.missed += 1;
        t.events->missed(r.output_bits, r.desired_bits);
    }
}

bool widen_margins(trainer& t) {
    committee_model& m = t.model;
    committee_response& r = t.response;
    bool corrected = false;
    for (int i = 0; i < m.committee_count; ++i) {
        // A wrong committee has had its corrections; its sums are no longer its votes.
        if (r.output_bits[i] != r.desired_bits[i]) continue;
        plan_margin_corrections(m, r, i, t.settings.margin, &t.choice_order, &t.corrections);
        if (t.corrections.empty()) continue;
        if (!corrected && !t.state.pattern_wrong) find_norm(t);
        corrected = true;
        for (const correction_step& step : t.corrections) correct_tlu(t, i, step.tlu, step.last);
    }
    return corrected;
}

void correct_committee(trainer& t, int i) {
    committee_model& m = t.model;
    plan_corrections(m, t.response, i, &t.choice_order, &t.corrections);
    for (const correction_step& step : t.corrections) {
        correct_tlu(t, i, step.tlu, step.last);
        float& s = t.response.sums[tlu_index(m, i, step.tlu)];
        s = corrected_sum(s);
    }
}

void correct_tlu(trainer& t, int i, int j, bool last) {
    committee_model& m = t.model;
    const committee_response& r = t.response;
    float c = correction_coefficient(t.method, r.sums[tlu_index(m, i, j)], r.pattern_norm_sq);
    t.state.adjustments += 1;
    t.state.work += m.element_count;
    size_t tlu = tlu_index(m, i, j);
    t.batch.corrected.push_back(tlu);
    const float* pattern = t.record.image;
    const float maxel_before = m.maxel;
    training_batch& b = t.batch;
    if (last && b.next < b.count) {
        // The sums of the records to come are formed again from these weights: at once.
        b.fresh.push_back({tlu, {}});
        m.maxel = m.kernels->correct_and_sum(m.weights.data(), tlu, m.element_count, c, pattern,
                                             m.maxel, b.columns.data(), b.fresh.back().sums);
    } else {
        m.maxel =
            m.kernels->move_weights(m.weights.data(), tlu, m.element_count, c, pattern, m.maxel);
    }
    training_events& events = *t.events;
    if (events.wants_maxima && m.maxel > maxel_before) {
        // Each weight moved once, so the moved weights tell the new maxima in their order.
        new_maxima(&weight(m, tlu, 0), group_lanes, m.element_count, maxel_before, &t.maxel_steps);
        for (float x : t.maxel_steps) events.new_maximum(x);
    }
    if (events.wants_corrections) events.corrected(i, j, c);
}
