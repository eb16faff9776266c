/*
 * Parses a picture held in memory with libxml2, answers XPath queries on the tree, and turns path
 * and point text back into numbers and grids that tests can compare. The constructor gathers the
 * parser's messages in errors_ and keeps the tree behind a void pointer, so the header needs no
 * libxml2 include. count and values each evaluate their expression afresh against that tree and
 * free the result. grid_fills works through values alone and pairs its two answers by position.
 */
#include "xml_check.h"

#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <sstream>

namespace {

// One complaint can arrive in several calls, so each piece is appended; a piece above 511
// characters is cut.
void collect_error(void* context, const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    *static_cast<std::string*>(context) += buffer;
}

// The nodes `xpath` selects, with the SVG namespace bound to "s"; the caller frees them.
xmlXPathObjectPtr evaluate(void* document, const std::string& xpath) {
    // Without a document there is no result, which count turns into -1 and values into an empty
    // list.
    if (!document) return nullptr;
    xmlXPathContextPtr context = xmlXPathNewContext(static_cast<xmlDocPtr>(document));
    xmlXPathRegisterNs(context, BAD_CAST "s", BAD_CAST "http://www.w3.org/2000/svg");
    xmlXPathObjectPtr result = xmlXPathEvalExpression(BAD_CAST xpath.c_str(), context);
    xmlXPathFreeContext(context);
    return result;
}

}  // namespace

parsed_svg::parsed_svg(const std::string& text) {
    // The handler holds a pointer to errors_, so it is reset right after the parse; otherwise
    // later messages could be written into a destroyed object.
    xmlSetGenericErrorFunc(&errors_, collect_error);
    document_ = xmlReadMemory(text.data(), static_cast<int>(text.size()), "picture.svg", nullptr,
                              XML_PARSE_NONET);
    xmlSetGenericErrorFunc(nullptr, nullptr);
    if (!document_ && errors_.empty()) errors_ = "not parsed";
}

parsed_svg::~parsed_svg() {
    if (document_) xmlFreeDoc(static_cast<xmlDocPtr>(document_));
}

int parsed_svg::count(const std::string& xpath) const {
    xmlXPathObjectPtr result = evaluate(document_, xpath);
    // -1 means no node set at all, as when the expression fails or yields a number.
    int n = result && result->nodesetval ? result->nodesetval->nodeNr : -1;
    if (result) xmlXPathFreeObject(result);
    return n;
}

std::vector<std::string> parsed_svg::values(const std::string& xpath) const {
    std::vector<std::string> out;
    xmlXPathObjectPtr result = evaluate(document_, xpath);
    if (result && result->nodesetval) {
        for (int k = 0; k < result->nodesetval->nodeNr; ++k) {
            xmlChar* content = xmlNodeGetContent(result->nodesetval->nodeTab[k]);
            out.emplace_back(content ? reinterpret_cast<const char*>(content) : "");
            xmlFree(content);
        }
    }
    if (result) xmlXPathFreeObject(result);
    return out;
}

std::vector<std::pair<double, double>> polyline_points(const std::string& attribute) {
    std::vector<std::pair<double, double>> points;
    std::istringstream in(attribute);
    std::string pair;
    while (in >> pair) {
        size_t comma = pair.find(',');
        // "0,5 10,2.5" gives (0, 5) and (10, 2.5).
        points.emplace_back(std::stod(pair.substr(0, comma)), std::stod(pair.substr(comma + 1)));
    }
    return points;
}

std::vector<std::string> grid_fills(const parsed_svg& svg, const std::string& group, int rows,
                                    int columns) {
    struct box {
        double left, top, right, bottom;
        std::string fill;
    };
    std::vector<box> boxes;
    auto fills = svg.values(group + "/s:path/@fill");
    auto paths = svg.values(group + "/s:path/@d");
    for (size_t k = 0; k < paths.size() && k < fills.size(); ++k) {
        box b{0, 0, 0, 0, fills[k]};
        // Each rectangle is "M left top H right V bottom H left z".
        std::istringstream in(paths[k]);
        char m, h, v, h2, z;
        double back;
        while (in >> m >> b.left >> b.top >> h >> b.right >> v >> b.bottom >> h2 >> back >> z)
            boxes.push_back(b);
    }
    std::vector<std::string> grid(size_t(rows) * columns);
    if (boxes.empty()) return grid;
    // The first rectangle's height serves as the cell size, so it must be one row high.
    double left = boxes[0].left, top = boxes[0].top, cell = boxes[0].bottom - boxes[0].top;
    for (const box& b : boxes) left = std::min(left, b.left), top = std::min(top, b.top);
    for (const box& b : boxes) {
        int r = int(std::lround((b.top - top) / cell));
        int first = int(std::lround((b.left - left) / cell));
        int last = int(std::lround((b.right - left) / cell));
        // With cells of 10 and left at 0, a rectangle from 20 to 50 fills columns 2, 3 and 4 of
        // its row. Later rectangles overwrite earlier ones.
        for (int c = first; c < last && r < rows && c < columns; ++c)
            grid[size_t(r) * columns + c] = b.fill;
    }
    return grid;
}
