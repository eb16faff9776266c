/*
 * Turns lines of CSV or libsvm text into an image and its label. Both row parsers hand their
 * fields to parse_label and parse_value, and put the field number or index before the message that
 * comes back. A false return can leave the image partly filled, so callers must use it only after
 * true.
 */
#include "text_records.h"

#include <algorithm>
#include <charconv>

#include "numbers.h"
#include "text_scanner.h"

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// A field as quoted in a message, cut when long.
std::string quoted(std::string_view field) {
    // A field of 25 characters or more shows its first 20 and three dots.
    std::string text(1, '"');
    text.append(field.substr(0, field.size() > 24 ? 20 : field.size()));
    text.append(field.size() > 24 ? "...\"" : "\"");
    return text;
}

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

}  // namespace

// The line is a view into lines.text and is valid only as long as that text. An empty line in the
// middle is still returned and counted, so numbers match the file.
bool next_line(text_lines& lines, std::string_view* line) {
    if (lines.offset >= lines.text.size()) return false;
    size_t end = lines.text.find('\n', lines.offset);
    if (end == std::string_view::npos) end = lines.text.size();
    *line = lines.text.substr(lines.offset, end - lines.offset);
    if (!line->empty() && line->back() == '\r') line->remove_suffix(1);
    // After a last line without a line end this is one past the size, hence the >= in the test
    // above.
    lines.offset = end + 1;
    ++lines.number;
    return true;
}

bool parse_value(std::string_view field, float* value, std::string* error) {
    if (field.size() > longest_numeral) {
        *error = quoted(field) + " is a numeral of more than " + std::to_string(longest_numeral) +
                 " characters";
        return false;
    }
    // The numeral must cover the whole field, so a number followed by other text is refused.
    size_t length = real_numeral_length(field);
    if (field.empty() || length != field.size()) {
        *error = quoted(field) + " is no number";
        return false;
    }
    if (!numeral_to_float(field, value)) {
        *error = quoted(field) + " is beyond the range of a 32-bit float";
        return false;
    }
    return true;
}

bool parse_label(std::string_view field, int32_t* label, std::string* error) {
    float v = 0;
    // The range is tested before the conversion to int32_t, which is undefined for a float that
    // does not fit; the negated form also refuses NaN. A fraction fails the last test: 2.5 becomes
    // 2, which differs.
    if (real_numeral_length(field) != field.size() || field.empty() ||
        !numeral_to_float(field, &v) || !(v >= 0 && v <= 32767) || v != int32_t(v)) {
        *error = "label " + quoted(field) + " is not a whole number from 0 to 32767";
        return false;
    }
    *label = int32_t(v);
    return true;
}

bool parse_csv_row(std::string_view line, int32_t values, label_place place,
                   std::vector<float>& image, int32_t* label, std::string* error) {
    const int64_t fields = int64_t(values) + 1;
    const int64_t label_field = place == label_place::first ? 0 : values;
    // Every comma separates, with no quoting. Counting first lets the loop below rely on finding
    // exactly that many fields.
    int64_t found = std::count(line.begin(), line.end(), ',') + 1;
    if (found != fields) {
        *error = std::to_string(found) + " fields where " + std::to_string(fields) +
                 " are due (a label and " + std::to_string(values) + " values)";
        return false;
    }
    image.resize(values);
    size_t start = 0;
    for (int64_t f = 0; f < fields; ++f) {
        // The last field has no comma after it, so find gives npos and min ends the field at the
        // end of the line.
        size_t end = std::min(line.find(',', start), line.size());
        std::string_view field = trim(line.substr(start, end - start));
        start = end + 1;
        std::string why;
        // Fields after the label move down by one. With the label first, field 1 fills image[0];
        // with it last, no value comes after it and field f fills image[f].
        bool ok = f == label_field ? parse_label(field, label, &why)
                                   : parse_value(field, &image[f - (f > label_field)], &why);
        if (!ok) {
            *error = "field " + std::to_string(f + 1) + ": " + why;
            return false;
        }
    }
    return true;
}

bool parse_libsvm_row(std::string_view line, int32_t values, std::vector<float>& image,
                      int32_t* label, std::string* error) {
    // Also clears what an earlier row left in a reused image.
    image.assign(values, 0.0f);
    size_t i = 0;
    // Gives an empty view at the end of the line, which ends the loop below and makes parse_label
    // refuse a blank line.
    auto next_token = [&]() {
        while (i < line.size() && is_blank(line[i])) ++i;
        size_t start = i;
        while (i < line.size() && !is_blank(line[i])) ++i;
        return line.substr(start, i - start);
    };
    if (!parse_label(next_token(), label, error)) return false;
    int64_t previous = 0;
    for (std::string_view token = next_token(); !token.empty(); token = next_token()) {
        size_t colon = token.find(':');
        int64_t index = 0;
        std::string_view digits = token.substr(0, colon);
        // Parsing must use up all the digits, so 3a:1 is refused, and an index too large for 64
        // bits comes back as an error. Without a colon, digits is the whole token and the npos
        // test refuses it.
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
        if (colon == std::string_view::npos || digits.empty() || ec != std::errc() ||
            end != digits.data() + digits.size() || index < 1 || index > values) {
            *error = quoted(token) + " is not index:value with an index from 1 to " +
                     std::to_string(values);
            return false;
        }
        // previous starts at 0, below the lowest index, so the first one passes. A repeated index
        // is refused too: 3:1 3:2 reports index 3 after 3.
        if (index <= previous) {
            *error = "index " + std::to_string(index) + " after " + std::to_string(previous) +
                     ": indices must ascend";
            return false;
        }
        previous = index;
        std::string why;
        // Indices count from 1 and were checked against values, so index - 1 lies inside image.
        if (!parse_value(token.substr(colon + 1), &image[index - 1], &why)) {
            *error = "index " + std::to_string(index) + ": " + why;
            return false;
        }
    }
    return true;
}
