/*
 * Holds the kernel sets from kernel_sets() to the plain loops, bit for bit: sums of one image, of
 * a batch, of listed TLUs or groups, then corrections and votes. Random data from fixed seeds goes
 * through the plain loop first and through the kernels after it, and memcmp compares floats as
 * bits, so 0 and -0 differ while equal NaNs match. Weights lie as (group, element, lane) and most
 * sums as (image, lane). One test pins the plain loop itself to sums worked by hand, since the
 * others rest on it.
 */
#include "kernels/tlu_sums.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "io/file_test_support.h"
#include "model/committee.h"
#include "model/test_support.h"
#include "threads/worker_pool.h"

// For each shape the plain loop fills one table, `want`, and the sweeps below are all compared
// with it. The generator is seeded anew for each kernel set, so every set meets the same weights
// and images.
TEST(TluSums, EveryKernelOnEveryThreadCountGivesThePlainLoopsBitsOnManyShapes) {
    for (const tlu_kernels& k : kernel_sets()) {
        SCOPED_TRACE(k.name);
        std::mt19937 rng(1986);
        // The TLU totals either fill their last group or leave padding: with 16 lanes to a group,
        // 1 x 31 TLUs take 2 groups with one lane over, while 16 x 31 fill 31 groups exactly. The
        // element counts include 1, where no value is read at all and each sum is 0.
        struct {
            int committees, tlus;
            int32_t elements;
        } shapes[] = {
            {1, 1, 2},    {1, 1, 1},   {1, 31, 197}, {4, 31, 197}, {4, 31, 785},
            {16, 3, 50},  {16, 5, 17}, {3, 65, 33},  {2, 64, 9},   {1, 63, 100},
            {7, 13, 301}, {16, 31, 5}, {2, 9, 11},
        };
        // Marks a lane as not written. Output buffers start at -1, and a lane outside the request
        // must still hold exactly these bits afterwards.
        const float minus_one = -1;
        for (const auto& s : shapes) {
            size_t groups = (size_t(s.committees) * s.tlus + group_lanes - 1) / group_lanes;
            const size_t lanes = groups * group_lanes;
            // Whole groups are filled, padding lanes included, so the sums of padding lanes are
            // compared like any others.
            std::vector<float> weights(groups * s.elements * group_lanes);
            for (float& w : weights) w = random_value(rng);
            // The last value of each pattern is never read: the reader leaves it 0.
            std::vector<std::vector<float>> patterns(batch_images, std::vector<float>(s.elements));
            const float* rows[batch_images];
            std::vector<float> want(batch_images * lanes);
            for (int i = 0; i < batch_images; ++i) {
                // The last value is random here too, so a kernel that read it would arrive at a
                // different sum.
                for (float& p : patterns[i]) p = random_value(rng);
                rows[i] = patterns[i].data();
                plain_sums_of_all_tlus(weights.data(), rows[i], s.elements, groups,
                                       &want[i * lanes]);
            }
            // Holds one value per image for each element except the last, which is why a shape
            // with 1 element leaves it empty.
            std::vector<float> columns((s.elements - 1) * batch_images);
            transpose_batch(rows, s.elements, columns.data());
            // The stale TLUs of a batch, or those corrected for one record: from one to several
            // sweeps of as many as a sweep takes at once.
            std::vector<size_t> tlus;
            // The list grows by one TLU a turn, from 1 to 40, in no sorted order. It may repeat
            // itself: with 16 lanes the steps run 0, 5, 8, 13 and then 0 again, so kernels have to
            // accept duplicates.
            for (size_t t = 0; tlus.size() < 40; t = (t * 7 + 5) % lanes) {
                tlus.push_back(t);
                std::vector<float> some(tlus.size() * batch_images, -1);
                // The result lies by list position first and image second, so the sum of list
                // entry c for image i is at c * batch_images + i, whereas `want` has the image
                // first.
                k.sums_of_tlus(weights.data(), tlus.data(), tlus.size(), columns.data(), s.elements,
                               some.data());
                for (size_t c = 0; c < tlus.size(); ++c)
                    for (int i = 0; i < batch_images; ++i)
                        EXPECT_EQ(std::memcmp(&some[c * batch_images + i],
                                              &want[i * lanes + tlus[c]], sizeof(float)),
                                  0)
                            << tlus.size() << " TLUs, TLU " << tlus[c];
                // Two batches at once, the second the same images the other way round.
                {
                    // Reversing the images gives the second batch other columns while its sums can
                    // still be looked up in `want`.
                    const float* reversed[batch_images];
                    for (int i = 0; i < batch_images; ++i) reversed[i] = rows[batch_images - 1 - i];
                    std::vector<float> next_columns((s.elements - 1) * batch_images);
                    transpose_batch(reversed, s.elements, next_columns.data());
                    std::vector<float> pair(2 * batch_images * lanes, -1);
                    // The two batches share one output: the first fills rows 0 to batch_images - 1
                    // and the second the rows after them, each row `lanes` floats long.
                    k.pair_sums_into_rows(weights.data(), tlus.data(), tlus.size(), columns.data(),
                                          next_columns.data(), s.elements, pair.data(), lanes);
                    for (int i = 0; i < 2 * batch_images; ++i)
                        for (size_t t = 0; t < lanes; ++t) {
                            // Undoes the reversal for the second half. Row batch_images holds the
                            // last image, batch_images - 1, and the final row holds image 0.
                            const int image = i < batch_images ? i : 2 * batch_images - 1 - i;
                            const bool in = std::find(tlus.begin(), tlus.end(), t) != tlus.end();
                            ASSERT_EQ(std::memcmp(&pair[i * lanes + t],
                                                  in ? &want[image * lanes + t] : &minus_one,
                                                  sizeof(float)),
                                      0)
                                << tlus.size() << " TLUs of two batches, TLU " << t << ", row "
                                << i;
                        }
                }
                // Into rows, for all the batch's images or its first few: nothing else written.
                for (int images : {batch_images, 5}) {
                    // This `rows` is the output buffer and hides the array of image pointers until
                    // the loop ends.
                    std::vector<float> rows(batch_images * lanes, -1);
                    k.sums_into_rows(weights.data(), tlus.data(), tlus.size(), columns.data(),
                                     s.elements, rows.data(), lanes, images);
                    for (int i = 0; i < batch_images; ++i)
                        for (size_t t = 0; t < lanes; ++t) {
                            // A lane counts as written when its image is among the first `images`
                            // and its TLU is in the list; anything else must still be -1.
                            const bool in =
                                i < images && std::find(tlus.begin(), tlus.end(), t) != tlus.end();
                            ASSERT_EQ(
                                std::memcmp(&rows[i * lanes + t],
                                            in ? &want[i * lanes + t] : &minus_one, sizeof(float)),
                                0)
                                << tlus.size() << " TLUs into rows of " << images << " images, TLU "
                                << t << ", image " << i;
                        }
                }
            }
            {
                const tlu_kernels& kernel = k;
                std::vector<float> got(lanes, -1), batch(batch_images * lanes, -1);
                // The single kernel takes the image as it lies, not transposed, and must match the
                // first row of `want`.
                kernel.single(weights.data(), rows[0], s.elements, groups, got.data());
                EXPECT_EQ(std::memcmp(got.data(), want.data(), lanes * sizeof(float)), 0)
                    << kernel.name << " shape " << s.committees << "x" << s.tlus << "x"
                    << s.elements;
                // The 0 and `groups` before the output give the range of groups to sum, here all
                // of them. Splitting that range is what lets several threads share a batch.
                kernel.batch(weights.data(), columns.data(), s.elements, groups, 0, groups,
                             batch.data());
                EXPECT_EQ(std::memcmp(batch.data(), want.data(), want.size() * sizeof(float)), 0)
                    << kernel.name << " batch, shape " << s.committees << "x" << s.tlus << "x"
                    << s.elements;
                // Groups listed alone, a few and all in any order: only their lanes are written.
                std::vector<std::vector<uint32_t>> lists = {{}, {uint32_t(groups - 1)}};
                std::vector<uint32_t> odd, all;
                // Walks the groups downwards and puts the odd ones in a list of their own. With 4
                // groups `odd` becomes 3, 1 and `all` becomes 2, 0, 3, 1 once the odd ones are
                // appended; with 1 group `odd` stays empty.
                for (size_t g = groups; g-- > 0;) (g % 2 ? odd : all).push_back(uint32_t(g));
                all.insert(all.end(), odd.begin(), odd.end());
                lists.push_back(odd);
                lists.push_back(all);
                for (const std::vector<uint32_t>& list : lists) {
                    for (int threads : {1, 3}) {
                        worker_pool pool;
                        // The calling thread counts as one of the threads, so for 1 thread no
                        // worker is started and the work has to be done by the caller.
                        start_workers(pool, threads - 1);
                        std::vector<float> listed(batch_images * lanes, -1);
                        pool_listed(pool, kernel.listed, weights.data(), columns.data(), s.elements,
                                    groups, list.data(), list.size(), listed.data());
                        for (size_t t = 0; t < lanes; ++t) {
                            // Lists name groups, not lanes, so a lane is looked up by the group it
                            // falls in.
                            const bool in = std::find(list.begin(), list.end(),
                                                      uint32_t(t / group_lanes)) != list.end();
                            for (int i = 0; i < batch_images; ++i)
                                ASSERT_EQ(std::memcmp(&listed[i * lanes + t],
                                                      in ? &want[i * lanes + t] : &minus_one,
                                                      sizeof(float)),
                                          0)
                                    << kernel.name << " listed " << list.size() << " of " << groups
                                    << " groups on " << threads << " threads, lane " << t;
                        }
                    }
                }
                // The smallest shapes have a single group, so here there are also more threads
                // than groups to hand out.
                for (int threads : {2, 3, 5}) {
                    worker_pool pool;
                    start_workers(pool, threads - 1);
                    std::vector<float> split(batch_images * lanes, -1);
                    // Repeats the job on the same pool, so workers have to take up new work after
                    // finishing a round. The comparison comes after the third round.
                    for (int round = 0; round < 3; ++round)
                        pool_batch(pool, kernel.batch, weights.data(), columns.data(), s.elements,
                                   groups, split.data());
                    EXPECT_EQ(std::memcmp(split.data(), want.data(), want.size() * sizeof(float)),
                              0)
                        << kernel.name << " on " << threads << " threads, shape " << s.committees
                        << "x" << s.tlus << "x" << s.elements;
                }
            }
        }
    }
}

