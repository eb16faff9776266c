#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// Text of short whole numbers alone, as the pixels of data sets are, read in pieces side by
// side: cut at white space, no numeral spans two pieces, and each is read on its own.

/// Where to cut `text` into `pieces` pieces of about equal size: each cut but the last at a
/// white space byte (or the end), so that no numeral spans two. cuts[0] = 0, cuts[pieces] =
/// text.size(), never decreasing.
std::vector<size_t> piece_cuts(std::string_view text, int pieces);

/// The numbers of `piece`, appended to `numbers`, when it holds nothing but numerals of at most
/// 7 decimal digits and white space; false at anything else (a sign, a point, an exponent, a
/// longer numeral, any other byte), which only the general grammar reads as it should.
bool read_whole_numbers(std::string_view piece, std::vector<uint32_t>* numbers);
