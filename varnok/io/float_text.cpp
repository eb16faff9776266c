#include "float_text.h"

#include <locale.h>
#include <stdlib.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "numerals.h"

namespace {

// std::bit_cast, which the page's C++ library lacks.
uint32_t bits_of(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

locale_t c_locale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t{});
    return c;
}

// A numeral as a C string for strtof_l, on the stack when it is short.
float strtof_c(std::string_view numeral) {
    char small[64];
    if (numeral.size() < sizeof small) {
        std::memcpy(small, numeral.data(), numeral.size());
        small[numeral.size()] = '\0';
        return strtof_l(small, nullptr, c_locale());
    }
    std::string copy(numeral);
    return strtof_l(copy.c_str(), nullptr, c_locale());
}

// A value's decimal digits and exponent: value = 0.d1d2d3... x 10^(exponent + 1).
struct decimal {
    char digits[12];
    int count = 0;
    int exponent = 0;
};

// printf's nearest `count` digits of a positive finite value (its point, in whatever
// locale, left out).
decimal nearest_digits(float value, int count) {
    char printed[48];
    std::snprintf(printed, sizeof printed, "%.*e", count - 1, static_cast<double>(value));
    decimal d;
    const char* p = printed;
    for (; *p != 'e'; ++p)
        if (is_digit(*p)) d.digits[d.count++] = *p;
    d.exponent = std::atoi(p + 1);
    return d;
}

std::string scientific(const decimal& d) {
    std::string text(1, d.digits[0]);
    if (d.count > 1) text.append(".").append(d.digits + 1, d.count - 1);
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "e%c%02d", d.exponent < 0 ? '-' : '+',
                  std::abs(d.exponent));
    return text + exponent;
}

bool reads_back(const decimal& d, float value) {
    return strtof_c(scientific(d)) == value;
}

// One unit more in the last digit (9.9 becomes 1.0 of the next power of ten).
decimal next_up(decimal d) {
    int i = d.count - 1;
    while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
    if (i >= 0) {
        ++d.digits[i];
    } else {
        d.digits[0] = '1';
        ++d.exponent;
    }
    return d;
}

// The fewest digits that read back as `value` (positive, finite), the nearest such.
decimal shortest(float value) {
    // Reading back holds for every count from the least one up: a binary search.
    int low = 1, high = 9;
    while (low < high) {
        int middle = (low + high) / 2;
        if (reads_back(nearest_digits(value, middle), value))
            high = middle;
        else
            low = middle + 1;
    }
    decimal d = nearest_digits(value, low);
    // At a power of two the floats below lie closer than those above: one digit fewer,
    // rounded up instead of to the nearest, may still read back.
    uint32_t bits = bits_of(value);
    if (low > 1 && (bits & 0x7FFFFF) == 0 && bits > 0x7FFFFF) {
        decimal up = next_up(nearest_digits(value, low - 1));
        if (reads_back(up, value)) d = up;
    }
    while (d.count > 1 && d.digits[d.count - 1] == '0') --d.count;
    return d;
}

std::string shortest_text(float value) {
    if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
    std::string sign = std::signbit(value) ? "-" : "";
    value = std::fabs(value);
    if (std::isinf(value)) return sign + "inf";
    if (value == 0) return sign + "0";
    decimal d = shortest(value);
    std::string sci = scientific(d);
    int x = d.exponent, n = d.count;
    size_t fixed_length = x >= 0 ? (n <= x + 1 ? x + 1 : n + 1) : n + 1 - x;
    if (fixed_length > sci.size()) return sign + sci;
    if (x >= n - 1) {
        // A whole number: its exact value, as printf gives it.
        char whole[48];
        std::snprintf(whole, sizeof whole, "%.0f", static_cast<double>(value));
        return sign + whole;
    }
    std::string digits(d.digits, n);
    if (x >= 0) return sign + digits.substr(0, x + 1) + "." + digits.substr(x + 1);
    return sign + "0." + std::string(-x - 1, '0') + digits;
}

bool is_non_finite_word(std::string_view word) {
    auto lower = [](std::string_view s) {
        std::string out(s);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return out;
    };
    std::string w = lower(word);
    if (w == "inf" || w == "infinity" || w == "nan") return true;
    if (w.size() < 5 || w.compare(0, 4, "nan(") != 0 || w.back() != ')') return false;
    for (char c : std::string_view(w).substr(4, w.size() - 5))
        if (!(is_digit(c) || (c >= 'a' && c <= 'z') || c == '_')) return false;
    return true;
}

