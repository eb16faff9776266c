// Whole runs with held-out records, the best model, patience and shuffled passes.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "program/test_support.h"

namespace {

// The example digits to train on, and as held-out records the 20 distorted digits with
// their codes (0-9, twice).
class HeldOut : public in_temp_dir {
  protected:
    // The base SetUp has to run first: the files below are copied and written under bare names and
    // land in the directory that is current by then.
    void SetUp() override {
        in_temp_dir::SetUp();
        for (const char* name : {"digits.pat", "distorted.pat"})
            std::filesystem::copy_file(std::string(VARNOK_EXAMPLES) + "/" + name, name);
        std::istringstream values(file_text("distorted.pat"));
        std::string text = "hdr 4 7 5\n", value;
        for (int record = 0; record < 20; ++record) {
            // 35 is the 7 x 5 values of one image. They are carried over as text, never turned
            // into numbers, so held.pat repeats the distorted file's values digit for digit.
            for (int k = 0; k < 35 && values >> value; ++k) text += value + " ";
            text += '\n';
            // Record r gets code r % 10, so records 3 and 13 both get 3.
            text += std::to_string(record % 10);
            text += '\n';
        }
        write_file("held.pat", text);
    }
};

struct pass_line {
    int64_t pass = 0;
    std::string missed;
    std::string validation;  ///< empty when the pass was not validated
};

// The pass lines of a run's output.
std::vector<pass_line> pass_lines(const std::string& out) {
    std::vector<pass_line> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (!line.starts_with("pass # ")) continue;
        pass_line p;
        // The offsets are the lengths of the labels: 7 for "pass # ", then 8 and 12 for the two
        // that begin with a tab. stoll stops at the first character that is no digit.
        p.pass = std::stoll(line.substr(7));
        size_t missed = line.find("\tmissed ") + 8;
        // The count runs to the next tab. If none follows, the length passed is larger than what
        // is left and substr takes the rest of the line.
        p.missed = line.substr(missed, line.find('\t', missed) - missed);
        size_t at = line.find("\tvalidation ");
        if (at != std::string::npos) p.validation = line.substr(at + 12);
        lines.push_back(p);
    }
    return lines;
}

// The earliest pass with the best validation accuracy.
pass_line best_of(const std::vector<pass_line>& lines) {
    // Pass 0 stands for nothing found yet, so the first validated pass is taken whatever its
    // accuracy. After that only a strictly higher one replaces it: of 75%, 80% and 80% the second
    // pass is kept.
    pass_line best;
    for (const pass_line& p : lines)
        if (!p.validation.empty() &&
            (best.pass == 0 || std::stod(p.validation) > std::stod(best.validation)))
            best = p;
    return best;
}

std::string without_validation(std::string out) {
    // Cuts from the tab up to the newline, which stays. That restores the plain line only because
    // the validation figure is the last field; anything printed after it would be cut as well.
    for (size_t at; (at = out.find("\tvalidation ")) != std::string::npos;)
        out.erase(at, out.find('\n', at) - at);
    return out;
}

// A run with `args`, then `tail`, that must end well.
program_result run_ok(std::vector<std::string> args, const std::vector<std::string>& tail) {
    args.insert(args.end(), tail.begin(), tail.end());
    program_result r = run_varnok(args);
    // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns
    // a value. The caller gets the result even after a failure.
    EXPECT_EQ(r.code, 0) << r.err;
    return r;
}

}  // namespace

