#include "learning_rule.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "committee_passes.h"

void correct_committee(trainer& t, int i) {
    committee_model& m = t.model;
    const int n = std::abs(m.votes[i] / 2) + 1;
    // Each repetition takes choose_tlu's answer, which here is known without a scan per
    // repetition: a large committee would otherwise cost its size squared. With a positive
    // vote the chosen TLU's recorded sum keeps its value, so the same TLU is chosen every time.
    // With a negative vote each chosen sum turns positive and leaves the choice: the TLUs come
    // in the order of choose_tlu (nearest 0 first, the lower index among equals), then TLU 0.
    std::vector<int>& order = t.choice_order;
    order.clear();
    if (vote_sign(m.votes[i]) > 0) {
        order.push_back(choose_tlu(m, i));
    } else {
        for (int j = 0; j < m.tlus_per_committee; ++j) {
            float s = m.sums[tlu_index(m, i, j)];
            if (sign_of(s) < 0 && std::fabs(s) < 1e25f) order.push_back(j);
        }
        std::sort(order.begin(), order.end(), [&](int a, int b) {
            float x = std::fabs(m.sums[tlu_index(m, i, a)]),
                  y = std::fabs(m.sums[tlu_index(m, i, b)]);
            return x < y || (x == y && a < b);
        });
    }
    const int listed = int(order.size());
    for (int r = 0; r < n; ++r) {
        const bool positive = vote_sign(m.votes[i]) > 0;
        int j = positive ? order[0] : r < listed ? order[r] : 0;
        // The listed TLUs differ from one another; TLU 0 may come again after them.
        bool last = positive ? r == n - 1 : j != 0 || n <= std::max(r + 1, listed);
        correct_tlu(t, i, j, last);
        float& s = m.sums[tlu_index(m, i, j)];
        s = s * static_cast<float>(sign_of(s));
    }
}

int choose_tlu(const committee_model& model, int i) {
    int wanted = vote_sign(model.votes[i]);
    float best = 1e25f;
    int chosen = 0;
    for (int j = 0; j < model.tlus_per_committee; ++j) {
        float s = model.sums[tlu_index(model, i, j)];
        if (sign_of(s) == wanted && std::fabs(s) < best) {
            chosen = j;
            best = std::fabs(s);
        }
    }
    return chosen;
}

float correction_coefficient(const trainer& t, int i, int j) {
    const run_settings& r = t.settings;
    float s = t.model.sums[tlu_index(t.model, i, j)];
    float q = t.model.pattern_norm_sq;
    if (r.increment != 0) return static_cast<float>(sign_of(s) * r.increment);
    // An image of all zeros gives no direction to move in.
    if ((r.absolute || r.lambda != 0) && q == 0) return 0;
    // Whole quotient plus the sign, not cut to 16 bits: a wrap would move the wrong way.
    if (r.absolute) return static_cast<float>(std::trunc(double{s / q}) + sign_of(s));
    if (r.lambda != 0) return s * r.lambda / q;
    abort_run("No correction method specified.");
}

void correct_tlu(trainer& t, int i, int j, bool last) {
    committee_model& m = t.model;
    float c = correction_coefficient(t, i, j);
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
        m.maxel = correct_and_sum(m.weights.data(), tlu, m.element_count, c, pattern, m.maxel,
                                  b.columns.data(), b.fresh.back().sums);
    } else {
        move_weights(t, tlu, c);
    }
    if (t.log) {
        log_correction(t, j, c, maxel_before);
        return;
    }
    if (t.settings.quiet) return;
    if (t.settings.log_level != 0 && m.maxel > maxel_before) {
        // Each weight moved once, so the moved weights tell the new maxima in their order.
        new_maxima(&weight(m, tlu, 0), group_lanes, m.element_count, maxel_before, &t.maxel_steps);
        for (float x : t.maxel_steps) std::fprintf(t.out, "\nmaxel=%f", double{x});
    }
    if (t.settings.log_level >= 3)
        std::fprintf(t.out, "\n\tcom=%d\tlu=%d\tlambda=%g", i, j, double{c});
}

void move_weights(trainer& t, size_t tlu, float c) {
    committee_model& m = t.model;
    m.maxel = move_tlu_weights(m.weights.data(), tlu, m.element_count, c, t.record.image, m.maxel);
}

void new_maxima(const float* w, size_t stride, int32_t element_count, float maxel,
                std::vector<float>* steps) {
    steps->clear();
    for (int32_t k = 0; k < element_count; ++k) {
        float x = std::fabs(w[size_t(k) * stride]);
        if (x > maxel) {
            maxel = x;
            steps->push_back(x);
        }
    }
}
