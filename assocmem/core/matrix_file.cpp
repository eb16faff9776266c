#include "matrix_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <memory>

#include "int16.h"

namespace {

// Reads the decimal integers of a matrix file one after the other. A token that
// is not a number stops the reading for good, as the end of the file does.
struct matrix_reader {
    std::FILE* file;
    bool stopped = false;
    bool bad_token = false;  ///< stopped at something that is not a number, not at the end
};

// Next integer (optional '-' and digits after any white space), cut to 16 bits;
// false once the reading has stopped.
bool read_value(matrix_reader& reader, int16_t* value) {
    if (reader.stopped) return false;
    int c;
    do c = std::getc(reader.file);
    while (c != EOF && std::isspace(c));
    bool negative = c == '-';
    if (negative) c = std::getc(reader.file);
    if (c == EOF || !std::isdigit(c)) {
        reader.stopped = true;
        reader.bad_token = negative || c != EOF;
        return false;
    }
    long long number = 0;
    for (; c != EOF && std::isdigit(c); c = std::getc(reader.file))
        number = add_digit(number, c - '0');
    if (c != EOF) std::ungetc(c, reader.file);
    *value = clamp16(negative ? -number : number);
    return true;
}

// The a_size x b_size block of cells, row by row, as far as the file gives
// them; the number of cells read.
int read_cells(matrix_reader& reader, int a_size, int b_size, int16_t xty[][max_cells]) {
    int read = 0;
    for (int i = 0; i < a_size; ++i)
        for (int j = 0; j < b_size; ++j, ++read)
            if (!read_value(reader, &xty[i][j])) return read;
    return read;
}

// The cells of a file being read, kept apart until the whole file has been read.
struct cell_block {
    int16_t xty[max_cells][max_cells];
};

}  // namespace

load_result load_matrix_file(const std::string& path, bam_parameters& params, bam_memory& memory) {
    load_result result;
    int16_t* shape = result.shape;
    shape[0] = params.a_width, shape[1] = params.a_height;
    shape[2] = params.b_width, shape[3] = params.b_height;
    std::FILE* file = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
    if (!file) {
        result.failure = load_failure::cannot_open;
        return result;
    }
    matrix_reader reader{file};
    int dimensions = 0;
    while (dimensions < 4 && read_value(reader, &shape[dimensions])) ++dimensions;
    if (std::ferror(file)) {  // a directory, say
        std::fclose(file);
        result.failure = load_failure::cannot_open;
        return result;
    }
    if (!shapes_fit(shape[0], shape[1], shape[2], shape[3])) {
        std::fclose(file);
        result.failure = load_failure::shape_does_not_fit;
        return result;
    }
    if (dimensions < 4) {  // a pattern file, say, or one cut in its first line
        std::fclose(file);
        result.failure = load_failure::no_header;
        return result;
    }
    auto cells = std::make_unique<cell_block>();  // zeroed: a header alone gives all 0
    result.cells_read = read_cells(reader, result.a_size(), result.b_size(), cells->xty);
    result.bad_token = reader.bad_token;
    bool failed = std::ferror(file);
    std::fclose(file);
    if (failed) {
        result.failure = load_failure::read_error;
        return result;
    }
    bool header_alone = result.cells_read == 0 && !reader.bad_token;
    if (result.cells_read < result.a_size() * result.b_size() && !header_alone) {
        result.failure = load_failure::cells_missing;
        return result;
    }
    clear_memory(memory);
    set_dimensions(params, shape[0], shape[1], shape[2], shape[3]);
    for (int i = 0; i < params.a_size; ++i)
        for (int j = 0; j < params.b_size; ++j) memory.xty[i][j] = cells->xty[i][j];
    return result;
}

bool write_matrix(std::FILE* file, const bam_parameters& params, const bam_memory& memory) {
    if (!shapes_fit(params.a_width, params.a_height, params.b_width, params.b_height)) return false;
    bool ok = std::fprintf(file, "%d %d %d %d", params.a_width, params.a_height, params.b_width,
                           params.b_height) >= 0;
    int a_size = params.a_width * params.a_height;
    int b_size = params.b_width * params.b_height;
    for (int i = 0; i < a_size && ok; ++i)
        for (int j = 0; j < b_size && ok; ++j)
            ok = std::fprintf(file, "\r\n%d", memory.xty[i][j]) >= 0;
    return ok;
}

