#include "xml_check.h"

#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <cstdarg>
#include <cstdio>
#include <sstream>

namespace {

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
    if (!document) return nullptr;
    xmlXPathContextPtr context = xmlXPathNewContext(static_cast<xmlDocPtr>(document));
    xmlXPathRegisterNs(context, BAD_CAST "s", BAD_CAST "http://www.w3.org/2000/svg");
    xmlXPathObjectPtr result = xmlXPathEvalExpression(BAD_CAST xpath.c_str(), context);
    xmlXPathFreeContext(context);
    return result;
}

}  // namespace

parsed_svg::parsed_svg(const std::string& text) {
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
        points.emplace_back(std::stod(pair.substr(0, comma)), std::stod(pair.substr(comma + 1)));
    }
    return points;
}
