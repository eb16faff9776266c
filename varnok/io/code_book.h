#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// A code book names the class behind each category code of a pattern file. As text:
//   varnok-code-book 1
//   committees B
//   LABEL WORD [NAME]        one line a class, labels ascending
// LABEL is the data set's own label (0 to 32767), WORD the category code its records carry
// (at most 15 bits, and no more than B), NAME the rest of the line where one was given.
// Fields are separated by one blank, every line ends in LF.

/// One class: the data set's label, the code word its committees learn, its name.
struct code_book_class {
    int32_t label = 0;
    int16_t word = 0;  ///< 0 to 32767
    std::string name;  ///< empty: none given
};

/// The classes of one pattern file, in ascending label order, no two with one word.
struct code_book {
    int32_t committees = 0;  ///< of the header the words were made for
    std::vector<code_book_class> classes;
};

/// The first line of every code book.
constexpr const char* code_book_magic = "varnok-code-book";
constexpr int code_book_version = 1;

/// Why `name` cannot be a class name (empty, a blank at either end, a control character),
/// or an empty string when it can.
std::string class_name_fault(std::string_view name);

/// The book as its file holds it.
std::string code_book_text(const code_book& book);

/// Writes code_book_text(book) to `out`.
void write_code_book(FILE* out, const code_book& book);

/// Reads a book from `text`, the content of file `name`; false with "NAME: line N: fault"
/// (or "NAME: fault") in `err` at the first fault, `book` then unspecified.
bool parse_code_book(std::string_view text, const std::string& name, code_book* book,
                     std::string* err);

/// Reads the code book in file `name`, as parse_code_book.
bool read_code_book(const std::string& name, code_book* book, std::string* err);

/// The words of `book` in its order, for nearest_word.
std::vector<int16_t> book_words(const code_book& book);
