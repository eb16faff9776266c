/*
 * Builds SVG text by appending to strings. Each drawing method of the canvas adds one element to
 * `body`, with its numbers passed through number, its colours through hex and its text content
 * through xml_text. svg_document then wraps the finished body in the header, title and background.
 * Order matters: what is appended later is painted over what came before, and each open_group
 * needs a close_group before the document is made.
 */
#include "svg.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>

namespace picture {

namespace {

// Length of the UTF-8 sequence that starts `text` at `i`, 0 when it is not valid.
size_t utf8_length(std::string_view text, size_t i) {
    // char may be signed, in which case bytes from 0x80 up would compare as negative.
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i);
    // 0x80 to 0xBF only continue a sequence, 0xC0 and 0xC1 could only start overlong forms, and
    // leads from 0xF5 lie past U+10FFFF, so all of these give 0.
    size_t length = lead < 0x80                    ? 1
                    : lead >= 0xC2 && lead <= 0xDF ? 2
                    : lead >= 0xE0 && lead <= 0xEF ? 3
                    : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                   : 0;
    // Checked before the bytes after the lead are read, so a sequence cut off at the end of the
    // text is not read past.
    if (length == 0 || i + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k)
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
    // No overlong forms, surrogates or code points past U+10FFFF.
    if (lead == 0xE0 && byte(i + 1) < 0xA0) return 0;
    // ED A0 80 would be U+D800, the first surrogate; ED 9F BF, just below, is still a character.
    if (lead == 0xED && byte(i + 1) >= 0xA0) return 0;
    if (lead == 0xF0 && byte(i + 1) < 0x90) return 0;
    // F4 90 80 80 would be U+110000, one past the last code point.
    if (lead == 0xF4 && byte(i + 1) >= 0x90) return 0;
    // U+FFFE and U+FFFF are not XML characters either.
    if (lead == 0xEF && byte(i + 1) == 0xBF && byte(i + 2) >= 0xBE) return 0;
    return length;
}

// printf's %.*f or %.*g, always with a point: the programs may run in a locale with a
// decimal comma. (std::to_chars would do, but the page's C++ library lacks it for floats.)
std::string formatted(double value, char conversion, int precision) {
    // Room for the longest case the callers here can ask for: the largest double in %f has 309
    // digits, to which a sign, a point and 17 decimals are added.
    char buffer[512];
    const char format[] = {'%', '.', '*', conversion, '\0'};
    int length = std::snprintf(buffer, sizeof buffer, format, precision, value);
    // snprintf returns the length it wanted to write, which may exceed the buffer, or a negative
    // number on failure, which gives an empty text here.
    const std::string_view printed(buffer,
                                   length > 0 ? std::min<size_t>(length, sizeof buffer - 1) : 0);
    const std::string_view point = std::localeconv()->decimal_point;
    std::string text;
    for (size_t i = 0; i < printed.size();) {
        // The locale's decimal point is a string and may be longer than one byte, so it is
        // compared and skipped as a whole.
        if (!point.empty() && printed.substr(i, point.size()) == point) {
            text += '.';
            i += point.size();
        } else {
            text += printed[i++];
        }
    }
    return text;
}

}  // namespace

// Works through the text one character at a time: the five special characters become entities,
// valid UTF-8 is copied whole and the rest is replaced. The result is not meant to be passed in
// again, as its ampersands would be escaped a second time.
std::string xml_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        char c = text[i];
        switch (c) {
            case '<':
                out += "&lt;";
                ++i;
                continue;
            case '>':
                out += "&gt;";
                ++i;
                continue;
            case '&':
                out += "&amp;";
                ++i;
                continue;
            case '"':
                out += "&quot;";
                ++i;
                continue;
            case '\'':
                out += "&apos;";
                ++i;
                continue;
            default:
                break;
        }
        size_t length = utf8_length(text, i);
        // Tab, line feed and carriage return are the only characters below 0x20 that XML 1.0
        // allows. A NUL is a control character here and does not end the text.
        bool control = length == 1 && static_cast<unsigned char>(c) < 0x20 && c != '\t' &&
                       c != '\n' && c != '\r';
        if (length == 0 || control) {
            out += "\xEF\xBF\xBD";
            // After an invalid byte only that byte is skipped, so a valid character right behind
            // it survives. A sequence cut after two of its three bytes yields two replacement
            // characters.
            i += length == 0 ? 1 : length;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    return out;
}

std::string number(double value) {
    // An SVG coordinate cannot be "nan" or "inf", so these become 0.
    if (!std::isfinite(value)) value = 0;
    // Two decimals are always asked for, so there is a point at which the removal of zeros stops:
    // 250.00 becomes "250." and then "250", not "25".
    std::string text = formatted(value, 'f', 2);
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    // -0.001 prints as -0.00 and is trimmed to "-0", hence the check after the trimming.
    if (text == "-0") text = "0";
    return text;
}

