/*
 * Writes a file under a temporary name and moves it over the final path once its data is on disk,
 * so the path holds either the old content or the whole new one. open_replacing makes the
 * temporary, the caller writes to `file`, and commit_replacing publishes it. Without a commit,
 * abandon_replacing, which the destructor also calls, deletes the temporary. An empty string
 * returned means success; otherwise it is the system's error text.
 */
#include "replacing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

std::string reason(int error) {
    return std::strerror(error);
}

}  // namespace

replacing_file::~replacing_file() {
    abandon_replacing(*this);
}

std::string open_replacing(replacing_file& f, const std::string& path) {
    abandon_replacing(f);
    struct stat info;
    if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return reason(EISDIR);
    f.path = path;
    // A name of our own beside the final one, for rename to be atomic; mode 0666 less the
    // umask, as any new file.
    for (int attempt = 0;; ++attempt) {
        std::string temp = path + ".tmp" + std::to_string(getpid()) + "_" + std::to_string(attempt);
        int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // O_EXCL refuses a name already taken, so the next suffix is tried, from _0 up to _100.
        if (fd < 0 && errno == EEXIST && attempt < 100) continue;
        if (fd < 0) return reason(errno);
        f.file = fdopen(fd, "w");
        if (!f.file) {
            // close and unlink may change errno, so it is saved first.
            int error = errno;
            close(fd);
            unlink(temp.c_str());
            return reason(error);
        }
        f.temp_path = temp;
        return "";
    }
}

std::string commit_replacing(replacing_file& f) {
    int error = 0;
    // Cleared so that a stream error from an earlier write, whose errno is long gone, is reported
    // as EIO and not as some unrelated error.
    errno = 0;
    if (std::fflush(f.file) != 0 || std::ferror(f.file)) error = errno ? errno : EIO;
    if (!error && fsync(fileno(f.file)) != 0) error = errno;
    if (std::fclose(f.file) != 0 && !error) error = errno ? errno : EIO;
    f.file = nullptr;
    // The rename comes last: after any earlier failure the old file stays untouched.
    if (!error && std::rename(f.temp_path.c_str(), f.path.c_str()) != 0) error = errno;
    if (error) {
        unlink(f.temp_path.c_str());
        f.temp_path.clear();
        return reason(error);
    }
    // The temporary name no longer exists, so the destructor must not try to unlink it.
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
    replacing_file probe;
    return open_replacing(probe, path);  // the probe is removed as it goes
}
