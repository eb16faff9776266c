#include "training.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>

namespace {

// `mismatch`: the message when the model is sized already and the header does not fit it.
void read_header_or_abort(trainer& t, const char* mismatch) {
    committee_model& m = t.model;
    int16_t before[3] = {m.committee_count, m.row_count, m.column_count};
    bool first = m.weights.empty();
    if (!read_header(t.reader, m)) abort_run("pattern file has no readable header!");
    if (m.committee_count < 1 || m.row_count < 1 || m.column_count < 1)
        abort_run("pattern file header has a count below 1!");
    if (!first &&
        (before[0] != m.committee_count || before[1] != m.row_count || before[2] != m.column_count))
        abort_run(mismatch);
}

// The sums formed ahead of the corrected TLUs, for the records still to come.
void refresh_batch(trainer& t) {
    training_state& s = t.state;
    const committee_model& m = t.model;
    int left = s.batch_count - s.batch_next;
    if (left <= 0) return;
    const size_t lanes = m.groups * group_lanes;
    // A TLU corrected n times needs its sums only once.
    std::sort(s.corrected.begin(), s.corrected.end());
    s.corrected.erase(std::unique(s.corrected.begin(), s.corrected.end()), s.corrected.end());
    if (!s.batch_transposed) {
        s.batch_columns.resize(size_t(m.element_count - 1) * batch_images);
        transpose_batch(s.batch_patterns, m.element_count, s.batch_columns.data());
        s.batch_transposed = true;
    }
    float sums[batch_images];
    for (size_t tlu : s.corrected) {
        one_tlu_sums(m.weights.data(), tlu, s.batch_columns.data(), m.element_count, sums);
        for (int j = s.batch_next; j < s.batch_count; ++j) s.batch_sums[j * lanes + tlu] = sums[j];
    }
}

void make_pass(trainer& t) {
    t.state.missed = 0;
    // The model is sized by the first header; a file rewritten since cannot be trained.
    read_header_or_abort(t, "pattern file header changed during training!");
    t.state.batch_count = 0;
    const int64_t response_work = int64_t(t.model.groups) * group_lanes * t.model.element_count;
    while (read_training_record(t.reader, t.model)) {
        t.state.work += response_work;
        answer_record(t);
        t.state.corrected.clear();
        check_pattern(t);
        if (t.state.pattern_wrong) refresh_batch(t);
        if (t.settings.work_limit > 0 && t.state.work > t.settings.work_limit)
            abort_run("work limit reached!");
        if (t.state.pattern_wrong && t.settings.start_over) break;
    }
    t.state.pass_count += 1;
    if (t.settings.log_level <= 1) {
        int64_t n = count_connections(t.model);
        std::fprintf(t.out, "\npass # %lld\tmissed %lld\tcons=%lld\tnew=%lld",
                     (long long)t.state.pass_count, (long long)t.state.missed, (long long)n,
                     (long long)(n - t.state.previous_connections));
        t.state.previous_connections = n;
        std::fflush(t.out);
    }
}

}  // namespace

void train(trainer& t) {
    prepare_training(t);
    run_training(t);
}

void prepare_training(trainer& t) {
    t.reader.cache.budget_bytes = memory_budget_bytes(t.settings.memory_budget);
    if (t.settings.load_model_name.empty()) {
        read_header_or_abort(t, "pattern file header changed during training!");
        build_committees(t.model, t.settings.tlus_per_committee, t.settings.memory_budget, t.out);
    } else {
        // Going on from a loaded model, whose sizes the file must have.
        read_header_or_abort(t, "pattern file header does not match the model's sizes!");
        t.state.previous_connections = count_connections(t.model);
    }
}

void run_training(trainer& t) {
    std::time_t start = std::time(nullptr);
    do {
        if (t.settings.pass_limit > 0 && t.state.pass_count >= t.settings.pass_limit)
            abort_run("pass limit reached!");
        make_pass(t);
    } while (t.state.missed != 0);
    std::time_t end = std::time(nullptr);
    std::fprintf(t.out, "\n");
    std::fprintf(t.out, "\ntraining completed in %ld seconds.\n", (long)(end - start));
    print_statistics(t);
}

