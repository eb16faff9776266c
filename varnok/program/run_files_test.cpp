// The files of one run: no output replaces an input, the remembering file is opened before
// training, and the slips that used to pass in silence are warned of.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "program/test_support.h"

namespace {

// Each record is one image value followed by its code, so images 1 and -2 have codes 0 and 1;
// r.pat holds the same images without codes.
const char* const tiny = "hdr 1 1 1\n1 0\n-2 1\n";

class RunFiles : public in_temp_dir {
  protected:
    // The base class must run first: it enters the fresh directory, and the relative names written
    // here land in whichever directory is current.
    void SetUp() override {
        in_temp_dir::SetUp();
        write_file("t.pat", tiny);
        write_file("r.pat", "1\n-2\n");
        // A fatal failure here keeps the test body from running, so tests that load m.model can
        // count on a model this program trained and saved itself.
        ASSERT_EQ(run_varnok({"-t1", "-r1", "--save-model=m.model", "t"}).code, 0);
    }
};

}  // namespace

// Each case names an input a second time as an output. The second names range from the same
// spelling through a roundabout path to a symbolic and a hard link, so comparing names as text
// would not be enough; the files themselves have to be compared.
TEST_F(RunFiles, AnOutputThatIsAnInputIsRefusedBeforeAnythingRuns) {
    std::filesystem::create_directory("d");
    std::filesystem::create_symlink("../t.pat", "d/link.pat");
    std::filesystem::create_hard_link("r.pat", "hard");
    struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"-t1", "-r1", "--save-model=t.pat", "t"},
         "--save-model=t.pat would replace the pattern file t.pat!"},
        {{"-t1", "-r1", "--save-model=./d/../t.pat", "t"},
         "--save-model=./d/../t.pat would replace the pattern file t.pat!"},
        {{"-t1", "-r1", "--save-model=d/link.pat", "t"},
         "--save-model=d/link.pat would replace the pattern file t.pat!"},
        {{"-t1", "-r1", "-qr", "--predictions=r.pat", "t"},
         "--predictions=r.pat would replace the remembering file r.pat!"},
        {{"-t1", "-r1", "-qr", "--predictions=hard", "t"},
         "--predictions=hard would replace the remembering file r.pat!"},
        {{"-t1", "-r1", "-qr", "--predictions=t.pat", "t"},
         "--predictions=t.pat would replace the pattern file t.pat!"},
        {{"-t1", "-r1", "--score=t.pat", "--save-model=t.pat", "t"},
         "--save-model=t.pat would replace the pattern file t.pat!"},
        {{"--load-model=m.model", "--score=r.pat", "--save-model=hard"},
         "--save-model=hard would replace --score=r.pat!"},
        {{"--load-model=m.model", "-qr", "--predictions=m.model"},
         "--predictions=m.model would replace --load-model=m.model!"},
        {{"-t1", "-r1", "-qr", "--save-model=hard", "--predictions=r.pat", "t"},
         "--save-model=hard would replace the remembering file r.pat!"},
        {{"-t1", "-r1", "--validation=r.pat", "--save-model=hard", "t"},
         "--save-model=hard would replace --validation=r.pat!"},
        {{"-t1", "-r1", "--plot=t.pat", "t"}, "--plot=t.pat would replace the pattern file t.pat!"},
        {{"-t1", "-r1", "--templates=d/link.pat", "t"},
         "--templates=d/link.pat would replace the pattern file t.pat!"},
        {{"-t1", "-r1", "--score=r.pat", "--confusion=hard", "t"},
         "--confusion=hard would replace --score=r.pat!"},
        {{"-t1", "-r1", "--score=t.pat", "--class-names=r.pat", "--plot=hard", "t"},
         "--plot=hard would replace --class-names=r.pat!"},
    };
    // Taken before the first case, since merely opening an output for writing would already empty
    // the file.
    const std::string t = file_text("t.pat"), r = file_text("r.pat");
    for (const auto& c : cases) {
        program_result run = run_varnok(c.args);
        EXPECT_EQ(run.code, 1) << c.message;
        // The whole error stream is compared, so a run with two clashes must report just one: with
        // --save-model=hard and --predictions=r.pat both leading to r.pat, it is the --save-model
        // one.
        EXPECT_EQ(run.err, std::string("Aborting: ") + c.message + "\n");
        EXPECT_EQ(run.out.find("initializing"), std::string::npos) << c.message;
        EXPECT_EQ(file_text("t.pat"), t);
        EXPECT_EQ(file_text("r.pat"), r);
    }
    // Two outputs that are one file through a link are refused as two names of it are.
    write_file("p", "");
    // p already exists here, so both options lead to one real file; the x.out case below has no
    // file to look up and must be matched by its path.
    std::filesystem::create_symlink("p", "p-link");
    program_result two =
        run_varnok({"-t1", "-r1", "-qr", "--save-model=p", "--predictions=p-link", "t"});
    EXPECT_EQ(two.err, "Aborting: options --save-model and --predictions name the same file!\n");
    // A picture would overwrite the model, or another picture, of the same name.
    for (const auto& [args, message] :
         std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{"-t1", "-r1", "--save-model=p", "--plot=p-link", "t"},
              "options --save-model and --plot name the same file!"},
             {{"-t1", "-r1", "--plot=new.svg", "--templates=new.svg", "t"},
              "options --plot and --templates name the same file!"},
             // One file not yet made, in two spellings.
             {{"-t1", "-r1", "-qr", "--save-model=x.out", "--predictions=./x.out", "t"},
              "options --save-model and --predictions name the same file!"},
         }) {
        program_result run = run_varnok(args);
        EXPECT_EQ(run.code, 1) << message;
        EXPECT_EQ(run.err, "Aborting: " + message + "\n");
    }
    // The names have to be compared without creating either file: a refused run leaves nothing
    // behind.
    EXPECT_FALSE(std::filesystem::exists("new.svg"));
    EXPECT_FALSE(std::filesystem::exists("x.out"));
}

