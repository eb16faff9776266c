#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "io/replacing_file.h"
#include "model/committee.h"

// The model file, plain text:
//   varnok-model 3    version 3 for a model with a code book, else 2
//   committees C
//   rows R
//   columns K
//   tlus T
//   maxel M
//   passes P          the passes that made it, over every run (from version 2)
//   codes N C1 .. CN  the codes its training records held, ascending (from version 2)
//   book L            the L lines of its code book (version 3), as the book's own file
//                     holds them: "varnok-code-book 1", "committees C", a line a class
//   history H         the last H passes, one line each (from version 2, and optional):
//   P MISSED RECORDS V  pass P missed MISSED of RECORDS records; V its validation accuracy
//                     in percent, the shortest decimal that reads back to the same double,
//                     or - when not validated; the passes run on to the pass count
//   then one line per TLU (committee after committee, TLU after TLU) of its R * K + 1
//   weights, each the shortest decimal that reads back to the same float
//   crc32 XXXXXXXX    the CRC-32 (as zip and gzip use) of every byte before this line, in
//                     8 lower-case hex digits, and the end of the file

/// Format name and version on the first line of a model file.
inline constexpr const char* model_format = "varnok-model";
inline constexpr int model_version = 3;

/// The version a model without a code book is written in: the files it always had.
inline constexpr int model_version_without_book = 2;

/// The oldest version that loads: version 1 has no pass count and no codes.
inline constexpr int oldest_model_version = 1;

/// CRC-32 of `size` bytes at `data`, going on from `crc` (0 for the first bytes).
uint32_t crc32_update(uint32_t crc, const void* data, size_t size);

/// Writes the model file's text for `model` to `file`; false when a write failed.
bool write_model(const committee_model& model, FILE* file);

/// Bytes the model file of `model` takes at most, whatever its weights, with the history of
/// `passes_ahead` passes more: what to reserve before training so that the save cannot meet
/// a full disk after it.
uint64_t model_file_bytes_at_most(const committee_model& model, int64_t passes_ahead = 0);

/// Writes the model file into `f`, opened (and perhaps reserved) already, and commits it;
/// false with the message in `err`, and then no file is left behind.
bool write_model_file(const committee_model& model, replacing_file& f, std::string* err);

/// Writes the model file to `path` through a temporary file and a rename; false with the
/// message in `err`, and then no file is left behind.
bool save_model(const committee_model& model, const std::string& path, std::string* err);

/// Reads and checks the whole model file at `path` (format and version, checksum, sizes
/// within 1 to 32767 and `memory_budget`, pass count, codes, code book, history, weight count,
/// finite weights) and only then sizes `model` and fills its weights, maxel, pass count, codes,
/// code book and history. False with the message naming the fault in `err`.
bool load_model(const std::string& path, uint64_t memory_budget, committee_model& model,
                std::string* err);
