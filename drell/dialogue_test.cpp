/*
 * Drives the dialogue with scripted replies and compares the text it prints and the state it
 * leaves. run_captured turns a string into the input stream and collects both output streams; the
 * program tests and the fixture's run go through it. The fixture builds a network before each
 * test, so its run starts at the command loop and prints no banner. Within one test the state
 * carries over from one run to the next, while the captured texts are replaced each time.
 */
#include "dialogue.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

TEST(LeadingCount, TakesTheLeadingIntegerCutToSixteenBits) {
    struct Case {
        const char* text;
        int16_t count;
    };
    // White space, one sign and then digits are taken; the first other character ends the number,
    // so "- 5" has no digits and gives 0. The cut keeps the low 16 bits: 65636 is 65536 + 100 and
    // gives 100, while 32768 lands on the sign bit and gives -32768.
    const Case cases[] = {
        {"", 0},       {"0", 0},       {"abc", 0},    {"100", 100},        {"  +12x", 12},
        {"\t-5", -5},  {"- 5", 0},     {"3 4", 3},    {"32767", 32767},    {"32768", -32768},
        {"65535", -1}, {"65636", 100}, {"-65536", 0}, {"4294967396", 100},  // the 32-bit
                                                                            // accumulator wraps too
    };
    // The quotes around the text make the empty case and leading blanks visible in a failure
    // message.
    for (const Case& c : cases) EXPECT_EQ(leading_count(c.text), c.count) << '"' << c.text << '"';
}

// Runs `body` with `input` as its input stream and keeps what it writes in `output`, `errors`.
template <class Body>
int run_captured(const std::string& input, std::string& output, std::string& errors, Body body) {
    // fmemopen may refuse a size of zero, so empty input is read from /dev/null, which ends at
    // once. The cast drops const only to fit the signature: a stream opened with "r" does not
    // write to the buffer.
    std::FILE* in = input.empty() ? std::fopen("/dev/null", "r")
                                  : fmemopen(const_cast<char*>(input.data()), input.size(), "r");
    char* out_text = nullptr;
    char* err_text = nullptr;
    size_t out_size = 0, err_size = 0;
    std::FILE* out = open_memstream(&out_text, &out_size);
    std::FILE* err = open_memstream(&err_text, &err_size);
    int status = body(dialogue_io{in, out, err});
    // The text pointers and sizes of open_memstream are settled only by a flush or a close, so the
    // streams are closed before the texts are copied. The buffers then belong to this function and
    // are freed below.
    std::fclose(in);
    std::fclose(out);
    std::fclose(err);
    output.assign(out_text, out_size);
    errors.assign(err_text, err_size);
    std::free(out_text);
    std::free(err_text);
    return status;
}

const char banner[] =
    "\n\tDRELL -- Back Propagation Learning Rule Neural Net Simulator\n"
    "\t\t for the tabula rasa Little Red Riding Hood example.\n\n";

// Memory runs out at every kind of record: the first and last unit, the first and last link.
TEST(Program, ReportsExhaustedMemoryAfterTheBannerWithStatusOne) {
    struct Case {
        int records_left;
        const char* errors;
    };
    // Units take the first 17 records, so an allowance of 16 fails at the bias unit and 17 at the
    // first link. With 65, 48 links are made and the last one fails.
    const Case cases[] = {
        {0, "create_unit: not enough memory\n"},
        {16, "create_unit: not enough memory\n"},
        {17, "create_link: not enough memory\n"},
        {65, "create_link: not enough memory\n"},
        {66, ""},  // the whole network: 17 units and 49 links
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.records_left);
        drell_state state;
        state.memory.records_left = c.records_left;
        std::string output, errors;
        int status = run_captured("Q\n", output, errors,
                                  [&](const dialogue_io& io) { return run_program(io, state); });
        // Status 1 is also what a run ended by Quit returns, so the error text and the prompt are
        // what tell a failed build from a complete one.
        EXPECT_EQ(status, 1);
        EXPECT_EQ(errors, c.errors);
        std::string expected = banner;
        if (*c.errors == '\0') expected += "\nEnter Command (Learn, Recognize, Quit) => ";
        EXPECT_EQ(output, expected);
        for (const unit_record* unit : state.units) EXPECT_EQ(unit, nullptr);  // all released
    }
}

// Runs the command loop on `input` with a fresh network.
class Dialogue : public ::testing::Test {
  protected:
    // Units must exist before links, because linking reads and updates the units at both ends.
    void SetUp() override {
        build_units(state_.units, propagation_routines, state_.memory);
        build_links(state_.units, rng_, state_.memory);
    }
    void TearDown() override { release_network(state_.units); }

    int run(const std::string& input) {
        return run_captured(input, output_, errors_,
                            [&](const dialogue_io& io) { return run_commands(io, state_); });
    }
    // Counts occurrences in the last captured output. The search moves on by one character, so
    // overlapping matches count too: eleven dots would hold ten dots twice.
    size_t count(const std::string& needle) const {
        size_t n = 0;
        for (size_t at = output_.find(needle); at != std::string::npos;
             at = output_.find(needle, at + 1))
            ++n;
        return n;
    }

