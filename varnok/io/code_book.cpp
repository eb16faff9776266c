/*
 * Turns a code book into text and back, holding the text it reads to a strict format. Reading
 * loads the whole file, then walks it once line by line: magic and version, committee count, then
 * one class a line. The first fault ends the parse and is put in `err` with the file's name, so a
 * caller must not use the book after a false return: it may hold the classes read before the
 * fault. Writing checks nothing, so the order of classes, their words and their names must already
 * meet the rules the parser applies.
 */
#include "code_book.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <map>

namespace {

// A run of decimal digits as a whole, capped so that a long one still reads as too large.
bool whole_number(std::string_view text, int64_t* value) {
    // Twelve digits cannot overflow int64_t. Anything longer becomes INT64_MAX, so the callers'
    // range checks turn it down, even when it is only a small number behind many leading zeros.
    if (text.empty() || text.size() > 12) {
        *value = INT64_MAX;
        return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
    }
    int64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    *value = v;
    return true;
}

std::string quoted(std::string_view text) {
    std::string q(1, '"');
    q.append(text);
    q.push_back('"');
    return q;
}

// One class line into `c`; false with the fault (without the place).
bool parse_class_line(std::string_view line, int32_t committees, code_book_class* c,
                      std::string* fault) {
    // Only the first two blanks separate fields, so "7 5 left hand" is label 7, word 5, name "left
    // hand". Two blanks in a row after the label make the word empty, which is refused. Without a
    // second blank the length computed for `word` is huge and substr cuts it to the line's end.
    const size_t first = line.find(' ');
    const size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
    std::string_view label = line.substr(0, first);
    std::string_view word = first == std::string_view::npos
                                ? std::string_view()
                                : line.substr(first + 1, second - (first + 1));
    if (label.empty() || word.empty()) {
        *fault = "a class line is LABEL WORD or LABEL WORD NAME, one blank between";
        return false;
    }
    int64_t v = 0;
    if (!whole_number(label, &v) || v > 32767) {
        *fault = "label " + quoted(label) + " is not a whole number from 0 to 32767";
        return false;
    }
    c->label = int32_t(v);
    if (!whole_number(word, &v)) {
        *fault = "code word " + quoted(word) + " is not a whole number";
        return false;
    }
    if (v > 32767) {
        *fault = "code word " + std::string(word) + " is longer than 15 bits";
        return false;
    }
    // With 3 committees word 7 passes, while 8 >> 3 leaves 1 and is refused. From 15 committees on
    // the limit above is enough, and skipping the shift keeps its count below the width of
    // int64_t.
    if (committees < 15 && v >> committees != 0) {
        *fault = "code word " + std::string(word) + " needs more than the book's " +
                 std::to_string(committees) + " committees";
        return false;
    }
    c->word = int16_t(v);
    // A blank after the word promises a name, so a line ending in that blank fails with an empty
    // one.
    if (second != std::string_view::npos) {
        std::string_view name = line.substr(second + 1);
        std::string why = class_name_fault(name);
        if (!why.empty()) {
            *fault = "the name of label " + std::to_string(c->label) + " " + why;
            return false;
        }
        c->name.assign(name);
    }
    return true;
}

}  // namespace

// Returns an empty string for a good name, otherwise words that continue a sentence such as "the
// name of label 3 ...". Blanks inside a name are allowed. The unsigned cast lets bytes from 0x80
// up, as in UTF-8, pass instead of comparing as negative.
std::string class_name_fault(std::string_view name) {
    if (name.empty()) return "is empty";
    if (name.front() == ' ' || name.back() == ' ') return "starts or ends with a blank";
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return "holds a control character";
    return "";
}

// Ends every line in LF, the last included, since the parser refuses a final line without one.
std::string code_book_text(const code_book& book) {
    std::string text = std::string(code_book_magic) + " " + std::to_string(code_book_version) +
                       "\ncommittees " + std::to_string(book.committees) + "\n";
    for (const code_book_class& c : book.classes) {
        text += std::to_string(c.label) + " " + std::to_string(c.word);
        if (!c.name.empty()) text += " " + c.name;
        text += "\n";
    }
    return text;
}

void write_code_book(FILE* out, const code_book& book) {
    std::string text = code_book_text(book);
    std::fwrite(text.data(), 1, text.size(), out);
}

