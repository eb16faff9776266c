#include "training/training_batch.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "io/file_test_support.h"
#include "model/test_support.h"

namespace {

// Two committees of three TLUs over 1 x 4 images, with a batch of eight records formed and
// the first `taken` of them taken.
class TrainingBatch : public testing::Test {
  protected:
    void SetUp() override {
        model_.committee_count = 2;
        model_.row_count = 1;
        model_.column_count = 4;
        capture([&](FILE* out) { build_committees(model_, 3, 0, out); });
        std::mt19937 rng(17);
        for (size_t t = 0; t < model_.tlu_total; ++t)
            for (int32_t k = 0; k < model_.element_count; ++k)
                weight(model_, t, k) = random_value(rng);
        images_.assign(batch_images, std::vector<float>(model_.element_count, 0.0f));
        for (int i = 0; i < batch_images; ++i) {
            for (int32_t k = 0; k + 1 < model_.element_count; ++k)
                images_[i][k] = random_value(rng);
            batch_.images[i] = images_[i].data();
        }
        const float* upcoming[batch_images] = {};
        form_batch(batch_, model_, upcoming);
        batch_.count = batch_images;
        batch_.next = taken;
    }
    float sum_of(size_t tlu, int record) const {
        return plain_tlu_sum(model_.weights.data(), tlu, images_[record].data(),
                             model_.element_count);
    }
    float batch_sum(size_t tlu, int record) const {
        return batch_.sums[size_t(record) * model_.groups * group_lanes + tlu];
    }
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
    batch_.corrected.push_back(2);
    batch_.fresh.push_back({2, {}});
    model_.maxel = model_.kernels->correct_and_sum(model_.weights.data(), 2, model_.element_count,
                                                   0.25f, images_[taken - 1].data(), model_.maxel,
                                                   batch_.columns.data(), batch_.fresh.back().sums);
    refresh_batch(batch_, model_);
    // Each TLU formed once: the fresh one is taken as it is, the others formed again.
    EXPECT_EQ(batch_.corrected, (std::vector<size_t>{1, 4}));
    for (size_t tlu = 0; tlu < model_.tlu_total; ++tlu) {
        const bool moved = tlu == 1 || tlu == 2 || tlu == 4;
        for (int j = 0; j < batch_images; ++j) {
            const float old = before[size_t(j) * model_.groups * group_lanes + tlu];
            // Records taken already keep their sums; so do the TLUs no correction moved.
            const float want = j >= taken && moved ? sum_of(tlu, j) : old;
            EXPECT_EQ(batch_sum(tlu, j), want) << "TLU " << tlu << ", record " << j;
        }
    }
}

TEST_F(TrainingBatch, RefreshAfterTheLastRecordChangesNothing) {
    batch_.next = batch_.count;
    std::vector<float> before = batch_.sums;
    for (int32_t k = 0; k < model_.element_count; ++k) weight(model_, 0, k) += 1;
    batch_.corrected = {0, 0};
    refresh_batch(batch_, model_);
    EXPECT_EQ(batch_.sums, before);
}

namespace {

// A training file of `records` random images of 1 x 4 values, written over `file`.
void write_records(FILE* file, int records, std::mt19937& rng) {
    std::rewind(file);
    if (ftruncate(fileno(file), 0) != 0) std::abort();
    std::fprintf(file, "hdr 3 1 4\n");
    for (int r = 0; r < records; ++r) {
        for (int k = 0; k < 4; ++k) std::fprintf(file, "%d ", int(rng() % 512) - 256);
        std::fprintf(file, "%d\n", r % 8);
    }
    std::fflush(file);
}

}  // namespace

TEST(KeptSums, EverySumHandedOutIsThePlainLoopsForTheWeightsOfTheMoment) {
    // 3 committees of 13 TLUs (3 groups) over 200 records, corrected as training would:
    // now a TLU or two, now most of a group, sometimes with the fused correction's sums.
    // Passes end early now and then, and the file is written anew once, with other records.
    const uint64_t cache_bytes = 200 * (5 * sizeof(float) + sizeof(int16_t));
    const uint64_t chunk_bytes = kept_sums::chunk_records * (48 * sizeof(float) + 8);
    struct {
        uint64_t budget;
        size_t chunks;  // of kept sums at the end
        int threads;    // on more than one, whole groups go to the workers, fewer TLUs alone
    } budgets[] = {{1 << 20, 3, 1},
                   {cache_bytes + 2 * chunk_bytes, 2, 1},
                   {cache_bytes + 100, 0, 1},
                   {1 << 20, 3, 3},
                   {cache_bytes + 2 * chunk_bytes, 2, 3}};
    for (const auto& b : budgets) {
        std::mt19937 rng(7);
        committee_model model;
        model.committee_count = 3;
        model.row_count = 1;
        model.column_count = 4;
        capture([&](FILE* out) { build_committees(model, 13, 0, out); });
        for (float& w : model.weights) w = float(int(rng() % 64) - 32);
        FILE* file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        write_records(file, 200, rng);
        pattern_reader reader;
        attach_reader(reader, file);
        limit_cache(reader, b.budget);
        reader.cache.read_ahead = batch_images;
        pattern_record parsed;
        size_record(parsed, model.element_count);
        training_batch batch;
        batch.threads = b.threads;
        int64_t checked = 0;
        for (int pass = 0; pass < 8; ++pass) {
            if (pass == 5) write_records(file, 190, rng);
            pattern_header header;
            ASSERT_TRUE(read_header(reader, header));
            empty_batch(batch);
            training_record record;
            for (int r = 0; next_training_record(reader, parsed, &record); ++r) {
                if (pass == 3 && r == 77) break;  // as -o ends a pass
                const float* sums = batch_sums_for(batch, model, reader.cache, record);
                ASSERT_NE(sums, nullptr);
                for (size_t t = 0; t < model.groups * group_lanes; ++t) {
                    const float want =
                        plain_tlu_sum(model.weights.data(), t, record.image, model.element_count);
                    ASSERT_EQ(std::memcmp(&sums[t], &want, sizeof want), 0)
                        << b.threads << " threads, budget " << b.budget << ", pass " << pass
                        << ", record " << r << ", TLU " << t;
                }
                ++checked;
                batch.corrected.clear();
                batch.fresh.clear();
                const unsigned kind = rng() % 32;
                if (kind >= 3) continue;  // answered right
                const size_t group = rng() % model.groups;
                const size_t moved = kind == 0 ? 12 : 1 + rng() % 2;
                for (size_t m = 0; m < moved; ++m) {
                    const size_t tlu = group * group_lanes + rng() % group_lanes;
                    if (kind == 2 && m + 1 == moved && batch.next < batch.count) {
                        batch.fresh.push_back({tlu, {}});
                        model.maxel = model.kernels->correct_and_sum(
                            model.weights.data(), tlu, model.element_count, 0.5f, record.image,
                            model.maxel, batch.columns.data(), batch.fresh.back().sums);
                    } else {
                        for (int32_t k = 0; k < model.element_count; ++k)
                            weight(model, tlu, k) -= record.image[k] * 0.25f;
                    }
                    batch.corrected.push_back(tlu);
                }
                refresh_batch(batch, model);
            }
        }
        EXPECT_EQ(checked, 200 * 4 + 77 + 190 * 3);
        EXPECT_EQ(batch.kept.chunks.size(), b.chunks) << "budget " << b.budget;
        std::fclose(file);
    }
}
