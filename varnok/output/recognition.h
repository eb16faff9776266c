#pragma once

#include <cstdio>

#include "io/pattern_reader.h"
#include "model/committee.h"

/// True when the open file's first item is "hdr": a training file, whose images the
/// recognition phase does not read. Looked at without moving the stream; false for what
/// cannot be read again (a pipe).
bool starts_with_header(FILE* file);

/// Classifies every image of the remembering file `file` with the trained committees, one
/// line each, and writes each code on a line of its own to `predictions` unless it is null;
/// returns the result of closing the file (0 when that succeeds). A null `file` (it could not
/// be opened) aborts here, after the training output. With `known_only` each answer is the
/// known code nearest the votes. With a code book each answer is its class: the line says
/// "pattern #N is LABEL (NAME)", without the name where it has none, and the predictions
/// file gets the label alone.
int recognize(FILE* file, committee_model& model, pattern_reader& reader, FILE* out,
              FILE* predictions = nullptr, bool known_only = false);