void answer_record(trainer& t) {
    committee_model& m = t.model;
    training_state& s = t.state;
    const size_t lanes = m.groups * group_lanes;
    if (m.plain_sums) {
        respond(m);
        return;
    }
    if (s.batch_next >= s.batch_count) {
        s.batch_count = 0;
        if (!cached_record_ahead(t.reader, 0)) {
            respond(m);
            return;
        }
        const float** patterns = s.batch_patterns;
        patterns[0] = m.pattern.data();
        s.batch_count = 1;
        for (int i = 1; i < batch_images; ++i) {
            const float* ahead = cached_record_ahead(t.reader, i - 1);
            if (ahead && s.batch_count == i) ++s.batch_count;
            patterns[i] = ahead ? ahead : patterns[i - 1];
        }
        s.batch_sums.resize(batch_images * lanes);
        s.corrected.reserve(m.tlu_total);
        m.kernels->batch(m.weights.data(), patterns, m.element_count, m.groups,
                         s.batch_sums.data());
        s.batch_transposed = false;
        s.batch_next = 0;
    }
    const float* sums = &s.batch_sums[s.batch_next++ * lanes];
    votes_from_sums(m, sums);
    // Only corrections look at the sums of the model.
    if (m.output_bits != m.desired_bits) std::copy(sums, sums + lanes, m.sums.begin());
}

void check_pattern(trainer& t) {
    committee_model& m = t.model;
    t.state.pattern_wrong = false;
    for (int i = 0; i < m.committee_count; ++i) {
        if (m.output_bits[i] != m.desired_bits[i]) {
            // Only corrections use the norm: a right record never needs it, and a record the
            // cache replays needs it worked out once.
            if (!t.state.pattern_wrong) {
                float* known = cached_norm(t.reader);
                if (known && !std::isnan(*known)) {
                    m.pattern_norm_sq = *known;
                } else {
                    m.pattern_norm_sq =
                        dot_product(m.pattern.data(), m.pattern.data(), m.element_count);
                    if (known) *known = m.pattern_norm_sq;
                }
            }
            t.state.pattern_wrong = true;
            t.state.misrecognitions += 1;
            correct_committee(t, i);
        }
    }
    if (t.state.pattern_wrong) {
        t.state.missed += 1;
        if (t.settings.log_level <= 2) {
            std::fprintf(t.out, "\n");
            print_code(t.out, "varnok ", m.output_bits);
            print_code(t.out, "really ", m.desired_bits);
        }
    }
}

void correct_committee(trainer& t, int i) {
    committee_model& m = t.model;
    const int n = std::abs(m.votes[i] / 2) + 1;
    // Each repetition takes choose_tlu's answer, which here is known without a scan per
    // repetition: a large committee would otherwise cost its size squared. With a positive
    // vote the chosen TLU's recorded sum keeps its value, so the same TLU is chosen every time.
    // With a negative vote each chosen sum turns positive and leaves the choice: the TLUs come
    // in the order of choose_tlu (nearest 0 first, the lower index among equals), then TLU 0.
    std::vector<int>& order = t.state.choice_order;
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
    for (int r = 0; r < n; ++r) {
        int j = vote_sign(m.votes[i]) > 0 ? order[0] : r < int(order.size()) ? order[r] : 0;
        correct_tlu(t, i, j);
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

void correct_tlu(trainer& t, int i, int j) {
    committee_model& m = t.model;
    float c = correction_coefficient(t, i, j);
    t.state.adjustments += 1;
    t.state.work += m.element_count;
    size_t tlu = tlu_index(m, i, j);
    t.state.corrected.push_back(tlu);
    float* w = &weight(m, tlu, 0);  // element k at w[k * group_lanes]
    const float* pattern = m.pattern.data();
    float maxel = m.maxel;
    for (int32_t k = 0; k < m.element_count; ++k) {
        float& x = w[size_t(k) * group_lanes];
        x = x - c * pattern[k];
        if (std::fabs(x) > maxel) {
            maxel = std::fabs(x);
            if (t.settings.log_level != 0) std::fprintf(t.out, "\nmaxel=%f", double{maxel});
        }
    }
    m.maxel = maxel;
    if (t.settings.log_level >= 3)
        std::fprintf(t.out, "\n\tcom=%d\tlu=%d\tlambda=%g", i, j, double{c});
}

void print_statistics(const trainer& t) {
    const committee_model& m = t.model;
    long long tlus = (long long)m.tlu_total;
    std::fprintf(t.out, "\nnumber of committees:\t%d", m.committee_count);
    std::fprintf(t.out, "\nnumber of tlu's total:\t%lld", tlus);
    std::fprintf(t.out, "\nnumber of elements:\t%lld", tlus * m.element_count);
    std::fprintf(t.out, "\nnumber of connections:\t%lld", (long long)count_connections(m));
    std::fprintf(t.out, "\n");
    std::fprintf(t.out, "\nnumber of passes thru file: %lld", (long long)t.state.pass_count);
    std::fprintf(t.out, "\nnumber of patterns in file: %lld", (long long)t.reader.pattern_count);
    std::fprintf(t.out, "\nnumber of mis-recognitions: %lld", (long long)t.state.misrecognitions);
    std::fprintf(t.out, "\nnumber of tlu adjustments:  %lld", (long long)t.state.adjustments);
    std::fprintf(t.out, "\nmaximum element magnitude:  %f", double{m.maxel});
    std::fprintf(t.out, "\n");
}
