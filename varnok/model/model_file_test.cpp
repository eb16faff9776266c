/*
 * Exercises the model file format from both ends: models built in memory are saved and read back,
 * and the text of saved files is edited and offered for loading again. An edited text goes through
 * body_of, then replaced or without_history, then with_checksum, so that the loader gets past the
 * checksum and meets the fault under test. Loading happens either directly through load_fault or
 * through a complete program run with run_varnok, where the exit code and error output count too.
 * Messages are compared in full, so a change to the loader's wording has to be made here as well.
 * Further tests cover older forms of the file, the code book, failed saves and the space reserved
 * before training.
 */
#include "model/model_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

#include "io/file_test_support.h"
#include "program/test_support.h"

namespace {

// `body` (everything before the checksum line) with its right checksum line after it.
std::string with_checksum(const std::string& body) {
    // The line takes 6 characters for "crc32 ", 8 digits, a line end and the terminating null, 16
    // bytes in all, so 32 leave room.
    char line[32];
    // %08x keeps leading zeros and gives lower-case digits; the loader refuses capitals, and a
    // checksum line of another length is not taken for one.
    std::snprintf(line, sizeof line, "crc32 %08x\n", crc32_update(0, body.data(), body.size()));
    return body + line;
}

// Searches from the end, so the last "crc32 " counts. The result keeps the line end of the last
// line before the checksum, as with_checksum needs it. A text without a checksum line comes back
// whole.
std::string body_of(const std::string& text) {
    return text.substr(0, text.rfind("crc32 "));
}

// Changes the first occurrence only, so a pattern must be long enough to hit the right place; many
// start with "\n" to tie them to the start of a line. A pattern that is not found fails the test
// but returns the text unchanged, so that the remaining cases still run.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// A model of 2 committees of 3 TLUs over 1 x 2 images, with weights of every kind of float.
committee_model odd_weights() {
    // The sizes are set before build_committees, which gets the 3 TLUs per committee as an
    // argument. capture takes what it prints, to keep the test output free of it.
    committee_model m;
    m.committee_count = 2, m.row_count = 1, m.column_count = 2;
    capture([&](FILE* out) { build_committees(m, 3, 0, out); });
    // Values that a careless decimal conversion would lose: a negative zero, denormals (the
    // smallest one and 1e-40), both ends of the range, and neighbours that differ in the last bit.
    // 16777217 has no float of its own, since a float holds 24 significant bits, and is stored as
    // 16777216.
    const float values[] = {0.1f,
                            -0.0f,
                            std::numeric_limits<float>::denorm_min(),
                            -std::numeric_limits<float>::min(),
                            std::numeric_limits<float>::max(),
                            -3.4028233e38f,
                            1.0f / 3.0f,
                            16777217.0f,
                            std::nextafter(1.0f, 2.0f),
                            1e-40f,
                            -123456.789f,
                            7.0f};
    // Runs on across the TLUs. 2 * 3 TLUs with 2 weights each set here use the 12 values exactly
    // once; the modulo would start the table over for a larger model.
    size_t v = 0;
    // The loop stops one short of element_count, so the last weight of a TLU stays as
    // build_committees left it.
    for (size_t t = 0; t < m.tlu_total; ++t)
        for (int32_t k = 0; k + 1 < m.element_count; ++k)
            weight(m, t, k) = values[v++ % std::size(values)];
    m.maxel = 2.5e-3f;
    // Must equal the pass of the last history entry below, because the loader expects the history
    // to run on to the pass count. In those entries a validation of -1 stands for "not validated"
    // and is written as "-".
    m.passes = 12;
    // Both ends of the 16-bit range, in the ascending order the loader insists on.
    m.known_codes = {-32768, 0, 2, 32767};
    // The last passes, with accuracies whose shortest decimals are long or small.
    m.history = {{9, 0, 0, 100.0 / 3.0},
                 {10, 7, 9, -1},
                 {11, 1, 3, std::numeric_limits<double>::denorm_min()},
                 {12, int64_t(1) << 62, INT64_MAX, std::nextafter(100.0, 0.0)}};
    return m;
}

// `body` without its history lines, as a model saved before the history was kept.
std::string without_history(const std::string& body) {
    // The search includes the line end before the word, and the + 1 steps over it, so `at` is the
    // start of the history line. The body must have such a line: the count is read from that
    // place.
    const size_t at = body.find("\nhistory ") + 1;
    size_t end = body.find('\n', at) + 1;
    // Skips the 8 characters of "history "; stol stops at the line end by itself.
    const long lines = std::stol(body.substr(at + 8));
    // Moves `end` past one entry per round. For "history 4" it starts after the count line and
    // ends after the fourth entry, at the first weight.
    for (long k = 0; k < lines; ++k) end = body.find('\n', end) + 1;
    return body.substr(0, at) + body.substr(end);
}

// The cast to unsigned char is needed because toupper is undefined for negative values other than
// EOF, which a plain char can hold. Digits and blanks stay as they are.
std::string upper_case(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// `text` with every line end a CR LF, as a DOS editor saves it.
std::string crlf(const std::string& text) {
    std::string out;
    for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

// odd_weights() with a book of three classes, one of them unnamed, one name with blanks.
committee_model with_book() {
    // A class is given as label, code word and name. Two committees allow the code words 0 to 3,
    // and no two classes share one, or the loader would refuse the book.
    committee_model m = odd_weights();
    code_book book;
    book.committees = 2;
    book.classes = {{0, 3, "T-shirt / top"}, {4, 0, ""}, {9, 1, "Ankle boot"}};
    set_code_book(m, book);
    return m;
}

// A damaged model file and the message that names its fault.
struct fault_case {
    // Printed when an expectation fails, to tell which case of the table it was.
    const char* name;
    // The complete file, checksum line included where the case has one; message is the fault's
    // text with its "!" but without the "Aborting: " the program puts before it.
    std::string text;
    std::string message;
};

// The tests use bare file names, and one lists everything below the current directory and expects
// only what it made itself, so a test has to start in an empty directory of its own.
class ModelFile : public in_temp_dir {};

}  // namespace

// 0xCBF43926 is the well-known check value of CRC-32 for the digits 1 to 9. The last line splits
// the same digits and passes the first result on, which must give the same value as one call.
TEST(Crc32, KnownValuesAndGoingOnInPieces) {
    EXPECT_EQ(crc32_update(0, "123456789", 9), 0xCBF43926u);
    EXPECT_EQ(crc32_update(0, "", 0), 0u);
    EXPECT_EQ(crc32_update(crc32_update(0, "1234", 4), "56789", 5), 0xCBF43926u);
}

// Compares bits rather than values, since == takes -0.0 and 0.0 for equal and would hide a lost
// sign. The expected head also pins the shortest decimals, such as 5e-324 for the smallest double.
TEST_F(ModelFile, ReadsBackEveryWeightBitForBit) {
    committee_model saved = odd_weights();
    ASSERT_EQ(save_fault(saved, "m.model"), "");
    committee_model loaded;
    ASSERT_EQ(load_fault("m.model", 0, loaded), "");
    EXPECT_EQ(loaded.committee_count, 2);
    EXPECT_EQ(loaded.row_count, 1);
    EXPECT_EQ(loaded.column_count, 2);
    EXPECT_EQ(loaded.tlus_per_committee, 3);
    EXPECT_EQ(std::bit_cast<uint32_t>(loaded.maxel), std::bit_cast<uint32_t>(saved.maxel));
    // Has to stop the test on a mismatch, because the memcmp below reads the saved size from both
    // arrays.
    ASSERT_EQ(loaded.weights.size(), saved.weights.size());
    EXPECT_EQ(std::memcmp(loaded.weights.data(), saved.weights.data(),
                          saved.weights.size() * sizeof(float)),
              0);
    // The text itself: format line, sizes, one TLU a line, checksum of all before it.
    std::string text = file_text("m.model");
    const std::string head =
        "varnok-model 2\ncommittees 2\nrows 1\ncolumns 2\ntlus 3\nmaxel 0.0025\npasses 12\n"
        "codes 4 -32768 0 2 32767\nhistory 4\n9 0 0 33.333333333333336\n10 7 9 -\n"
        "11 1 3 5e-324\n12 4611686018427387904 9223372036854775807 99.99999999999999\n";
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_EQ(text, with_checksum(body_of(text)));
    // Nine lines from the format line to the history count, four history entries, six TLU lines (2
    // committees of 3) and the checksum line.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 9 + 4 + 6 + 1);
    EXPECT_EQ(loaded.passes, 12);
    EXPECT_EQ(loaded.known_codes, saved.known_codes);
    // An ASSERT, as the loop indexes the loaded history by the saved one's size.
    ASSERT_EQ(loaded.history.size(), saved.history.size());
    for (size_t p = 0; p < saved.history.size(); ++p) {
        EXPECT_EQ(loaded.history[p].pass, saved.history[p].pass);
        EXPECT_EQ(loaded.history[p].missed, saved.history[p].missed);
        EXPECT_EQ(loaded.history[p].records, saved.history[p].records);
        EXPECT_EQ(std::bit_cast<uint64_t>(loaded.history[p].validation),
                  std::bit_cast<uint64_t>(saved.history[p].validation))
            << "pass " << saved.history[p].pass;
    }
    // Saved again, it is the same to the byte.
    ASSERT_EQ(save_fault(loaded, "again.model"), "");
    // Compares the texts, so it also catches a field that loads without a complaint but is written
    // differently the second time.
    EXPECT_EQ(file_text("again.model"), text);
}

TEST_F(ModelFile, RefusesEachKindOfDamageNamingIt) {
    for (const char* name : {"digits.pat", "distorted.pat"})
        std::filesystem::copy_file(std::string(VARNOK_EXAMPLES) + "/" + name, name);
    // The table below is tied to what this training gives: 4 committees of 7 TLUs over 7 x 5
    // images, 30 passes, maxel 11 and first weights 0 -7 -7. If training came out otherwise, the
    // patterns would not be found and replaced would report it.
    ASSERT_EQ(run_varnok({"-t7", "-a", "--save-model=good.model", "digits"}).code, 0);
    const std::string good = file_text("good.model"), body = body_of(good);
    // As saved before the history was kept: what follows the codes is the first weight.
    const std::string old_body = without_history(body), old_good = with_checksum(old_body);
    // No line of the header or history starts with "0 " here, so the first match is the first TLU
    // line.
    const size_t weights_at = good.find("\n0 ") + 1;
    // Expected wherever the text does not end in a well-formed checksum line, and so also for a
    // checksum of nine digits.
    const std::string truncated = "model file is truncated (no checksum line at its end)!";
    // Expected when the checksum line is well formed but its value does not fit the text before
    // it.
    const std::string damaged = "model file is damaged (its checksum does not match)!";
    // Whether a case is sealed with with_checksum shows the order of the checks: version 4, CR LF
    // and empty lines are named although the checksum is stale, so they are found before it is
    // compared. The sealed cases reach the parser. 4 * 7 TLUs of 7 * 5 + 1 weights make the 1008
    // expected. A history of 29 for 30 passes must start at pass 30 - 29 + 1 = 2, so the entry for
    // pass 1 is refused. "codes 11" on the form without history makes the parser take the first
    // weight, 0, as the eleventh code, which does not ascend after 9.
    const fault_case cases[] = {
        {"empty", "", "model file is not a varnok model!"},
        {"other text", "hdr 4 7 5\n", "model file is not a varnok model!"},
        {"cut in the first line", good.substr(0, 9), truncated},
        {"cut after the first line", good.substr(0, 15), truncated},
        {"cut in the sizes", good.substr(0, 30), truncated},
        {"cut in the weights", good.substr(0, weights_at + 100), truncated},
        {"cut in the checksum", good.substr(0, good.size() - 4), truncated},
        {"cut before the last line end", good.substr(0, good.size() - 1),
         "model file has no line end after its checksum line!"},
        {"data after the checksum", good + "0\n", "model file has text after its checksum line!"},
        {"one digit changed", replaced(good, "\n0 -7 -7", "\n0 -7 -6"), damaged},
        {"checksum changed", replaced(good, "crc32 ", "crc32 f"), truncated},
        {"checksum in capitals", body + upper_case(good.substr(body.size())),
         "model file has its checksum line in capitals ('" +
             upper_case(good.substr(body.size(), 14)) + "'); it is written in lower case!"},
        {"checksum digits in capitals", body + "crc32 " + upper_case(good.substr(body.size() + 6)),
         "model file has its checksum line in capitals ('crc32 " +
             upper_case(good.substr(body.size() + 6, 8)) + "'); it is written in lower case!"},
        {"CR LF line ends", crlf(good),
         "model file has CR LF line ends; a model's lines end in LF alone!"},
        {"an empty line at the end", good + "\n",
         "model file has an empty line after its checksum line!"},
        {"an empty line among the weights", replaced(old_good, "\n0 -7 -7", "\n\n0 -7 -7"),
         "model file has an empty line (line 9)!"},
        {"version 4", replaced(good, "varnok-model 2", "varnok-model 4"),
         "model file has version 4; this program reads versions 1 to 3!"},
        {"version 0", with_checksum(replaced(body, "varnok-model 2", "varnok-model 0")),
         "model file has version 0; this program reads versions 1 to 3!"},
        {"no pass count", with_checksum(replaced(body, "passes 30\n", "")),
         "model file is malformed: 'codes' where 'passes' belongs!"},
        {"pass count not a number", with_checksum(replaced(body, "passes 30", "passes -1")),
         "model file has a bad pass count '-1'!"},
        {"no codes", with_checksum(replaced(old_body, "codes 10 0 1 2 3 4 5 6 7 8 9\n", "")),
         "model file is malformed: '0' where 'codes' belongs!"},
        {"codes out of order", with_checksum(replaced(body, "codes 10 0 1 2", "codes 10 0 2 1")),
         "model file has a bad code '1' (codes are ascending, 16 bits)!"},
        {"code beyond 16 bits", with_checksum(replaced(body, "5 6 7 8 9\n", "5 6 7 8 32768\n")),
         "model file has a bad code '32768' (codes are ascending, 16 bits)!"},
        {"fewer codes than counted", with_checksum(replaced(old_body, "codes 10", "codes 11")),
         "model file has a bad code '0' (codes are ascending, 16 bits)!"},
        {"no version", "varnok-model\n", "model file is not a varnok model!"},
        {"rows 0", with_checksum(replaced(body, "rows 7", "rows 0")),
         "model file has rows 0, beyond the limits of 1 to 32767!"},
        {"committees 32768", with_checksum(replaced(body, "committees 4", "committees 32768")),
         "model file has committees 32768, beyond the limits of 1 to 32767!"},
        {"tlus -7", with_checksum(replaced(body, "tlus 7", "tlus -7")),
         "model file has tlus -7, beyond the limits of 1 to 32767!"},
        {"sizes beyond memory",
         with_checksum(
             replaced(replaced(body, "rows 7", "rows 32767"), "columns 5", "columns 32767")),
         "model file sizes do not fit in memory!"},
        {"sizes in another order",
         with_checksum(replaced(body, "rows 7\ncolumns 5", "columns 5\nrows 7")),
         "model file is malformed: 'columns' where 'rows' belongs!"},
        {"NaN weight", with_checksum(replaced(body, "\n0 -7 -7", "\n0 nan -7")),
         "model file weight 2 (committee 0, TLU 0, element 1) is not a finite number: 'nan'!"},
        {"infinite weight", with_checksum(replaced(body, "\n0 -7 -7", "\n0 -7 -inf")),
         "model file weight 3 (committee 0, TLU 0, element 2) is not a finite number: '-inf'!"},
        {"weight beyond float", with_checksum(replaced(body, "\n0 -7 -7", "\n0 -7 1e39")),
         "model file weight 3 (committee 0, TLU 0, element 2) is beyond the float range: "
         "'1e39'!"},
        {"weight not a number", with_checksum(replaced(body, "\n0 -7 -7", "\n0 -7 -7x")),
         "model file weight 3 (committee 0, TLU 0, element 2) is not a number: '-7x'!"},
        {"weight missing", with_checksum(replaced(body, "\n0 -7 -7", "\n0 -7")),
         "model file has 1007 weights, 1008 expected!"},
        {"weight too many", with_checksum(body + "1\n"),
         "model file has 1009 weights, 1008 expected!"},
        {"NaN maxel", with_checksum(replaced(body, "maxel 11", "maxel nan")),
         "model file has a bad maxel 'nan'!"},
        {"negative maxel", with_checksum(replaced(body, "maxel 11", "maxel -1")),
         "model file has a bad maxel '-1'!"},
        {"an empty line in the history", replaced(good, "\n2 25 30 -\n", "\n2 25 30 -\n\n"),
         "model file has an empty line (line 12)!"},
        {"history longer than the passes",
         with_checksum(replaced(body, "history 30", "history 31")),
         "model file has a bad history count '31' (at most its 30 passes)!"},
        {"history count not a number", with_checksum(replaced(body, "history 30", "history x")),
         "model file has a bad history count 'x' (at most its 30 passes)!"},
        {"history not ending at the pass count",
         with_checksum(replaced(body, "history 30", "history 29")),
         "model file history entry 1 has pass '1', 2 expected!"},
        {"a pass left out", with_checksum(replaced(body, "\n2 25 30 -\n", "\n")),
         "model file history entry 2 has pass '3', 2 expected!"},
        {"a record count not a number", with_checksum(replaced(body, "\n2 25 30 -", "\n2 25 3o -")),
         "model file history entry 2 (pass 2) has a bad record count '3o'!"},
        {"more missed than records", with_checksum(replaced(body, "\n2 25 30 -", "\n2 31 30 -")),
         "model file history entry 2 (pass 2) has a bad missed count '31' (of 30 records)!"},
        {"more missed than records, by one digit",
         with_checksum(replaced(body, "\n2 25 30 -", "\n2 7 3 -")),
         "model file history entry 2 (pass 2) has a bad missed count '7' (of 3 records)!"},
        {"a negative missed count", with_checksum(replaced(body, "\n2 25 30 -", "\n2 -1 30 -")),
         "model file history entry 2 (pass 2) has a bad missed count '-1' (of 30 records)!"},
        {"an accuracy above 100", with_checksum(replaced(body, "\n2 25 30 -", "\n2 25 30 100.5")),
         "model file history entry 2 (pass 2) has a bad validation accuracy '100.5' (a "
         "percentage, or - when not validated)!"},
        {"an accuracy not a number", with_checksum(replaced(body, "\n2 25 30 -", "\n2 25 30 nan")),
         "model file history entry 2 (pass 2) has a bad validation accuracy 'nan' (a "
         "percentage, or - when not validated)!"},
        {"an entry cut short", with_checksum(replaced(body, "\n30 0 30 -\n", "\n30 0 30\n")),
         "model file history entry 30 is not the four items of a pass (pass, missed, records, "
         "accuracy): '30 0 30'!"},
        {"two entries on a line", with_checksum(replaced(body, "\n2 25 30 -\n", "\n2 25 30 - ")),
         "model file history entry 2 is not the four items of a pass (pass, missed, records, "
         "accuracy): '2 25 30 - 3 24 30 -'!"},
    };
    // Each case goes through the whole program, so the exit code and the exact error output are
    // checked along with the loader's message.
    for (const auto& c : cases) {
        write_file("bad.model", c.text);
        program_result r = run_varnok({"--load-model=bad.model", "-qdistorted"});
        EXPECT_EQ(r.code, 1) << c.name;
        EXPECT_EQ(r.err, "Aborting: " + c.message + "\n") << c.name;
        // The program must not have announced a loaded model before it found the fault.
        EXPECT_EQ(r.out.find("loaded model"), std::string::npos) << c.name;
    }
    program_result r = run_varnok({"--load-model=absent.model"});
    EXPECT_EQ(r.err, "Aborting: can't open model file!\n");
    // A directory has to give the same message as a missing file, not one about its content.
    std::filesystem::create_directory("dir.model");
    r = run_varnok({"--load-model=dir.model"});
    EXPECT_EQ(r.err, "Aborting: can't open model file!\n");
    // The harness's memory budget holds for loading too.
    r = run_varnok({"--load-model=good.model"},
                   [](varnok_state& s) { s.settings.memory_budget = 4096; });
    // The 1008 weights alone take 4032 bytes as floats, so a refusal at 4096 shows that the budget
    // is held against more than the bare weights.
    EXPECT_EQ(r.err, "Aborting: model file sizes do not fit in memory!\n");
}

TEST_F(ModelFile, AVersionOneFileLoadsWithNoPassesAndNoCodes) {
    committee_model saved = odd_weights();
    ASSERT_EQ(save_fault(saved, "m.model"), "");
    // The file as the first version wrote it: no pass count and no codes.
    std::string body = body_of(file_text("m.model"));
    // The version has to change together with the lines: under version 2 the loader would demand
    // the "passes" line that is taken out next.
    body = replaced(body, "varnok-model 2", "varnok-model 1");
    body = replaced(without_history(body), "passes 12\ncodes 4 -32768 0 2 32767\n", "");
    // The edits made the old checksum stale; without a new one the file would be refused as
    // damaged before its version 1 form is tried.
    write_file("old.model", with_checksum(body));
    committee_model loaded;
    ASSERT_EQ(load_fault("old.model", 0, loaded), "");
    EXPECT_EQ(loaded.passes, 0);
    EXPECT_TRUE(loaded.known_codes.empty());
    EXPECT_TRUE(loaded.history.empty());
    EXPECT_EQ(std::memcmp(loaded.weights.data(), saved.weights.data(),
                          saved.weights.size() * sizeof(float)),
              0);
    // A known-codes answer needs the codes: from a pattern file trained on, not from it.
    program_result r = run_varnok({"--load-model=old.model", "--known-codes", "--score=s.pat"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err,
              "Aborting: option --known-codes needs a model that knows its codes: this one was "
              "saved without them!\n");
    // Trained on, it numbers its passes from 1 and learns the codes of the file.
    write_file("t.pat", "hdr 2 1 2\n1 0 1\n0 1 2\n");
    r = run_varnok(
        {"--load-model=old.model", "-a", "--max-passes=2", "--save-model=new.model", "t.pat"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("\npass # 1\t"), std::string::npos);
    // A position of 0 means that the file starts with this line: a model loaded from version 1 is
    // saved as version 2.
    EXPECT_EQ(file_text("new.model").find("varnok-model 2\n"), 0u);
    // The first number is the count, so this reads as two codes, 1 and 2.
    EXPECT_NE(file_text("new.model").find("\ncodes 2 1 2\n"), std::string::npos);
}

TEST_F(ModelFile, AModelSavedWithoutItsHistoryLoadsAndKeepsWhatComesAfter) {
    for (const char* name : {"digits.pat", "distorted.pat"})
        std::filesystem::copy_file(std::string(VARNOK_EXAMPLES) + "/" + name, name);
    ASSERT_EQ(run_varnok({"-t7", "-a", "--max-passes=10", "--save-model=m.model", "digits"}).code,
              0);
    write_file("old.model", with_checksum(without_history(body_of(file_text("m.model")))));
    committee_model loaded;
    ASSERT_EQ(load_fault("old.model", 0, loaded), "");
    // The pass count has a line of its own and survives the loss of the history.
    EXPECT_EQ(loaded.passes, 10);
    EXPECT_TRUE(loaded.history.empty());
    program_result r = run_varnok({"--load-model=old.model", "-a", "--max-passes=2",
                                   "--save-model=new.model", "--plot=curve.svg", "digits"});
    ASSERT_EQ(r.code, 0) << r.err;
    // The passes of this run only, numbered on; the curve says what it lacks.
    EXPECT_NE(file_text("new.model").find("\npasses 12\n"), std::string::npos);
    // The history must run on to the pass count, so its 2 entries under 12 passes start at 12 - 2
    // + 1 = 11.
    EXPECT_NE(file_text("new.model").find("\nhistory 2\n11 "), std::string::npos);
    EXPECT_NE(
        file_text("curve.svg")
            .find("passes 1 to 10: earlier runs of the model, whose file keeps only their count"),
        std::string::npos);
}

TEST_F(ModelFile, AModelAtTheLastPassItCountsIsTrainedNoFurther) {
    write_file("t.pat", "hdr 2 1 2\n1 0 1\n0 1 2\n");
    ASSERT_EQ(run_varnok({"-t1", "-a", "--max-passes=1", "--save-model=m.model", "t.pat"}).code, 0);
    // The history is taken out because its last entry, pass 1, would contradict the raised pass
    // count and the file would not load.
    const std::string body = without_history(body_of(file_text("m.model")));
    // The line ends on both sides of the pattern make it match the whole number.
    // 9223372036854775807 is INT64_MAX, which one more pass would overflow.
    write_file("last.model",
               with_checksum(replaced(body, "\npasses 1\n", "\npasses 9223372036854775807\n")));
    program_result r =
        run_varnok({"--load-model=last.model", "-a", "--save-model=next.model", "t.pat"});
    EXPECT_EQ(r.code, 1);
    // The model is saved under the new name before the run aborts, so the exit code 1 does not
    // mean that there is no file.
    EXPECT_EQ(r.err,
              "the model trained so far (9223372036854775807 passes) is saved in next.model\n"
              "Aborting: the model has made the most passes it counts!\n");
    // A wrapped counter would show up as a negative pass number.
    EXPECT_EQ(r.out.find("pass # -"), std::string::npos);
    // What is saved loads again.
    committee_model loaded;
    EXPECT_EQ(load_fault("next.model", 0, loaded), "");
    EXPECT_EQ(loaded.passes, INT64_MAX);
}

TEST_F(ModelFile, FailedSaveLeavesNothingBehind) {
    committee_model m = odd_weights();
    // The ends of these messages are the POSIX error texts for a missing directory, for a
    // directory in the file's place and, further down, for the file size limit.
    EXPECT_EQ(save_fault(m, "absent/m.model"),
              "can't write model file: No such file or directory!");
    std::filesystem::create_directory("dir.model");
    EXPECT_EQ(save_fault(m, "dir.model"), "can't write model file: Is a directory!");
    // A write that fails half-way, on a file size limit, takes the temporary file with it.
    std::string fault;
    // The lines up to the codes take exactly 100 bytes, so the file cannot be completed under this
    // limit.
    with_file_size_limit(100, [&] { fault = save_fault(m, "m.model"); });
    EXPECT_EQ(fault, "can't write model file: File too large!");
    std::vector<std::string> left;
    // Lists everything, not just m.model, so that a leftover temporary file is found whatever its
    // name.
    for (const auto& entry : std::filesystem::recursive_directory_iterator("."))
        left.push_back(entry.path().string());
    // The directory made above is the only entry expected.
    EXPECT_EQ(left, std::vector<std::string>{"./dir.model"});
}

TEST_F(ModelFile, AModelWithACodeBookIsVersionThreeAndKeepsItsBook) {
    committee_model saved = with_book();
    ASSERT_EQ(save_fault(saved, "m.model"), "");
    const std::string text = file_text("m.model");
    // "book 5" counts the book's own format line, its committees line and three classes. The
    // unnamed class is "4 0" with no blank after it.
    const std::string head =
        "varnok-model 3\ncommittees 2\nrows 1\ncolumns 2\ntlus 3\nmaxel 0.0025\npasses 12\n"
        "codes 4 -32768 0 2 32767\nbook 5\nvarnok-code-book 1\ncommittees 2\n"
        "0 3 T-shirt / top\n4 0\n9 1 Ankle boot\nhistory 4\n";
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_EQ(text, with_checksum(body_of(text)));
    // The bound has to hold for the book's text too, not just for weights and history.
    EXPECT_LE(text.size(), model_file_bytes_at_most(saved));
    committee_model loaded;
    ASSERT_EQ(load_fault("m.model", 0, loaded), "");
    EXPECT_EQ(code_book_text(loaded.book), code_book_text(saved.book));
    // The code words in the order of the classes, here the labels 0, 4 and 9.
    EXPECT_EQ(loaded.book_words, (std::vector<int16_t>{3, 0, 1}));
    EXPECT_EQ(loaded.history.size(), saved.history.size());
    ASSERT_EQ(save_fault(loaded, "again.model"), "");
    EXPECT_EQ(file_text("again.model"), text);
    // Without its book it is the version 2 file it always was.
    committee_model plain = odd_weights();
    ASSERT_EQ(save_fault(plain, "plain.model"), "");
    EXPECT_EQ(file_text("plain.model").substr(0, 15), "varnok-model 2\n");
    // Loads into the model that still holds the book from above, so the check after it proves that
    // loading a file without a book removes the old one.
    ASSERT_EQ(load_fault("plain.model", 0, loaded), "");
    EXPECT_FALSE(has_code_book(loaded));
}

TEST_F(ModelFile, RefusesEachFaultOfItsCodeBook) {
    ASSERT_EQ(save_fault(with_book(), "good.model"), "");
    const std::string body = body_of(file_text("good.model"));
    // All but the last case carry a fresh checksum, so the fault is found by parsing. Line numbers
    // in the messages count from the book's first line. With "book 4" the class "9 1 Ankle boot"
    // is left over where the history belongs; with "book 6" the line "history 4" is read as a
    // class whose label is no number. Two committees give the words 0 to 3, so word 4 is refused.
    // Under version 2 neither book nor history is recognised at that place, and "book" is taken
    // for the first weight.
    const fault_case cases[] = {
        {"no book line", with_checksum(replaced(body, "book 5\n", "")),
         "model file is malformed: 'varnok-code-book' where 'book' belongs!"},
        {"a line count too small", with_checksum(replaced(body, "book 5", "book 2")),
         "model file has a bad code book line count '2'!"},
        {"a line count not a number", with_checksum(replaced(body, "book 5", "book five")),
         "model file has a bad code book line count 'five'!"},
        {"fewer lines than counted", with_checksum(replaced(body, "book 5", "book 4")),
         "model file is malformed: '9' where 'history' belongs!"},
        {"more lines than counted", with_checksum(replaced(body, "book 5", "book 6")),
         "model file code book: line 6: label \"history\" is not a whole number from 0 to "
         "32767!"},
        {"not a book", with_checksum(replaced(body, "varnok-code-book 1", "varnok-codebook 1")),
         "model file code book: not a code book (its first line is not 'varnok-code-book 1')!"},
        {"labels out of order", with_checksum(replaced(body, "\n4 0\n", "\n0 0\n")),
         "model file code book: line 4: label 0 is on line 3 already!"},
        {"a word twice", with_checksum(replaced(body, "\n4 0\n", "\n4 3\n")),
         "model file code book: line 4: code word 3 is on line 3 already!"},
        {"a word beyond its committees", with_checksum(replaced(body, "\n4 0\n", "\n4 4\n")),
         "model file code book: line 4: code word 4 needs more than the book's 2 committees!"},
        {"a book for other committees",
         with_checksum(replaced(body, "varnok-code-book 1\ncommittees 2",
                                "varnok-code-book 1\ncommittees 3")),
         "model file code book is for 3 committees; the model has 2!"},
        {"a version 2 model with a book",
         with_checksum(replaced(body, "varnok-model 3", "varnok-model 2")),
         "model file weight 1 (committee 0, TLU 0, element 0) is not a number: 'book'!"},
        {"a book changed after the save", replaced(file_text("good.model"), "Ankle", "ankle"),
         "model file is damaged (its checksum does not match)!"},
    };
    for (const auto& c : cases) {
        write_file("bad.model", c.text);
        // A new model for each case, so that nothing from an earlier load can affect the next.
        committee_model loaded;
        EXPECT_EQ(load_fault("bad.model", 0, loaded), c.message) << c.name;
    }
}

TEST_F(ModelFile, TheReserveCoversTheLongestHistory) {
    // Every count at its widest and every accuracy the longest shortest decimal.
    committee_model m = odd_weights();
    m.history.clear();
    const int64_t lines = 3000;
    // The passes run from INT64_MAX - 2999 to INT64_MAX. The subtraction comes first in the sum,
    // so no step of it overflows.
    for (int64_t p = 0; p < lines; ++p)
        m.history.push_back(
            {INT64_MAX - lines + 1 + p, INT64_MAX, INT64_MAX, std::nextafter(10.0, 0.0) / 1e17});
    // Equal to the last entry's pass, as in a file the loader accepts.
    m.passes = INT64_MAX;
    ASSERT_EQ(save_fault(m, "long.model"), "");
    const uint64_t size = file_text("long.model").size();
    EXPECT_LE(size, model_file_bytes_at_most(m));
    // Reserved before the passes: the bound of a shorter history with the passes ahead.
    committee_model before = m;
    // Keeps 1000 of the 3000 entries and asks for 2000 passes ahead. The bound must come out the
    // same, so it goes by the number of entries and not by what they hold.
    before.history.resize(size_t(lines / 3));
    EXPECT_EQ(model_file_bytes_at_most(before, lines - lines / 3), model_file_bytes_at_most(m));
    // And it is no loose bound: a few bytes a pass more than the widest line.
    EXPECT_GE(size + uint64_t(lines) * 10, model_file_bytes_at_most(m));
}

TEST_F(ModelFile, ARunOutgrowingItsReserveStopsWithTheModelSoFarSaved) {
    // Two records with the same image and other codes: no pass is ever clean.
    write_file("t.pat", "hdr 2 1 2\n1 0 1\n1 0 2\n");
    program_result r;
    // Room for the first reserve (64 passes of history), not for the second.
    with_file_size_limit(8000, [&] {
        // The contradicting records keep training from ending early, so the run must reach the
        // point where the reserve has to grow.
        r = run_varnok({"-t1", "-a", "--max-passes=100", "--save-model=m.model", "t.pat"});
    });
    // The exit code tells of the failure although a usable model was saved.
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err,
              "the model trained so far (64 passes) is saved in m.model\n"
              "Aborting: can't write model file: File too large!\n");
    committee_model loaded;
    ASSERT_EQ(load_fault("m.model", 0, loaded), "");
    // The run stops where the first reserve ends, and the saved file holds all 64 passes of it.
    EXPECT_EQ(loaded.passes, 64);
    ASSERT_EQ(loaded.history.size(), 64u);
    EXPECT_EQ(loaded.history.back().pass, 64);
    // --max-passes bounds what is reserved: 5 passes fit where 64 do not.
    with_file_size_limit(2000, [&] {
        r = run_varnok({"-t1", "-a", "--max-passes=5", "--save-model=m.model", "t.pat"});
    });
    EXPECT_EQ(r.code, 0) << r.err;
    with_file_size_limit(2000, [&] {
        r = run_varnok({"-t1", "-a", "--max-passes=64", "--save-model=m.model", "t.pat"});
    });
    // The error has no line about a model trained so far, unlike the first run: the reserve for 64
    // passes already fails before there is anything to save.
    EXPECT_EQ(r.err, "Aborting: can't write model file: File too large!\n");
    // Without the limit the reserve grows as the passes go on.
    r = run_varnok({"-t1", "-a", "--max-passes=200", "--save-model=m.model", "t.pat"});
    EXPECT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(load_fault("m.model", 0, loaded), "");
    // More than three times the first reserve of 64, so the reserve must have grown more than once
    // or by a larger step, with no entry lost on the way.
    EXPECT_EQ(loaded.history.size(), 200u);
}
