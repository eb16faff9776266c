#include "pattern_writer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <vector>

size_t format_value(float value, char* text) {
    auto result = std::to_chars(text, text + 32, value);
    return size_t(result.ptr - text);
}

bool open_output(const std::string& name, FILE* standard, output_file* out, std::string* error) {
    out->name = name;
    if (name.empty()) {
        out->stream = standard;
        return true;
    }
    size_t slash = name.rfind('/');
    std::string dir = slash == std::string::npos ? "" : name.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    std::string temporary = dir + "." + base + ".XXXXXX";
    std::vector<char> pattern(temporary.c_str(), temporary.c_str() + temporary.size() + 1);
    int fd = mkstemp(pattern.data());
    if (fd < 0) {
        *error = name + ": cannot write: " + std::strerror(errno);
        return false;
    }
    out->temporary = pattern.data();
    // mkstemp makes the file private; the result gets the mode of any new file.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    out->stream = fdopen(fd, "w");
    if (!out->stream) {
        close(fd);
        std::remove(out->temporary.c_str());
        *error = name + ": cannot write: " + std::strerror(errno);
        return false;
    }
    return true;
}

bool finish_output(output_file& out, std::string* error) {
    bool written = std::fflush(out.stream) == 0 && !std::ferror(out.stream);
    int saved = errno;
    if (!out.name.empty()) {
        bool closed = std::fclose(out.stream) == 0;
        out.stream = nullptr;
        if (written && !closed) saved = errno;
        written = written && closed;
    }
    if (!written)
        *error = (out.name.empty() ? std::string("standard output") : out.name) +
                 ": cannot write: " + std::strerror(saved);
    return written;
}

bool commit_output(output_file& out, std::string* error) {
    if (out.name.empty()) return true;
    if (std::rename(out.temporary.c_str(), out.name.c_str()) != 0) {
        *error = out.name + ": cannot write: " + std::strerror(errno);
        discard_output(out);
        return false;
    }
    out.temporary.clear();
    return true;
}

void discard_output(output_file& out) {
    if (out.name.empty()) return;
    if (out.stream) std::fclose(out.stream);
    out.stream = nullptr;
    if (!out.temporary.empty()) std::remove(out.temporary.c_str());
    out.temporary.clear();
}

void write_pattern_header(FILE* out, int32_t committees, int64_t rows, int64_t columns) {
    std::fprintf(out, "hdr %d %lld %lld\n", committees, (long long)rows, (long long)columns);
}

void write_pattern_record(FILE* out, const float* values, int64_t rows, int64_t columns,
                          int32_t code, std::vector<char>& line) {
    line.resize(size_t(columns) * 33 + 16);
    for (int64_t r = 0; r < rows; ++r) {
        char* p = line.data();
        for (int64_t c = 0; c < columns; ++c) {
            if (c) *p++ = ' ';
            p += format_value(values[r * columns + c], p);
        }
        *p++ = '\n';
        std::fwrite(line.data(), 1, size_t(p - line.data()), out);
    }
    if (code >= 0) std::fprintf(out, "%d\n", code);
}
