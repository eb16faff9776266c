/*
 * Formats pattern files as text and carries each output through its life: open, finish, then
 * commit, or discard to give it up. An empty name marks standard output at every step, so it is
 * flushed at finish, while commit and discard leave it alone.
 */
#include "pattern_writer.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "float_text.h"

size_t format_value(float value, char* text) {
    return format_float(value, text);
}

bool open_output(const std::string& name, FILE* standard, output_file* out, std::string* error) {
    out->name = name;
    if (name.empty()) {
        out->stream = standard;
        return true;
    }
    std::string fault;
    bool opened = open_replacing(out->file, name, &fault);
    out->stream = out->file.file;
    if (!opened) *error = name + ": cannot write: " + fault;
    return opened;
}

bool finish_output(output_file& out, std::string* error) {
    std::string fault;
    bool finished = true;
    if (out.name.empty()) {
        // Clears any older error number. If an earlier write failed and this flush succeeds, errno
        // may stay 0, and EIO is reported instead.
        errno = 0;
        if (std::fflush(out.stream) != 0 || std::ferror(out.stream)) {
            fault = std::strerror(errno ? errno : EIO);
            finished = false;
        }
    } else {
        finished = finish_replacing(out.file, &fault);
        out.stream = nullptr;
    }
    if (!finished)
        *error = (out.name.empty() ? std::string("standard output") : out.name) +
                 ": cannot write: " + fault;
    return finished;
}

bool commit_output(output_file& out, std::string* error) {
    std::string fault;
    if (out.name.empty() || commit_replacing(out.file, &fault)) return true;
    *error = out.name + ": cannot write: " + fault;
    return false;
}

bool commit_output_pair(output_file& first, output_file& second, std::string* error) {
    std::string fault;
    if (!second.name.empty() && !remove_replaced(second.file, &fault)) {
        *error = second.name + ": cannot replace: " + fault;
        return false;
    }
    // The second file is renamed only if the first was; the first is not taken back if the second
    // then fails.
    return commit_output(first, error) && commit_output(second, error);
}

void discard_output(output_file& out) {
    if (out.name.empty()) return;
    abandon_replacing(out.file);
    out.stream = nullptr;
}

void write_pattern_header(FILE* out, int32_t committees, int64_t rows, int64_t columns) {
    std::fprintf(out, "hdr %d %lld %lld\n", committees, (long long)rows, (long long)columns);
}

void write_pattern_record(FILE* out, const float* values, int64_t rows, int64_t columns,
                          int32_t code, std::vector<char>& line) {
    // A value needs at most 33 characters, a blank and the 32 of format_value; the 16 over hold
    // the line end. Three columns get 115.
    line.resize(size_t(columns) * 33 + 16);
    for (int64_t r = 0; r < rows; ++r) {
        char* p = line.data();
        for (int64_t c = 0; c < columns; ++c) {
            if (c) *p++ = ' ';
            p += format_value(values[r * columns + c], p);
        }
        *p++ = '\n';
        // A failed write is not reported here: the stream's error flag keeps it, and finish_output
        // tests that flag for standard output.
        std::fwrite(line.data(), 1, size_t(p - line.data()), out);
    }
    if (code >= 0) std::fprintf(out, "%d\n", code);
}