// Compares a correction that forms the batch's sums in the same sweep with the plain sequence of
// moving the weights and then summing. The moved weights, the sums and the returned maximum all
// have to agree.
TEST(TluSums, CorrectionWithItsSumsMovesAndSumsAsTheStepsOneAfterTheOther) {
    for (const tlu_kernels& k : kernel_sets()) {
        SCOPED_TRACE(k.name);
        std::mt19937 rng(2024);
        // Element counts of 1, 2, 5, 6, 7 and 9 leave different remainders for a kernel that takes
        // several elements at a time. The case with a maximum of 1e30 starts so high that a moved
        // weight must exceed it to change the result.
        struct {
            size_t groups;
            int32_t elements;
            size_t tlu;
            float maxel;
        } cases[] = {{1, 1, 0, 0}, {1, 2, 15, 0}, {3, 197, 37, 0}, {2, 50, 16, 1e30f}, {1, 9, 3, 0},
                     {1, 5, 7, 0}, {1, 6, 8, 0},  {1, 7, 9, 0},    {2, 785, 20, 0}};
        for (const auto& c : cases) {
            std::vector<float> weights(c.groups * c.elements * group_lanes), pattern(c.elements);
            for (float& w : weights) w = random_value(rng);
            for (float& p : pattern) p = random_value(rng);
            // With 0 here the correction leaves the last weight where it is, yet that weight still
            // takes part in the maximum, because the loop below runs over all the elements.
            pattern.back() = 0;
            // Plants a NaN in element 2 of the TLU. Its place is (group * elements + element) *
            // lanes + lane: for TLU 37 with 197 elements that is group 2, lane 5, so (2 * 197 + 2)
            // * 16 + 5 = 6341. The NaN must reach the sums but not the maximum.
            if (c.elements > 3)
                weights[(c.tlu / group_lanes * c.elements + 2) * group_lanes +
                        c.tlu % group_lanes] = std::nanf("");
            std::vector<std::vector<float>> images(batch_images, std::vector<float>(c.elements));
            const float* rows[batch_images];
            for (int i = 0; i < batch_images; ++i) {
                for (float& p : images[i]) p = random_value(rng);
                rows[i] = images[i].data();
            }
            std::vector<float> columns((c.elements - 1) * batch_images);
            transpose_batch(rows, c.elements, columns.data());
            const float coefficient = random_value(rng);
            // One step after the other: the correction, then the TLU's sums.
            std::vector<float> want = weights;
            float want_maxel = c.maxel;
            // Inside this loop `k` is the element and hides the kernel set of the same name.
            for (int32_t k = 0; k < c.elements; ++k) {
                float& x = want[(c.tlu / group_lanes * c.elements + k) * group_lanes +
                                c.tlu % group_lanes];
                x = x - coefficient * pattern[k];
                // A comparison with NaN is false, so the planted weight is passed over and the
                // maximum stays an ordinary number that EXPECT_EQ can compare.
                if (std::fabs(x) > want_maxel) want_maxel = std::fabs(x);
            }
            float want_sums[batch_images], sums[batch_images];
            // The sums are taken from the corrected weights; a kernel that summed the old ones
            // would fail here.
            for (int i = 0; i < batch_images; ++i)
                want_sums[i] = plain_tlu_sum(want.data(), c.tlu, rows[i], c.elements);
            // Has to be copied before the next call, which changes `weights` in place.
            std::vector<float> moved = weights;
            float maxel = k.correct_and_sum(weights.data(), c.tlu, c.elements, coefficient,
                                            pattern.data(), c.maxel, columns.data(), sums);
            // The whole array is compared, so the other TLUs of the group, which share its memory,
            // must be unchanged.
            EXPECT_EQ(std::memcmp(weights.data(), want.data(), want.size() * sizeof(float)), 0)
                << c.elements;
            EXPECT_EQ(std::memcmp(sums, want_sums, sizeof sums), 0) << c.elements;
            EXPECT_EQ(maxel, want_maxel) << c.elements;
            // The move alone, as the correction without the batch's sums.
            maxel = k.move_weights(moved.data(), c.tlu, c.elements, coefficient, pattern.data(),
                                   c.maxel);
            EXPECT_EQ(std::memcmp(moved.data(), want.data(), want.size() * sizeof(float)), 0)
                << c.elements;
            EXPECT_EQ(maxel, want_maxel) << c.elements;
        }
    }
}

