#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "training/pass_way.h"

// Committees never share a weight, and a committee's corrections depend on its own sums alone:
// a pass can be made committee by committee, each on a copy of its own weights (a few
// committees a copy where the threads are few) on a thread of its own, and what the pass
// prints and counts merged afterwards in record order, to the same bytes as the whole model's
// pass. A pass that ends at its first missed record (-o) ties the committees together and is
// made the usual way.

/// The committees' own copies, kept from pass to pass.
struct committee_copies;

/// Threads a pass committee by committee runs on: none (0) when this pass of `t` is made the
/// usual way, because only that way gives the same bytes, or it paid better: the first pass
/// that can go committee by committee does, the next one the usual way, and the faster way a
/// record makes the rest.
int committee_threads(trainer& t);

/// Whether the pass about to start, the first over a file the cache can hold, should parse
/// every record before it trains: it can then go committee by committee on the threads,
/// rather than the usual way at the pace of the text.
bool reads_every_record_first(const trainer& t);

/// Parses every record into the cache, as cache_every_record does, the text in pieces on the
/// threads the committees will train on.
void read_every_record(trainer& t);

/// Training is over: the threads the committees trained on stop.
void end_committee_passes(trainer& t);

/// Notes how long the pass just made took, from `started`, `threads` as committee_threads gave.
void note_pass_time(trainer& t, int threads, std::chrono::steady_clock::time_point started);

/// Committee by committee on the threads committee_threads gave (the training thread one of them,
/// and merging), over the records the cache holds in the pass's order, or fewer when an
/// interrupt cuts it short.
extern const pass_way committee_pass;
