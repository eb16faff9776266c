/*
 * Reads images one by one, lets the committees answer each and prints the answer as a bare code
 * or, with a code book, as a class. The check for a training header works on the descriptor, so
 * the stream is still at its start when recognition attaches its reader. The recognition loop
 * takes over the open file and closes it after the last image, also when the compressed data
 * proves damaged.
 */
#include "output/recognition.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstring>

#include "io/readable_file.h"
#include "model/run_error.h"

bool starts_with_header(FILE* file) {
    struct stat info;
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    char text[4096];
    // pread leaves the descriptor's offset alone. A failed read gives -1, which skips the loop and
    // fails the length test, so the answer is false.
    ssize_t got = pread(fileno(file), text, sizeof text, 0);
    ssize_t at = 0;
    while (at < got && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    return got - at >= 3 && std::memcmp(text + at, "hdr", 3) == 0;
}

namespace {

// A recognition line in the book's terms: its label, and its name in brackets where it has one.
void print_class(FILE* out, long long number, const code_book_class& c) {
    std::fprintf(out, "\tpattern #%lld is %d", number, int(c.label));
    if (!c.name.empty()) std::fprintf(out, " (%s)", c.name.c_str());
    std::fprintf(out, "\n");
}

}  // namespace

int recognize(FILE* file, committee_model& model, pattern_reader& reader, FILE* out,
              FILE* predictions, bool known_only) {
    if (!file) abort_run("can't open remembering pattern file!");
    attach_reader(reader, file, "remembering pattern file");
    std::fprintf(out, "Now in the Recognition Phase:\n\n");
    pattern_record record;
    size_record(record, model.element_count);
    committee_response r;
    size_response(model, &r);
    for (long long number = 1; read_elements(reader, record); ++number) {
        respond_to(model, r, record.image.data());
        const int16_t code = answer_code(model, r, known_only);
        if (const code_book_class* c = class_of_word(model, code)) {
            print_class(out, number, *c);
            if (predictions) std::fprintf(predictions, "%d\n", int(c->label));
            continue;
        }
        // 32 bytes hold the longest label: 9 characters, a number of 19 digits, 3 more and the
        // terminator.
        char label[32], line[sizeof label + 8];
        std::snprintf(label, sizeof label, "pattern #%lld is", number);
        std::fwrite(line, 1, size_t(put_code(line, label, code) - line), out);
        std::fprintf(out, "\n");
        if (predictions) std::fprintf(predictions, "%d\n", code);
    }
    // Damaged data ends the loop just as the end of the file does; only this flag tells them
    // apart. Lines already printed stay.
    if (reader.scanner.damaged) {
        std::fclose(file);
        abort_run("remembering pattern file's compressed data is damaged or cut short!");
    }
    return std::fclose(file);
}
