/*
 * Runs the whole program in-process on small pattern files that the tests write themselves, and
 * checks its standard output, standard error and exit code. Some tests compare against text
 * spelled out in full, put together from the shared pieces for the opening lines, the end of
 * training and the closing counts. Others have no fixed expectation: they run the same command
 * line once with the cache off and the plain kernels, then require every faster setup to print the
 * same text. A callback given to the runner adjusts the run's state, which is how budgets, thread
 * counts and limits are set. Elapsed seconds are masked before texts are compared.
 */
#include "program/program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "program/test_support.h"

namespace {

// The argument carries its own leading space, as in " -t1 tiny", because the program prints a
// space before each argument; a run without arguments passes "".
std::string head(const std::string& invoked) {
    return "\nVARNOK Ver. 0f 11/22/86 for PC-DOS 2.x+\t\tMODIFIED VERSION\nInvoked By:" + invoked +
           "\nelement type is ELTYPE\n";
}

// In the cases here the element count is the TLUs times one more than the values in an image: 2
// TLUs on 2 x 2 images give 2 * (4 + 1) = 10. The largest magnitude comes in as text, so the six
// decimals are part of what is checked.
std::string statistics(int tlus, int elements, int connections, int passes, int patterns,
                       int misses, int adjustments, const char* maxel) {
    // The text stays well below 512 characters with int counts and a short magnitude; snprintf
    // would cut a longer one, and the comparison would then fail.
    char text[512];
    std::snprintf(text, sizeof text,
                  "\nnumber of committees:\t1\nnumber of tlu's total:\t%d"
                  "\nnumber of elements:\t%d\nnumber of connections:\t%d\n"
                  "\nnumber of passes thru file: %d\nnumber of patterns in file: %d"
                  "\nnumber of mis-recognitions: %d\nnumber of tlu adjustments:  %d"
                  "\nmaximum element magnitude:  %s\n",
                  tlus, elements, connections, passes, patterns, misses, adjustments, maxel);
    return text;
}

// The N stands where the masking puts it in place of the measured time, which differs from run to
// run.
const char* const done = "\n\ntraining completed in N seconds.\n";

// Value 1 must give bit 0, value -2 bit 1; one correction of 1 teaches it.
const char* const tiny = "hdr 1 1 1\n1 0\n-2 1\n";

// The tests use bare file names, so whatever they write or read is relative to the working
// directory.
class Program : public in_temp_dir {};

// Binary mode keeps the bytes as they are, so equal strings mean equal files. A file that cannot
// be opened reads as an empty string.
std::string contents(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// With fewer than two arguments the program prints its usage before looking at whether parsing was
// refused, so this run succeeds where a run with options but no file name aborts.
TEST_F(Program, NoArgumentsPrintsTheUsageAndSucceeds) {
    program_result r = run_varnok({});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.substr(0, head("").size()), head(""));
    // The seven characters right after the opening lines must be the first line of the usage, so
    // nothing may be printed between the two.
    EXPECT_EQ(r.out.substr(head("").size(), 7), "VARNOK\n");
}

TEST_F(Program, LogLinesOfEachLevel) {
    write_file("tiny.pat", tiny);
    const std::string stats = statistics(1, 2, 1, 2, 2, 1, 1, "1.000000");
    const std::string miss = "\n\tvarnok  1\treally  0";
    const std::string maxel = "\nmaxel=1.000000";
    const std::string passes =
        "\npass # 1\tmissed 1\tcons=1\tnew=1\npass # 2\tmissed 0\tcons=1\tnew=0";
    // Levels 0 to 3 select different lines rather than ever more of them: 1 adds the magnitude to
    // what 0 prints, 2 drops the pass lines, and 3 replaces the miss by the correction itself. Out
    // of range values fall to an end of the scale that is not 0: -4 prints as 1 does and 9 as 3
    // does. There is a single correction to log, in committee 0, TLU 0, by the 1 of -r1.
    struct {
        const char* level;
        std::string log;
    } cases[] = {
        {"-l0", miss + passes},
        {"-l1", maxel + miss + passes},
        {"-l-4", maxel + miss + passes},
        {"-l2", maxel + miss},
        {"-l3", maxel + "\n\tcom=0\tlu=0\tlambda=1"},
        {"-l9", maxel + "\n\tcom=0\tlu=0\tlambda=1"},
    };
    for (const auto& c : cases) {
        program_result r = run_varnok({"-t1", "-r1", c.level, "tiny"});
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(mask_seconds(r.out), head(std::string(" -t1 -r1 ") + c.level + " tiny") +
                                           "\ninitializing\n" + c.log + done + stats)
            << c.level;
    }
}

TEST_F(Program, StartOverEndsEachPassAtItsFirstMiss) {
    // 0 1 0 (code 0) takes two corrections; 0 2 0 is right once it has them.
    write_file("two.pat", "hdr 1 1 2\n0 1 0\n0 2 0\n");
    // Without -o both records are missed and corrected within pass 1, so pass 2 is already free of
    // misses.
    program_result plain = run_varnok({"-t1", "-r1", "two"});
    EXPECT_EQ(mask_seconds(plain.out), head(" -t1 -r1 two") + "\ninitializing\n" +
                                           "\n\tvarnok  1\treally  0" + "\n\tvarnok  1\treally  0" +
                                           "\npass # 1\tmissed 2\tcons=1\tnew=1" +
                                           "\npass # 2\tmissed 0\tcons=1\tnew=0" + done +
                                           statistics(1, 3, 1, 2, 2, 2, 2, "2.000000"));
    // With -o pass 1 stops at the first record, and so does pass 2, so the same two corrections
    // spread over two passes and a third is needed to confirm them. Both now come from the image 0
    // 1 and none from 0 2, which is why the largest magnitude is 1 and not 2.
    program_result over = run_varnok({"-t1", "-r1", "-o", "two"});
    EXPECT_EQ(mask_seconds(over.out),
              head(" -t1 -r1 -o two") + "\ninitializing\n" + "\n\tvarnok  1\treally  0" +
                  "\npass # 1\tmissed 1\tcons=0\tnew=0" + "\n\tvarnok  1\treally  0" +
                  "\npass # 2\tmissed 1\tcons=1\tnew=1" + "\npass # 3\tmissed 0\tcons=1\tnew=0" +
                  done + statistics(1, 3, 1, 3, 2, 2, 2, "1.000000"));
}

// The untrained TLUs already answer 1 for both images, so no correction is ever asked for and the
// missing -a, -r or -f goes unnoticed. The same omission aborts a run that does miss a record.
TEST_F(Program, FirstPassWithoutMissesNeedsNoMethod) {
    write_file("ok.pat", "hdr 1 2 2\n1 2 3 4 1\n0 0 0 0 1\n");
    program_result r = run_varnok({"-t2", "ok"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(mask_seconds(r.out), head(" -t2 ok") + "\ninitializing\n" +
                                       "\npass # 1\tmissed 0\tcons=6\tnew=6" + done +
                                       statistics(2, 10, 6, 1, 2, 0, 0, "0.000000"));
}

TEST_F(Program, RecognizesTheRememberingFileAfterTraining) {
    write_file("tiny.pat", tiny);
    write_file("test.pat", "5\n-5\n0\n");
    write_file("test.dat", "-1\n");
    std::string trained = head(" -t1 -r1 -qtest tiny") + "\ninitializing\n" +
                          "\n\tvarnok  1\treally  0" + "\npass # 1\tmissed 1\tcons=1\tnew=1" +
                          "\npass # 2\tmissed 0\tcons=1\tnew=0" + done +
                          statistics(1, 2, 1, 2, 2, 1, 1, "1.000000");
    // -q adds the default extension, so -qtest reads test.pat. Its records are images without
    // codes: 5 lies on the side of the trained 1 and reads 0, -5 on the side of -2 and reads 1.
    program_result r = run_varnok({"-t1", "-r1", "-qtest", "tiny"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(mask_seconds(r.out), trained +
                                       "Now in the Recognition Phase:\n\n"
                                       "\tpattern #1 is 0\n\tpattern #2 is 1\n"
                                       "\tpattern #3 is 1\n");
    // -Q takes the name as given: test.dat holds only -1, so pattern #1 now reads 1, while
    // test.pat would have made it 0.
    r = run_varnok({"-t1", "-r1", "-Qtest.dat", "tiny"});
    EXPECT_NE(r.out.find("Recognition Phase:\n\n\tpattern #1 is 1\n"), std::string::npos);
}

TEST_F(Program, EveryAbortMessageGoesToStandardErrorWithExitCodeOne) {
    write_file("tiny.pat", tiny);
    write_file("bad.pat", " hdr 1 1 1\n1 0\n");
    write_file("zero.pat", "hdr 1 0 3\n");
    write_file("neg.pat", "hdr -1 2 3\n");
    write_file("huge.pat", "hdr 32767 32767 32767\n");
    // The cases also pin the order of the checks: with -t0 and an absent file the TLU count is
    // reported, since settings are checked before files are opened. The huge header asks for 32767
    // committees of 32767 TLUs on 32767 x 32767 images, about 1.15e18 elements.
    struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"-t3"}, "pattern filename not specified!"},
        {{"tiny"}, "number of TLUs per committee not specified!"},
        {{"-t0", "absent"}, "number of TLUs per committee not specified!"},
        {{"-t1", "absent"}, "can't open pattern file!"},
        {{"-t1", "."}, "can't open pattern file!"},
        {{"-t1", "-i4", "tiny"}, "No correction method specified."},
        {{"-t1", "-r1", "-qabsent", "tiny"}, "can't open remembering pattern file!"},
        {{"-t1", "-r1", "bad"}, "pattern file has no readable header!"},
        {{"-t1", "-r1", "zero"}, "pattern file header has a count below 1!"},
        {{"-t1", "-r1", "neg"}, "pattern file header has a count below 1!"},
        {{"-t32767", "-r1", "huge"}, "not enough memory for the committees!"},
    };
    for (const auto& c : cases) {
        program_result r = run_varnok(c.args);
        EXPECT_EQ(r.code, 1) << c.message;
        EXPECT_EQ(r.err, std::string("Aborting: ") + c.message + "\n");
    }
}

TEST_F(Program, AbortComesAfterEverythingPrintedBeforeIt) {
    write_file("tiny.pat", tiny);
    // The missing method is found only when the first miss needs correcting, so the output already
    // has the initializing line, but not yet the line for that miss.
    program_result r = run_varnok({"-t1", "-i4", "tiny"});
    EXPECT_EQ(r.out, head(" -t1 -i4 tiny") + "\ninitializing\n");
    r = run_varnok({"-t1", "absent", "other"});
    EXPECT_EQ(r.out, head(" -t1 absent other"));
    EXPECT_EQ(r.err, "Aborting: can't open pattern file!\n");  // the last name, other.pat
}

TEST_F(Program, OutputThatCannotBeWrittenIsAFailure) {
    write_file("tiny.pat", tiny);
    // Writes to /dev/full fail with ENOSPC. As stdio buffers, the failure may show only at the
    // flush that ends the run, which is why the program checks that flush and the stream's error
    // flag before returning success.
    FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    varnok_state state;
    const char* argv[] = {"varnok", "-t1", "-r1", "tiny"};
    std::string err = capture([&](FILE* e) { EXPECT_EQ(run_program(state, 4, argv, full, e), 1); });
    std::fclose(full);
    EXPECT_EQ(err, "Aborting: can't write output!\n");
}

TEST_F(Program, FastPathGivesTheSameOutputAsPlainLoopAndUncachedReader) {
    for (const char* name : {"digits.pat", "distorted.pat"})
        std::filesystem::copy_file(std::string(VARNOK_EXAMPLES) + "/" + name, name);
    // Structured random images of 6 x 6 in 16 categories, ending in a cut record.
    std::mt19937 rng(42);
    // Four committees give four bits, so the codes r % 16 cover all 16 categories. The seed is
    // fixed and the generator's sequence is set by the standard, so the file is the same on each
    // run.
    std::string text = "hdr 4 6 6\n";
    std::vector<std::vector<int>> prototypes(16, std::vector<int>(36));
    for (auto& p : prototypes)
        for (int& v : p) v = static_cast<int>(rng() % 256);
    for (int r = 0; r < 80; ++r) {
        for (int v : prototypes[r % 16])
            text += std::to_string(std::max(0, v - int(rng() % 40))) + " ";
        text += std::to_string(r % 16) + "\n";
    }
    // The cut record has 3 of the 37 numbers a record needs; the cached and uncached readers must
    // treat it alike.
    write_file("random.pat", text + "1 2 3");
    write_file("tiny.pat", tiny);
    const std::vector<std::vector<std::string>> runs = {
        {"-t7", "-a", "-qdistorted", "digits"},
        {"-t3", "-r1", "-l1", "digits"},
        {"-t5", "-R2", "-o", "digits"},
        {"-t3", "-f0.5", "-r1", "-l3", "digits"},
        {"-t5", "-a", "-o", "-qrandom", "random"},
        {"-t9", "-a", "-l1", "random"},
        {"-t1", "-r1", "-qdigits", "tiny"},
        {"-t31", "-a", "-o", "-qrandom", "random"},  // 124 TLUs: 8 groups, up to 4 parts
    };
    for (const auto& args : runs) {
        // The reference run: text parsed anew in each pass and the plain kernels.
        program_result plain = run_varnok(args, [](varnok_state& s) {
            s.reader.cache.enabled = false;
            s.model.kernels = &plain_kernels();
        });
        // The default, then one thread and more threads than the larger models have parts.
        for (int threads : {0, 1, 2, 3, 8}) {
            program_result fast =
                run_varnok(args, [&](varnok_state& s) { s.settings.threads = threads; });
            EXPECT_EQ(fast.code, 0);
            EXPECT_EQ(mask_seconds(fast.out), mask_seconds(plain.out))
                << args[0] << args[1] << " on " << threads << " threads";
            // Compared with the reference rather than with an empty string, because a remembering
            // file that starts with a header, such as random.pat, draws a warning.
            EXPECT_EQ(fast.err, plain.err);
        }
    }
    // A cache that holds the first 50-odd of the 80 records: the first pass parses ahead while
    // they fit, then the cache is dropped and every pass reads the text.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-t5", "-a", "-o", "-qrandom", "random"},
          std::vector<std::string>{"-t5", "-r1", "random"}}) {
        // At 37 * 4 + 2 = 150 bytes a record, 8192 bytes hold 54 of the 80. The reference gets the
        // same budget, so only the cache switch and the kernels differ between the two runs.
        auto budget = [](varnok_state& s) { s.settings.memory_budget = 8192; };
        program_result plain = run_varnok(args, [&](varnok_state& s) {
            budget(s);
            s.reader.cache.enabled = false;
            s.model.kernels = &plain_kernels();
        });
        program_result fast = run_varnok(args, budget);
        EXPECT_EQ(fast.code, 0);
        EXPECT_EQ(mask_seconds(fast.out), mask_seconds(plain.out)) << args[1] << " in 8 KiB";
        EXPECT_EQ(fast.err, plain.err);
    }
}

