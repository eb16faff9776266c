// The code-book reader on fuzzed bytes: it takes a book or names the first line at fault,
// and a book it takes reads back the same from the text it writes, words and all.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "code_book.h"
#include "nearest_word.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    code_book book;
    std::string err;
    if (!parse_code_book(text, "f", &book, &err)) {
        if (err.rfind("f: ", 0) != 0) std::abort();
        return 0;
    }
    const std::string written = code_book_text(book);
    code_book again;
    if (!parse_code_book(written, "f", &again, &err) || code_book_text(again) != written)
        std::abort();
    // Decoding a word's own votes gives that word back.
    const std::vector<int16_t> words = book_words(book);
    const int16_t word = words[size % words.size()];
    std::vector<int16_t> votes;
    for (int i = 0; i < 15; ++i) votes.push_back((word >> i) & 1 ? 1 : -1);
    if (words[nearest_word(votes, words)] != word) std::abort();
    return 0;
}