std::string fixed_decimals(double value, int decimals) {
    if (!std::isfinite(value)) return "?";
    // The clamp keeps the precision within what the buffer in formatted has room for.
    std::string text = formatted(value, 'f', std::clamp(decimals, 0, 17));
    // The sign goes only when nothing but zeros follows: "-0.00" becomes "0.00", while "-0.01"
    // stays.
    if (text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
    return text;
}

std::string value_label(double value) {
    // -0.0 equals 0 too, and would otherwise print as "-0".
    if (value == 0) return "0";
    return formatted(value, 'g', 6);
}

std::string hex(colour c) {
    static const char digits[] = "0123456789abcdef";
    std::string text = "#";
    for (uint8_t part : {c.r, c.g, c.b}) {
        text += digits[part >> 4];
        text += digits[part & 15];
    }
    return text;
}

colour mix(colour from, colour to, double t) {
    // The negated test also catches NaN, which then gives `from`.
    if (!(t > 0)) t = 0;
    if (t > 1) t = 1;
    auto blend = [t](uint8_t a, uint8_t b) {
        // b - a is computed as int, so blending towards a smaller value works. With `t` held to
        // 0..1 the result stays within 0..255; halves round away from zero, 127.5 to 128.
        return static_cast<uint8_t>(std::lround(a + (b - a) * t));
    };
    return {blend(from.r, to.r), blend(from.g, to.g), blend(from.b, to.b)};
}

void svg_canvas::rect(double x, double y, double width, double height, colour fill,
                      std::string_view extra) {
    body += "<rect x=\"" + number(x) + "\" y=\"" + number(y) + "\" width=\"" + number(width) +
            "\" height=\"" + number(height) + "\" fill=\"" + hex(fill) + "\"";
    // `extra` goes in as it stands, unescaped, so callers must pass complete attributes with their
    // quotes.
    if (!extra.empty()) (body += ' ') += extra;
    body += "/>\n";
}

void svg_canvas::line(double x1, double y1, double x2, double y2, colour stroke, double width,
                      std::string_view extra) {
    body += "<line x1=\"" + number(x1) + "\" y1=\"" + number(y1) + "\" x2=\"" + number(x2) +
            "\" y2=\"" + number(y2) + "\" stroke=\"" + hex(stroke) + "\" stroke-width=\"" +
            number(width) + "\"";
    if (!extra.empty()) (body += ' ') += extra;
    body += "/>\n";
}

void svg_canvas::polyline(const std::vector<std::pair<double, double>>& points, colour stroke,
                          double width) {
    // Returns before anything is written, so an empty curve leaves no element behind.
    if (points.empty()) return;
    body += "<polyline fill=\"none\" stroke=\"" + hex(stroke) + "\" stroke-width=\"" +
            number(width) + "\" stroke-linejoin=\"round\" points=\"";
    for (size_t k = 0; k < points.size(); ++k) {
        if (k > 0) body += ' ';
        // The comma separates x from y; this relies on number writing a point for decimals in
        // every locale.
        body += number(points[k].first) + ',' + number(points[k].second);
    }
    body += "\"/>\n";
}

void svg_canvas::circle(double cx, double cy, double radius, colour fill, colour stroke) {
    body += "<circle cx=\"" + number(cx) + "\" cy=\"" + number(cy) + "\" r=\"" + number(radius) +
            "\" fill=\"" + hex(fill) + "\" stroke=\"" + hex(stroke) + "\"/>\n";
}

void svg_canvas::text(double x, double y, std::string_view content, double size, anchor where,
                      std::string_view extra) {
    // Indexed by the value of `anchor`, so the order here must match the enum's.
    static const char* const anchors[] = {"start", "middle", "end"};
    body += "<text x=\"" + number(x) + "\" y=\"" + number(y) + "\" font-size=\"" + number(size) +
            "\" text-anchor=\"" + anchors[static_cast<int>(where)] + "\"";
    if (!extra.empty()) (body += ' ') += extra;
    // Appended piece by piece: "literal" + temporary trips a false -Wrestrict in GCC 12.
    body += '>';
    body += xml_text(content);
    body += "</text>\n";
}

// `kind` is written unescaped and must be a plain class name; the tooltip may hold any text. The
// title comes first in the group, ahead of what is drawn into it.
void svg_canvas::open_group(std::string_view kind, std::string_view tooltip) {
    body += "<g class=\"";
    body += kind;
    body += "\"><title>";
    body += xml_text(tooltip);
    body += "</title>\n";
}

void svg_canvas::close_group() {
    body += "</g>\n";
}

std::string svg_document(double width, double height, std::string_view title,
                         const svg_canvas& canvas) {
    std::string w = number(width), h = number(height);
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // The viewBox repeats the width and height, so one unit of the canvas is one pixel. The fill
    // set here is inherited by text, which names no fill of its own.
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" + w +
           "\" height=\"" + h + "\" viewBox=\"0 0 " + w + " " + h +
           "\" font-family=\"DejaVu Sans, Arial, Helvetica, sans-serif\" fill=\"#222222\">\n";
    out += "<title>" + xml_text(title) + "</title>\n";
    // The background has to come before the body, or it would cover the picture.
    out += "<rect x=\"0\" y=\"0\" width=\"" + w + "\" height=\"" + h + "\" fill=\"#ffffff\"/>\n";
    out += canvas.body;
    out += "</svg>\n";
    return out;
}

}  // namespace picture
