/*
 * Checks the pictures by parsing the SVG they produce and by watching the files written during
 * training. The first tests build a curve, a model or score counts by hand, render them, and query
 * the result with XPath for points, colours, labels and titles. The tests on the `PictureFiles`
 * fixture call `note_pass` and `finish_curve` on files in a temporary directory. They move the
 * stored time points back instead of sleeping, so the one-second limits are tested without
 * waiting.
 */
#include "output/pictures.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "page.h"
#include "scale.h"
#include "xml_check.h"

namespace {

// A model of `committees` x `tlus` TLUs over rows x columns images, no two weights alike.
committee_model distinct_model(int committees, int tlus, int rows, int columns) {
    // `element_count` includes the constant element, and all sizes are set before
    // `size_committees` is called. Subtracting 6 from the element gives weights of both signs. The
    // hundredths separate products that would coincide: TLU 0, element 8 gives 1.00, while TLU 1,
    // element 7 gives 1.01.
    committee_model m;
    m.committee_count = int16_t(committees);
    m.row_count = int16_t(rows);
    m.column_count = int16_t(columns);
    m.element_count = rows * columns + 1;
    EXPECT_TRUE(size_committees(m, tlus, 0));
    for (size_t tlu = 0; tlu < m.tlu_total; ++tlu)
        for (int32_t e = 0; e < m.element_count; ++e)
            weight(m, tlu, e) = float(e - 6) * float(tlu + 1) * 0.5f + float(tlu) * 0.01f;
    return m;
}

// A file that cannot be opened yields an empty string, so it is the caller's comparison that
// fails.
std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(LearningCurve, OnePointPerPassAndOneValidationPointPerValidatedPass) {
    learning_curve curve;
    curve.passes = {
        {1, 10, 10, -1}, {2, 5, 10, 30}, {3, 5, 10, -1}, {4, 0, 10, 60}, {5, 0, 10, 45}};
    curve.best_pass = 4;
    curve.best_validation = 60;
    parsed_svg svg(curve_picture(curve, "varnok -t7 -a a<b&c.pat"));
    ASSERT_TRUE(svg.well_formed()) << svg.errors();
    // The name holds `<` and `&`, which must be escaped in the SVG to come back unchanged from the
    // parser.
    EXPECT_EQ(svg.values("/s:svg/s:title"), std::vector<std::string>{"varnok -t7 -a a<b&c.pat"});
    auto lines = svg.values("//s:g[@class='curve']/s:polyline/@points");
    // The missed curve is drawn first, so `lines[0]` is that one and `lines[1]` the validation.
    ASSERT_EQ(lines.size(), 2u);
    auto missed = polyline_points(lines[0]), validated = polyline_points(lines[1]);
    ASSERT_EQ(missed.size(), 5u);
    ASSERT_EQ(validated.size(), 3u);
    // 100%, 50% and 0% missed: the middle one halfway between the others.
    EXPECT_DOUBLE_EQ(missed[1].second, (missed[0].second + missed[3].second) / 2);
    // Passes 2 and 3 both missed 5 of 10 records and must lie at the same height.
    EXPECT_EQ(missed[1].second, missed[2].second);
    EXPECT_EQ(validated[0].first, missed[1].first);  // pass 2 on both lines
    EXPECT_EQ(svg.values("//s:g[@class='curve']/s:title"),
              (std::vector<std::string>{"training records missed", "validation accuracy"}));
    EXPECT_EQ(svg.values("//s:g[@class='mark']/s:title"),
              std::vector<std::string>{"kept: pass 4, 60.00%"});
}

// Every validation is -1 and `best_pass` stays 0, so neither the second curve nor a mark may
// appear.
TEST(LearningCurve, WithoutValidationOneLineAndNoMark) {
    learning_curve curve;
    curve.passes = {{1, 3, 4, -1}, {2, 1, 4, -1}};
    parsed_svg svg(curve_picture(curve, "run"));
    ASSERT_TRUE(svg.well_formed()) << svg.errors();
    EXPECT_EQ(svg.count("//s:g[@class='curve']/s:polyline"), 1);
    EXPECT_EQ(svg.count("//s:g[@class='mark']"), 0);
}

TEST(LearningCurve, AResumedModelsPassesGoOnFromItsCount) {
    learning_curve curve, fresh;
    curve.first_pass = 8;
    curve.passes = {{9, 3, 4, -1}, {10, 1, 4, -1}};
    fresh.passes = {{1, 3, 4, -1}, {2, 1, 4, -1}};
    parsed_svg resumed(curve_picture(curve, "run")), first(curve_picture(fresh, "run"));
    auto later = polyline_points(resumed.values("//s:g[@class='curve']/s:polyline/@points")[0]);
    auto early = polyline_points(first.values("//s:g[@class='curve']/s:polyline/@points")[0]);
    // If a resumed run numbered its passes from 1 again, both curves would start at the same
    // place.
    EXPECT_GT(later[0].first, early[0].first);
    auto texts = resumed.values("//s:text");
    EXPECT_NE(
        std::find(texts.begin(), texts.end(),
                  "passes 1 to 8: earlier runs of the model, whose file keeps only their count"),
        texts.end());
}

// Each case ends at pass 10 and differs in where the history begins. The count of earlier passes,
// 8 in all three, must not by itself bring up the note.
TEST(LearningCurve, TheNoteOfEarlierPassesOnlyWhereTheHistoryIsNotWhole) {
    struct {
        int64_t first_pass, history_from;
        const char* note;
    } cases[] = {
        {8, 1, "each pass: the share of the training records it answered wrongly"},
        {8, 5, "passes 1 to 4: earlier runs of the model, whose file keeps only their count"},
        {8, 9, "passes 1 to 8: earlier runs of the model, whose file keeps only their count"},
    };
    for (const auto& c : cases) {
        learning_curve curve;
        curve.first_pass = c.first_pass;
        for (int64_t p = c.history_from; p <= 10; ++p) curve.passes.push_back({p, 1, 4, -1});
        parsed_svg svg(curve_picture(curve, "run"));
        auto texts = svg.values("//s:text");
        EXPECT_NE(std::find(texts.begin(), texts.end(), c.note), texts.end()) << c.history_from;
        auto points = polyline_points(svg.values("//s:g[@class='curve']/s:polyline/@points")[0]);
        // A history from pass 5 to 10 gives 6 points. The shortest case, from pass 9, still has
        // two, enough for a polyline to be drawn.
        EXPECT_EQ(points.size(), size_t(11 - c.history_from));
    }
}

TEST(Templates, OneImageOfRowsByColumnsCellsPerTluAndItsLastWeightApart) {
    committee_model m = distinct_model(2, 3, 4, 3);
    // The largest magnitude, so its square takes the deepest red; the weights' colours
    // differ from cell to cell, so a cell out of place shows.
    weight(m, tlu_index(m, 1, 2), m.element_count - 1) = 20.0f;
    // The 6 TLUs have 13 weights each, 78 in all. The colour limit is taken at position 78 * 99 /
    // 100 = 77, the largest, so it is exactly the 20 set above.
    parsed_svg svg(templates_picture(m, "run"));
    ASSERT_TRUE(svg.well_formed()) << svg.errors();
    ASSERT_EQ(svg.count("//s:g[@class='tile']"), 6);
    // Each image its TLU's 4 x 3 weights, row after row, each cell in its weight's colour.
    picture::colour_scale scale{picture::scale_kind::diverging, 20, "weight"};
    // Weights are read here by TLU number, not through `tlu_index`, so this also checks the order
    // of the tiles: the fourth must be the first TLU of committee 1.
    for (int k = 0; k < 6; ++k) {
        // XPath counts from 1, hence k + 1.
        auto fills = grid_fills(
            svg, "(//s:g[@class='tile'])[" + std::to_string(k + 1) + "]/s:g[@class='cells']", 4, 3);
        ASSERT_EQ(fills.size(), 12u);
        for (int e = 0; e < 12; ++e)
            EXPECT_EQ(fills[size_t(e)],
                      picture::hex(picture::colour_of(scale, 20, weight(m, size_t(k), e))))
                << "TLU " << k << ", element " << e;
    }
    EXPECT_EQ(svg.values("//s:g[@class='tile']/s:title"),
              (std::vector<std::string>{"bit 0 TLU 1", "bit 0 TLU 2", "bit 0 TLU 3", "bit 1 TLU 1",
                                        "bit 1 TLU 2", "bit 1 TLU 3"}));
    EXPECT_EQ(svg.count("//s:rect[@class='apart']"), 6);
    EXPECT_EQ(svg.values("(//s:g[@class='tile'])[6]/s:rect[@class='apart']/@fill"),
              std::vector<std::string>{picture::hex(picture::positive_colour)});
}

// 4 committees of 31 TLUs make 124 tiles. The panel size must fall from 4 to 2 to 1, which gives
// four panels.
TEST(Templates, ManyTlusGoOnPanelsOfFewerCommitteesAndEveryOneIsDrawn) {
    committee_model m = distinct_model(4, 31, 14, 14);
    parsed_svg svg(templates_picture(m, "run"));
    ASSERT_TRUE(svg.well_formed()) << svg.errors();
    EXPECT_EQ(svg.count("//s:g[@class='tile']"), 124);
    // The last tile, TLU 31 of bit 3, shows that filling reaches the end of the last panel.
    auto fills = grid_fills(svg, "(//s:g[@class='tile'])[124]/s:g[@class='cells']", 14, 14);
    EXPECT_EQ(std::count(fills.begin(), fills.end(), ""), 0);
    // Too many to see on one panel: a panel a committee.
    EXPECT_EQ(svg.values("/s:svg/@height"),
              std::vector<std::string>{
                  picture::number(picture::title_height + 4 * picture::panel_height)});
    // A panel of one committee names its bit in the heading.
    auto texts = svg.values("//s:text");
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Templates: the committee of bit 3"),
              texts.end());
}

