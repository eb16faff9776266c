#include "output/validation.h"

#include <gtest/gtest.h>

#include "io/file_test_support.h"
#include "model/test_support.h"

namespace {

class Validation : public in_temp_dir {};

}  // namespace

TEST_F(Validation, TheSameCountOnAnyNumberOfThreadsAndInThePlainLoop) {
    // The sign committees answer 1 for a positive first value, 2 for a negative one, 3 for 0.
    committee_model model;
    build_sign_committees(model);
    std::string text = "hdr 2 1 3\n";
    // Known codes 0 to 2: 3 (votes +1 +1) turns to 1 or 2, a vote turned each; 1 is lower.
    int right = 0, right_known = 0;
    for (int r = 0; r < 13; ++r) {
        const int value = r % 3 - 1, answer = value > 0 ? 1 : value < 0 ? 2 : 3;
        const int code = value == 0 ? 1 : r % 4;  // 0 is never answered
        right += code == answer;
        right_known += code == (answer == 3 ? 1 : answer);
        text += std::to_string(value) + " 0 0 " + std::to_string(code) + "\n";
    }
    write_file("v.pat", text);
    validation_set set;
    load_validation("v.pat", model, 0, &set);
    ASSERT_EQ(set.codes.size(), 13u);
    answerers scratch;
    for (int threads : {1, 2, 3, 7, 20}) {
        validation_score v = validate(model, set, false, threads, &scratch);
        EXPECT_EQ(v.right, right) << threads << " threads";
        EXPECT_EQ(v.records, 13);
    }
    model.kernels = &plain_kernels();
    EXPECT_EQ(validate(model, set, false, 1, &scratch).right, right);
    model.kernels = &fastest_kernels();
    model.known_codes = {0, 1, 2};
    EXPECT_EQ(validate(model, set, true, 3, &scratch).right, right_known);
    EXPECT_NE(right_known, right);
}