TEST_F(HeldOut, ValidationAddsToThePassLinesAndChangesNothingElse) {
    program_result classic = run_varnok({"-t7", "-a", "digits"});
    program_result r = run_varnok({"-t7", "-a", "--validation=held.pat", "digits"});
    ASSERT_EQ(r.code, 0) << r.err;
    // The echoed command lines differ by the added option, so it is put into the classic output:
    // replace with length 0 inserts before " digits". The position is found in the unmasked text
    // and used in the masked one, which fits only while masking changes no length ahead of it.
    EXPECT_EQ(mask_seconds(without_validation(r.out)),
              mask_seconds(classic.out)
                  .replace(classic.out.find(" digits"), 0, " --validation=held.pat"));
    std::vector<pass_line> lines = pass_lines(r.out);
    ASSERT_EQ(lines.size(), 30u);
    for (const pass_line& p : lines) EXPECT_NE(p.validation, "") << "pass " << p.pass;
    // Every 7th pass and the last, with --validate-every=7.
    r = run_varnok({"-t7", "-a", "--validation=held.pat", "--validate-every=7", "digits"});
    // Passes 7, 14, 21 and 28 are multiples of 7, and 30 is validated as the last pass; the other
    // 25 lines must carry no figure.
    for (const pass_line& p : pass_lines(r.out))
        EXPECT_EQ(p.validation.empty(), p.pass % 7 != 0 && p.pass != 30) << "pass " << p.pass;
    // The plain loop answers the held-out records as the kernels do.
    program_result plain =
        run_varnok({"-t7", "-a", "--validation=held.pat", "digits"}, [](varnok_state& s) {
            s.model.kernels = &plain_kernels();
            s.reader.cache.enabled = false;
        });
    // Repeats the arguments of `plain` exactly, so the echoed command lines match and the whole
    // outputs can be compared.
    program_result fast = run_varnok({"-t7", "-a", "--validation=held.pat", "digits"});
    EXPECT_EQ(mask_seconds(plain.out), mask_seconds(fast.out));
}

TEST_F(HeldOut, KeepBestKeepsTheEarliestOfTheBestPasses) {
    program_result full = run_varnok({"-t7", "-a", "--validation=held.pat", "digits"});
    // The expected pass is worked out from a run without --keep-best, so the program's own choice
    // is checked against a separate one.
    const pass_line best = best_of(pass_lines(full.out));
    ASSERT_GT(best.pass, 0);
    ASSERT_LT(best.pass, 30);  // this run's best comes before its clean pass, and again later
    program_result kept = run_varnok(
        {"-t7", "-a", "--validation=held.pat", "--keep-best", "--save-model=kept.model", "digits"});
    ASSERT_EQ(kept.code, 0) << kept.err;
    // 16 of the 20 held-out records right is 80%; the line has to name the pass, the percentage
    // and the counts behind it.
    EXPECT_NE(kept.out.find("\nkept the model of pass # " + std::to_string(best.pass) +
                            ": validation accuracy " + best.validation + " (16/20)\n"),
              std::string::npos)
        << kept.out;
    // The model kept is the one a run stopped at that pass saves, to the byte: its history,
    // validated alike, ends at the kept pass.
    program_result stopped = run_varnok({"-t7", "-a", "--validation=held.pat",
                                         "--max-passes=" + std::to_string(best.pass),
                                         "--save-model=stopped.model", "digits"});
    ASSERT_EQ(stopped.code, 0);
    EXPECT_EQ(file_text("kept.model"), file_text("stopped.model"));
    // And it scores on the held-out records what its pass line said.
    program_result scored = run_varnok({"--load-model=kept.model", "--score=held.pat"});
    EXPECT_NE(scored.out.find("accuracy: " + best.validation + " (16/20)"), std::string::npos);
}