TEST(Confusion, CountsInTheCellsOverEveryCodeEitherSideHoldsNamedWhereNamesAre) {
    score_counts counts;
    // The totals agree with the cells below: 5 + 2 + 3 + 1 = 11 records, of which 5 + 3 = 8 lie on
    // the diagonal.
    counts.records = 11;
    counts.right = 8;
    counts.confusion[0][0] = 5;
    counts.confusion[0][1] = 2;
    counts.confusion[1][1] = 3;
    // Code 15 occurs only as an answer, so it needs a row of zeros of its own, and it lies beyond
    // the two names, so its label is the number.
    counts.confusion[1][15] = 1;
    std::vector<std::string> names{"T-shirt & top", "trouser"};
    parsed_svg svg(confusion_picture(counts, "test.pat", &names, "run"));
    ASSERT_TRUE(svg.well_formed()) << svg.errors();
    auto texts = svg.values("//s:text");
    // Codes 0, 1 and the answer 15 both ways, so that the right answers are the diagonal.
    std::vector<std::string> cells{"5", "2", "0", "0", "3", "1", "0", "0", "0"};
    // `search` wants the nine counts next to each other and in this order, which checks their
    // places row by row and not just their presence.
    EXPECT_NE(std::search(texts.begin(), texts.end(), cells.begin(), cells.end()), texts.end());
    std::vector<std::string> rows{"T-shirt & top", "trouser", "15"};
    EXPECT_NE(std::search(texts.begin(), texts.end(), rows.begin(), rows.end()), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "accuracy 72.73% (8 of 11 records)"),
              texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Confusion matrix on test.pat"), texts.end());
}

