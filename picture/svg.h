#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

/// SVG 1.1 written by hand: plain numbers in, the same bytes out for the same numbers.
namespace picture {

/// Every panel of a picture is drawn for this size, in pixels.
constexpr double panel_width = 640;
constexpr double panel_height = 400;

struct colour {
    uint8_t r, g, b;
};

/// `text` made safe for XML character data and attribute values: the five special
/// characters as entities, and bytes that are not valid UTF-8 or are control
/// characters XML forbids as U+FFFD, so any file name yields a well-formed file.
std::string xml_text(std::string_view text);

/// A coordinate or length: at most two decimals, no trailing zeros, never "-0".
std::string number(double value);

/// A value on an axis or a legend: up to six significant digits.
std::string value_label(double value);

/// `value` with `decimals` decimals (0 to 17), never "-0".
std::string fixed_decimals(double value, int decimals);

/// "#rrggbb".
std::string hex(colour c);

/// The colour a fraction `t` (0..1) of the way from `from` to `to`.
colour mix(colour from, colour to, double t);

enum class anchor { start, middle, end };

/// The elements of a picture, appended in drawing order.
struct svg_canvas {
    std::string body;

    /// A filled rectangle; `extra` adds attributes, as with the others.
    void rect(double x, double y, double width, double height, colour fill,
              std::string_view extra = {});
    /// A straight line `width` px wide.
    void line(double x1, double y1, double x2, double y2, colour stroke, double width,
              std::string_view extra = {});
    /// Points joined by straight lines; nothing for an empty list.
    void polyline(const std::vector<std::pair<double, double>>& points, colour stroke,
                  double width);
    /// A filled circle with a thin outline.
    void circle(double cx, double cy, double radius, colour fill, colour stroke);
    /// Text of `size` px with its baseline at `y`; `extra` adds attributes.
    void text(double x, double y, std::string_view content, double size, anchor where,
              std::string_view extra = {});
    /// A group of class `kind` (which tests look for) whose <title> viewers show as the
    /// tooltip of what it holds.
    void open_group(std::string_view kind, std::string_view tooltip);
    /// Ends the group open_group began.
    void close_group();
};

/// The whole file: XML declaration, an svg element of `width` x `height` with `title`,
/// a white background and the canvas's elements.
std::string svg_document(double width, double height, std::string_view title,
                         const svg_canvas& canvas);

}  // namespace picture
