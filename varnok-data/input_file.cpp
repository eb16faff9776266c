/*
 * Reads input files, plain or gzip-compressed, as a stream, in parts or whole. Under Emscripten
 * the bytes come through plain stdio; elsewhere zlib inflates them, and open_text_input wraps the
 * zlib handle in a FILE so that callers read both kinds alike. read_input_file is scan_input_file
 * with a callback that appends.
 */
#include "input_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>

namespace {

// True, with the message, when `name` is a directory: it is refused before it is opened.
bool is_directory(const std::string& name, std::string* error) {
    struct stat info;
    // A failed stat is not reported here: the open that follows fails too and gives the reason.
    if (stat(name.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    *error = name + ": is a directory";
    return true;
}

}  // namespace

// The text "a\n" gives one line and "a\n\n" gives two, the second empty. A line of exactly
// `longest` bytes still passes, because its LF ends the loop before the size is tested. The
// unlocked reads need a stream that no other thread uses.
bool read_bounded_line(FILE* file, size_t longest, std::string* line, bool* too_long) {
    line->clear();
    *too_long = false;
    int c = getc_unlocked(file);
    if (c == EOF) return false;
    for (; c != EOF && c != '\n'; c = getc_unlocked(file)) {
        if (line->size() == longest) {
            *too_long = true;
            return false;
        }
        line->push_back(char(c));
    }
    return true;
}

#ifdef __EMSCRIPTEN__
FILE* open_text_input(const std::string& name, std::string* error) {
    if (is_directory(name, error)) return nullptr;
    errno = 0;
    FILE* file = std::fopen(name.c_str(), "rb");
    if (!file) *error = name + ": cannot open: " + std::strerror(errno ? errno : ENOMEM);
    return file;
}

// The page has inflated a .gz file before placing it, so a file is read as it is.
bool scan_input_file(const std::string& name, const std::function<void(std::string_view)>& take,
                     std::string* error) {
    FILE* file = open_text_input(name, error);
    if (!file) return false;
    char chunk[1 << 16];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) take({chunk, got});
    bool failed = std::ferror(file);
    // errno is kept before fclose can change it.
    int fault = errno;
    std::fclose(file);
    if (!failed) return true;
    *error = name + ": cannot read: " + std::strerror(fault);
    return false;
}
#else
#include <zlib.h>

namespace {

// The inflated text for a stream of fopencookie; damaged or cut data is a read error.
ssize_t read_inflated(void* cookie, char* to, size_t room) {
    gzFile file = static_cast<gzFile>(cookie);
    int got = gzread(file, to, unsigned(std::min<size_t>(room, 1u << 30)));
    int code = Z_OK;
    // A result of 0 can mean the end or a stream cut short, so zlib's own error code decides
    // between them.
    if (got <= 0) gzerror(file, &code);
    if (got >= 0 && code == Z_OK) return got;
    if (code != Z_ERRNO) errno = EBADMSG;  // damaged or cut short
    return -1;
}

int close_inflated(void* cookie) {
    return gzclose_r(static_cast<gzFile>(cookie)) == Z_OK ? 0 : EOF;
}

}  // namespace

FILE* open_text_input(const std::string& name, std::string* error) {
    if (is_directory(name, error)) return nullptr;
    // Cleared so that a failure that sets no errno is told from a system error and reported as
    // ENOMEM.
    errno = 0;
    gzFile file = gzopen(name.c_str(), "rb");
    if (!file) {
        *error = name + ": cannot open: " + std::strerror(errno ? errno : ENOMEM);
        return nullptr;
    }
    // With no seek handler the stream can only be read forwards. Once it is open, its fclose also
    // closes the zlib handle, through close_inflated.
    cookie_io_functions_t calls{read_inflated, nullptr, nullptr, close_inflated};
    FILE* stream = fopencookie(file, "r", calls);
    if (!stream) {
        gzclose_r(file);
        *error = name + ": cannot open: " + std::strerror(ENOMEM);
    }
    return stream;
}

bool scan_input_file(const std::string& name, const std::function<void(std::string_view)>& take,
                     std::string* error) {
    if (is_directory(name, error)) return false;
    errno = 0;
    gzFile file = gzopen(name.c_str(), "rb");
    if (!file) {
        *error = name + ": cannot open: " + std::strerror(errno ? errno : ENOMEM);
        return false;
    }
    // zlib takes a new buffer size only before the first read.
    gzbuffer(file, 1 << 17);
    char chunk[1 << 16];
    int got;
    while ((got = gzread(file, chunk, sizeof chunk)) > 0) take({chunk, size_t(got)});
    std::string why;
    if (got < 0) {
        int code = Z_OK;
        const char* text = gzerror(file, &code);
        why = code == Z_ERRNO ? std::strerror(errno) : text;
        // zlib puts the path before its own messages.
        if (why.compare(0, name.size() + 2, name + ": ") == 0) why.erase(0, name.size() + 2);
    }
    // This has to be asked before the close, which frees the handle.
    bool compressed = !gzdirect(file);
    // A compressed stream that ends early reads to its end; only the close tells.
    if (gzclose_r(file) == Z_BUF_ERROR && got == 0 && compressed)
        why = "the compressed data is cut short";
    if (why.empty()) return true;
    *error = name + ": cannot read: " + why;
    return false;
}
#endif

// After a failure, content may still hold the parts read before it.
bool read_input_file(const std::string& name, std::string* content, std::string* error) {
    content->clear();
    return scan_input_file(
        name, [content](std::string_view part) { content->append(part); }, error);
}