// Gives each test its own directory, error stream and model. The stream is a temporary file, so
// that `told` can read back what was reported.
class PictureFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time out of each other's
        // directory.
        dir_ = std::filesystem::temp_directory_path() /
               ("varnok_pictures_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        err_ = std::tmpfile();
        pictures_.err = err_;
        pictures_.run = "run";
    }
    void TearDown() override {
        std::fclose(err_);
        std::filesystem::remove_all(dir_);
    }
    std::string told() {
        std::fflush(err_);
        std::rewind(err_);
        std::string text;
        // `c` is an int so that `EOF` stays distinct from every byte read.
        for (int c; (c = std::fgetc(err_)) != EOF;) text += char(c);
        return text;
    }
    // Counts the passes drawn in a curve file without validation.
    int points_in(const std::filesystem::path& path) {
        parsed_svg svg(read_text(path));
        EXPECT_TRUE(svg.well_formed()) << svg.errors();
        auto lines = svg.values("//s:g[@class='curve']/s:polyline/@points");
        // A curve of a single pass has no polyline, so its point is counted as a circle.
        return lines.empty() ? int(svg.count("//s:g[@class='curve']/s:circle"))
                             : int(polyline_points(lines[0]).size());
    }

    std::filesystem::path dir_;
    FILE* err_ = nullptr;
    varnok_pictures pictures_;
    committee_model model_ = distinct_model(2, 3, 4, 3);
};

