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

/// Parses an IDX file of unsigned bytes with `dimensions` dimensions: 3 for images, 1 for
/// labels. False with a message naming `name`, and the record where it applies, otherwise.
bool parse_idx(std::string_view bytes, int dimensions, const std::string& name, idx_file* idx,
               std::string* error);
