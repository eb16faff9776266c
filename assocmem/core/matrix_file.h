#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "bam.h"

/// Why a load left the BAM as it was.
enum class load_failure {
    none,                ///< the file's shape and cells are current
    cannot_open,         ///< no such file, an empty name, or not a readable file
    shape_does_not_fit,  ///< the header breaks the limits of the storage
    no_header,           ///< the file does not begin with four numbers
    cells_missing,       ///< the cells end, or a token is not a number, before the last cell
    read_error,          ///< the file failed while its cells were read
};

/// What a load found: why it failed, if it did, the dimensions as far as the
/// header gave them (a_width, a_height, b_width, b_height; each one the file does
/// not give keeps the current value), and how far the cells went.
struct load_result {
    load_failure failure = load_failure::none;
    int16_t shape[4] = {};
    int cells_read = 0;      ///< cells read before the reading stopped
    bool bad_token = false;  ///< the reading stopped at a token that is not a number
    int a_size() const { return shape[0] * shape[1]; }
    int b_size() const { return shape[2] * shape[3]; }
};

/// Reads the matrix file at `path`: the four dimensions, then the cells of that
/// shape as decimal integers after any white space, each cut to 16 bits; what
/// follows them is ignored. Only a whole file makes its shape and cells current,
/// with both vectors and the rest of xTy cleared; a file that ends right after
/// its header counts as whole, with every cell 0. Otherwise the BAM is left as it was.
load_result load_matrix_file(const std::string& path, bam_parameters& params, bam_memory& memory);

/// Why a save left the file as it was.
enum class save_failure {
    none,           ///< the file holds the matrix
    cannot_create,  ///< the file cannot be made there, or names a device or directory
    write_error,    ///< a write, the close or the final rename failed
};

/// Header and the cells in use, each cell after a CR LF, none after the last;
/// false when a write failed or the shape does not fit the storage.
bool write_matrix(std::FILE* file, const bam_parameters& params, const bam_memory& memory);

/// Makes what was written to `fd` durable, as fsync does; 0 on success.
using sync_routine = int (*)(int fd);

/// Saves the matrix to `path` whole or not at all: written to a temporary file
/// beside it, which replaces the target only when every write and its sync
/// succeeded and is removed otherwise; the directory is synced after the rename.
/// The replacement keeps an existing file's mode, and its owner and group where
/// the process may give them. Through a symbolic link the file it points to is
/// replaced. `sync` stands in for fsync in tests.
save_failure save_matrix_file(const std::string& path, const bam_parameters& params,
                              const bam_memory& memory, sync_routine sync = nullptr);
