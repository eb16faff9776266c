#pragma once

#include <cstdint>
#include <string>
#include <string_view>

/// An IDX file of unsigned bytes, its data still in the text it was parsed from.
struct idx_file {
    uint32_t count = 0;             ///< first dimension: images or labels
    uint32_t rows = 0;              ///< images only
    uint32_t columns = 0;           ///< images only
    size_t item_size = 0;           ///< bytes of one image (rows * columns) or label (1)
    const uint8_t* data = nullptr;  ///< (count, item_size)
};

/// Checks an IDX file of `total` bytes whose first bytes (up to 16) are `head` as parse_idx
/// does, and gives its sizes; `data` stays null, the file being read a record at a time.
bool parse_idx_header(std::string_view head, uint64_t total, int dimensions,
                      const std::string& name, idx_file* idx, std::string* error);

/// Bytes of an IDX file's header of `dimensions` dimensions, before its first record.
inline size_t idx_header_size(int dimensions) {
    return 4 + 4 * size_t(dimensions);
}

/// Parses an IDX file of unsigned bytes with `dimensions` dimensions: 3 for images, 1 for
/// labels. False with a message naming `name`, and the record where it applies, otherwise.
bool parse_idx(std::string_view bytes, int dimensions, const std::string& name, idx_file* idx,
               std::string* error);
