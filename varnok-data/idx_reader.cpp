/*
 * Checks an IDX file and turns it into counts, sizes and a pointer to its records. parse_idx takes
 * the whole text and leaves the checks to parse_idx_header, which needs just the first bytes and
 * the total size. The checks run from the magic number to the exact file length, and the first to
 * fail sets the message and returns false.
 */
#include "idx_reader.h"

#include <cstdio>

namespace {

uint32_t big_endian_32(const unsigned char* p) {
    // Each byte is widened before its shift, as 0x80 << 24 does not fit a signed int. The bytes 00
    // 00 01 02 give 258.
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

}  // namespace

bool parse_idx(std::string_view bytes, int dimensions, const std::string& name, idx_file* idx,
               std::string* error) {
    if (!parse_idx_header(bytes.substr(0, 16), bytes.size(), dimensions, name, idx, error))
        return false;
    // This points into the caller's text and copies nothing, so that text must outlive idx.
    idx->data = reinterpret_cast<const uint8_t*>(bytes.data()) + idx_header_size(dimensions);
    return true;
}

bool parse_idx_header(std::string_view head, uint64_t total, int dimensions,
                      const std::string& name, idx_file* idx, std::string* error) {
    const char* what = dimensions == 3 ? "images" : "labels";
    const auto* p = reinterpret_cast<const unsigned char*>(head.data());
    if (total < 4) {
        *error = name + ": not an IDX file: " + std::to_string(total) + " bytes";
        return false;
    }
    if (p[0] != 0 || p[1] != 0) {
        char magic[16];
        std::snprintf(magic, sizeof magic, "%02x%02x%02x%02x", p[0], p[1], p[2], p[3]);
        *error = name + ": not an IDX file: magic number 0x" + magic;
        return false;
    }
    if (p[2] != 0x08) {
        char type[8];
        std::snprintf(type, sizeof type, "0x%02x", p[2]);
        *error = name + ": IDX data type " + type + " is not unsigned bytes (0x08)";
        return false;
    }
    if (p[3] != dimensions) {
        *error = name + ": IDX file of " + std::to_string(p[3]) + " dimensions; " + what +
                 " have " + std::to_string(dimensions);
        return false;
    }
    const size_t header = idx_header_size(dimensions);
    if (total < header) {
        *error = name + ": cut short in its IDX header";
        return false;
    }
    idx->count = big_endian_32(p + 4);
    idx->rows = dimensions == 3 ? big_endian_32(p + 8) : 1;
    idx->columns = dimensions == 3 ? big_endian_32(p + 12) : 1;
    if (idx->rows == 0 || idx->columns == 0) {
        *error = name + ": images of " + std::to_string(idx->rows) + " x " +
                 std::to_string(idx->columns) + " values";
        return false;
    }
    idx->item_size = size_t(idx->rows) * idx->columns;
    idx->data = nullptr;
    const uint64_t have = total - header;
    // Dividing avoids a product that could overflow while count is still unchecked. With 3 images
    // of 784 bytes and 2000 bytes present, 2000 / 784 is 2, and the 432 bytes left over make
    // record 3 incomplete, not missing.
    if (have / idx->item_size < idx->count) {
        uint64_t whole = have / idx->item_size;
        *error = name + ": cut short: record " + std::to_string(whole + 1) + " of " +
                 std::to_string(idx->count) + " " +
                 (have % idx->item_size ? "is incomplete" : "is missing");
        return false;
    }
    // The test above bounds this product by have, so the subtraction cannot wrap below zero.
    uint64_t extra = have - uint64_t(idx->count) * idx->item_size;
    if (extra != 0) {
        *error = name + ": " + std::to_string(extra) + " bytes after the last of its " +
                 std::to_string(idx->count) + " " + what;
        return false;
    }
    return true;
}
