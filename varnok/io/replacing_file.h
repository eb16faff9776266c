#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

/// A file written under a temporary name beside its final one and renamed over it once it is
/// complete, so that the final name holds the old file or the whole new one, never a part.
/// Where the file system has them the temporary file has no name until it is complete (an
/// O_TMPFILE) until the moment of its rename, so a process killed before leaves nothing;
/// elsewhere it is named FILE.tmp<pid>_<n> from the start, and a process killed while writing
/// leaves it there: no file is ever removed that this one did not make.
/// The new file keeps the mode of the one it replaces (and its owner and group where that is
/// allowed); a file new to its directory gets 0666 less the umask. It is synced before the
/// rename and its directory after, so a crash leaves the old file or the whole new one.
/// Through a symbolic link the file it points to is replaced and the link kept; a device or a
/// FIFO, which a rename would replace by a plain file, is written directly.
struct replacing_file {
    std::string path;       ///< the final name
    std::string temp_path;  ///< the named temporary file, empty when there is none
    FILE* file = nullptr;
    bool direct = false;    ///< a device or FIFO, written in place
    bool unnamed = false;   ///< an O_TMPFILE, named only once complete
    bool reserved = false;  ///< space was reserved: cut to what was written when finished
    bool finished = false;  ///< an unnamed file synced whole, open until its rename
    replacing_file() = default;
    replacing_file(const replacing_file&) = delete;
    replacing_file& operator=(const replacing_file&) = delete;
    /// A file neither committed nor abandoned is abandoned.
    ~replacing_file();
};

/// Creates the temporary file for `path`; false with the reason in `err` when it cannot.
bool open_replacing(replacing_file& f, const std::string& path, std::string* err);

/// Reserves `bytes` for the content of the open temporary file, so that writing that much
/// meets no full disk and no file size limit; false with the reason (and the file removed)
/// when they do not fit. Nothing is reserved for a device or FIFO, nor where the file system
/// cannot reserve.
bool reserve_replacing(replacing_file& f, uint64_t bytes, std::string* err);

/// Reserves `bytes` for the content as reserve_replacing does, but a failure leaves the file
/// open as it was, with what was reserved before still there.
bool grow_reserve_replacing(replacing_file& f, uint64_t bytes, std::string* err);

/// Flushes and syncs the temporary file and closes it (an unnamed one stays open, nameless,
/// until the commit); on any failure removes it and gives the reason in `err`.
bool finish_replacing(replacing_file& f, std::string* err);

/// Finishes the file, unless that was done, names it (an unnamed one) and renames it to the
/// final name at once, and syncs the directory; on any failure before the rename removes it
/// and gives the reason in `err`.
bool commit_replacing(replacing_file& f, std::string* err);

/// Removes the file that `f` is to replace, if there is one, and syncs its directory: of two
/// files replaced as a pair, the second's old file goes before the first is renamed, so that a
/// kill between the renames leaves a missing file and never a new file beside an old one.
/// False with the reason in `err` when it cannot be removed. A device or FIFO stays.
bool remove_replaced(replacing_file& f, std::string* err);

/// Closes and removes the temporary file.
void abandon_replacing(replacing_file& f);

/// Whether `path` could be replaced: it is no directory and its directory takes a new file
/// (tried with a file removed at once), or it is a device or FIFO open to writing. False with
/// the reason in `err` when not.
bool check_replaceable(const std::string& path, std::string* err);
