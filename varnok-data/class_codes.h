#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "code_book.h"
#include "data_settings.h"

/// Whether the settings ask for a code book to be written (--codes or --code-book).
bool writes_code_book(const data_settings& settings);

/// Whether the records take the words of a code book: one written or one read (--codes-of).
bool uses_code_book(const data_settings& settings);

/// Checks the code options against the rest and names the book where --code-book does not:
/// the output with ".codes" for its extension. False with a usage message.
bool settle_code_options(data_settings& settings, std::string* error);

/// The book of a conversion whose records hold `labels` (ascending, no repeats): the book of
/// --codes-of as it stands, or word k for the k-th label, the committees its code choice
/// needs (`binary_committees` for binary), the names of --class-names. False with a message
/// naming `source` (the input) or the file at fault when the code cannot give that many
/// classes, a name is missing or bad, or the book of --codes-of cannot be read.
bool make_code_book(const data_settings& settings, const std::vector<int32_t>& labels,
                    int32_t binary_committees, const std::string& source, code_book* book,
                    std::string* error);

/// "FILE: N classes, CHOICE codes of B committees, at least D bits apart": what a book holds.
std::string code_book_summary(const data_settings& settings, const code_book& book);
