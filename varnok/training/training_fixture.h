#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "io/file_test_support.h"
#include "model/test_support.h"
#include "training/record_step.h"

// One committee of `tlus` TLUs over images of 1 x `columns`, corrections printed to a file.
class Training : public testing::Test {
  protected:
    void build(int16_t committees, int16_t columns, int tlus) {
        model_.committee_count = committees;
        model_.row_count = 1;
        model_.column_count = columns;
        capture([&](FILE* out) { build_committees(model_, tlus, 0, out); });
        size_response(model_, &response_);
        image_.assign(size_t(model_.element_count), 0.0f);
    }
    void set_sums(int committee, std::vector<float> sums, int16_t vote) {
        for (size_t j = 0; j < sums.size(); ++j)
            response_.sums[tlu_index(model_, committee, static_cast<int>(j))] = sums[j];
        response_.votes[committee] = vote;
    }
    std::vector<float> weights_of(size_t tlu) { return ::weights_of(model_, tlu); }
    // Runs `step` on a trainer answering with `response_`, whose log goes to the returned text.
    std::string logged(const std::function<void(trainer&)>& step) {
        return capture([&](FILE* out) {
            trainer t{settings_, model_, reader_, state_, out};
            t.response = response_;
            t.record.image = image_.data();
            step(t);
            response_ = t.response;
        });
    }
    run_settings settings_;
    committee_model model_;
    committee_response response_;
    std::vector<float> image_;  ///< the record the trainer answers and corrects by
    pattern_reader reader_;
    training_state state_;
};
