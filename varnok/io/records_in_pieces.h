#pragma once

#include <functional>

#include "pattern_reader.h"

/// Runs task(0) .. task(tasks - 1), each once and maybe side by side, and returns when all
/// have ended. A task never throws.
using task_runner = std::function<void(int tasks, const std::function<void(int)>& task)>;

/// What cache_every_record does, to the same cache and counts, with the text after the header
/// read in blocks, each cut in `pieces` pieces that `run_tasks` reads side by side, where every
/// value and code is a short whole number (see read_whole_numbers). Any other text, a compressed
/// file, or records the cache cannot hold are read by cache_every_record, from the header on.
/// A piece holds `piece_bytes` of text at most: large enough that a block's hand-out costs
/// nothing, small enough that the text and its numbers take little room beside the cache.
bool cache_every_record_in_pieces(pattern_reader& reader, pattern_record& parsed, int pieces,
                                  const task_runner& run_tasks,
                                  size_t piece_bytes = size_t{2} << 20);