TEST_F(Program, KeptSumsGiveThePlainLoopsOutputInAnyBudgetAtEveryLogLevelAndOnResuming) {
    // 300 noisy images of 16 prototypes, 6 x 6: late passes correct a few TLUs a pass, so most
    // sums are kept ones. 4 committees of 9 TLUs take 3 groups, a record's kept sums 48 floats.
    std::mt19937 rng(23);
    std::string text = "hdr 4 6 6\n";
    std::vector<std::vector<int>> prototypes(16, std::vector<int>(36));
    for (auto& p : prototypes)
        for (int& v : p) v = static_cast<int>(rng() % 256);
    // About one value in four is replaced by a random one, so the images of a prototype differ
    // without losing its pattern.
    for (int r = 0; r < 300; ++r) {
        for (int v : prototypes[r % 16])
            text += std::to_string(rng() % 4 ? v : int(rng() % 256)) + " ";
        text += std::to_string(r % 16) + "\n";
    }
    write_file("noisy.pat", text);
    // 28 x 28, where 4 committees of 31 TLUs pay for more threads than one: by default the
    // first 128 batches go to the workers and to the training thread alone in turns.
    std::string wide = "hdr 4 28 28\n";
    for (int r = 0; r < 200; ++r) {
        for (int k = 0; k < 28 * 28; ++k)
            wide += std::to_string((r * 7 + k * (r % 16)) % 256) + " ";
        wide += std::to_string(r % 16) + "\n";
    }
    write_file("wide.pat", wide);
    // The cache takes 300 * 150 = 45000 bytes, and a chunk of kept sums for 64 records 64 * 200 =
    // 12800. Two chunks cover 128 records and half a chunk holds none, hence budgets of 70700 and
    // 51400. A change in the size of a cached record or of its sums must be followed here, or the
    // budgets no longer hit these cases.
    const uint64_t cache = 300 * (37 * 4 + 2), chunk = 64 * (48 * 4 + 8);
    // Room for the cached records of noisy.pat: beside them all their kept sums, those of the
    // first 128, none.
    const uint64_t budgets[] = {0, cache + 2 * chunk + 100, cache + chunk / 2};
    // The order matters: the run that loads first.model needs the one before it to have saved it.
    // The pass bounds keep noisy files from training on without end, and stopping at the bound
    // still counts as success.
    const std::vector<std::vector<std::string>> runs = {
        {"-t9", "-a", "--max-passes=60", "noisy"},
        {"-t9", "-a", "-l1", "--max-passes=60", "noisy"},
        {"-t9", "-r1", "-l2", "--max-passes=60", "noisy"},
        {"-t9", "-f0.5", "-r1", "-l3", "--max-passes=30", "noisy"},
        {"-t9", "-a", "-o", "--max-passes=400", "noisy"},
        {"-t9", "-a", "--max-passes=20", "--save-model=first.model", "noisy"},
        {"--load-model=first.model", "-a", "-l1", "--max-passes=40", "noisy"},
        {"-t31", "-a", "-l1", "--max-passes=6", "wide"},
        // Records in a new order each pass, a validation set and the best of its passes kept.
        {"-t9", "-a", "--shuffle=5", "--max-passes=40", "noisy"},
        {"-t9", "-r1", "-l1", "--shuffle=9", "--validation=noisy.pat", "--keep-best",
         "--max-passes=30", "--save-model=first.model", "noisy"},
        // Shrinking corrections, and right committees corrected to a margin.
        {"-t9", "-a", "--shrink=3", "-l1", "--max-passes=40", "noisy"},
        {"-t9", "-a", "--margin=3", "-l1", "--max-passes=40", "noisy"},
        {"-t9", "-r1", "--shrink=2", "--margin=4", "-l3", "--shuffle=4", "--max-passes=20",
         "noisy"},
    };
    for (const auto& args : runs) {
        program_result plain = run_varnok(args, [](varnok_state& s) {
            s.reader.cache.enabled = false;
            s.model.kernels = &plain_kernels();
        });
        const bool saves =
            std::find(args.begin(), args.end(), "--save-model=first.model") != args.end();
        // Read now, before the faster runs below write over the same file.
        const std::string model = saves ? contents("first.model") : "";
        for (uint64_t budget : budgets)
            for (int threads : {0, 1, 3}) {
                program_result fast = run_varnok(args, [&](varnok_state& s) {
                    s.settings.cache_budget = budget;
                    s.settings.threads = threads;
                });
                EXPECT_EQ(fast.code, 0);
                EXPECT_EQ(mask_seconds(fast.out), mask_seconds(plain.out))
                    << args[0] << args[1] << args[2] << " in " << budget << " bytes on " << threads
                    << " threads";
                EXPECT_EQ(fast.err, plain.err);
                // The saved bytes must agree too, which catches differences in the model that the
                // log does not print.
                if (saves) {
                    EXPECT_EQ(contents("first.model"), model);
                }
            }
    }
}

