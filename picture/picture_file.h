#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace picture {

/// Writes `bytes` to `path` whole or not at all: into a temporary file in the same
/// directory, renamed over `path` once every write succeeded. Through a symbolic link
/// the file it points to is replaced; a device or FIFO is written directly. On failure
/// `error` tells why ("cannot write picture PATH: reason") and nothing is left behind.
bool write_file_atomically(const std::string& path, std::string_view bytes, std::string* error);

/// A picture file a run keeps rewriting.
struct picture_file {
    std::string path;       ///< empty: no picture is asked for
    bool reported = false;  ///< a failure has been told already
};

/// Writes `svg` to `file`. The first failure of a run goes to `report`, later ones
/// to no one: the run goes on either way.
void update_picture(picture_file& file, std::string_view svg,
                    const std::function<void(const std::string&)>& report);

}  // namespace picture
