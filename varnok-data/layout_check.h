#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "pattern_check.h"

/// Whether a pattern file is laid out as the converters write it ("hdr B R C" alone on line 1,
/// then per record R lines of C values and a line with its code; a remembering file R lines of
/// C values a record), and the first line that breaks it. Empty lines between records are
/// passed over. The first three lines decide whether the file is meant to have the layout at
/// all; a file written some other way is not checked.
struct layout_tracker {
    enum { deciding, on, off } state = deciding;
    bool images_only = false;
    int64_t rows = 0, columns = 0;  ///< 0 until known
    bool header_alone = false;      ///< line 1 is "hdr B R C" and nothing else
    int64_t blank_from = 0;         ///< first of the empty lines just seen
    int64_t passed_over = 0;        ///< empty lines between records, which the layout leaves out
    int64_t last_filled = 0;        ///< last line with an item
    struct line_count {
        int64_t line, position, items;  ///< position: the line's place in the layout
    };
    std::vector<line_count> held;  ///< first lines, until they tell whether the layout holds
    bool broken = false;
    check_fault fault;
};

/// Starts on a file: a remembering file (`images_only`) or a training file, with the record
/// size when known (0 when not: for a training file the header gives it, for a remembering
/// file the lines may tell the values of a row).
void start_layout(layout_tracker& t, bool images_only, int64_t rows, int64_t columns);

/// The record size, once the header has given it.
void size_layout(layout_tracker& t, int64_t rows, int64_t columns);

/// Line `number` (from 1) of the file, without its line end.
void observe_line(layout_tracker& t, int64_t number, std::string_view line);

/// After the last line: true when the file has the layout, and then `broken` and `fault` tell
/// the first line that breaks it.
bool end_layout(layout_tracker& t);