    drell_state state_;
    random_state rng_;
    std::string output_, errors_;
};

TEST_F(Dialogue, EndOfInputEndsLikeQuitAtEveryPrompt) {
    // The input ends at the command prompt, at the count prompt, after a count with no newline, at
    // the first question and at the third question.
    const char* inputs[] = {"", "L\n", "L\n10", "R\n", "R\ny\nn\n"};
    for (const char* input : inputs) {
        EXPECT_EQ(run(input), 1) << input;
        EXPECT_EQ(errors_, "") << input;
    }
}

TEST_F(Dialogue, OnlyAnExactFirstLetterIsACommand) {
    // The first characters are a newline, a blank, a blank and Z, which makes four complaints. The
    // fifth reply starts with q and quits, so the L after it is never acted on.
    EXPECT_EQ(run("\n x\n Q\nZ\nquit everything\nL\n"), 1);
    EXPECT_EQ(errors_, "Invalid Command\nInvalid Command\nInvalid Command\nInvalid Command\n");
    EXPECT_EQ(count("Enter Command"), 5u);
    EXPECT_EQ(output_.find("LEARN"), std::string::npos);  // quit came first
}

TEST_F(Dialogue, ANonZeroCountStaysForLaterLearns) {
    // The first Learn sets 100; the empty reply and the 0 both keep it, so three runs of 100 steps
    // follow.
    run("L\n100\nl\n\nLearn\n0\nq\n");
    EXPECT_EQ(state_.iteration_count, 100);
    EXPECT_EQ(count(".........."), 3u);  // ten dots for each run of 100 steps
    // The 300 steps are a multiple of the three patterns, so the cycle is back at the first one.
    EXPECT_EQ(state_.training.current_pattern, 0);
}

TEST_F(Dialogue, ANegativeCountRunsNoStepAndStays) {
    // Since -4 is not zero it replaces the default count, and the empty reply to the second Learn
    // keeps it. The errors stay at their initial zeros, which the verdict accepts as learned.
    run("L\n-4\nL\n\nq\n");
    EXPECT_EQ(state_.iteration_count, -4);
    EXPECT_EQ(count("\nLearning  Done\n\n"), 2u);
    EXPECT_EQ(count("Error for Wolf pattern = \t0.000000\n"), 2u);
    EXPECT_EQ(count("\nI feel pretty smart, now.\n"), 2u);
    EXPECT_EQ(state_.training.current_pattern, 0);
}

TEST_F(Dialogue, OneStepRefreshesOnlyTheWolf) {
    run("L\n1\nq\n");
    // Patterns are trained one per step starting with index 0, so the other two errors still hold
    // their initial zero.
    EXPECT_NE(state_.training.pattern_errors[0], 0.0);
    EXPECT_EQ(state_.training.pattern_errors[1], 0.0);
    EXPECT_EQ(state_.training.pattern_errors[2], 0.0);
    EXPECT_NE(output_.find("\nLearning . Done\n\n"), std::string::npos);
    EXPECT_NE(output_.find("Error for Grandma pattern = \t0.000000\n"), std::string::npos);
}

TEST_F(Dialogue, AQueryTrainsNothing) {
    run("L\n5\nq\n");
    training_state before = state_.training;
    // This is the newest link into the first output unit. The weight is later compared exactly, as
    // a query must not alter it at all.
    double weight = state_.units[9]->in_links->weight;
    run("R\ny\ny\ny\nn\nn\nn\nq\n");
    EXPECT_EQ(state_.units[9]->in_links->weight, weight);
    EXPECT_EQ(state_.training.current_pattern, before.current_pattern);
    for (int p = 0; p < training_pattern_count; ++p)
        EXPECT_EQ(state_.training.pattern_errors[p], before.pattern_errors[p]);
    const double wolf[] = {1, 1, 1, 0, 0, 0};
    for (int k = 0; k < input_count; ++k)
        EXPECT_EQ(state_.training.input_patterns[query_row][k], wolf[k]);
}

TEST_F(Dialogue, OnlyALeadingYAnswersYes) {
    run("R\nyes\nY\n y\nno\n\nYnot\nq\n");
    // Only the first character counts and either case will do: " y" starts with a blank and the
    // empty reply with a newline, so both are stored as 0, while "Ynot" is stored as 1.
    const double expected[] = {1, 1, 0, 0, 0, 1};
    for (int k = 0; k < input_count; ++k)
        EXPECT_EQ(state_.training.input_patterns[query_row][k], expected[k]) << k;
}

