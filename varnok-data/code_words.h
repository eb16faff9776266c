#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The code words a conversion gives its classes: word k for the class of the k-th smallest
// label. A committee learns one bit of the words, so words far apart let the answer be
// decoded to the right class although some committees err.

enum class code_choice { binary, one_hot, spread };

/// The most classes one-hot words (one committee a class) and spread words (15 committees)
/// can give.
constexpr int32_t most_one_hot_classes = 15;
constexpr int32_t most_spread_classes = 2048;

/// Spread words for `classes` classes (1 to most_spread_classes) in 15 bits, from the code
/// with the largest smallest distance the ladder below has for that many:
///   2: 0 and all ones (15 apart);  3-4: a [15,2,10] code (10 apart);
///   5-16: rows of the 16 x 16 Sylvester Hadamard matrix without its constant column (8);
///   17-32: those rows and then their complements (7);
///   33-64: the even words of BCH(15,7) (6);  65-128: BCH(15,7) (5);
///   129-1024: the even words of Hamming(15,11) (4);  1025-2048: Hamming(15,11) (3).
/// Word k of a cyclic code is k times its generator polynomial, so word 0 is always 0.
std::vector<int16_t> spread_words(int32_t classes);

/// One-hot words for `classes` classes (1 to most_one_hot_classes): bit k for class k.
std::vector<int16_t> one_hot_words(int32_t classes);

/// The smallest Hamming distance between two of `words` (distinct, 15 bits); 0 for fewer
/// than two.
int min_distance(const std::vector<int16_t>& words);

/// "binary", "one-hot" or "spread".
const char* code_choice_name(code_choice choice);

/// Reads the value of --codes; false when it is none of the names.
bool parse_code_choice(const std::string& text, code_choice* choice);
