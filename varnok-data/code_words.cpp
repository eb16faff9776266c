#include "code_words.h"

#include <bit>

namespace {

// a(x) * b(x) over GF(2): the bits of `a` times the polynomial `b`.
uint32_t carryless_product(uint32_t a, uint32_t b) {
    uint32_t product = 0;
    for (int i = 0; a >> i; ++i)
        if ((a >> i) & 1) product ^= b << i;
    return product;
}

// Row `row` (0 to 15) of the Sylvester Hadamard matrix without column 0, as 15 bits: bit j-1
// is 1 where entry (row, j), (-1)^popcount(row & j), is -1.
int16_t hadamard_row(int row) {
    uint16_t word = 0;
    for (int j = 1; j < 16; ++j)
        if (std::popcount(unsigned(row & j)) & 1) word |= uint16_t(1u << (j - 1));
    return int16_t(word);
}

// Generator polynomials of the cyclic codes of length 15 used.
constexpr uint32_t bch_15_7 = 0x1d1;      // x^8 + x^7 + x^6 + x^4 + 1
constexpr uint32_t hamming_15_11 = 0x13;  // x^4 + x + 1
constexpr uint32_t even = 0x3;            // x + 1: times it, only the words of even weight

}  // namespace

std::vector<int16_t> spread_words(int32_t classes) {
    std::vector<int16_t> words;
    for (int32_t k = 0; k < classes; ++k) {
        uint32_t word = 0;
        if (classes == 2) {
            word = k ? 0x7fff : 0;
        } else if (classes <= 4) {
            // Two generators of weight 10 whose sum has weight 10 too.
            word = (k & 1 ? 0x03ffu : 0) ^ (k & 2 ? 0x7fe0u : 0);
        } else if (classes <= 32) {
            word = uint16_t(hadamard_row(k % 16)) ^ (k >= 16 ? 0x7fffu : 0);
        } else if (classes <= 64) {
            word = carryless_product(uint32_t(k), carryless_product(bch_15_7, even));
        } else if (classes <= 128) {
            word = carryless_product(uint32_t(k), bch_15_7);
        } else if (classes <= 1024) {
            word = carryless_product(uint32_t(k), carryless_product(hamming_15_11, even));
        } else {
            word = carryless_product(uint32_t(k), hamming_15_11);
        }
        words.push_back(int16_t(word));
    }
    return words;
}

std::vector<int16_t> one_hot_words(int32_t classes) {
    std::vector<int16_t> words;
    for (int32_t k = 0; k < classes; ++k) words.push_back(int16_t(1 << k));
    return words;
}

int min_distance(const std::vector<int16_t>& words) {
    if (words.size() < 2) return 0;
    // Look for a pair at distance 1, then 2, ...: the masks of each weight tried against the
    // words present, quick for both many close words and few far ones.
    std::vector<bool> present(1 << 15);
    for (int16_t w : words) present[uint16_t(w) & 0x7fff] = true;
    for (int distance = 1; distance <= 15; ++distance)
        for (uint32_t mask = 1; mask < (1u << 15); ++mask) {
            if (std::popcount(mask) != distance) continue;
            for (int16_t w : words)
                if (present[(uint16_t(w) ^ mask) & 0x7fff]) return distance;
        }
    return 15;
}

const char* code_choice_name(code_choice choice) {
    return choice == code_choice::binary    ? "binary"
           : choice == code_choice::one_hot ? "one-hot"
                                            : "spread";
}

bool parse_code_choice(const std::string& text, code_choice* choice) {
    for (code_choice c : {code_choice::binary, code_choice::one_hot, code_choice::spread})
        if (text == code_choice_name(c)) {
            *choice = c;
            return true;
        }
    return false;
}
