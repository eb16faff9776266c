#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "bam.h"
#include "picture_file.h"

/// -A xTy B over the block in use, with A and B in bipolar form (a set cell +1, a clear
/// one -1).
int64_t bam_energy(const bam_parameters& params, const bam_memory& memory);

/// What the picture shows besides xTy, and where it goes.
struct bam_plot {
    picture::picture_file file;
    bool ran = false;               ///< a run has been watched since the start or the last load
    int cells_per_iteration = 0;    ///< of that run; 0 for a synchronous one
    std::vector<int64_t> energies;  ///< before that run, then after each of its half-iterations
};

/// The picture: xTy's block in use as a heat map, and the energy over the last run.
std::string bam_picture(const bam_parameters& params, const bam_memory& memory,
                        const bam_plot& plot);
