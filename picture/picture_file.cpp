#include "picture_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace picture {

namespace {

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// The file a path leads to: through any symbolic links, so that the link stays.
std::string final_target(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char* real = realpath(path.c_str(), nullptr);
    if (!real) return path;  // a dangling link: replaced itself
    std::string target = real;
    std::free(real);
    return target;
}

// Mode of the file that plain creation would give: what an existing file has, or 0666 less umask.
mode_t creation_mode(const struct stat* existing) {
    if (existing) return existing->st_mode & 07777;
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

bool write_file_atomically(const std::string& path, std::string_view bytes, std::string* error) {
    auto fail = [&](int code) {
        *error = "cannot write picture " + path + ": " + std::strerror(code);
        return false;
    };
    if (path.empty()) return fail(ENOENT);
    std::string target = final_target(path);
    struct stat st;
    bool exists = stat(target.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) return fail(EISDIR);
    if (exists && !S_ISREG(st.st_mode)) {
        // A device or FIFO (/dev/stdout) cannot be renamed over: written as it is.
        int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) return fail(errno);
        bool ok = write_all(fd, bytes);
        int code = errno;
        ::close(fd);
        return ok ? true : fail(code);
    }
    std::string temp = target + ".XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) return fail(errno);
    fchmod(fd, creation_mode(exists ? &st : nullptr));
    bool ok = write_all(fd, bytes);
    int code = errno;
    if (::close(fd) != 0 && ok) ok = false, code = errno;
    if (ok && std::rename(temp.c_str(), target.c_str()) != 0) ok = false, code = errno;
    if (!ok) {
        unlink(temp.c_str());
        return fail(code);
    }
    return true;
}

void update_picture(picture_file& file, std::string_view svg,
                    const std::function<void(const std::string&)>& report) {
    if (file.path.empty()) return;
    std::string error;
    if (write_file_atomically(file.path, svg, &error) || file.reported) return;
    file.reported = true;
    report(error);
}

}  // namespace picture