TEST(TluSums, PlainLoopAddsEachTluInElementOrder) {
    // One group; TLU 0 holds 1e8, 1, -1e8: in order the 1 is lost to rounding.
    std::vector<float> weights(4 * group_lanes, 0), pattern{1, 1, 1, 9}, sums(group_lanes);
    weights[0 * group_lanes] = 1e8f;
    weights[1 * group_lanes] = 1;
    weights[2 * group_lanes] = -1e8f;
    // TLU 5 shows that the last value is left out: its sum is 2 * 1 = 2, where reading the 9 would
    // give 2 + 9 = 11.
    weights[2 * group_lanes + 5] = 2;
    weights[3 * group_lanes + 5] = 1;  // the last weight meets the value 0, never the 9
    plain_sums_of_all_tlus(weights.data(), pattern.data(), 4, 1, sums.data());
    EXPECT_EQ(sums[0], 0.0f);
    EXPECT_EQ(sums[5], 2.0f);
    // A kernel that regrouped the additions of TLU 0, say as (1e8 - 1e8) + 1, would give 1 instead
    // of 0.
    for (const tlu_kernels& kernel : kernel_sets()) {
        kernel.single(weights.data(), pattern.data(), 4, 1, sums.data());
        EXPECT_EQ(sums[0], 0.0f);
        EXPECT_EQ(sums[5], 2.0f);
    }
}

