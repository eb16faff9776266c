/*
 * Feeds lists of lines to the layout tracker and compares three results with tables of cases:
 * whether the layout was recognised, the first faulty line and its message. track makes the calls
 * in the order the tracker needs and flattens the end state into a layout_outcome. One table has
 * training files with a header and codes, the other has remembering files with neither.
 */
#include "layout_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct layout_outcome {
    bool checked;
    int64_t fault_line;  // 0: none
    std::string fault;
};

// The lines fed one by one, as check reads them.
layout_outcome track(const std::vector<std::string>& lines, bool images_only = false,
                     int64_t rows = 0, int64_t columns = 0) {
    layout_tracker t;
    start_layout(t, images_only, rows, columns);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i == 1 && !images_only) size_layout(t, 2, 3);  // the header "hdr 2 2 3" read
        observe_line(t, int64_t(i) + 1, lines[i]);
    }
    bool checked = end_layout(t);
    return {checked, t.broken ? t.fault.line : 0, t.broken ? t.fault.text : ""};
}

const std::vector<std::string> written = {"hdr 2 2 3", "1 0 1", "0 1 0", "2",
                                          "0 1 1",     "1 1 0", "1"};

// `written` with line `number` (from 1) replaced.
std::vector<std::string> with(int number, const std::string& text) {
    std::vector<std::string> lines = written;
    lines[size_t(number) - 1] = text;
    return lines;
}

}  // namespace

TEST(LayoutCheck, TrainingFilesOnATableOfCases) {
    struct {
        const char* what;
        std::vector<std::string> lines;
        layout_outcome want;
    } cases[] = {
        {"as written", written, {true, 0, ""}},
        {"a row short",
         with(5, "0 1"),
         {true, 5, "2 values where the layout has 3 (record 2, row 1)"}},
        {"a code of two",
         with(7, "1 1"),
         {true, 7, "2 values where the layout has 1 (the code of record 2)"}},
        {"damaged among the first three",
         with(2, "1 0"),
         {true, 2, "2 values where the layout has 3 (record 1, row 1)"}},
        {"blank lines between records",
         {"hdr 2 2 3", "", "1 0 1", "0 1 0", "2", "", " \t", "0 1 1", "1 1 0", "1"},
         {true, 0, ""}},
        {"a blank line inside a record",
         {"hdr 2 2 3", "1 0 1", "0 1 0", "2", "0 1 1", "", "1 1 0", "1"},
         {true, 6, "0 values where the layout has 3 (record 2, row 2)"}},
        {"the first fault only",
         {"hdr 2 2 3", "1 0 1", "0", "2", "0 1 1", "1", "1"},
         {true, 3, "1 values where the layout has 3 (record 1, row 2)"}},
        {"free layout", {"hdr 2 2 3", "1 0 1 0 1 0 2", "0 1 1 1 1 0 1"}, {false, 0, ""}},
        {"header not alone",
         {"hdr 2 2 3 1 0 1", "0 1 0", "2", "0 1 1", "1 1 0", "1"},
         {false, 0, ""}},
        {"one value a line", {"hdr 2 2 3", "1", "0", "1", "0", "1", "0", "2"}, {false, 0, ""}},
        {"header only", {"hdr 2 2 3"}, {false, 0, ""}},
    };
    for (const auto& c : cases) {
        layout_outcome got = track(c.lines);
        EXPECT_EQ(got.checked, c.want.checked) << c.what;
        EXPECT_EQ(got.fault_line, c.want.fault_line) << c.what;
        EXPECT_EQ(got.fault, c.want.fault) << c.what;
    }
}

TEST(LayoutCheck, RememberingFilesWithAndWithoutTheirRecordSize) {
    struct {
        const char* what;
        std::vector<std::string> lines;
        int64_t rows, columns;
        layout_outcome want;
    } cases[] = {
        {"sized", {"1 0 1", "0 1 0", "0 1 1", "1 1 0"}, 2, 3, {true, 0, ""}},
        {"sized, a row short",
         {"1 0 1", "0 1 0", "0 1", "1 1 0"},
         2,
         3,
         {true, 3, "2 values where the layout has 3 (record 2, row 1)"}},
        {"the row told by its lines",
         {"1 0 1", "0 1 0", "0 1 1", "1 1"},
         0,
         0,
         {true, 4, "2 values where the layout has 3"}},
        {"lines that agree on nothing", {"1 0 1", "0 1", "1"}, 0, 0, {false, 0, ""}},
        {"one line", {"1 0 1"}, 0, 0, {true, 0, ""}},
    };
    for (const auto& c : cases) {
        // With true, track skips size_layout, so the size given to start_layout stands.
        layout_outcome got = track(c.lines, true, c.rows, c.columns);
        EXPECT_EQ(got.checked, c.want.checked) << c.what;
        EXPECT_EQ(got.fault_line, c.want.fault_line) << c.what;
        EXPECT_EQ(got.fault, c.want.fault) << c.what;
    }
}