// printf's text of `value` by `format` and `precision`, with a point whatever the locale.
std::string printed_c(const char* format, int precision, double value) {
    char printed[400];
    int length = std::snprintf(printed, sizeof printed, format, precision, value);
    const std::string_view point = std::localeconv()->decimal_point;
    std::string text;
    for (int i = 0; i < length;) {
        if (!point.empty() && std::string_view(printed + i, length - i).starts_with(point)) {
            text += '.';
            i += static_cast<int>(point.size());
        } else {
            text += printed[i++];
        }
    }
    return text;
}

// The token without its one leading '-', if it has one.
std::string_view without_minus(std::string_view token) {
    if (!token.empty() && token[0] == '-') token.remove_prefix(1);
    return token;
}

// True when `rest`, a token's part after its '-', is all one decimal numeral, unsigned.
bool whole_numeral(std::string_view rest) {
    return !rest.empty() && rest[0] != '+' && real_numeral_length(rest) == rest.size();
}

}  // namespace

size_t format_float(float value, char* text) {
    // Data sets repeat few values (pixels of 256 levels): the last texts of each slot kept.
    struct kept {
        uint32_t bits = 0;
        uint8_t length = 0;  // 0: nothing kept yet
        char text[float_text_max];
    };
    thread_local kept recent[1024];
    uint32_t bits = bits_of(value);
    kept& slot = recent[(bits ^ (bits >> 13)) % 1024];
    if (slot.length == 0 || slot.bits != bits) {
        std::string s = shortest_text(value);
        slot.bits = bits;
        slot.length = static_cast<uint8_t>(s.size());
        std::memcpy(slot.text, s.data(), s.size());
    }
    std::memcpy(text, slot.text, slot.length);
    return slot.length;
}

std::string float_text(float value) {
    return shortest_text(value);
}

float decimal_to_float(std::string_view numeral) {
    // Few digits and a small power of ten, as pixel values are: both exact as floats, so
    // one multiplication or division rounds correctly (as strtof would), much faster.
    size_t i = 0;
    bool negative = false;
    if (i < numeral.size() && (numeral[i] == '+' || numeral[i] == '-'))
        negative = numeral[i++] == '-';
    uint32_t mantissa = 0;
    int digits = 0, scale = 0;
    bool point = false;
    for (; i < numeral.size(); ++i) {
        char c = numeral[i];
        if (c == '.' && !point) {
            point = true;
        } else if (is_digit(c)) {
            if (mantissa == 0 && c == '0') {
                if (point) --scale;
                continue;
            }
            if (++digits > 7) return strtof_c(numeral);
            mantissa = mantissa * 10 + static_cast<uint32_t>(c - '0');
            if (point) --scale;
        } else {
            break;
        }
    }
    if (i < numeral.size()) return strtof_c(numeral);  // an exponent, or not a plain numeral
    static const float powers[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                   1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
    if (mantissa != 0 && scale < -10) return strtof_c(numeral);
    float value = static_cast<float>(mantissa);
    if (mantissa != 0) value /= powers[-scale];
    return negative ? -value : value;
}

float_reading read_float_token(std::string_view token, float* value) {
    const std::string_view rest = without_minus(token);
    if (is_non_finite_word(rest)) return float_reading::not_finite;
    if (!whole_numeral(rest)) return float_reading::not_a_number;
    float v = decimal_to_float(token);
    if (std::isinf(v)) return float_reading::out_of_range;
    if (v == 0) {
        std::string_view mantissa = rest.substr(0, rest.find_first_of("eE"));
        if (mantissa.find_first_of("123456789") != std::string_view::npos)
            return float_reading::out_of_range;
    }
    *value = v;
    return float_reading::ok;
}

std::string double_text(double value) {
    if (!std::isfinite(value)) return printed_c("%.*g", 1, value);
    // The fewest significant digits that read back, then fixed or scientific notation,
    // whichever is shorter (fixed on a tie), as std::to_chars lays them out.
    int digits = 1;
    std::string scientific = printed_c("%.*e", 0, value);
    while (digits < 17 && strtod_l(scientific.c_str(), nullptr, c_locale()) != value)
        scientific = printed_c("%.*e", digits++, value);
    const int exponent = std::atoi(scientific.c_str() + scientific.find('e') + 1);
    std::string fixed = printed_c("%.*f", std::max(0, digits - 1 - exponent), value);
    return fixed.size() <= scientific.size() ? fixed : scientific;
}

bool read_double_token(std::string_view token, double* value) {
    if (!whole_numeral(without_minus(token))) return false;
    const std::string copy(token);
    double v = strtod_l(copy.c_str(), nullptr, c_locale());
    if (!std::isfinite(v)) return false;
    *value = v;
    return true;
}
