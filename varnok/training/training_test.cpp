/*
 * Tests the correction of a single record and the text it logs, and that training refuses a file
 * whose header disagrees with the model. Each call of logged builds a new trainer from the
 * fixture's settings, model and state, so changes made between calls take effect in the next one.
 */
#include "training/training.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "training/training_fixture.h"

TEST_F(Training, CheckPatternCorrectsEachWrongBitAndPrintsTheBitsBeforeCorrection) {
    build(3, 1, 1);
    settings_.increment = 1;
    image_ = {1, 0};
    respond_to(model_, response_, image_.data());  // every sum is 0: bits 1, 1, 1, code 7
    response_.desired_bits = {1, 0, 0};
    EXPECT_EQ(logged([](trainer& t) { check_pattern(t); }), "\n\tvarnok  7\treally  1");
    EXPECT_TRUE(state_.pattern_wrong);
    // Two wrong bits, in committees 1 and 2, count as two misrecognitions but one missed record.
    EXPECT_EQ(state_.misrecognitions, 2);
    EXPECT_EQ(state_.missed, 1);
    EXPECT_EQ(response_.pattern_norm_sq, 1.0f);
    EXPECT_EQ(response_.output_bits, (std::vector<int16_t>{1, 1, 1}));
    // Level 3 swaps the missed line for maxima and corrections. The response is not formed again,
    // so the same two bits are corrected once more; maxel=2 prints once because the second
    // committee only equals it.
    settings_.log_level = 3;
    EXPECT_EQ(logged([](trainer& t) { check_pattern(t); }),
              "\nmaxel=2.000000\n\tcom=1\tlu=0\tlambda=1\n\tcom=2\tlu=0\tlambda=1");
}

TEST_F(Training, CheckPatternPrintsTheWidestCodesAsPrintCodeDoes) {
    build(16, 1, 1);
    settings_.increment = 1;
    image_ = {1, 0};
    respond_to(model_, response_, image_.data());  // every bit 1: code -1 in 16 bits
    // Only bit 15, the sign bit, is wanted, which gives -32768, the longest text a 16-bit code can
    // have.
    response_.desired_bits.assign(16, 0);
    response_.desired_bits[15] = 1;
    std::string want = "\n";
    want += capture([&](FILE* out) {
        print_code(out, "varnok ", response_.output_bits);
        print_code(out, "really ", response_.desired_bits);
    });
    EXPECT_EQ(want, "\n\tvarnok  -1\treally  -32768");
    EXPECT_EQ(logged([](trainer& t) { check_pattern(t); }), want);
}

TEST_F(Training, HeaderThatNoLongerMatchesTheModelAborts) {
    build(1, 2, 1);  // sized for 1 committee of 1 x 2 images
    const std::filesystem::path name =
        std::filesystem::temp_directory_path() / ("varnok_header_" + std::to_string(getpid()));
    FILE* file = std::fopen(name.c_str(), "w+");
    ASSERT_NE(file, nullptr);
    // Three committees against the model's one; the rows and columns agree.
    std::fputs("hdr 3 1 2\n", file);
    attach_reader(reader_, file);
    std::string message;
    logged([&](trainer& t) {
        try {
            train(t);
        } catch (const run_aborted& e) {
            message = e.what();
        }
    });
    std::fclose(file);
    std::filesystem::remove(name);
    EXPECT_EQ(message, "pattern file header changed during training!");
    // Two columns and one more element: the refused header left the model's size alone.
    EXPECT_EQ(model_.element_count, 3);
}
