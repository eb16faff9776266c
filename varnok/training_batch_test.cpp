#include "training_batch.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "test_support.h"

namespace {

// Two committees of three TLUs over 1 x 4 images, with a batch of eight records formed and
// the first `taken` of them taken.
class TrainingBatch : public testing::Test {
  protected:
    // The order matters: the committees are built before their weights are filled, and weights and
    // images both stand before `form_batch` reads them. The batch borrows pointers into `images_`,
    // so those vectors must not be resized afterwards.
    void SetUp() override {
        model_.committee_count = 2;
        model_.row_count = 1;
        model_.column_count = 4;
        capture([&](FILE* out) { build_committees(model_, 3, 0, out); });
        std::mt19937 rng(17);
        for (size_t t = 0; t < model_.tlu_total; ++t)
            for (int32_t k = 0; k < model_.element_count; ++k)
                weight(model_, t, k) = random_value(rng);
        // The loop below stops one short of `element_count`, so each image's last element stays 0.
        // The batch's transposed images leave that element out too.
        images_.assign(batch_images, std::vector<float>(model_.element_count, 0.0f));
        for (int i = 0; i < batch_images; ++i) {
            for (int32_t k = 0; k + 1 < model_.element_count; ++k)
                images_[i][k] = random_value(rng);
            batch_.images[i] = images_[i].data();
        }
        // All null, so there is no later batch to fetch while this one is formed.
        const float* upcoming[batch_images] = {};
        form_batch(batch_, model_, upcoming);
        batch_.count = batch_images;
        batch_.next = taken;
    }
    // Uses the weights as they are at the call, so after a correction it gives the new sum and not
    // the one the batch was formed with.
    float sum_of(size_t tlu, int record) const {
        return plain_tlu_sum(model_.weights.data(), tlu, images_[record].data(),
                             model_.element_count);
    }
    // The sums lie record by record, each row `groups * group_lanes` wide, which can be wider than
    // the number of TLUs.
    float batch_sum(size_t tlu, int record) const {
        return batch_.sums[size_t(record) * model_.groups * group_lanes + tlu];
    }
    // Records 0 to 2 count as taken, which makes record 2 the one being corrected and record 3 the
    // first whose sums must follow the weights.
    static constexpr int taken = 3;
    committee_model model_;
    training_batch batch_;
    std::vector<std::vector<float>> images_;
};

}  // namespace

TEST_F(TrainingBatch, RefreshFormsTheSumsOfCorrectedTlusAgainForTheRecordsToCome) {
    std::vector<float> before = batch_.sums;
    // TLU 4 corrected twice and TLU 1 once, by hand; TLU 2 by the fused correction.
    for (size_t tlu : {4u, 1u, 4u}) {
        for (int32_t k = 0; k < model_.element_count; ++k) weight(model_, tlu, k) -= 0.5f;
        batch_.corrected.push_back(tlu);
    }
    // A TLU corrected by the fused way is listed in both places: `corrected` says that it moved,
    // `fresh` carries its new sums.
    batch_.corrected.push_back(2);
    batch_.fresh.push_back({2, {}});
    // Corrects TLU 2 for record 2, the current one, and fills in its sums over the batch's
    // transposed images in the same call.
    model_.maxel = correct_and_sum(model_.weights.data(), 2, model_.element_count, 0.25f,
                                   images_[taken - 1].data(), model_.maxel, batch_.columns.data(),
                                   batch_.fresh.back().sums);
    refresh_batch(batch_, model_);
    // Each TLU formed once: the fresh one is taken as it is, the others formed again.
    EXPECT_EQ(batch_.corrected, (std::vector<size_t>{1, 4}));
    for (size_t tlu = 0; tlu < model_.tlu_total; ++tlu) {
        // TLUs 0, 3 and 5 are untouched, so a refresh that wrote into a neighbour's lane would
        // show up here.
        const bool moved = tlu == 1 || tlu == 2 || tlu == 4;
        for (int j = 0; j < batch_images; ++j) {
            const float old = before[size_t(j) * model_.groups * group_lanes + tlu];
            // Records taken already keep their sums; so do the TLUs no correction moved.
            const float want = j >= taken && moved ? sum_of(tlu, j) : old;
            EXPECT_EQ(batch_sum(tlu, j), want) << "TLU " << tlu << ", record " << j;
        }
    }
}

// With `next` equal to `count` no record is left to serve, so the old sums must stay although TLU
// 0 has moved and is listed twice.
TEST_F(TrainingBatch, RefreshAfterTheLastRecordChangesNothing) {
    batch_.next = batch_.count;
    std::vector<float> before = batch_.sums;
    for (int32_t k = 0; k < model_.element_count; ++k) weight(model_, 0, k) += 1;
    batch_.corrected = {0, 0};
    refresh_batch(batch_, model_);
    EXPECT_EQ(batch_.sums, before);
}
