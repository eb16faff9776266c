/*
 * Turns a grid of values, or rows of small images, into SVG text appended to a canvas. Both
 * drawing functions go in the same order: heading, layout, one colour limit taken from the values,
 * cells, labels, then the legend. The limit must be known before any cell is coloured, since cells
 * and legend share it. draw_cells paints for both; a sheet's geometry comes from layout_of, which
 * also answers tile_cell_size, so the size reported is the size drawn.
 */
#include "heat_map.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace picture {

namespace {

constexpr double legend_space = 96;

void heading_and_note(svg_canvas& canvas, const std::string& heading, const std::string& note,
                      double top) {
    canvas.text(panel_width / 2, top + 22, heading, 15, anchor::middle, "font-weight=\"bold\"");
    if (!note.empty()) canvas.text(panel_width / 2, top + 38, note, 11, anchor::middle);
}

// One image of rows x columns cells at (x, y). The cells of one colour are one path, a run
// of them in a row one rectangle of it, so that a large grid stays a small file.
void draw_cells(svg_canvas& canvas, const std::vector<double>& values, int rows, int columns,
                double x, double y, double cell, const colour_scale& scale, double limit) {
    std::map<std::string, std::string> paths;  // by colour, so the order is fixed
    for (int r = 0; r < rows; ++r) {
        // The loop header has no step: c moves on by the length of the run just drawn. A row 5 0 0
        // 1 gives runs at c = 0, 1 and 3, the middle one two cells wide.
        for (int c = 0; c < columns;) {
            auto colour_at = [&](int column) {
                // The product is taken in size_t so that a large grid does not overflow int. A
                // cell past the end of values is coloured as NAN instead of being read.
                size_t at = size_t(r) * columns + column;
                return hex(colour_of(scale, limit, at < values.size() ? values[at] : NAN));
            };
            // Runs compare the colour text, not the values, so unequal values that come out as the
            // same hex colour also join.
            std::string fill = colour_at(c);
            int run = 1;
            while (c + run < columns && colour_at(c + run) == fill) ++run;
            // Both edges are computed from the column number, so a run's right edge is the same
            // number as the next run's left edge.
            double left = x + c * cell, right = x + (c + run) * cell;
            // Piece by piece: GCC 12 warns (falsely) of overlapping copies in "M" + string.
            std::string& d = paths[fill];
            d += 'M';
            d += number(left);
            d += ' ';
            d += number(y + r * cell);
            d += 'H';
            d += number(right);
            d += 'V';
            d += number(y + (r + 1) * cell);
            d += 'H';
            d += number(left);
            d += 'z';
            c += run;
        }
    }
    canvas.body += "<g class=\"cells\" shape-rendering=\"crispEdges\">\n";
    for (const auto& [fill, d] : paths)
        canvas.body += "<path fill=\"" + fill + "\" d=\"" + d + "\"/>\n";
    canvas.body += "</g>\n";
}

// Every how many labels one is shown so that `size` px of each fit into `cell` px.
int label_stride(double cell, double size) {
    // A 2 px cell with 12 px labels gives 6, so every sixth is shown; a cell larger than the label
    // gives 1, which keeps the label loops moving.
    return std::max(1, static_cast<int>(std::ceil(size / cell)));
}

double luminance(colour c) {
    return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
}

}  // namespace

