#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "model/committee.h"
#include "output/progress.h"
#include "output/scoring.h"
#include "picture_file.h"

/// The passes of a run, for --plot.
struct learning_curve {
    int64_t first_pass = 0;           ///< passes the model had made before this run
    std::vector<pass_record> passes;  ///< from the model's history on, when it has one
    int64_t best_pass = 0;  ///< the pass whose model is kept (--keep-best); 0: none marked
    double best_validation = 0;
};

/// The learning curve: per pass the share of records missed and, where validated, the
/// validation accuracy; the kept pass marked.
std::string curve_picture(const learning_curve& curve, const std::string& run);

/// Every TLU's weights as an image of the model's rows x columns, its last weight (the one
/// of the constant element) apart; a row of images per committee.
std::string templates_picture(const committee_model& model, const std::string& run);

/// The confusion matrix as a heat map of counts: the file's codes down, the answers across,
/// both over every code either holds; codes named by `names` where it has them.
std::string confusion_picture(const score_counts& counts, const std::string& file,
                              const std::vector<std::string>* names, const std::string& run);

/// The pictures a run draws, and how the learning curve keeps up with training.
struct varnok_pictures {
    std::string run;  ///< the title's name of the run: its method and files
    picture::picture_file curve_file, templates_file, confusion_file;
    learning_curve curve;
    /// When the curve was last written; none: not yet.
    std::optional<std::chrono::steady_clock::time_point> curve_written;
    /// When the templates may be drawn again during training; none: at the first pass.
    std::optional<std::chrono::steady_clock::time_point> templates_due;
    FILE* err = nullptr;                   ///< where a picture that cannot be written is told
    progress_display* progress = nullptr;  ///< a progress line to end before telling it
};

/// Pass `pass` of `model` was made; the curve is rewritten when a second has gone by since it
/// last was, and so are the templates (later, when drawing them took more than a tenth of it).
void note_pass(varnok_pictures& p, const pass_record& pass, const committee_model& model);

/// Training is over: the curve written once more, with the kept pass marked when there is one.
void finish_curve(varnok_pictures& p, int64_t best_pass, double best_validation);

/// Writes `svg` to `file`, telling a failure once.
void write_picture(varnok_pictures& p, picture::picture_file& file, const std::string& svg);
