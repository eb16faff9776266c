#pragma once
#include <string>
#include <vector>

/// A picture read back by libxml2, for tests: is it well-formed, and what does it hold.
/// XPath expressions name SVG elements with the prefix "s" (//s:line).
class parsed_svg {
  public:
    explicit parsed_svg(const std::string& text);
    ~parsed_svg();
    parsed_svg(const parsed_svg&) = delete;
    parsed_svg& operator=(const parsed_svg&) = delete;

    /// The parser's complaints; empty for a well-formed document.
    const std::string& errors() const { return errors_; }
    bool well_formed() const { return document_ != nullptr && errors_.empty(); }

    /// The number of nodes `xpath` selects.
    int count(const std::string& xpath) const;
    /// The text of each node `xpath` selects (an attribute's value, an element's text).
    std::vector<std::string> values(const std::string& xpath) const;

  private:
    void* document_ = nullptr;
    std::string errors_;
};

/// The points of a polyline's points attribute, as (x, y) pairs.
std::vector<std::pair<double, double>> polyline_points(const std::string& attribute);

/// The fill of each cell of a rows x columns grid drawn as paths of rectangles under the
/// element `group` selects, row after row; "" for a cell no rectangle covers.
std::vector<std::string> grid_fills(const parsed_svg& svg, const std::string& group, int rows,
                                    int columns);
