#pragma once
#include <cstdio>
#include <string>

#include "bam.h"

/// Reads the decimal integers of a matrix file one after the other. A token that
/// is not a number stops the reading for good, as the end of the file does.
struct matrix_reader {
    std::FILE* file;
    bool stopped = false;
};

/// Next integer (optional '-' and digits after any white space), cut to 16 bits;
/// false once the reading has stopped.
bool read_value(matrix_reader& reader, int16_t* value);

/// The four dimensions of the header; each one not read keeps its value in `shape`
/// (a_width, a_height, b_width, b_height).
void read_shape(matrix_reader& reader, int16_t shape[4]);

/// The a_size x b_size block of cells, row by row, into `xty`; unread cells are left alone.
void read_cells(matrix_reader& reader, int a_size, int b_size, int16_t xty[][max_cells]);

/// A whole matrix file read and checked before anything of the BAM changes.
struct loaded_matrix {
    int16_t shape[4];
    int16_t xty[max_cells][max_cells];
};

/// Header and the cells in use, each cell after a CR LF, none after the last.
bool write_matrix(std::FILE* file, const bam_parameters& params, const bam_memory& memory);

/// A save under way: a temporary file beside its target.
struct pending_save {
    std::FILE* file = nullptr;
    std::string temp, target;
};

/// Creates the temporary file for saving to `path`; false when that cannot be
/// done or `path` names something other than a plain file (a device, a directory).
bool begin_save(const std::string& path, pending_save& save);

/// Writes the matrix and renames the temporary over the target only when every
/// write and the close succeeded; otherwise removes it and returns false.
bool finish_save(pending_save& save, const bam_parameters& params, const bam_memory& memory);

/// begin_save and finish_save in one.
bool save_matrix_file(const std::string& path, const bam_parameters& params,
                      const bam_memory& memory);

/// Makes the loaded shape and cells current: the vectors and the rest of xTy become 0.
void adopt_matrix(const loaded_matrix& loaded, bam_parameters& params, bam_memory& memory);