TEST(Behaviours, ListsOnlyOutputsAboveFourFifths) {
    unit_table units{};
    record_allowance memory;
    build_units(units, propagation_routines, memory);
    // The limit itself is not enough: 0.8 is left out and 0.80000001 is listed. The second, fourth
    // and sixth outputs pass, which gives the three names expected below.
    const double outputs[] = {0.8, 0.81, 0.0, 1.0, 0.5, 0.80000001, 0.79};
    for (int k = 0; k < output_count; ++k) units[first_output + k]->output = outputs[k];
    char* text = nullptr;
    size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    // The input and error streams are null here, so print_behaviours may use nothing but the
    // output stream.
    print_behaviours({nullptr, out, nullptr}, units);
    std::fclose(out);
    EXPECT_EQ(std::string(text, size),
              "\nLittle Red Riding Hood: \n\tRuns Away\n\tApproaches\n\tOffers Food\n\n");
    std::free(text);
    release_network(units);
}

}  // namespace

namespace {

// A negative count trains nothing, so the verdict judges the errors as set here.
TEST_F(Dialogue, VerdictNamesTheFirstErrorAboveOneHundredth) {
    struct Case {
        double wolf, grandma, woodcutter;
        const char* verdict;
    };
    const char* advice = "Perhaps, Little Red Riding Hood should do more learning.\n";
    // An error of exactly 0.01 still counts as learned. In the second row all three are too high
    // and only the wolf is named; in the third, grandma comes before the woodcutter.
    const Case cases[] = {
        {0.01, 0.01, 0.01, "\nI feel pretty smart, now.\n"},
        {0.02, 0.5, 0.5, "\nI don't know the Wolf very well.\n"},
        {0.0, 0.010001, 0.5, "\nI don't know Grandma very well.\n"},
        {0.001, 0.0, 0.3, "\nI don't know Mr. Woodcutter very well.\n"},
    };
    for (const Case& c : cases) {
        state_.training.pattern_errors[0] = c.wolf;
        state_.training.pattern_errors[1] = c.grandma;
        state_.training.pattern_errors[2] = c.woodcutter;
        run("L\n-1\nq\n");
        std::string expected = c.verdict;
        if (expected.find("know") != std::string::npos) expected += advice;
        size_t at = output_.find("Error for Woodcutter");
        ASSERT_NE(at, std::string::npos);
        // The verdict must start right after the woodcutter's error line, and nothing but the next
        // prompt may follow it.
        at = output_.find('\n', at) + 1;
        EXPECT_EQ(output_.substr(at, expected.size()), expected) << c.wolf << c.grandma;
        EXPECT_EQ(output_.substr(at + expected.size()),
                  "\nEnter Command (Learn, Recognize, Quit) => ");
    }
}

}  // namespace

namespace {

// A file that cannot be opened reads as empty text, so a missing picture shows up as a failed
// search.
std::string file_text(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return "";
    std::string text;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
    std::fclose(file);
    return text;
}

// The picture changes nothing the dialogue says, and is rewritten after each Learn and Recognize.
TEST_F(Dialogue, APictureLeavesTheDialogueAsItIs) {
    // The empty count keeps the default of 250 steps and the second Learn adds 7, hence 257 in the
    // title, while the query in between keeps the 250 it was asked at.
    const std::string session = "L\n\nR\ny\ny\ny\nn\nn\nn\nL\n7\nQ\n";
    run(session);
    std::string plain = output_;
    // The units are released before the state is overwritten, since the assignment would drop the
    // only pointers to them. SetUp then builds the network that TearDown will release.
    release_network(state_.units);
    state_ = drell_state{};
    rng_ = random_state{};  // the same starting weights again
    SetUp();
    // mkdtemp replaces the X's in place, so the name has to be a writable array.
    char dir[] = "/tmp/drell_plot.XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/plot.svg";
    state_.plot.file.path = path;
    run(session);
    EXPECT_EQ(output_, plain);
    EXPECT_EQ(errors_, "");
    std::string text = file_text(path);
    EXPECT_NE(text.find("after 257 learning iterations</title>"), std::string::npos);
    EXPECT_NE(text.find("(after 250 iterations; yes to Big Ears, Big Eyes, Big Teeth)"),
              std::string::npos);
    run("L\n5\n");
    EXPECT_NE(file_text(path).find("after 262 learning iterations</title>"), std::string::npos);
    run("R\nn\nn\nn\nn\nn\ny\n");
    EXPECT_NE(file_text(path).find("(after 262 iterations; yes to Handsome)"), std::string::npos);
    // The picture goes first, because rmdir removes only an empty directory.
    std::remove(path.c_str());
    rmdir(dir);
}

TEST_F(Dialogue, APictureThatCannotBeWrittenIsToldOnceAndTheRunGoesOn) {
    state_.plot.file.path = "/nonexistent-dir/plot.svg";
    // Two Learns and one Recognize make three attempts to write the picture, yet a single
    // complaint is expected. The six empty replies answer the six questions.
    EXPECT_EQ(run("L\n3\nR\n\n\n\n\n\n\nL\n\nQ\n"), 1);
    EXPECT_EQ(errors_,
              "drell: cannot write picture /nonexistent-dir/plot.svg: No such file or directory\n");
    EXPECT_EQ(count("Learning"), 2u);
    EXPECT_EQ(count("Little Red Riding Hood: "), 1u);
}

}  // namespace
