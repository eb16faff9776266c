/*
 * Settles a conversion's code options, then builds the code book that ties each label to a word
 * and, if asked, a name. settle_code_options runs on the settings before any label is known, and
 * it may fill in the book's file name. make_code_book needs the labels found in the data,
 * ascending and distinct, because it gives words by rank and takes the last label for the
 * greatest. code_book_summary describes the finished book. Faults come back as false with a
 * message in *error.
 */
#include "class_codes.h"

#include <filesystem>

#include "code_words.h"
#include "input_file.h"
#include "same_file.h"
#include "text_records.h"

namespace {

// The names of --class-names, one a line (CR LF too), the first for label 0.
bool read_class_names(const std::string& name, std::vector<std::string>* names,
                      std::string* error) {
    std::string text;
    if (!read_input_file(name, &text, error)) return false;
    text_lines lines{text};
    std::string_view line;
    // A name's position is its label, so a blank line cannot be skipped without shifting the names
    // after it; it is refused as a bad name.
    while (next_line(lines, &line)) {
        std::string why = class_name_fault(line);
        if (!why.empty()) {
            *error = name + ": line " + std::to_string(lines.number) + ": the name " + why +
                     " (a name a line, the first for label 0)";
            return false;
        }
        names->emplace_back(line);
    }
    return true;
}

}  // namespace

bool writes_code_book(const data_settings& s) {
    return s.codes_given || !s.code_book_file.empty();
}

// --codes-of alone reads a book and writes none; with --code-book it also writes a copy.
bool uses_code_book(const data_settings& s) {
    return writes_code_book(s) || !s.codes_of_file.empty();
}

bool settle_code_options(data_settings& s, std::string* error) {
    struct given_by_book {
        bool given;
        const char *option, *what;
    };
    // 0 committees stands for the option not given. The order here decides which conflict is
    // reported when there are several.
    const given_by_book givens[] = {{s.codes_given, "--codes", "codes"},
                                    {!s.class_names_file.empty(), "--class-names", "names"},
                                    {s.committees != 0, "--committees", "committees"}};
    for (const given_by_book& g : givens)
        if (g.given && !s.codes_of_file.empty()) {
            *error = std::string(g.option) + " does not go with --codes-of: the book gives the " +
                     g.what;
            return false;
        }
    if (!uses_code_book(s)) {
        if (s.class_names_file.empty()) return true;
        *error = "--class-names needs --codes or --code-book: the names go in the code book";
        return false;
    }
    if (s.images_only) {
        *error =
            "--codes, --codes-of and --code-book do not go with --images-only: a remembering "
            "file holds no codes";
        return false;
    }
    // From here on the checks concern a book to be written; with --codes-of alone there is no file
    // to name or to keep apart from the others.
    if (!writes_code_book(s)) return true;
    if (s.committees != 0 && s.codes != code_choice::binary) {
        *error = std::string("--committees does not go with --codes=") + code_choice_name(s.codes) +
                 ", which sets the committees itself";
        return false;
    }
    if (s.code_book_file.empty()) {
        if (s.output_file.empty()) {
            *error =
                "the code book needs a name: give --code-book=FILE when the output goes to "
                "standard output";
            return false;
        }
        // Only the last extension goes: train.x.pat gives train.x.codes. An output already called
        // o.codes would give itself, which the next check catches.
        s.code_book_file = std::filesystem::path(s.output_file).replace_extension(".codes");
        if (same_output(s.code_book_file, s.output_file)) {
            *error = "--output=" + s.output_file +
                     " leaves the code book no name of its own: give --code-book=FILE";
            return false;
        }
    }
    const std::pair<const char*, const std::string&> others[] = {{"--output", s.output_file},
                                                                 {"--labels", s.labels_file}};
    for (const auto& [option, name] : others)
        if (same_output(name, s.code_book_file)) {
            *error = std::string("--code-book and ") + option + " name the same file";
            return false;
        }
    return true;
}

bool make_code_book(const data_settings& s, const std::vector<int32_t>& labels,
                    int32_t binary_committees, const std::string& source, code_book* book,
                    std::string* error) {
    // The book is returned as read, without a look at `labels`: a label it lacks is not noticed
    // here.
    if (!s.codes_of_file.empty()) return read_code_book(s.codes_of_file, book, error);
    const int32_t classes = int32_t(labels.size());
    const bool one_hot = s.codes == code_choice::one_hot;
    if (s.codes != code_choice::binary) {
        const int32_t most = one_hot ? most_one_hot_classes : most_spread_classes;
        if (classes > most) {
            *error = source + ": " + std::to_string(classes) + " classes; " +
                     code_choice_name(s.codes) + " codes give at most " + std::to_string(most) +
                     (one_hot ? " (a committee a class)" : " (15-bit words 3 bits apart)");
            return false;
        }
    }
    std::vector<int16_t> words;
    if (s.codes == code_choice::binary) {
        book->committees = binary_committees;
        // In a binary code the label is its own word, so gaps stay: labels 1, 2, 7 give words 1,
        // 2, 7.
        for (int32_t label : labels) words.push_back(int16_t(label));
    } else {
        book->committees = one_hot ? classes : 15;
        words = one_hot ? one_hot_words(classes) : spread_words(classes);
    }
    std::vector<std::string> names;
    if (!s.class_names_file.empty()) {
        if (!read_class_names(s.class_names_file, &names, error)) return false;
        // Labels count from 0, so a greatest label of 7 needs eight names, with lines for labels
        // the data lacks too.
        if (int64_t(names.size()) <= labels.back()) {
            *error = s.class_names_file + ": names " + std::to_string(names.size()) +
                     " labels; the data has labels up to " + std::to_string(labels.back());
            return false;
        }
    }
    book->classes.clear();
    // Words go by rank and names by label: with one-hot codes and labels 1, 2, 7, k = 2 pairs
    // label 7 with word 4 and names[7].
    for (int32_t k = 0; k < classes; ++k)
        book->classes.push_back({labels[k], words[k], names.empty() ? "" : names[labels[k]]});
    return true;
}

std::string code_book_summary(const data_settings& s, const code_book& book) {
    const size_t classes = book.classes.size();
    std::string text =
        s.code_book_file + ": " + std::to_string(classes) + (classes == 1 ? " class" : " classes") +
        (s.codes_of_file.empty() ? std::string(", ") + code_choice_name(s.codes) + " codes of "
                                 : " of " + s.codes_of_file + ", ") +
        std::to_string(book.committees) + (book.committees == 1 ? " committee" : " committees");
    // A distance needs two words, so a book of one class is described without it.
    if (classes > 1) {
        const int distance = min_distance(book_words(book));
        text += ", at least " + std::to_string(distance) + (distance == 1 ? " bit" : " bits") +
                " apart";
    }
    return text;
}