namespace {

// A save under way: a temporary file beside its target, unnamed until it is
// whole where the file system allows.
struct pending_save {
    std::FILE* file = nullptr;
    std::string temp, target;  // temp is empty while the file has no name
    sync_routine sync;
};

std::string directory_of(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// NAME.tmp<pid>_<n>: the name of a temporary file of process <pid>.
std::string temporary_name(const std::string& target, int attempt) {
    return target + ".tmp" + std::to_string(getpid()) + "_" + std::to_string(attempt);
}

// A file with no name in `directory`, so that a save killed before it is whole
// leaves nothing; -1 where the file system has none or /proc cannot name it later.
int open_unnamed(const std::string& directory) {
    if (access("/proc/self/fd", X_OK) != 0) return -1;
    return open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
}

// Gives the whole unnamed file its temporary name beside the target, for the rename.
bool name_unnamed(pending_save& save) {
    const std::string fd_path = "/proc/self/fd/" + std::to_string(fileno(save.file));
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temp = temporary_name(save.target, attempt);
        if (linkat(AT_FDCWD, fd_path.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            save.temp = temp;
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

// Mode of the file that plain creation would give: what an existing file has, or 0666 less umask.
mode_t creation_mode(const struct stat* existing) {
    if (existing) return existing->st_mode & 07777;
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// Gives the new file the owner and group of the one it replaces, as far as the
// process may: root both, a member of the file's group that group; otherwise
// they stay the process's own. The mode comes after, as a change of owner may clear it.
void take_owner_and_mode(int fd, const struct stat* existing) {
    if (existing && fchown(fd, existing->st_uid, existing->st_gid) != 0) {
        [[maybe_unused]] int ignored = fchown(fd, static_cast<uid_t>(-1), existing->st_gid);
    }
    fchmod(fd, creation_mode(existing));
}

// Creates the temporary file for saving to `path`; false when that cannot be
// done or `path` names something other than a plain file (a device, a directory).
bool begin_save(const std::string& path, pending_save& save) {
    if (path.empty()) return false;
    save.target = path;
    struct stat st;
    // Through a link, replace the file it points to and keep the link.
    if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* real = realpath(path.c_str(), nullptr)) {
            save.target = real;
            std::free(real);
        }
    }
    bool exists = stat(save.target.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) return false;  // never rename over a device or directory

    const std::string directory = directory_of(save.target);
    // The unnamed file is named only at the end: a name the directory cannot hold
    // must fail here, as any name that cannot be created does.
    long name_max = pathconf(directory.c_str(), _PC_NAME_MAX);
    std::string longest = temporary_name(save.target, 99);
    if (name_max > 0 && longest.size() - (longest.rfind('/') + 1) > size_t(name_max)) return false;
    int fd = open_unnamed(directory);
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        save.temp = temporary_name(save.target, attempt);
        fd = open(save.temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return false;
    take_owner_and_mode(fd, exists ? &st : nullptr);
    save.file = fdopen(fd, "wb");
    if (save.file) return true;
    close(fd);
    if (!save.temp.empty()) unlink(save.temp.c_str());
    return false;
}

// Syncs the directory that holds `path`, so that a rename into it outlives a
// power loss. The file is whole in its place by then, so a failure here has
// nothing to undo and is not reported.
void sync_directory(const std::string& path, sync_routine sync) {
    int fd = open(directory_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    sync(fd);
    close(fd);
}

// Writes the matrix, syncs it and renames the temporary over the target only
// when every write, the sync and the close succeeded; otherwise removes it and
// returns false.
bool finish_save(pending_save& save, const bam_parameters& params, const bam_memory& memory) {
    bool ok = write_matrix(save.file, params, memory);
    ok = std::fflush(save.file) == 0 && ok;
    ok = ok && save.sync(fileno(save.file)) == 0;  // on the disk before it takes the name
    ok = ok && (!save.temp.empty() || name_unnamed(save));
    ok = std::fclose(save.file) == 0 && ok;
    save.file = nullptr;
    ok = ok && std::rename(save.temp.c_str(), save.target.c_str()) == 0;
    if (!ok) {
        if (!save.temp.empty()) unlink(save.temp.c_str());
        return false;
    }
    sync_directory(save.target, save.sync);
    return true;
}

}  // namespace

save_failure save_matrix_file(const std::string& path, const bam_parameters& params,
                              const bam_memory& memory, sync_routine sync) {
    pending_save save;
    save.sync = sync ? sync : fsync;
    if (!begin_save(path, save)) return save_failure::cannot_create;
    if (!finish_save(save, params, memory)) return save_failure::write_error;
    return save_failure::none;
}
