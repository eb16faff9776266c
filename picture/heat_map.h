#pragma once
#include <optional>
#include <string>
#include <vector>

#include "scale.h"
#include "svg.h"

namespace picture {

/// A rows x columns grid of values as coloured cells, with a legend of the scale.
struct heat_map {
    std::string heading;
    std::string note;  ///< a line under the heading
    int rows = 0, columns = 0;
    std::vector<double> values;                          ///< row after row, rows x columns of them
    std::vector<std::string> row_labels, column_labels;  ///< as many as fit are shown
    std::string row_title, column_title;
    colour_scale scale;
    bool show_values = false;  ///< each value written in its cell where the cells are large enough
    int decimals = 0;          ///< of the values written
};

/// Small images of one shape, a row of them per group, on one colour scale: each image
/// rows x columns cells, with one value of its own (a threshold, say) shown apart.
struct tile {
    std::string label;           ///< under the image where there is room
    std::vector<double> values;  ///< row after row
    std::optional<double> apart;
};

struct tile_row {
    std::string label;  ///< left of the row
    std::vector<tile> tiles;
};

struct tile_sheet {
    std::string heading;
    std::string note;
    int rows = 0, columns = 0;
    std::vector<tile_row> tile_rows;
    std::string apart_label;  ///< what the square beside each image is, for the legend
    colour_scale scale;
    bool wrap = false;  ///< a row's images go on over more lines where that draws them larger
};

/// Draws `map` in the panel whose top edge is at `top`.
void draw(const heat_map& map, svg_canvas& canvas, double top);

/// The side of a cell of `sheet`'s images as drawn, in px.
double tile_cell_size(const tile_sheet& sheet);

/// Draws `sheet` in the panel whose top edge is at `top`.
void draw(const tile_sheet& sheet, svg_canvas& canvas, double top);

}  // namespace picture