// Runs the same weights and image through two whole models, one with the kernels chosen for it and
// one with the plain loop. Each has 5 * 27 = 135 TLUs of 3 * 11 + 1 = 34 elements, in 9 groups.
TEST(TluSums, RespondGivesTheSameSumsAndVotesEitherWay) {
    std::mt19937 rng(7);
    committee_model fast, plain;
    for (committee_model* m : {&fast, &plain}) {
        m->committee_count = 5;
        m->row_count = 3;
        m->column_count = 11;
        // Must be set before building, because sizing a model picks the fastest kernels only when
        // none are set.
        if (m == &plain) m->kernels = &plain_kernels();
        capture([&](FILE* out) { build_committees(*m, 27, 0, out); });
    }
    // This also gives random weights to the 9 padding lanes past TLU 135, so votes that counted
    // them could differ from the plain ones.
    for (size_t i = 0; i < fast.weights.size(); ++i)
        fast.weights[i] = plain.weights[i] = random_value(rng);
    committee_response f, p;
    size_response(fast, &f);
    size_response(plain, &p);
    std::vector<float> image(size_t(fast.element_count), 0.0f);  // its last element stays 0
    for (int32_t k = 0; k + 1 < fast.element_count; ++k) image[size_t(k)] = random_value(rng);
    respond_to(fast, f, image.data());
    respond_to(plain, p, image.data());
    // Compares the sums of real TLUs; those of the padding lanes are left out.
    EXPECT_EQ(std::memcmp(f.sums.data(), p.sums.data(), fast.tlu_total * sizeof(float)), 0);
    EXPECT_EQ(f.votes, p.votes);
    EXPECT_EQ(f.output_bits, p.output_bits);
}

