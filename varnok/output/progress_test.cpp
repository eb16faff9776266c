/*
 * Pins the exact text of a progress line, and what reaches the stream when lines overwrite each
 * other and when they do not.
 */
#include "output/progress.h"

#include <gtest/gtest.h>

#include "io/file_test_support.h"

TEST(Progress, LineGivesPassMissesShareAndSeconds) {
    EXPECT_EQ(progress_line(12, 1400, 60000, 95.34),
              "pass 12: missed 1400 of 60000 records (2.33%), 95.3 s");
    // No records give a share of 0.00%, not a division by zero.
    EXPECT_EQ(progress_line(1, 0, 0, 0), "pass 1: missed 0 of 0 records (0.00%), 0.0 s");
}

TEST(Progress, OnATerminalEachLineOverwritesTheOneBefore) {
    std::string shown = capture([](FILE* err) {
        progress_display d{err, true};
        show_progress(d, "pass 9: long line");
        show_progress(d, "pass 10: short");
        show_progress(d, "pass 11: a longer line");
        end_progress(d);
    });
    // The second line has 14 characters against 17 before it, so three blanks cover the rest; the
    // longer third needs none.
    EXPECT_EQ(shown, "\rpass 9: long line\rpass 10: short   \rpass 11: a longer line\n");
    std::string logged = capture([](FILE* err) {
        progress_display d{err, false};
        show_progress(d, "pass 1: a");
        show_progress(d, "pass 2: b");
        end_progress(d);
    });
    EXPECT_EQ(logged, "pass 1: a\npass 2: b\n");
}
