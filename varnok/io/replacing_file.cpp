#include "replacing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

bool failed(int error, std::string* err) {
    *err = std::strerror(error);
    return false;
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

kind kind_of(const struct stat& info) {
    if (S_ISDIR(info.st_mode)) return kind::directory;
    return S_ISREG(info.st_mode) ? kind::plain : kind::special;
}

kind kind_of(const std::string& path, struct stat* info) {
    return stat(path.c_str(), info) != 0 ? kind::none : kind_of(*info);
}

// Gives the new file the owner and group of the old one where it may (a file of another
// owner can be replaced only by one of ours), then its mode: a private file stays private.
// The set-id bits only with the owner and group kept, lest they mean someone else.
int keep_mode(int fd, const struct stat& old) {
    bool kept = fchown(fd, old.st_uid, old.st_gid) == 0;
    // Else the group alone, if we are in it; else the file stays ours.
    if (!kept && fchown(fd, uid_t(-1), old.st_gid) != 0) errno = 0;
    mode_t mode = old.st_mode & (kept ? 07777 : 01777);
    return fchmod(fd, mode) == 0 ? 0 : errno;
}

// After a rename the directory holds the new name only once it is synced too. Some file
// systems cannot sync a directory; the file is in place by then either way.
void sync_directory_of(const std::string& path) {
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

}  // namespace

replacing_file::~replacing_file() {
    abandon_replacing(*this);
}

bool open_replacing(replacing_file& f, const std::string& path, std::string* err) {
    abandon_replacing(f);
    f.path = target_of(path);
    struct stat old;
    const kind found = kind_of(f.path, &old);
    switch (found) {
        case kind::directory:
            return failed(EISDIR, err);
        case kind::special:
            f.file = std::fopen(f.path.c_str(), "w");
            return f.file ? true : failed(errno, err);
        case kind::none:
        case kind::plain:
            break;
    }
    // A name of our own beside the final one, for rename to be atomic. Private until it has
    // the old file's mode; a new file gets 0666 less the umask, as any new file.
    const mode_t created = found == kind::plain ? 0600 : 0666;
    for (int attempt = 0;; ++attempt) {
        std::string temp =
            f.path + ".tmp" + std::to_string(getpid()) + "_" + std::to_string(attempt);
        int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, created);
        if (fd < 0 && errno == EEXIST && attempt < 100) continue;
        if (fd < 0) return failed(errno, err);
        int error = found == kind::plain ? keep_mode(fd, old) : 0;
        if (!error) {
            f.file = fdopen(fd, "w");
            if (!f.file) error = errno;
        }
        if (error) {
            close(fd);
            unlink(temp.c_str());
            return failed(error, err);
        }
        f.temp_path = temp;
        return true;
    }
}

bool finish_replacing(replacing_file& f, std::string* err) {
    int error = 0;
    errno = 0;
    if (std::fflush(f.file) != 0 || std::ferror(f.file)) error = errno ? errno : EIO;
    // A device or FIFO, written directly, has nothing to sync.
    if (!error && !f.temp_path.empty() && fsync(fileno(f.file)) != 0) error = errno;
    if (std::fclose(f.file) != 0 && !error) error = errno ? errno : EIO;
    f.file = nullptr;
    if (!error) return true;
    abandon_replacing(f);
    return failed(error, err);
}

bool commit_replacing(replacing_file& f, std::string* err) {
    if (f.file && !finish_replacing(f, err)) return false;
    if (f.temp_path.empty()) return true;
    if (std::rename(f.temp_path.c_str(), f.path.c_str()) != 0) {
        int error = errno;
        abandon_replacing(f);
        return failed(error, err);
    }
    f.temp_path.clear();
    sync_directory_of(f.path);
    return true;
}

void abandon_replacing(replacing_file& f) {
    if (f.file) std::fclose(f.file);
    f.file = nullptr;
    if (!f.temp_path.empty()) unlink(f.temp_path.c_str());
    f.temp_path.clear();
}

bool check_replaceable(const std::string& path, std::string* err) {
    std::string target = target_of(path);
    struct stat info;
    // Opening a FIFO to try it would wait for a reader.
    if (kind_of(target, &info) == kind::special)
        return access(target.c_str(), W_OK) == 0 ? true : failed(errno, err);
    replacing_file probe;
    return open_replacing(probe, path, err);  // the probe is removed as it goes
}