TEST_F(HeldOut, PatienceStopsAfterThatManyValidatedPassesWithoutABetterOne) {
    // One run without --patience serves all three values: stopping early must not change the
    // passes before the stop, so its lines tell where each shorter run ends.
    const std::vector<pass_line> full =
        pass_lines(run_varnok({"-t7", "-a", "--validation=held.pat", "digits"}).out);
    for (int patience : {1, 3, 5}) {
        // Where it must stop, from the accuracies of the run without it.
        int64_t stop = 0, best = 0, since = 0;
        // Below any percentage, so the first pass becomes the best even at 0%.
        double top = -1;
        for (const pass_line& p : full) {
            double a = std::stod(p.validation);
            if (a > top)
                top = a, best = p.pass, since = 0;
            else if (++since >= patience) {
                // An equal accuracy counts as no improvement. With patience 3 and the best at pass
                // 4, passes 5, 6 and 7 bring `since` to 3 and the run must stop at 7.
                stop = p.pass;
                break;
            }
        }
        // If the full run never went that long without a better pass, there would be no stop to
        // test.
        ASSERT_GT(stop, 0) << patience;
        const std::string flag = "--patience=" + std::to_string(patience);
        program_result r = run_varnok({"-t7", "-a", "--validation=held.pat", flag, "digits"});
        ASSERT_EQ(r.code, 0) << r.err;
        std::vector<pass_line> lines = pass_lines(r.out);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().pass, stop) << flag;
        // Passes count from 1 and each one of the full run is validated, so the line of pass
        // `best` is at index best - 1.
        EXPECT_NE(
            r.out.find("\ntraining stopped by " + flag +
                       " before a clean pass: the last pass missed " + lines.back().missed +
                       " of 30 records; no validated pass since pass # " + std::to_string(best) +
                       " (" + full[best - 1].validation + ") did better\n"),
            std::string::npos)
            << r.out;
        EXPECT_NE(r.out.find("\nnumber of passes thru file: " + std::to_string(stop) + "\n"),
                  std::string::npos);
    }
    // Passes not validated do not count.
    program_result every = run_varnok(
        {"-t7", "-a", "--validation=held.pat", "--validate-every=2", "--patience=2", "digits"});
    std::vector<pass_line> lines = pass_lines(every.out);
    ASSERT_FALSE(lines.empty());
    // With validation on the even passes, patience can run out only on one of them; an odd last
    // pass would mean that a pass without validation was counted.
    EXPECT_EQ(lines.back().pass % 2, 0);
}

TEST_F(HeldOut, ASeedGivesTheSameRunOnOneThreadAndOnFour) {
    // 63 TLUs a committee: 16 groups, parts enough for every thread.
    auto run = [](const char* seed, const char* threads, const char* model) {
        return run_varnok({"-t63", "-a", "--validation=held.pat", "--keep-best", seed, threads,
                           "-qdistorted", std::string("--save-model=") + model, "digits"});
    };
    program_result one = run("--shuffle=11", "--threads=1", "one.model");
    program_result four = run("--shuffle=11", "--threads=4", "four.model");
    ASSERT_EQ(one.code, 0) << one.err;
    auto invoked = [](std::string out) {
        // Everything before the element type line is dropped, because the echoed arguments differ
        // in thread count, seed and model name. `out` is a copy, so the erase leaves the caller's
        // text whole.
        return mask_seconds(out.erase(0, out.find("\nelement")));
    };
    EXPECT_EQ(invoked(one.out), invoked(four.out));
    EXPECT_EQ(file_text("one.model"), file_text("four.model"));
    // Another seed, or none, is another run.
    program_result other = run("--shuffle=12", "--threads=1", "other.model");
    // The helper always passes a seed argument. Repeating --threads=1 in its place changes nothing
    // and leaves the run unshuffled.
    program_result in_order = run("--threads=1", "--threads=1", "in_order.model");
    EXPECT_NE(invoked(one.out), invoked(other.out));
    EXPECT_NE(invoked(one.out), invoked(in_order.out));
    // Shuffled, every pass still takes every record once.
    for (const std::string& out : {one.out, other.out})
        EXPECT_NE(out.find("\nnumber of patterns in file: 30\n"), std::string::npos);
}

