/*
 * Turns training history, weights and score counts into SVG text and keeps the picture files
 * current while a run trains. Each drawing function fills a chart, tile sheet or heat map, puts it
 * on a page titled with the run's name and renders it, without touching a file. During training
 * `note_pass` collects passes and decides by the clock which files are due, and `finish_curve`
 * makes the last write of the curve. Both write through `write_picture`, which also reports
 * failures.
 */
#include "output/pictures.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "page.h"

namespace {

std::string percent_text(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f%%", value);
    return text;
}

// Below this a template's cells are too small to see; its committees are then drawn on
// panels of fewer of them.
constexpr double smallest_readable_cell = 4;

// Builds the sheet with its labels but with empty tiles, so that `templates_picture` can measure
// the cell size for several panel sizes without copying weights. `fill_templates` adds the values
// once the size is settled.
picture::tile_sheet template_sheet(const committee_model& m, int first, int count, double limit) {
    picture::tile_sheet sheet;
    // Tested before `count == 1`, so a model of a single committee gets this general heading
    // rather than one naming bit 0.
    if (count == m.committee_count)
        sheet.heading = "Templates: the weights of every TLU";
    else if (count == 1)
        sheet.heading = "Templates: the committee of bit " + std::to_string(first);
    else
        sheet.heading = "Templates: the committees of bits " + std::to_string(first) + " to " +
                        std::to_string(first + count - 1);
    sheet.note = "a TLU's weights over the " + std::to_string(m.row_count) + " x " +
                 std::to_string(m.column_count) +
                 " values of an image, the largest 1% in the deepest colours";
    sheet.rows = m.row_count;
    sheet.columns = m.column_count;
    sheet.apart_label = "the last weight";
    sheet.scale = {picture::scale_kind::diverging, limit, "weight"};
    sheet.wrap = true;
    for (int c = first; c < first + count; ++c) {
        picture::tile_row row{"bit " + std::to_string(c), {}};
        for (int k = 0; k < m.tlus_per_committee; ++k) {
            row.tiles.push_back({"TLU " + std::to_string(k + 1), {}, 0.0});
        }
        sheet.tile_rows.push_back(std::move(row));
    }
    return sheet;
}

// Expects a sheet from `template_sheet` with the same `first`: row r holds committee first + r.
// For 4 x 3 images a TLU has 13 weights; elements 0 to 12 split into 12 cells and the one set
// apart.
void fill_templates(const committee_model& m, int first, picture::tile_sheet& sheet) {
    const int32_t image = m.element_count - 1;
    for (size_t r = 0; r < sheet.tile_rows.size(); ++r)
        for (int k = 0; k < m.tlus_per_committee; ++k) {
            size_t tlu = tlu_index(m, first + int(r), k);
            picture::tile& t = sheet.tile_rows[r].tiles[size_t(k)];
            t.values.resize(size_t(image));
            for (int32_t e = 0; e < image; ++e) t.values[size_t(e)] = weight(m, tlu, e);
            t.apart = weight(m, tlu, image);
        }
}

}  // namespace

std::string curve_picture(const learning_curve& curve, const std::string& run) {
    picture::curve_chart chart;
    chart.heading = "Learning curve";
    chart.x = {"pass", false, 0.0, {}};
    chart.y = {"percent", false, 0.0, 100.0};
    chart.legend_below = true;
    picture::curve missed{"training records missed", {}}, validated{"validation accuracy", {}};
    for (const pass_record& p : curve.passes) {
        // A pass without records has no share to show, and the test keeps the division from a zero
        // divisor.
        if (p.records > 0)
            missed.points.push_back({double(p.pass), 100.0 * double(p.missed) / double(p.records)});
        // A validation of 0% is a real result and gets its point; only negative values mean there
        // was none.
        if (p.validation >= 0) validated.points.push_back({double(p.pass), p.validation});
    }
    chart.curves.push_back(std::move(missed));
    if (!validated.points.empty()) chart.curves.push_back(std::move(validated));
    if (curve.best_pass > 0)
        chart.marks.push_back({double(curve.best_pass), curve.best_validation,
                               "kept: pass " + std::to_string(curve.best_pass) + ", " +
                                   percent_text(curve.best_validation)});
    chart.note = "each pass: the share of the training records it answered wrongly";
    // Passes before the first the model's history kept: a model saved without it.
    const int64_t unknown = curve.passes.empty() ? curve.first_pass : curve.passes.front().pass - 1;
    // With 8 earlier passes and a history starting at pass 5, this is 4, so the note covers passes
    // 1 to 4. A history starting at pass 1 gives 0 and keeps the ordinary note.
    if (unknown > 0)
        chart.note = "passes 1 to " + std::to_string(unknown) +
                     ": earlier runs of the model, whose file keeps only their count";
    picture::page page{run, {std::move(chart)}};
    return picture::render(page);
}

