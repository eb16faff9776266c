#pragma once

#include <cstdio>

#include "io/pattern_reader.h"
#include "model/committee.h"
#include "output/pictures.h"
#include "output/validation.h"
#include "training/run_settings.h"
#include "training/training.h"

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
