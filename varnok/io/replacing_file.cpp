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

// Gives the new file the owner and group of the old one where it may (only root gives a file
// away, so another user's file is replaced by one of ours), then its mode: a private file
// stays private. The set-id bits only with the owner and group kept, lest they mean us.
int keep_mode(int fd, const struct stat& old) {
    bool kept = fchown(fd, old.st_uid, old.st_gid) == 0;
    // Else the group alone, if we are in it; else the file stays ours.
    if (!kept && fchown(fd, uid_t(-1), old.st_gid) != 0) errno = 0;
    mode_t mode = old.st_mode & (kept ? 07777 : 01777);
    return fchmod(fd, mode) == 0 ? 0 : errno;
}

std::string directory_of(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// After a rename the directory holds the new name only once it is synced too. Some file
// systems cannot sync a directory; the file is in place by then either way.
void sync_directory_of(const std::string& path) {
    int fd = open(directory_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// Attempt `attempt`'s temporary name for `path`: PATH.tmp<pid>_<attempt>.
std::string temporary_name(const std::string& path, int attempt) {
    return path + ".tmp" + std::to_string(getpid()) + "_" + std::to_string(attempt);
}

// An unnamed file in `directory`, where the file system has them and /proc can name it
// later; -1 otherwise.
int open_unnamed(const std::string& directory, mode_t mode) {
    if (access("/proc/self/fd", X_OK) != 0) return -1;
    return open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
}

// Links the unnamed file under a temporary name of our own beside the final one.
int name_unnamed(replacing_file& f) {
    const std::string fd_path = "/proc/self/fd/" + std::to_string(fileno(f.file));
    for (int attempt = 0;; ++attempt) {
        std::string temp = temporary_name(f.path, attempt);
        if (linkat(AT_FDCWD, fd_path.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            f.temp_path = temp;
            return 0;
        }
        if (errno != EEXIST || attempt >= 100) return errno;
    }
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
            f.direct = f.file != nullptr;
            return f.file ? true : failed(errno, err);
        case kind::none:
        case kind::plain:
            break;
    }
    const std::string directory = directory_of(f.path);
    // Private until it has the old file's mode; a new file gets 0666 less the umask, as any
    // new file.
    const mode_t created = found == kind::plain ? 0600 : 0666;
    int fd = open_unnamed(directory, created);
    f.unnamed = fd >= 0;
    // Else a name of our own beside the final one, for rename to be atomic.
    for (int attempt = 0; fd < 0; ++attempt) {
        std::string temp = temporary_name(f.path, attempt);
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, created);
        if (fd < 0 && errno == EEXIST && attempt < 100) continue;
        if (fd < 0) return failed(errno, err);
        f.temp_path = temp;
    }
    int error = found == kind::plain ? keep_mode(fd, old) : 0;
    if (!error) {
        f.file = fdopen(fd, "w");
        if (!f.file) error = errno;
    }
    if (error) {
        close(fd);
        if (!f.temp_path.empty()) unlink(f.temp_path.c_str());
        f.temp_path.clear();
        f.unnamed = false;
        return failed(error, err);
    }
    return true;
}

bool grow_reserve_replacing(replacing_file& f, uint64_t bytes, std::string* err) {
    if (f.direct || bytes == 0) return true;
    int error = posix_fallocate(fileno(f.file), 0, off_t(bytes));
    // A file system that cannot reserve is written as it comes.
    if (error == EOPNOTSUPP || error == ENOSYS || error == EINVAL) return true;
    if (error) return failed(error, err);
    f.reserved = true;
    return true;
}

bool reserve_replacing(replacing_file& f, uint64_t bytes, std::string* err) {
    if (grow_reserve_replacing(f, bytes, err)) return true;
    abandon_replacing(f);
    return false;
}

bool finish_replacing(replacing_file& f, std::string* err) {
    int error = 0;
    errno = 0;
    if (std::fflush(f.file) != 0 || std::ferror(f.file)) error = errno ? errno : EIO;
    // What was reserved beyond the content goes.
    if (!error && f.reserved && ftruncate(fileno(f.file), ftello(f.file)) != 0) error = errno;
    // A device or FIFO, written directly, has nothing to sync.
    if (!error && !f.direct && fsync(fileno(f.file)) != 0) error = errno;
    // An unnamed file stays open and nameless until its rename, so that a kill before it
    // leaves nothing.
    if (!error && f.unnamed) {
        f.finished = true;
        return true;
    }
    if (std::fclose(f.file) != 0 && !error) error = errno ? errno : EIO;
    f.file = nullptr;
    if (!error) return true;
    abandon_replacing(f);
    return failed(error, err);
}

bool commit_replacing(replacing_file& f, std::string* err) {
    if (f.file && !f.finished && !finish_replacing(f, err)) return false;
    if (f.unnamed && f.file) {
        int error = name_unnamed(f);
        if (std::fclose(f.file) != 0 && !error) error = errno ? errno : EIO;
        f.file = nullptr;
        if (error) {
            abandon_replacing(f);
            return failed(error, err);
        }
    }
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

bool remove_replaced(replacing_file& f, std::string* err) {
    if (f.direct) return true;
    if (unlink(f.path.c_str()) != 0) return errno == ENOENT ? true : failed(errno, err);
    sync_directory_of(f.path);
    return true;
}

void abandon_replacing(replacing_file& f) {
    // An unnamed file goes with its last descriptor.
    if (f.file) std::fclose(f.file);
    f.file = nullptr;
    if (!f.temp_path.empty()) unlink(f.temp_path.c_str());
    f.temp_path.clear();
    f.direct = f.unnamed = f.reserved = f.finished = false;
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