void draw(const heat_map& map, svg_canvas& canvas, double top) {
    heading_and_note(canvas, map.heading, map.note, top);
    // An empty grid keeps its heading but stops here, before the divisions by rows and columns.
    if (map.rows <= 0 || map.columns <= 0) return;
    size_t longest_row = 1;
    for (const std::string& label : map.row_labels)
        longest_row = std::max(longest_row, label.size());
    // Room for the row labels right of the row title.
    const double left = std::max(60.0, 34 + 6.2 * double(longest_row)), area_top = top + 50,
                 right = panel_width - legend_space, bottom = top + panel_height - 46;
    double cell = std::min((right - left) / map.columns, (bottom - area_top) / map.rows);
    double limit = scale_limit(map.scale, map.values);
    double width = cell * map.columns, height = cell * map.rows;

    canvas.open_group("heat-map", std::to_string(map.rows) + " x " + std::to_string(map.columns));
    draw_cells(canvas, map.values, map.rows, map.columns, left, area_top, cell, map.scale, limit);
    canvas.close_group();
    canvas.body += "<rect x=\"" + number(left) + "\" y=\"" + number(area_top) + "\" width=\"" +
                   number(width) + "\" height=\"" + number(height) +
                   "\" fill=\"none\" stroke=\"#888888\" stroke-width=\"0.5\"/>\n";

    if (map.show_values && cell >= 16) {
        double size = std::min(12.0, cell * 0.42);
        for (int r = 0; r < map.rows; ++r)
            for (int c = 0; c < map.columns; ++c) {
                size_t at = size_t(r) * map.columns + c;
                if (at >= map.values.size() || !std::isfinite(map.values[at])) continue;
                double value = map.values[at];
                std::string text = fixed_decimals(value, map.decimals);
                // The text is white on a dark cell. This needs the same limit as the fill, or the
                // contrast would be judged on another colour.
                bool dark = luminance(colour_of(map.scale, limit, value)) < 128;
                canvas.text(left + (c + 0.5) * cell, area_top + (r + 0.5) * cell + size * 0.35,
                            text, size, anchor::middle, dark ? "fill=\"#ffffff\"" : "");
            }
    }

    double row_size = std::min(11.0, cell * 0.8 + 3);
    int stride = label_stride(cell, 12);
    for (int r = 0; r < map.rows && r < int(map.row_labels.size()); r += stride)
        canvas.text(left - 4, area_top + (r + 0.5) * cell + row_size * 0.35, map.row_labels[r],
                    row_size, anchor::end);
    size_t longest = 1;
    for (const std::string& label : map.column_labels) longest = std::max(longest, label.size());
    // Column labels stand side by side, so the longest one counts: 5 characters need 39 px, and 20
    // px cells then show every second label.
    stride = label_stride(cell, 7.0 * longest + 4);
    for (int c = 0; c < map.columns && c < int(map.column_labels.size()); c += stride)
        canvas.text(left + (c + 0.5) * cell, area_top + height + 14, map.column_labels[c], 11,
                    anchor::middle);
    canvas.text(left + width / 2, area_top + height + 32, map.column_title, 12, anchor::middle);
    double mid = area_top + height / 2;
    canvas.text(16, mid, map.row_title, 12, anchor::middle,
                "transform=\"rotate(-90 16 " + number(mid) + ")\"");
    draw_legend(canvas, map.scale, limit, panel_width - legend_space + 22, area_top + 14,
                std::min(200.0, bottom - area_top - 14));
}

namespace {

// Where a tile sheet's images go: `per_line` of them a line, cells of `cell`, and the gap
// before the value shown apart (0 when no tile has one).
struct tile_layout {
    bool any_apart = false;
    size_t per_line = 0;
    double left = 0, cell = 0, apart_gap = 0;
};

constexpr double tile_gap = 8, tile_row_gap = 14;

// Tries line lengths k and keeps the one with the largest cell; without wrap the only candidate is
// the widest row. With more tiles a line the width limits the cell, with fewer the number of lines
// does. per_line stays 0 when there is nothing to lay out, and draw then stops after the heading.
tile_layout layout_of(const tile_sheet& sheet) {
    tile_layout best;
    size_t widest = 0, longest_row = 1;
    for (const tile_row& row : sheet.tile_rows) {
        widest = std::max(widest, row.tiles.size());
        longest_row = std::max(longest_row, row.label.size());
        for (const tile& t : row.tiles) best.any_apart = best.any_apart || t.apart.has_value();
    }
    best.left = std::max(40.0, 14 + 6.2 * double(longest_row));
    if (sheet.rows <= 0 || sheet.columns <= 0 || widest == 0) return best;
    const double width = panel_width - legend_space - best.left, height = panel_height - 74;
    best.apart_gap = best.any_apart ? 2 : 0;
    const double apart_gap = best.apart_gap;
    // Unwrapped, one line a row; wrapped, as many a line as gives the largest cells.
    for (size_t k = sheet.wrap ? 1 : widest; k <= widest; ++k) {
        // Rounds up, so 10 tiles at 4 a line take 3 lines. A row without tiles still counts one,
        // as draw moves down a line for it too.
        size_t lines = 0;
        for (const tile_row& row : sheet.tile_rows)
            lines += std::max<size_t>(1, (row.tiles.size() + k - 1) / k);
        double n = static_cast<double>(k), down_lines = static_cast<double>(lines);
        // This is tile_width in draw solved for the cell; any_apart adds 1 to the columns, for the
        // square beside the image.
        double across =
            (width - n * (tile_gap + apart_gap)) / (n * (sheet.columns + best.any_apart));
        double down = (height - down_lines * tile_row_gap) / (down_lines * sheet.rows);
        // The floor of 0.2 keeps the cell positive when the gaps alone use up the space.
        double cell = std::max(0.2, std::min(across, down));
        if (best.per_line == 0 || cell >= best.cell) best.per_line = k, best.cell = cell;
    }
    return best;
}

}  // namespace