TEST_F(HeldOut, BadInputIsRefusedBeforeAnythingIsWritten) {
    // 5 x 7 has as many values as the 7 x 5 of the digits, so only a comparison of each size, not
    // of the element count, can refuse this file.
    write_file("other.pat", "hdr 4 5 7\n");
    write_file("noheader.pat", "1 2 3\n");
    write_file("empty.pat", "hdr 4 7 5\n");
    // The numeric rows sit just outside each range: 4294967296 is one past the largest seed and
    // 32768 one past the largest margin. 0 is refused for options that start at 1, while --shuffle
    // accepts 0 and is tried with -1.
    struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--validation=absent.pat"}, "can't open validation file!"},
        {{"--validation=other.pat"}, "validation file header does not match the model's sizes!"},
        {{"--validation=noheader.pat"}, "validation file has no readable header!"},
        {{"--validation=empty.pat"}, "validation file holds no record!"},
        {{"--keep-best"}, "option --keep-best needs --validation!"},
        {{"--patience=3"}, "option --patience needs --validation!"},
        {{"--validate-every=3"}, "option --validate-every needs --validation!"},
        {{"--patience=0", "--validation=held.pat"},
         "option --patience needs a whole number from 1 to 2147483647, not '0'!"},
        {{"--validate-every=x", "--validation=held.pat"},
         "option --validate-every needs a whole number from 1 to 2147483647, not 'x'!"},
        {{"--shuffle=one"},
         "option --shuffle needs a whole number from 0 to 4294967295, not 'one'!"},
        {{"--shuffle=-1"}, "option --shuffle needs a whole number from 0 to 4294967295, not '-1'!"},
        {{"--shuffle=4294967296"},
         "option --shuffle needs a whole number from 0 to 4294967295, not '4294967296'!"},
        {{"--class-names=names.txt"}, "option --class-names needs --score!"},
        {{"--shrink=0"}, "option --shrink needs a whole number from 1 to 2147483647, not '0'!"},
        {{"--shrink=half"},
         "option --shrink needs a whole number from 1 to 2147483647, not 'half'!"},
        {{"--margin=0"}, "option --margin needs a whole number from 1 to 32767, not '0'!"},
        {{"--margin=32768"}, "option --margin needs a whole number from 1 to 32767, not '32768'!"},
    };
    for (const auto& c : cases) {
        // Each case also asks for a model and a predictions file; their absence afterwards shows
        // that the refusal came before either was written.
        std::vector<std::string> args = {"-t7", "-a", "--save-model=m.model", "-qdistorted",
                                         "--predictions=p.txt"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back("digits");
        program_result r = run_varnok(args);
        EXPECT_EQ(r.code, 1) << c.message;
        EXPECT_EQ(r.err, std::string("Aborting: ") + c.message + "\n");
        // No pass line may have been printed: the fault has to be found before training starts.
        EXPECT_EQ(r.out.find("pass #"), std::string::npos) << c.message;
        EXPECT_FALSE(std::filesystem::exists("m.model")) << c.message;
        EXPECT_FALSE(std::filesystem::exists("p.txt")) << c.message;
    }
    // Held out from a model that is not trained here, there is nothing to validate.
    ASSERT_EQ(run_varnok({"-t7", "-a", "--max-passes=1", "--save-model=m.model", "digits"}).code,
              0);
    // With a model loaded, the missing pattern file is no fault by itself, so the run gets as far
    // as the checks on options that need training.
    program_result r = run_varnok({"--load-model=m.model", "--validation=held.pat"});
    EXPECT_EQ(r.err, "Aborting: option --validation needs a pattern file to train on!\n");
    r = run_varnok({"--load-model=m.model", "--shrink=2", "-qdistorted"});
    EXPECT_EQ(r.err, "Aborting: option --shrink needs a pattern file to train on!\n");
    r = run_varnok({"--load-model=m.model", "--margin=3", "-qdistorted"});
    EXPECT_EQ(r.err, "Aborting: option --margin needs a pattern file to train on!\n");
    // Shuffled passes need every record in memory: 2000 records of 10 bytes, in 4096.
    std::string many = "hdr 1 1 1\n";
    for (int i = 0; i < 2000; ++i) many += "1 1\n";
    write_file("many.pat", many);
    // The budget is set on the state directly through the callback. The records need 20000 bytes
    // against 4096, so they cannot all be held.
    r = run_varnok({"-t1", "-a", "--shuffle=1", "many.pat"},
                   [](varnok_state& s) { s.settings.memory_budget = 4096; });
    EXPECT_EQ(r.err,
              "Aborting: option --shuffle needs every training record in memory: they do not "
              "fit!\n");
}