// The sums are drawn from values where a shortcut would go wrong: the sign bit alone misjudges -0
// and a NaN without a sign, and treating tiny numbers as 0 misjudges -1e-40.
TEST(TluSums, EveryKernelVotesAsSignOfDoes) {
    // Zero and minus zero vote +1, NaN and everything below 0 -1.
    const float specials[] = {0.0f,    -0.0f,         1.0f,           -1.0f,    1e-40f,
                              -1e-40f, std::nanf(""), -std::nanf(""), INFINITY, -INFINITY};
    std::mt19937 rng(3);
    const size_t groups = 7, lanes = groups * group_lanes;
    std::vector<float> sums(lanes);
    for (float& x : sums) x = specials[rng() % 10];
    for (const tlu_kernels& kernel : kernel_sets()) {
        // The bits alone: no committee.
        std::vector<uint64_t> bits((groups + 3) / 4, ~uint64_t{0});
        // With 0 committees and no vote buffer the call just packs the signs into bits. The words
        // start as all ones, so bits left over from before would show.
        kernel.committee_votes(sums.data(), groups, 1, 0, bits.data(), nullptr);
        // Ranges start and end on both sides of a word boundary: first 63 with count 2 takes the
        // last bit of one word and the first of the next.
        for (size_t first : {size_t{0}, size_t{1}, size_t{15}, size_t{63}, size_t{64}, size_t{70}})
            for (size_t count : {size_t{1}, size_t{2}, size_t{31}, size_t{49}, lanes - first}) {
                // There are 7 * 16 = 112 lanes, so 49 TLUs from 70 on would run past the end.
                if (first + count > lanes) continue;
                int want = 0;
                for (size_t t = first; t < first + count; ++t) want += sign_of(sums[t]);
                EXPECT_EQ(kernel.bit_votes(bits.data(), first, count), want)
                    << kernel.name << " TLUs " << first << " + " << count;
            }
        // Every committee's vote at once, for committees across words and within one.
        for (size_t tlus : {size_t{1}, size_t{5}, size_t{31}, size_t{37}, size_t{64}, lanes}) {
            // Committees lie one after the other with no padding between them. With 37 TLUs there
            // are 3, the second covering TLUs 37 to 73 and so crossing the word boundary at 64;
            // the one lane left over belongs to none.
            const int committees = int(lanes / tlus);
            std::vector<uint64_t> scratch((groups + 3) / 4, ~uint64_t{0});
            // The extra element at the end keeps its 99 unless the kernel writes past the last
            // committee.
            std::vector<int16_t> votes(size_t(committees) + 1, 99);
            kernel.committee_votes(sums.data(), groups, tlus, committees, scratch.data(),
                                   votes.data());
            // The packed bits must not depend on how the lanes are divided into committees.
            EXPECT_EQ(scratch, bits) << kernel.name;
            for (int i = 0; i < committees; ++i) {
                int want = 0;
                for (size_t t = size_t(i) * tlus; t < size_t(i + 1) * tlus; ++t)
                    want += sign_of(sums[t]);
                EXPECT_EQ(votes[size_t(i)], want)
                    << kernel.name << " committee " << i << " of " << tlus << " TLUs";
            }
            EXPECT_EQ(votes[size_t(committees)], 99) << kernel.name;
        }
    }
}