std::string templates_picture(const committee_model& m, const std::string& run) {
    // A few large weights (the last ones, often) would leave the rest near white: the deepest
    // colours go to the largest hundredth of the magnitudes.
    std::vector<float> magnitudes;
    magnitudes.reserve(m.tlu_total * size_t(m.element_count));
    for (size_t tlu = 0; tlu < m.tlu_total; ++tlu)
        for (int32_t e = 0; e < m.element_count; ++e)
            magnitudes.push_back(std::fabs(weight(m, tlu, e)));
    // Of 1000 magnitudes this is position 990, leaving ten at or above it. Below 101 magnitudes it
    // is the last position, so the largest weight itself sets the limit.
    auto at = magnitudes.begin() + std::ptrdiff_t(magnitudes.size() * 99 / 100);
    float deepest = 0;
    // Without weights there is nothing to select and the limit stays 0. `nth_element` puts just
    // this one position in sorted order, which is cheaper than sorting everything.
    if (at != magnitudes.end()) {
        std::nth_element(magnitudes.begin(), at, magnitudes.end());
        deepest = *at;
    }
    // The fewest panels whose images can be seen; one committee a panel at the least.
    int per_panel = m.committee_count;
    // Halves the panel, rounding up, until the cells are large enough: 10 committees go to 5, 3, 2
    // and 1. Rounding up never reaches 0, which would stall the loop over the panels below.
    while (per_panel > 1 && picture::tile_cell_size(template_sheet(m, 0, per_panel, deepest)) <
                                smallest_readable_cell)
        per_panel = (per_panel + 1) / 2;
    picture::page page{run, {}};
    for (int first = 0; first < m.committee_count; first += per_panel) {
        // The last panel may hold fewer: 10 committees at 3 a panel give 3, 3, 3 and 1.
        int count = std::min(per_panel, m.committee_count - first);
        picture::tile_sheet sheet = template_sheet(m, first, count, deepest);
        fill_templates(m, first, sheet);
        page.panels.push_back(std::move(sheet));
    }
    return picture::render(page);
}

std::string confusion_picture(const score_counts& counts, const std::string& file,
                              const std::vector<std::string>* names, const std::string& run) {
    const std::vector<int16_t> order = codes_of(counts);
    picture::heat_map map;
    map.heading = "Confusion matrix on " + file;
    char accuracy[96];
    std::snprintf(accuracy, sizeof accuracy, "accuracy %s (%lld of %lld records)",
                  percent_text(accuracy_percent(counts)).c_str(), (long long)counts.right,
                  (long long)counts.records);
    map.note = accuracy;
    map.rows = map.columns = int(order.size());
    map.values.assign(order.size() * order.size(), 0.0);
    for (size_t r = 0; r < order.size(); ++r) {
        // Looked up with `find` because `counts` is const and a code may occur only among the
        // answers; such a row, like a missing cell, keeps its zeros.
        auto row = counts.confusion.find(order[r]);
        for (size_t c = 0; c < order.size(); ++c)
            if (row != counts.confusion.end()) {
                auto cell = row->second.find(order[c]);
                if (cell != row->second.end())
                    map.values[r * order.size() + c] = double(cell->second);
            }
        map.row_labels.push_back(code_label(order[r], names));
    }
    // Rows and columns share one order of codes, which puts the right answers on the diagonal.
    map.column_labels = map.row_labels;
    map.row_title = counts.labels ? "the file's label" : "the file's code";
    map.column_title = "the answer";
    map.scale = {picture::scale_kind::sequential, 0, "records"};
    map.show_values = true;
    picture::page page{run, {std::move(map)}};
    return picture::render(page);
}

void write_picture(varnok_pictures& p, picture::picture_file& file, const std::string& svg) {
    // The callback ends a progress line still open on the terminal first, so that the message
    // starts on a line of its own. `p.err` must be set before a failure can be told.
    picture::update_picture(file, svg, [&p](const std::string& message) {
        if (p.progress) end_progress(*p.progress);
        std::fprintf(p.err, "varnok: %s\n", message.c_str());
        std::fflush(p.err);
    });
}

void note_pass(varnok_pictures& p, const pass_record& pass, const committee_model& model) {
    auto now = std::chrono::steady_clock::now();
    if (!p.curve_file.path.empty()) {
        // Stored even when no write is due, so the next write also shows the passes skipped in
        // between.
        p.curve.passes.push_back(pass);
        if (!p.curve_written || now - *p.curve_written >= std::chrono::seconds(1)) {
            write_picture(p, p.curve_file, curve_picture(p.curve, p.run));
            p.curve_written = now;
        }
    }
    // The templates as they grow, for whoever watches the file; a large model less often.
    if (!p.templates_file.path.empty() && (!p.templates_due || now >= *p.templates_due)) {
        auto started = std::chrono::steady_clock::now();
        write_picture(p, p.templates_file, templates_picture(model, p.run));
        auto took = std::chrono::steady_clock::now() - started;
        // Counted from the start of the drawing: one that took 0.3 s allows the next after 3 s,
        // one that took 0.05 s after the minimum of 1 s. The type is spelled out because the two
        // arguments are durations of different units.
        p.templates_due = started + std::max<std::chrono::steady_clock::duration>(
                                        std::chrono::seconds(1), 10 * took);
    }
}

// Writes whatever the time since the last write, since passes noted within that second are not in
// the file yet. The templates are not redrawn here.
void finish_curve(varnok_pictures& p, int64_t best_pass, double best_validation) {
    if (p.curve_file.path.empty()) return;
    p.curve.best_pass = best_pass;
    p.curve.best_validation = best_validation;
    write_picture(p, p.curve_file, curve_picture(p.curve, p.run));
}