TEST_F(HeldOut, AResumedShuffledRunGoesOnWithTheOrderOfItsNextPass) {
    auto run = [](std::vector<std::string> args) {
        // --max-passes counts the passes of one run, not those of the model: 3 passes on top of a
        // model that has made 3 bring it to 6.
        return run_ok(std::move(args), {"-t7", "-a", "--shuffle=7", "digits"});
    };
    program_result whole = run({"--max-passes=6", "--save-model=whole.model"});
    run({"--max-passes=3", "--save-model=first.model"});
    program_result rest =
        run({"--load-model=first.model", "--max-passes=3", "--save-model=rest.model"});
    // Equal bytes mean that the order of a pass follows from the seed and the pass number. Had the
    // resumed run started again with the order of pass 1, its weights would go another way.
    EXPECT_EQ(file_text("rest.model"), file_text("whole.model"));
    std::vector<pass_line> all = pass_lines(whole.out), later = pass_lines(rest.out);
    ASSERT_EQ(all.size(), 6u);
    ASSERT_EQ(later.size(), 3u);
    for (size_t p = 0; p < 3; ++p) {
        // The resumed run's first line is pass 4, at index 3 of the whole run, so numbering goes
        // on from the loaded model.
        EXPECT_EQ(later[p].pass, all[p + 3].pass);
        EXPECT_EQ(later[p].missed, all[p + 3].missed);
    }
    EXPECT_NE(file_text("whole.model").find("\npasses 6\n"), std::string::npos);
}

TEST_F(HeldOut, KnownCodesTurnOnlyTheAnswersThatAreNoCodeOfTheData) {
    auto answers = [](const std::string& out) {
        std::vector<int> codes;
        std::istringstream in(out);
        // Takes the number after the last space of each pattern line. The other lines of the
        // output, such as those of the scoring, do not begin with this prefix and are passed over.
        for (std::string line; std::getline(in, line);)
            if (line.starts_with("\tpattern #"))
                codes.push_back(std::stoi(line.substr(line.rfind(' '))));
        return codes;
    };
    // Training is cut at 5 passes so that some answers are still codes above 9; a fully trained
    // model might leave none to turn.
    const std::vector<std::string> args = {
        "-t7", "-a", "--max-passes=5", "-qdistorted", "--score=held.pat", "digits"};
    program_result plain = run_varnok(args);
    std::vector<std::string> known_args = args;
    known_args.insert(known_args.begin(), "--known-codes");
    program_result known = run_varnok(known_args);
    ASSERT_EQ(known.code, 0) << known.err;
    std::vector<int> before = answers(plain.out), after = answers(known.out);
    ASSERT_EQ(before.size(), 20u);
    ASSERT_EQ(after.size(), 20u);
    int turned = 0;
    for (size_t i = 0; i < 20; ++i) {
        EXPECT_GE(after[i], 0);
        EXPECT_LE(after[i], 9);
        // An answer that is already a digit has to stay as it was, even where it is the wrong
        // digit. Only those above 9 may change, and the range checks above hold them to 0 to 9.
        if (before[i] <= 9) {
            EXPECT_EQ(after[i], before[i]) << "pattern " << i + 1;
        }
        turned += before[i] > 9;
    }
    ASSERT_GT(turned, 0);  // the run must have had answers to turn
    EXPECT_NE(known.out.find("\nanswers that are no code of the file: 0\n"), std::string::npos);
}

