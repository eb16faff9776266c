/*
 * Tells from the number of items on each line whether a pattern file keeps a fixed line layout,
 * and finds the first line that breaks it. All state is in the caller's layout_tracker:
 * start_layout resets it, observe_line takes the lines in file order and end_layout gives the
 * verdict. Up to three lines are held back until decide_layout turns checking on or off; after
 * that a line is checked at once or ignored. For a training file size_layout has to come before
 * the first line after the header, since the expected counts rest on it.
 */
#include "layout_check.h"

#include <algorithm>
#include <string>

#include "numbers.h"

namespace {

// Counts the places where an item starts, a non-space at the line's start or after a space, so "1
// 0 1" gives 3 and a line of blanks 0.
int64_t count_items(std::string_view line) {
    int64_t items = 0;
    for (size_t i = 0; i < line.size(); ++i)
        items += !is_space(line[i]) && (i == 0 || is_space(line[i - 1]));
    return items;
}

std::string where_in_layout(const layout_tracker& t, int64_t position) {
    if (t.images_only) {
        if (t.rows == 0) return "";
        return " (record " + std::to_string((position - 1) / t.rows + 1) + ", row " +
               std::to_string((position - 1) % t.rows + 1) + ")";
    }
    // The header is position 1 and a record takes rows + 1 lines. With 2 rows, position 5 gives
    // record 3 / 3 + 1 = 2 and row 0, shown as row 1; position 7 leaves the remainder 2, which is
    // the code line.
    int64_t record = (position - 2) / (t.rows + 1) + 1, row = (position - 2) % (t.rows + 1);
    if (row == t.rows) return " (the code of record " + std::to_string(record) + ")";
    return " (record " + std::to_string(record) + ", row " + std::to_string(row + 1) + ")";
}

int64_t expected_items(const layout_tracker& t, int64_t position) {
    if (t.images_only) return t.columns;
    return (position - 2) % (t.rows + 1) < t.rows ? t.columns : 1;
}

// True where a record starts; without a known row count every line may be one.
bool record_starts(const layout_tracker& t, int64_t position) {
    if (t.images_only) return t.rows == 0 || (position - 1) % t.rows == 0;
    return (position - 2) % (t.rows + 1) == 0;
}

void check_line(layout_tracker& t, const layout_tracker::line_count& l) {
    if (t.broken || l.items == expected_items(t, l.position)) return;
    // From here on check_line returns at once: a lost line would put the ones after it out of
    // place too.
    t.broken = true;
    t.fault = {l.line, std::to_string(l.items) + " values where the layout has " +
                           std::to_string(expected_items(t, l.position)) +
                           where_in_layout(t, l.position)};
}

// The layout holds when two of its first three lines (or all, when fewer) have the counts it
// gives, so that one damaged line among them is still found.
void decide_layout(layout_tracker& t) {
    std::vector<layout_tracker::line_count> held = std::move(t.held);
    t.held.clear();
    auto sharing = [&](int64_t items) {
        return std::count_if(held.begin(), held.end(), [&](auto& h) { return h.items == items; });
    };
    // A width that was not given is taken from the held lines: counts 3, 2, 3 give 3, while 3, 2,
    // 1 share nothing, leave columns at 0 and turn checking off.
    if (t.images_only && t.columns == 0)
        for (const auto& h : held)
            if (h.items > 0 && (sharing(h.items) >= 2 || held.size() == 1)) t.columns = h.items;
    size_t matches = std::count_if(held.begin(), held.end(), [&](auto& h) {
        return t.columns > 0 && h.items == expected_items(t, h.position);
    });
    bool enough = held.size() >= 3 ? matches >= 2 : !held.empty() && matches == held.size();
    t.state = (t.images_only || t.header_alone) && t.columns > 0 && enough ? t.on : t.off;
    if (t.state == t.on)
        for (const auto& h : held) check_line(t, h);
}

void count_line(layout_tracker& t, int64_t number, int64_t items) {
    layout_tracker::line_count l{number, number - t.passed_over, items};
    if (t.state == t.deciding) {
        t.held.push_back(l);
        if (t.held.size() == 3) decide_layout(t);
    } else if (t.state == t.on) {
        check_line(t, l);
    }
}

}  // namespace

// Empty lines between records are passed over; inside a record they stand where values were
// lost, and a run of them counts as one line of none.
void observe_line(layout_tracker& t, int64_t number, std::string_view line) {
    int64_t items = count_items(line);
    if (items > 0) t.last_filled = number;
    if (number == 1 && !t.images_only) {
        t.header_alone = items == 4 && line.substr(0, 4) == "hdr ";
        return;
    }
    // An empty run is weighed only when a filled line follows, so empty lines at the end of the
    // file are never counted.
    if (items == 0) {
        if (t.blank_from == 0) t.blank_from = number;
        return;
    }
    if (t.blank_from != 0) {
        if (record_starts(t, t.blank_from - t.passed_over))
            t.passed_over += number - t.blank_from;
        else
            count_line(t, t.blank_from, 0);
        t.blank_from = 0;
    }
    count_line(t, number, items);
}

void start_layout(layout_tracker& t, bool images_only, int64_t rows, int64_t columns) {
    t = layout_tracker{};
    t.images_only = images_only;
    t.rows = rows;
    t.columns = columns;
}

void size_layout(layout_tracker& t, int64_t rows, int64_t columns) {
    t.rows = rows;
    t.columns = columns;
}

bool end_layout(layout_tracker& t) {
    // A file with fewer than three counted lines is still undecided here.
    if (t.state == t.deciding) decide_layout(t);
    return t.state == t.on;
}