TEST_F(PictureFiles, TheCurveIsWrittenAtOnceThenAtMostOnceASecondAndAtTheEnd) {
    pictures_.curve_file.path = (dir_ / "curve.svg").string();
    note_pass(pictures_, {1, 2, 4, -1}, model_);
    EXPECT_EQ(points_in(dir_ / "curve.svg"), 1);
    // Restarts the second here, so that a slow first write cannot use it up and make the next pass
    // due.
    pictures_.curve_written = std::chrono::steady_clock::now();
    note_pass(pictures_, {2, 1, 4, -1}, model_);
    EXPECT_EQ(points_in(dir_ / "curve.svg"), 1);  // within the second: not yet
    *pictures_.curve_written -= std::chrono::seconds(2);
    // Three points, not two: pass 2 was held back from the file but not lost.
    note_pass(pictures_, {3, 1, 4, -1}, model_);
    EXPECT_EQ(points_in(dir_ / "curve.svg"), 3);
    // Pass 4 comes soon after a write, so it may reach the file only through `finish_curve`.
    note_pass(pictures_, {4, 0, 4, -1}, model_);
    finish_curve(pictures_, 0, 0);
    EXPECT_EQ(points_in(dir_ / "curve.svg"), 4);
    EXPECT_EQ(told(), "");
    // The curve must be the only entry, with no temporary file left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);
}

TEST_F(PictureFiles, TheTemplatesAreDrawnDuringTrainingAtMostOnceASecond) {
    pictures_.templates_file.path = (dir_ / "t.svg").string();
    note_pass(pictures_, {1, 2, 4, -1}, model_);
    std::string first = read_text(dir_ / "t.svg");
    EXPECT_EQ(first, templates_picture(model_, pictures_.run));
    // Changes the weight from -3 to 2. The largest magnitude is unaffected, so the colour limit
    // stays and the picture differs by this cell's colour.
    weight(model_, 0, 0) += 5.0f;
    note_pass(pictures_, {2, 1, 4, -1}, model_);
    EXPECT_EQ(read_text(dir_ / "t.svg"), first);  // within the second: not yet
    *pictures_.templates_due -= std::chrono::seconds(2);
    note_pass(pictures_, {3, 1, 4, -1}, model_);
    EXPECT_EQ(read_text(dir_ / "t.svg"), templates_picture(model_, pictures_.run));
    EXPECT_NE(read_text(dir_ / "t.svg"), first);
    EXPECT_EQ(told(), "");
}

// The directory in the path is never created, so no attempt to write can succeed.
TEST_F(PictureFiles, APictureThatCannotBeWrittenIsToldOnceOnALineOfItsOwn) {
    std::string path = (dir_ / "no such dir" / "curve.svg").string();
    pictures_.curve_file.path = path;
    progress_display progress{err_, true, 0};
    pictures_.progress = &progress;
    show_progress(progress, "pass 1: missed 2 of 4 records (50.00%), 0.0 s");
    for (int pass = 1; pass <= 3; ++pass) {
        // Makes the curve due again on every pass; otherwise passes 2 and 3 would skip the write
        // and the test could not show that a repeated failure stays silent.
        if (pictures_.curve_written) *pictures_.curve_written -= std::chrono::seconds(2);
        note_pass(pictures_, {pass, 2, 4, -1}, model_);
    }
    finish_curve(pictures_, 0, 0);
    // The line break after the progress text comes from `end_progress`, called before the message
    // is printed.
    EXPECT_EQ(told(),
              "\rpass 1: missed 2 of 4 records (50.00%), 0.0 s\nvarnok: cannot write picture " +
                  path + ": No such file or directory\n");
}

}  // namespace