TEST_F(HeldOut, GzippedFilesReadAsTheirTextAndGiveTheSameRun) {
    for (const char* name : {"digits.pat", "distorted.pat", "held.pat"})
        write_gzip_file(std::string(name) + ".gz", file_text(name));
    auto run = [](const std::string& z) {
        program_result r =
            run_varnok({"-t7", "-a", "--validation=held.pat" + z, "--keep-best",
                        "-qdistorted.pat" + z, "--score=held.pat" + z, "digits.pat" + z});
        EXPECT_EQ(r.code, 0) << r.err;
        std::string out = r.out.erase(0, r.out.find("\nelement"));
        // The scoring line names its file, the one place after the cut where the suffix shows.
        // "Now scoring held.pat" is 20 characters, so the erase removes just ".gz"; with an empty
        // suffix it removes nothing.
        size_t named = out.find("Now scoring held.pat" + z);
        if (named != std::string::npos) out.erase(named + 20, z.size());
        return mask_seconds(out);
    };
    const std::string plain = run("");
    EXPECT_EQ(run(".gz"), plain);
    // Two outputs that both lacked the scoring would also be equal, so its presence is checked
    // separately.
    EXPECT_NE(plain.find("accuracy: "), std::string::npos);
    // A damaged file ends the run, naming which one.
    const std::string whole = file_text("digits.pat.gz");
    // Half of the compressed bytes under a name without .gz: the data has to be recognized by its
    // content, and its end has to be missed.
    write_file("cut.pat", whole.substr(0, whole.size() / 2));
    program_result r = run_varnok({"-t7", "-a", "--save-model=m.model", "cut.pat"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "Aborting: pattern file's compressed data is damaged or cut short!\n");
    EXPECT_FALSE(std::filesystem::exists("m.model"));
    write_file("cut.pat", file_text("held.pat.gz").substr(0, 200));
    r = run_varnok({"-t7", "-a", "--validation=cut.pat", "digits"});
    EXPECT_EQ(r.err, "Aborting: validation file's compressed data is damaged or cut short!\n");
}

// The coefficients of each correction (-l3's lambda= lines) of a run's output.
std::vector<std::string> coefficients(const std::string& out) {
    std::vector<std::string> all;
    // Moving `at` past the 7 characters of the label both marks the start of the value and keeps
    // the next search from finding the same one again.
    for (size_t at = out.find("lambda="); at != std::string::npos; at = out.find("lambda=", at)) {
        at += 7;
        all.push_back(out.substr(at, out.find('\n', at) - at));
    }
    return all;
}

TEST_F(HeldOut, ShrinkScalesEachPassCountedOverTheModelsPasses) {
    auto run = [](std::vector<std::string> args) {
        return run_ok(std::move(args), {"-t7", "--shrink=2", "digits"});
    };
    // -r2: every coefficient is +-2 in pass 1, then 2 * 2 / 3 in pass 2, resumed.
    program_result first = run({"-r2", "-l3", "--max-passes=1", "--save-model=first.model"});
    // Resumes after one pass, so this is pass 2 for the model though the first of this run. A
    // count started afresh would give 2 again instead of 4 / 3.
    program_result second = run({"-r2", "-l3", "--load-model=first.model", "--max-passes=1"});
    std::vector<std::string> early = coefficients(first.out), late = coefficients(second.out);
    // Without these two checks the loops below would pass on output that holds no correction at
    // all.
    ASSERT_FALSE(early.empty());
    ASSERT_FALSE(late.empty());
    for (const std::string& c : early) EXPECT_TRUE(c == "2" || c == "-2") << c;
    for (const std::string& c : late) EXPECT_TRUE(c == "1.33333" || c == "-1.33333") << c;
    // A run resumed is the run whole, on one thread or four (committee by committee), and
    // another run than the one without --shrink.
    auto model = [](std::vector<std::string> args, const char* name, bool by_committee = false) {
        args.insert(args.end(), {std::string("--save-model=") + name, "-t63", "-a", "--shuffle=5",
                                 "--shrink=2", "digits"});
        program_result r = run_varnok(args, [by_committee](varnok_state& s) {
            // Only the four-thread run turns time_committee_passes off, and its model must still
            // match the one-thread model byte for byte.
            s.settings.time_committee_passes = !by_committee;
        });
        EXPECT_EQ(r.code, 0) << r.err;
        return file_text(name);
    };
    const std::string whole = model({"--max-passes=6", "--threads=1"}, "whole.model");
    EXPECT_EQ(model({"--max-passes=6", "--threads=4"}, "four.model", true), whole);
    model({"--max-passes=3"}, "half.model");
    // If the resumed half scaled its corrections as passes 1 to 3 instead of 4 to 6, the weights
    // would differ from those of the whole run.
    EXPECT_EQ(model({"--load-model=half.model", "--max-passes=3"}, "rest.model"), whole);
    // The same seed, passes and sizes without --shrink, so a difference in the model can come only
    // from the scaling.
    program_result plain = run_varnok({"-t63", "-a", "--shuffle=5", "--max-passes=6", "--threads=1",
                                       "--save-model=plain.model", "digits"});
    ASSERT_EQ(plain.code, 0) << plain.err;
    EXPECT_NE(file_text("plain.model"), whole);
}

// The number after `label` in a run's statistics.
int64_t statistic(const std::string& out, const std::string& label) {
    const size_t at = out.find(label);
    // -1 is no possible count, so a label that is missing cannot be mistaken for a statistic of 0.
    return at == std::string::npos ? -1 : std::stoll(out.substr(at + label.size()));
}

TEST_F(HeldOut, MarginCorrectsRightCommitteesUntilEveryVoteWinsByIt) {
    auto run = [](std::vector<std::string> args) {
        // Scoring the training digits themselves adds an accuracy line, which shows whether the
        // wider margin cost any right answer.
        return run_ok(std::move(args), {"-t7", "-a", "--score=digits.pat", "digits"});
    };
    program_result plain = run({}), wide = run({"--margin=5"});
    // More corrections and passes, to a clean pass that widened no vote, still every digit
    // right.
    EXPECT_GT(statistic(wide.out, "number of tlu adjustments:  "),
              statistic(plain.out, "number of tlu adjustments:  "));
    EXPECT_GT(statistic(wide.out, "number of passes thru file: "),
              statistic(plain.out, "number of passes thru file: "));
    EXPECT_NE(wide.out.find("accuracy: 100.00% (30/30)"), std::string::npos);
    // Every committee of the kept model wins each training record by 5 votes or more: a
    // margin of 5 has nothing left to correct, and a pass is then clean.
    ASSERT_EQ(run_varnok({"-t7", "-a", "--margin=5", "--save-model=wide.model", "digits"}).code, 0);
    program_result again =
        run_varnok({"--load-model=wide.model", "-a", "--margin=5", "-l3", "digits"});
    // At -l3 each correction prints a lambda= line, so finding none and an adjustment count of 0
    // say the same thing from two places in the output.
    EXPECT_EQ(again.out.find("lambda="), std::string::npos);
    EXPECT_EQ(statistic(again.out, "number of tlu adjustments:  "), 0) << again.out;
    // The same run on one thread and on four.
    auto invoked = [](std::string out) {
        return mask_seconds(out.erase(0, out.find("\nelement")));
    };
    auto on = [](const char* threads) {
        return run_varnok({"-t63", "-a", "--margin=5", "--shuffle=3", threads, "digits"}).out;
    };
    // Seed, margin and sizes are fixed and only the thread count differs; the echoed command line
    // that shows it is cut before the comparison.
    EXPECT_EQ(invoked(on("--threads=1")), invoked(on("--threads=4")));
}
