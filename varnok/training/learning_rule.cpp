#include "training/learning_rule.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "model/run_error.h"

namespace {

// Puts the first `n` TLUs of committee `i` listed in `order` first, nearest 0 in `r` first and
// the lower index among equals: the order choose_tlu takes them in.
void nearest_zero_first(const committee_model& m, const committee_response& r, int i,
                        std::vector<int>& order, size_t n) {
    std::partial_sort(order.begin(), order.begin() + std::min(n, order.size()), order.end(),
                      [&](int a, int b) {
                          float x = std::fabs(r.sums[tlu_index(m, i, a)]),
                                y = std::fabs(r.sums[tlu_index(m, i, b)]);
                          return x < y || (x == y && a < b);
                      });
}

}  // namespace

void plan_corrections(const committee_model& m, const committee_response& r, int i,
                      std::vector<int>* order_out, std::vector<correction_step>* steps) {
    const int n = std::abs(r.votes[i] / 2) + 1;
    // Each repetition takes choose_tlu's answer, which here is known without a scan per
    // repetition: a large committee would otherwise cost its size squared. With a positive
    // vote the chosen TLU's recorded sum keeps its value, so the same TLU is chosen every time.
    // With a negative vote each chosen sum turns positive and leaves the choice: the TLUs come
    // in the order of choose_tlu (nearest 0 first, the lower index among equals), then TLU 0.
    std::vector<int>& order = *order_out;
    order.clear();
    const bool positive = vote_sign(r.votes[i]) > 0;
    if (positive) {
        order.push_back(choose_tlu(m, r, i));
    } else {
        for (int j = 0; j < m.tlus_per_committee; ++j) {
            float s = r.sums[tlu_index(m, i, j)];
            if (sign_of(s) < 0 && std::fabs(s) < 1e25f) order.push_back(j);
        }
        // Only the first n are taken, and ties go by index: sorting only those gives the same.
        nearest_zero_first(m, r, i, order, size_t(n));
    }
    const int listed = int(order.size());
    steps->clear();
    for (int k = 0; k < n; ++k) {
        int j = positive ? order[0] : k < listed ? order[k] : 0;
        // The listed TLUs differ from one another; TLU 0 may come again after them.
        bool last = positive ? k == n - 1 : j != 0 || n <= std::max(k + 1, listed);
        steps->push_back({j, last});
    }
}

void plan_margin_corrections(const committee_model& m, const committee_response& r, int i,
                             int64_t margin, std::vector<int>* order,
                             std::vector<correction_step>* steps) {
    steps->clear();
    const int wanted = r.desired_bits[i] ? 1 : -1, held = wanted * r.votes[i];
    if (held >= margin) return;
    std::vector<int>& against = *order;
    against.clear();
    for (int j = 0; j < m.tlus_per_committee; ++j)
        if (sign_of(r.sums[tlu_index(m, i, j)]) != wanted) against.push_back(j);
    // Each TLU turned moves the vote by 2.
    const size_t n = std::min(size_t(margin - held + 1) / 2, against.size());
    nearest_zero_first(m, r, i, against, n);
    for (size_t k = 0; k < n; ++k) steps->push_back({against[k], true});
}

int choose_tlu(const committee_model& model, const committee_response& r, int i) {
    int wanted = vote_sign(r.votes[i]);
    float best = 1e25f;
    int chosen = 0;
    for (int j = 0; j < model.tlus_per_committee; ++j) {
        float s = r.sums[tlu_index(model, i, j)];
        if (sign_of(s) == wanted && std::fabs(s) < best) {
            chosen = j;
            best = std::fabs(s);
        }
    }
    return chosen;
}

namespace {

float method_coefficient(const correction_method& r, float s, float q) {
    if (r.increment != 0) return static_cast<float>(sign_of(s) * r.increment);
    // An image of all zeros gives no direction to move in.
    if ((r.absolute || r.lambda != 0) && q == 0) return 0;
    // Whole quotient plus the sign, not cut to 16 bits: a wrap would move the wrong way.
    if (r.absolute) return static_cast<float>(std::trunc(double{s / q}) + sign_of(s));
    if (r.lambda != 0) return s * r.lambda / q;
    abort_run("No correction method specified.");
}

}  // namespace

float correction_coefficient(const correction_method& r, float s, float q) {
    const float c = method_coefficient(r, s, q);
    // Unscaled, the coefficient is the method's to the bit.
    return r.scale == 1 ? c : c * r.scale;
}

float shrink_scale(int64_t shrink, int64_t pass) {
    if (shrink <= 0 || pass <= 1) return 1;
    return static_cast<float>(double(shrink) / (double(shrink) + double(pass - 1)));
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