bool parse_code_book(std::string_view text, const std::string& name, code_book* book,
                     std::string* err) {
    book->committees = 0;
    book->classes.clear();
    // Words may come in any order, unlike labels, so finding a repeat takes a map and not just the
    // previous class.
    std::map<int16_t, int64_t> word_lines;  // word -> its line
    int64_t number = 0, last_label_line = 0;
    auto fail = [&](const std::string& fault) {
        *err = name + ": line " + std::to_string(number) + ": " + fault;
        return false;
    };
    const std::string magic = std::string(code_book_magic) + " ";
    while (!text.empty()) {
        ++number;
        // Tested before the line end is looked for, so a file of another kind is reported as no
        // code book rather than as cut short.
        if (number == 1 && !text.starts_with(magic)) {
            *err = name + ": not a code book (its first line is not '" + magic +
                   std::to_string(code_book_version) + "')";
            return false;
        }
        size_t end = text.find('\n');
        // A last line without LF may have lost digits: "12 3" could be the start of "12 34".
        if (end == std::string_view::npos)
            return fail("no line end: the file is cut short or was not written whole");
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        if (!line.empty() && line.back() == '\r')
            return fail("ends in CR LF; a code book's lines end in LF alone");
        if (number == 1) {
            if (line.substr(magic.size()) != std::to_string(code_book_version))
                return fail("code-book format version " + quoted(line.substr(magic.size())) +
                            "; this build reads version " + std::to_string(code_book_version));
            continue;
        }
        int64_t committees = 0;
        if (number == 2) {
            // 11 is the length of "committees " with its blank. The prefix test comes first
            // because substr would throw on a shorter line.
            if (!line.starts_with("committees ") || !whole_number(line.substr(11), &committees) ||
                committees < 1 || committees > 32767)
                return fail("'committees B' is due, B from 1 to 32767");
            book->committees = int32_t(committees);
            continue;
        }
        if (line.empty()) return fail("is empty");
        code_book_class c;
        std::string fault;
        if (!parse_class_line(line, book->committees, &c, &fault)) return fail(fault);
        // Comparing with the previous label is enough, as those before it are smaller still.
        // Labels 4, 7, 4 are thus reported as out of order, and only neighbours as repeated.
        if (!book->classes.empty()) {
            const int32_t last = book->classes.back().label;
            if (c.label == last)
                return fail("label " + std::to_string(c.label) + " is on line " +
                            std::to_string(last_label_line) + " already");
            if (c.label < last)
                return fail("label " + std::to_string(c.label) + " after label " +
                            std::to_string(last) + ": labels must ascend");
        }
        // emplace leaves an existing entry alone, so on a repeat at->second is the line that first
        // used the word.
        auto [at, fresh] = word_lines.emplace(c.word, number);
        if (!fresh)
            return fail("code word " + std::to_string(c.word) + " is on line " +
                        std::to_string(at->second) + " already");
        last_label_line = number;
        book->classes.push_back(std::move(c));
    }
    // `number` counts the lines begun: 0 means empty text, 1 a first line with no committee count
    // after it.
    if (number < 2) {
        *err = name + (number == 0 ? ": not a code book (it is empty)"
                                   : ": cut short after its first line");
        return false;
    }
    if (book->classes.empty()) {
        *err = name + ": no classes";
        return false;
    }
    return true;
}

bool read_code_book(const std::string& name, code_book* book, std::string* err) {
    struct stat info;
    // Opening a directory for reading can succeed and fail only at the first read, so it is caught
    // here. When stat itself fails, fopen below reports the reason.
    if (stat(name.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        *err = name + ": is a directory";
        return false;
    }
    // Cleared so that an older error is not reported if fopen fails without setting errno; ENOENT
    // then stands in.
    errno = 0;
    FILE* file = std::fopen(name.c_str(), "rb");
    if (!file) {
        *err = name + ": cannot open: " + std::strerror(errno ? errno : ENOENT);
        return false;
    }
    std::string text;
    char chunk[1 << 14];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
    const bool failed = std::ferror(file);
    // Kept before fclose, which may change errno.
    const int fault = errno;
    std::fclose(file);
    if (failed) {
        *err = name + ": cannot read: " + std::strerror(fault ? fault : EIO);
        return false;
    }
    return parse_code_book(text, name, book, err);
}

// The words keep the order of the classes, so words[i] belongs to book.classes[i].
std::vector<int16_t> book_words(const code_book& book) {
    std::vector<int16_t> words;
    for (const code_book_class& c : book.classes) words.push_back(c.word);
    return words;
}