TEST_F(RunFiles, GoingOnFromAModelInPlaceStaysAllowed) {
    program_result run = run_varnok({"--load-model=m.model", "-r1", "--save-model=m.model", "t"});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.err, "");
    // Loading the replaced file again shows that it holds a usable model, not one emptied while it
    // was still being read.
    EXPECT_EQ(run_varnok({"--load-model=m.model", "-qr"}).code, 0);
}

TEST_F(RunFiles, TheRememberingFileIsOpenedBeforeTraining) {
    // With a long option the run stops before training; the classic run stops after it, as
    // it always has.
    program_result typo = run_varnok({"-t1", "-r1", "--max-passes=5", "-qabsent", "t"});
    EXPECT_EQ(typo.code, 1);
    EXPECT_EQ(typo.err, "Aborting: can't open remembering pattern file!\n");
    EXPECT_EQ(typo.out.find("initializing"), std::string::npos);
    // On Linux, fopen for reading can succeed on a directory, so a null check alone would let this
    // name through and the failure would show only at the first read.
    std::filesystem::create_directory("dir.pat");
    program_result dir = run_varnok({"-t1", "-r1", "--quiet", "-qdir", "t"});
    EXPECT_EQ(dir.err, "Aborting: can't open remembering pattern file!\n");
    EXPECT_EQ(dir.out.find("initializing"), std::string::npos);
    program_result classic = run_varnok({"-t1", "-r1", "-qabsent", "t"});
    EXPECT_EQ(classic.err, "Aborting: can't open remembering pattern file!\n");
    EXPECT_NE(classic.out.find("maximum element magnitude"), std::string::npos);
}

TEST_F(RunFiles, SlipsThatPassedInSilenceAreWarnedOfOnStandardError) {
    const std::string classic = run_varnok({"-t1", "-r1", "t"}).out;
    // Drops the output before the line that starts with "element", where runs with different
    // arguments may differ. If there is no such line, substr throws and the test fails.
    auto after_invocation = [](const std::string& out) {
        return out.substr(out.find("\nelement"));
    };
    struct {
        std::vector<std::string> args;
        const char* warning;
    } cases[] = {
        {{"-t1", "-r1", "-q", "r", "t"},
         "Warning: -q names no file (the name goes right after it, as in -qdistorted): no "
         "recognition phase\n"},
        {{"-qr", "-t1", "-q", "-r1", "t"},
         "Warning: -q names no file (the name goes right after it, as in -qdistorted): no "
         "recognition phase\n"},
    };
    // A bare -q cancels an earlier name: in the second case -qr comes first, yet the output must
    // equal that of a run without recognition. Seconds are masked because they vary from run to
    // run.
    for (const auto& c : cases) {
        program_result run = run_varnok(c.args);
        EXPECT_EQ(run.code, 0);
        EXPECT_EQ(run.err, c.warning);
        EXPECT_EQ(mask_seconds(after_invocation(run.out)), mask_seconds(after_invocation(classic)));
    }
    // A later -q with a name is no slip.
    EXPECT_EQ(run_varnok({"-t1", "-r1", "-q", "-qr", "t"}).err, "");
    // -qt opens t.pat, the training file itself; its header draws a warning, yet the run still
    // ends with exit code 0.
    program_result header = run_varnok({"-t1", "-r1", "-qt", "t"});
    EXPECT_EQ(header.err,
              "Warning: remembering file t.pat starts with a header: probably a training file, "
              "whose images are not read\n");
    EXPECT_EQ(header.code, 0);
    // The file ends before its first record is complete, so training gets no record at all;
    // recognition must still answer the images of r.pat.
    write_file("cut.pat", "hdr 1 1 2\n1\n");
    program_result empty = run_varnok({"-t1", "-r1", "-qr", "cut"});
    EXPECT_EQ(empty.err, "Warning: pattern file cut.pat has no whole record: nothing trained\n");
    EXPECT_EQ(empty.code, 0);
    EXPECT_NE(empty.out.find("\tpattern #1 is"), std::string::npos);
}
