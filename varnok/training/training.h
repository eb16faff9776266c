#pragma once

#include "training/trainer.h"

/// Reads the header, builds the committees, makes passes until one has no missed record,
/// then prints the statistics block: prepare_training, then run_training.
void train(trainer& t);

/// Reads the header and builds the committees, or with a loaded model checks the header
/// against its sizes.
void prepare_training(trainer& t);

/// Makes passes until one has no missed record, or --max-passes or an interrupt ends them,
/// then prints the statistics block.
void run_training(trainer& t);
