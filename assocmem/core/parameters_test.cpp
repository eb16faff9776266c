/*
 * Checks the parameters screen's rules through tables of entries and expected results. Each
 * acceptance case starts from default parameters and marked memory, so the row states the full
 * outcome: message, clearing, dimensions, sizes and the two plain settings. Further tests cover
 * the limit on cells per iteration, the size check on leaving and the reading of a typed number.
 */
#include "parameters.h"

#include <gtest/gtest.h>

namespace {

// One entry and the state expected after it. `value` is an int for easy writing and is narrowed to
// 16 bits at the call, so rows have to stay within that range.
struct Case {
    int selection;
    int value;
    const char* message;  // "" when accepted
    bool cleared;         // the BAM was cleared
    int a_width, a_height, a_size, b_width, b_height, b_size;
    int cells, noise;  // each case starts from 7 and 9
};

TEST(Parameters, EachSelectionFollowsItsAcceptanceRule) {
    // The rows sit on both sides of each limit: height 16 passes and 17 fails, 144 cells pass and
    // 145 fail, 100 percent passes and 101 fails. Width 13 is accepted although 13 x 12 = 156
    // exceeds the storage. A refused dimension still expects the BAM cleared, while selections 5
    // and 6 never clear it.
    const Case cases[] = {
        {1, 13, "", true, 13, 12, 156, 12, 12, 144, 7, 9},
        {1, 0, "\nSorry. 0 is not acceptable.  Try again!", true, 12, 12, 144, 12, 12, 144, 7, 9},
        {1, 12, "", true, 12, 12, 144, 12, 12, 144, 7, 9},
        {2, 16, "", true, 12, 16, 192, 12, 12, 144, 7, 9},
        {2, 17, "\nSorry. 17 is not acceptable.  Try again!", true, 12, 12, 144, 12, 12, 144, 7, 9},
        {2, 0, "\nSorry. 0 is not acceptable.  Try again!", true, 12, 12, 144, 12, 12, 144, 7, 9},
        {3, 1, "", true, 12, 12, 144, 1, 12, 12, 7, 9},
        {3, -4, "\nSorry. -4 is not acceptable.  Try again!", true, 12, 12, 144, 12, 12, 144, 7, 9},
        {4, 1, "", true, 12, 12, 144, 12, 1, 12, 7, 9},
        {4, 32767, "\nSorry. 32767 is not acceptable.  Try again!", true, 12, 12, 144, 12, 12, 144,
         7, 9},
        {5, 144, "", false, 12, 12, 144, 12, 12, 144, 144, 9},
        {5, 0, "", false, 12, 12, 144, 12, 12, 144, 0, 9},
        {5, 145, "\nSorry. 145 is not acceptable.  Try again!", false, 12, 12, 144, 12, 12, 144, 7,
         9},
        {5, -1, "\nSorry. -1 is not acceptable.  Try again!", false, 12, 12, 144, 12, 12, 144, 7,
         9},
        {6, 100, "", false, 12, 12, 144, 12, 12, 144, 7, 100},
        {6, 0, "", false, 12, 12, 144, 12, 12, 144, 7, 0},
        {6, 101, "\nSorry. 101 is not acceptable.  Try again!", false, 12, 12, 144, 12, 12, 144, 7,
         9},
        {6, -1, "\nSorry. -1 is not acceptable.  Try again!", false, 12, 12, 144, 12, 12, 144, 7,
         9},
        {0, 5, "\nSorry, not understood.  Try again!", false, 12, 12, 144, 12, 12, 144, 7, 9},
        {8, 5, "\nSorry, not understood.  Try again!", false, 12, 12, 144, 12, 12, 144, 7, 9},
        {-49, 0, "\nSorry, not understood.  Try again!", false, 12, 12, 144, 12, 12, 144, 7, 9},
    };
    for (const Case& c : cases) {
        bam_parameters params;
        params.cells_per_iteration = 7;
        params.noise_percent = 9;
        static bam_memory memory;
        // The static memory is shared by the cases, so it is wiped and marked again each time.
        clear_memory(memory);
        // The marks sit at the far ends of the storage. After width 1 is set for B its size is 12,
        // so xty[143][143] lies outside the block in use and still has to be cleared.
        memory.vector_a[143] = memory.vector_b[0] = memory.xty[143][143] = 1;
        SCOPED_TRACE(testing::Message() << c.selection << " " << c.value);
        parameter_outcome out = choose_parameter(params, memory, c.selection, int16_t(c.value));
        EXPECT_FALSE(out.leave);
        EXPECT_EQ(out.message, c.message);
        // Counts as cleared only when all three marks are gone.
        bool cleared =
            memory.vector_a[143] == 0 && memory.vector_b[0] == 0 && memory.xty[143][143] == 0;
        EXPECT_EQ(cleared, c.cleared);
        EXPECT_EQ(params.a_width, c.a_width);
        EXPECT_EQ(params.a_height, c.a_height);
        EXPECT_EQ(params.a_size, c.a_size);
        EXPECT_EQ(params.b_width, c.b_width);
        EXPECT_EQ(params.b_height, c.b_height);
        EXPECT_EQ(params.b_size, c.b_size);
        EXPECT_EQ(params.cells_per_iteration, c.cells);
        EXPECT_EQ(params.noise_percent, c.noise);
    }
}

TEST(Parameters, CellsPerIterationMayReachTheLargerSize) {
    bam_parameters params;
    static bam_memory memory;
    params.b_width = 1;
    params.b_height = 3;
    // Selection 5 does not recompute the sizes, so the test keeps b_size in step by hand. A still
    // has its default 144, which lets 144 pass although B has 3 cells.
    params.b_size = 3;
    EXPECT_EQ(choose_parameter(params, memory, 5, 144).message, "");
    EXPECT_EQ(params.cells_per_iteration, 144);
    params.a_width = 2;
    // 2 x 12 = 24 is now the larger size, so 25 fails against both and 24 just passes.
    params.a_size = 24;
    EXPECT_EQ(choose_parameter(params, memory, 5, 25).message,
              "\nSorry. 25 is not acceptable.  Try again!");
    EXPECT_EQ(choose_parameter(params, memory, 5, 24).message, "");
}

TEST(Parameters, LeavingIsRefusedWhileASizeExceedsTheStorage) {
    struct Case {
        int aw, ah, bw, bh;
        const char* message;
    } cases[] = {
        {12, 12, 12, 12, ""},
        {144, 1, 1, 1, ""},
        {13, 12, 12, 12,
         "\nSorry. 13 x 12 yields an A array size of 156.\nThis is too large.  Try again!"},
        {12, 12, 10, 16,
         "\nSorry. 10 x 16 yields a B array size of 160.\nThis is too large.  Try again!"},
        {32767, 16, 32767, 16,
         "\nSorry. 32767 x 16 yields an A array size of 524272.\nThis is too large.  Try again!"},
    };
    for (const Case& c : cases) {
        bam_parameters params;
        params.a_width = int16_t(c.aw);
        params.a_height = int16_t(c.ah);
        params.b_width = int16_t(c.bw);
        params.b_height = int16_t(c.bh);
        params.a_size = params.b_size = 1;  // stale sizes are recomputed on leaving
        static bam_memory memory;
        memory.xty[0][0] = 3;
        // The 99 has no effect: selection 7 does not use the typed value.
        parameter_outcome out = choose_parameter(params, memory, 7, 99);
        EXPECT_EQ(out.message, c.message);
        // A silent refusal or a message on leaving would both fail here, since an empty message
        // and permission to leave go together.
        EXPECT_EQ(out.leave, c.message[0] == '\0');
        EXPECT_EQ(params.a_size, c.aw * c.ah);
        EXPECT_EQ(params.b_size, c.bw * c.bh);
        EXPECT_EQ(memory.xty[0][0], 3);  // leaving never clears
    }
}

TEST(Parameters, TypedValueReadsTheLeadingNumberOfTheLine) {
    // 500 digits are far more than a 64-bit integer holds, so the number must be kept from
    // overflowing while it is built up. The string has to outlive the table, which stores a
    // pointer into it.
    const std::string nines(500, '9');
    // Reading stops at the first character that is no digit, so " 12 34" gives 12 and "7x" gives
    // 7. A plus sign is not accepted as a sign, so "+3" gives 0.
    struct Case {
        const char* line;
        int value;
    } cases[] = {
        {"16", 16},
        {"  -5", -5},
        {" 12 34", 12},
        {"7x", 7},
        {"", 0},
        {"abc", 0},
        {"-", 0},
        {"+3", 0},
        {"40000", 32767},
        {"-40000", -32768},
        {nines.c_str(), 32767},
    };
    for (const Case& c : cases) EXPECT_EQ(typed_value(c.line), c.value) << c.line;
}

}  // namespace
