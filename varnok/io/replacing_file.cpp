#include "replacing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

std::string reason(int error) {
    return std::strerror(error);
}

// The file a write to `path` means: through a link, the file it points to.
std::string target_of(const std::string& path) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    char* real = realpath(path.c_str(), nullptr);
    if (!real) return path;  // a dangling link: the rename makes a file in its place
    std::string target = real;
    std::free(real);
    return target;
}

enum class kind { none, plain, directory, special };

kind kind_of(const std::string& path) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return kind::none;
    if (S_ISDIR(info.st_mode)) return kind::directory;
    return S_ISREG(info.st_mode) ? kind::plain : kind::special;
}

}  // namespace

replacing_file::~replacing_file() {
    abandon_replacing(*this);
}

std::string open_replacing(replacing_file& f, const std::string& path) {
    abandon_replacing(f);
    f.path = target_of(path);
    switch (kind_of(f.path)) {
        case kind::directory:
            return reason(EISDIR);
        case kind::special: {
            f.file = std::fopen(f.path.c_str(), "w");
            return f.file ? "" : reason(errno);
        }
        case kind::none:
        case kind::plain:
            break;
    }
    // A name of our own beside the final one, for rename to be atomic; mode 0666 less the
    // umask, as any new file.
    for (int attempt = 0;; ++attempt) {
        std::string temp =
            f.path + ".tmp" + std::to_string(getpid()) + "_" + std::to_string(attempt);
        int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST && attempt < 100) continue;
        if (fd < 0) return reason(errno);
        f.file = fdopen(fd, "w");
        if (!f.file) {
            int error = errno;
            close(fd);
            unlink(temp.c_str());
            return reason(error);
        }
        f.temp_path = temp;
        return "";
    }
}

std::string finish_replacing(replacing_file& f) {
    int error = 0;
    errno = 0;
    if (std::fflush(f.file) != 0 || std::ferror(f.file)) error = errno ? errno : EIO;
    // A device or FIFO, written directly, has nothing to sync.
    if (!error && !f.temp_path.empty() && fsync(fileno(f.file)) != 0) error = errno;
    if (std::fclose(f.file) != 0 && !error) error = errno ? errno : EIO;
    f.file = nullptr;
    if (!error) return "";
    abandon_replacing(f);
    return reason(error);
}

std::string commit_replacing(replacing_file& f) {
    if (f.file) {
        std::string fault = finish_replacing(f);
        if (!fault.empty()) return fault;
    }
    if (!f.temp_path.empty() && std::rename(f.temp_path.c_str(), f.path.c_str()) != 0) {
        int error = errno;
        abandon_replacing(f);
        return reason(error);
    }
    f.temp_path.clear();
    return "";
}

void abandon_replacing(replacing_file& f) {
    if (f.file) std::fclose(f.file);
    f.file = nullptr;
    if (!f.temp_path.empty()) unlink(f.temp_path.c_str());
    f.temp_path.clear();
}

std::string check_replaceable(const std::string& path) {
    std::string target = target_of(path);
    // Opening a FIFO to try it would wait for a reader.
    if (kind_of(target) == kind::special)
        return access(target.c_str(), W_OK) == 0 ? "" : reason(errno);
    replacing_file probe;
    return open_replacing(probe, path);  // the probe is removed as it goes
}