double tile_cell_size(const tile_sheet& sheet) {
    return layout_of(sheet).cell;
}

void draw(const tile_sheet& sheet, svg_canvas& canvas, double top) {
    heading_and_note(canvas, sheet.heading, sheet.note, top);
    const tile_layout layout = layout_of(sheet);
    if (layout.per_line == 0) return;
    // One limit over every tile and its apart value makes a colour mean the same number across the
    // sheet.
    std::vector<double> all;
    for (const tile_row& row : sheet.tile_rows)
        for (const tile& t : row.tiles) {
            all.insert(all.end(), t.values.begin(), t.values.end());
            if (t.apart) all.push_back(*t.apart);
        }
    const bool any_apart = layout.any_apart;
    const double left = layout.left, area_top = top + 50, apart_gap = layout.apart_gap,
                 cell = layout.cell;
    double limit = scale_limit(sheet.scale, all);
    // The apart column is reserved for tiles without one too, so images stay aligned from line to
    // line.
    double tile_width = cell * sheet.columns + (any_apart ? apart_gap + cell : 0) + tile_gap;
    double row_height = cell * sheet.rows + tile_row_gap;

    // Counts drawn lines across all rows: a wrap inside a row raises it, and so does the end of
    // each row.
    size_t line = 0;
    for (const tile_row& row : sheet.tile_rows) {
        double y = area_top + line * row_height;
        canvas.text(left - 6, y + cell * sheet.rows / 2 + 4, row.label, 11, anchor::end);
        for (size_t k = 0; k < row.tiles.size(); ++k) {
            const tile& t = row.tiles[k];
            // With 3 a line, tiles 3 and 6 start new lines; k > 0 keeps the first tile on the
            // row's own line, beside the label.
            if (k > 0 && k % layout.per_line == 0) y = area_top + ++line * row_height;
            double x = left + (k % layout.per_line) * tile_width;
            canvas.open_group("tile", row.label + " " + t.label);
            draw_cells(canvas, t.values, sheet.rows, sheet.columns, x, y, cell, sheet.scale, limit);
            if (t.apart) {
                double ax = x + cell * sheet.columns + apart_gap;
                canvas.rect(ax, y, cell, cell, colour_of(sheet.scale, limit, *t.apart),
                            "class=\"apart\" stroke=\"#888888\" stroke-width=\"0.3\"");
            }
            canvas.close_group();
            if (cell * sheet.columns >= 18 && !t.label.empty())
                canvas.text(x + cell * sheet.columns / 2, y + cell * sheet.rows + 10, t.label, 9,
                            anchor::middle);
        }
        ++line;
    }
    double legend_x = panel_width - legend_space + 22;
    draw_legend(canvas, sheet.scale, limit, legend_x, area_top + 14, 180);
    if (any_apart && !sheet.apart_label.empty()) {
        canvas.text(panel_width - 8, area_top + 226, "square beside each:", 10, anchor::end);
        canvas.text(panel_width - 8, area_top + 240, sheet.apart_label, 10, anchor::end);
    }
}

}  // namespace picture
