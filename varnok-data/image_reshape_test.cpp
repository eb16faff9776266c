/*
 * Runs hand-worked crops and pools through reshaped_shape and then reshape_image, the order
 * callers need since the first gives the size of the second's output. A second table covers
 * options that leave no image, where only the shape function is called.
 */
#include "image_reshape.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

std::vector<float> counting(int64_t n) {
    // Each value equals its own index, so a wrong offset in a block shows up directly in the
    // expected numbers.
    std::vector<float> v(n);
    std::iota(v.begin(), v.end(), 0.0f);
    return v;
}

}  // namespace

// Each case worked by hand; images count 0, 1, 2, ... row after row unless given.
TEST(ImageReshape, CropThenPoolTakesEachBlocksMeanRoundedDown) {
    struct {
        image_shape in;
        int32_t crop, pool;
        std::vector<float> image;  // empty: counting
        image_shape out;
        std::vector<float> want;
    } cases[] = {
        {{4, 4}, 0, 0, {}, {4, 4}, counting(16)},
        {{4, 4}, 1, 0, {}, {2, 2}, {5, 6, 9, 10}},
        // (0+1+4+5)/4 = 2.5, (2+3+6+7)/4 = 4.5, (8+9+12+13)/4 = 10.5, ...
        {{4, 4}, 0, 2, {}, {2, 2}, {2, 4, 10, 12}},
        // The fifth row and column are left over and dropped: (0+1+5+6)/4 = 3.
        {{5, 5}, 0, 2, {}, {2, 2}, {3, 5, 13, 15}},
        // Rows 1-3, columns 1-3 of 5 x 5: 6+7+8+11+12+13+16+17+18 = 108, / 9 = 12.
        {{5, 5}, 1, 3, {}, {1, 1}, {12}},
        // 3 x 5: the block is columns 0-2: 0+1+2+5+6+7+10+11+12 = 54, / 9 = 6.
        {{3, 5}, 0, 3, {}, {1, 1}, {6}},
        {{2, 2}, 0, 2, {1, 2, 2, 2}, {1, 1}, {1}},    // 1.75 down to 1
        {{2, 2}, 0, 2, {-1, 0, 0, 0}, {1, 1}, {-1}},  // -0.25 down to -1
        {{2, 2}, 0, 2, {255, 255, 255, 254}, {1, 1}, {254}},
        {{1, 3}, 0, 0, {0.5f, -0.5f, 2}, {1, 3}, {0.5f, -0.5f, 2}},
        {{1, 3}, 0, 1, {0.5f, -0.5f, 2}, {1, 3}, {0, -1, 2}},  // a 1x1 mean is rounded too
        // Rows 1-4, columns 1-2 of 6 x 4: (5+6+9+10)/4 = 7.5, (13+14+17+18)/4 = 15.5.
        {{6, 4}, 1, 2, {}, {2, 1}, {7, 15}},
    };
    for (const auto& c : cases) {
        image_shape out;
        std::string error;
        // Stops at a refused shape, because the buffer below is sized from `out`.
        ASSERT_TRUE(reshaped_shape(c.in, c.crop, c.pool, &out, &error)) << error;
        EXPECT_EQ(out.rows, c.out.rows);
        EXPECT_EQ(out.columns, c.out.columns);
        std::vector<float> image = c.image.empty() ? counting(c.in.rows * c.in.columns) : c.image;
        std::vector<float> got(out.rows * out.columns);
        reshape_image(image.data(), c.in, c.crop, c.pool, got.data());
        // Exact float comparison is sound here: results are either copied inputs or small whole
        // numbers after rounding down.
        EXPECT_EQ(got, c.want) << c.in.rows << "x" << c.in.columns << " crop " << c.crop << " pool "
                               << c.pool;
    }
}

// One side running out is enough to refuse: crop 2 turns 4 x 9 into 0 x 5, and pool 4 fits 28 rows
// but not 3 columns. In the last case a pool of 3 would fit the 4 x 4 original but not the 2 x 2
// left by the crop, so the message gives both sizes.
TEST(ImageReshape, RefusesWhatLeavesNothing) {
    struct {
        image_shape in;
        int32_t crop, pool;
        const char* message;
    } cases[] = {
        {{4, 4}, 2, 0, "--crop=2 leaves nothing of images of 4 x 4"},
        {{4, 9}, 2, 0, "--crop=2 leaves nothing of images of 4 x 9"},
        {{4, 4}, 0, 5, "--pool=5 is larger than the images of 4 x 4"},
        {{28, 3}, 0, 4, "--pool=4 is larger than the images of 28 x 3"},
        {{4, 4}, 1, 3, "--pool=3 is larger than the images of 4 x 4 cropped to 2 x 2"},
    };
    for (const auto& c : cases) {
        image_shape out;
        std::string error;
        EXPECT_FALSE(reshaped_shape(c.in, c.crop, c.pool, &out, &error));
        EXPECT_EQ(error, c.message);
    }
}
