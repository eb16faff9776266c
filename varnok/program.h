#pragma once

#include <cstdio>

#include "committee.h"
#include "pattern_reader.h"
#include "pictures.h"
#include "run_settings.h"
#include "training.h"
#include "validation.h"

/// All state of one run, owned by `main` (or a test) and handed down by reference.
struct varnok_state {
    run_settings settings;
    committee_model model;
    pattern_reader reader;
    training_state training;
    validation_set validation;
    varnok_pictures pictures;
};

/// The whole program: title, arguments, training, recognition. Returns the exit code.
int run_program(varnok_state& state, int argc, const char* const* argv, FILE* out, FILE* err);