TEST_F(Program, UnlearnableFileTrainsUntilAHarnessBoundStopsIt) {
    // An all-zero image votes +1 everywhere and the fixed increment cannot move its sum: no
    // pass limit of its own, so only the bound a harness sets ends the run.
    write_file("zero.pat", "hdr 1 1 2\n0 0 0\n");
    program_result r =
        run_varnok({"-t1", "-r1", "zero"}, [](varnok_state& s) { s.settings.pass_limit = 5; });
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "Aborting: pass limit reached!\n");
    EXPECT_NE(r.out.find("\npass # 5\tmissed 1\tcons=1\tnew=0"), std::string::npos);
    // An image of 2 values has 3 elements a TLU, so with 16 lanes a pass over the single record
    // costs 16 * 3 + 3 = 51. The limit of 101 is one short of two passes: pass 1 completes and
    // pass 2 does not.
    r = run_varnok({"-t1", "-r1", "zero"}, [](varnok_state& s) {
        // Each record: the sums of one group of TLUs, then one correction.
        s.settings.work_limit = (group_lanes * 3 + 3) * 2 - 1;
    });
    EXPECT_EQ(r.err, "Aborting: work limit reached!\n");
    EXPECT_NE(r.out.find("\npass # 1"), std::string::npos);
    EXPECT_EQ(r.out.find("\npass # 2"), std::string::npos);
}

// Each turned TLU moves the vote by 2: after 16383 corrections it is still -1, and the 16384th
// makes it +1. Searching all 32767 TLUs for each correction would take about 537 million steps.
TEST_F(Program, LargestCommitteeTurnsItsMajorityWithoutAScanPerCorrection) {
    // Every one of 32767 TLUs votes -1 against a desired 1: 16384 corrections, one TLU each.
    write_file("big.pat", "hdr 1 1 2\n-1 -1 1\n");
    program_result r = run_varnok({"-t32767", "-r1", "big"});
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("\npass # 1\tmissed 1\tcons=32767\tnew=32767"
                         "\npass # 2\tmissed 0\tcons=32767\tnew=0"),
              std::string::npos);
    EXPECT_NE(r.out.find("\nnumber of tlu adjustments:  16384\n"), std::string::npos);
}
