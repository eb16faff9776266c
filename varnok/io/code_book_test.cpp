/*
 * Checks the code book's text form in both directions: a book built in memory is written, parsed
 * back and compared field by field, and malformed texts are parsed for the exact message each must
 * give. The text tests pass a bare name that serves only in messages, while the file test works on
 * real files in a temporary directory. One sample text is shared as the expected output of writing
 * and as the input of reading, so a format change must be made there too.
 */
#include "code_book.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "file_test_support.h"

namespace {

// Labels jump from 1 to 9 because they need only ascend, not run on. Both nonzero words fit the 15
// committees, whose largest word is 2^15 - 1 = 32767.
const char* const fashion_book =
    "varnok-code-book 1\n"
    "committees 15\n"
    "0 0 T-shirt/top\n"
    "1 21845 Trouser\n"
    "9 13107 Ankle boot\n";

// Gives the file test a fresh current directory, so its relative names meet no leftovers.
class CodeBook : public in_temp_dir {};

}  // namespace

TEST(CodeBookText, RoundTripsWithAndWithoutNames) {
    code_book book;
    book.committees = 15;
    book.classes = {{0, 0, "T-shirt/top"}, {1, 21845, "Trouser"}, {9, 13107, "Ankle boot"}};
    EXPECT_EQ(code_book_text(book), fashion_book);
    code_book back;
    std::string err;
    ASSERT_TRUE(parse_code_book(code_book_text(book), "b", &back, &err)) << err;
    EXPECT_EQ(back.committees, 15);
    ASSERT_EQ(back.classes.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(back.classes[i].label, book.classes[i].label);
        EXPECT_EQ(back.classes[i].word, book.classes[i].word);
        EXPECT_EQ(back.classes[i].name, book.classes[i].name);
    }
    // Words come out in class order, so an index that nearest_word returns for them also picks the
    // class.
    EXPECT_EQ(book_words(back), (std::vector<int16_t>{0, 21845, 13107}));

    // Sits on the limits: 32767 is the highest label, and 12 (binary 1100) needs all 4 committees.
    code_book bare{4, {{3, 3, ""}, {32767, 12, ""}}};
    // A class without a name ends right after its word; a trailing blank there would be refused on
    // reading as an empty name.
    EXPECT_EQ(code_book_text(bare), "varnok-code-book 1\ncommittees 4\n3 3\n32767 12\n");
    ASSERT_TRUE(parse_code_book(code_book_text(bare), "b", &back, &err)) << err;
    EXPECT_EQ(code_book_text(back), code_book_text(bare));
    EXPECT_EQ(back.classes[1].name, "");
}

// Expected messages are compared whole, so rewording a fault in the parser means changing its row
// here.
TEST(CodeBookText, EveryFaultNamesTheFileAndLine) {
    const std::string head = "varnok-code-book 1\ncommittees 4\n";
    struct {
        // A std::string rather than a C string, so that the last case can carry a NUL byte: its
        // explicit length of 10 keeps the "at" and line end after the NUL.
        std::string text;
        const char* message;
    } cases[] = {
        {"", "b.codes: not a code book (it is empty)"},
        {"hdr 4 2 2\n1 0\n",
         "b.codes: not a code book (its first line is not 'varnok-code-book 1')"},
        {"varnok-code-book",
         "b.codes: not a code book (its first line is not 'varnok-code-book 1')"},
        {"varnok-code-book 2\ncommittees 4\n0 0\n",
         "b.codes: line 1: code-book format version \"2\"; this build reads version 1"},
        {"varnok-code-book 1\n", "b.codes: cut short after its first line"},
        {"varnok-code-book 1\r\ncommittees 4\r\n",
         "b.codes: line 1: ends in CR LF; a code book's lines end in LF alone"},
        {"varnok-code-book 1\ncommittees 0\n0 0\n",
         "b.codes: line 2: 'committees B' is due, B from 1 to 32767"},
        {"varnok-code-book 1\ncommittees 32768\n0 0\n",
         "b.codes: line 2: 'committees B' is due, B from 1 to 32767"},
        {"varnok-code-book 1\ncommittees\n0 0\n",
         "b.codes: line 2: 'committees B' is due, B from 1 to 32767"},
        {"varnok-code-book 1\n0 0\n", "b.codes: line 2: 'committees B' is due, B from 1 to 32767"},
        {head, "b.codes: no classes"},
        {head + "0 0\n1 1",
         "b.codes: line 4: no line end: the file is cut short or was not written whole"},
        {head + "0 0\n\n1 1\n", "b.codes: line 4: is empty"},
        {head + "0 0\n1 1\r\n",
         "b.codes: line 4: ends in CR LF; a code book's lines end in LF alone"},
        {head + "0\n",
         "b.codes: line 3: a class line is LABEL WORD or LABEL WORD NAME, one blank between"},
        {head + "0  1\n",
         "b.codes: line 3: a class line is LABEL WORD or LABEL WORD NAME, one blank between"},
        {head + " 0 1\n",
         "b.codes: line 3: a class line is LABEL WORD or LABEL WORD NAME, one blank between"},
        {head + "0\t1\n",
         "b.codes: line 3: a class line is LABEL WORD or LABEL WORD NAME, one blank between"},
        {head + "-1 1\n", "b.codes: line 3: label \"-1\" is not a whole number from 0 to 32767"},
        {head + "32768 1\n",
         "b.codes: line 3: label \"32768\" is not a whole number from 0 to 32767"},
        {head + "99999999999999999999 1\n",
         "b.codes: line 3: label \"99999999999999999999\" is not a whole number from 0 to 32767"},
        {head + "0 x\n", "b.codes: line 3: code word \"x\" is not a whole number"},
        {head + "0 +1\n", "b.codes: line 3: code word \"+1\" is not a whole number"},
        {"varnok-code-book 1\ncommittees 16\n0 32768\n",
         "b.codes: line 3: code word 32768 is longer than 15 bits"},
        {"varnok-code-book 1\ncommittees 16\n0 99999999999999999999\n",
         "b.codes: line 3: code word 99999999999999999999 is longer than 15 bits"},
        {head + "0 16\n", "b.codes: line 3: code word 16 needs more than the book's 4 committees"},
        {head + "0 0\n1 1\n1 2\n", "b.codes: line 5: label 1 is on line 4 already"},
        {head + "0 0\n5 1\n2 2\n", "b.codes: line 5: label 2 after label 5: labels must ascend"},
        {head + "0 7\n1 1\n2 7\n", "b.codes: line 5: code word 7 is on line 3 already"},
        {head + "0 0 \n", "b.codes: line 3: the name of label 0 is empty"},
        {head + "0 0  Coat\n", "b.codes: line 3: the name of label 0 starts or ends with a blank"},
        {head + "0 0 Coat \n", "b.codes: line 3: the name of label 0 starts or ends with a blank"},
        {head + "0 0 Co\tat\n", "b.codes: line 3: the name of label 0 holds a control character"},
        {head + std::string("0 0 Co\0at\n", 10),
         "b.codes: line 3: the name of label 0 holds a control character"},
    };
    for (const auto& c : cases) {
        // Fresh for each case, so no message or class left by the one before can make it pass.
        code_book book;
        std::string err;
        EXPECT_FALSE(parse_code_book(c.text, "b.codes", &book, &err)) << c.text;
        EXPECT_EQ(err, c.message) << c.text;
    }
}

TEST(CodeBookText, NamesMayHoldBlanksAndAnyByteAboveControl) {
    code_book book;
    std::string err;
    // Only the first two blanks separate fields, so the double blank inside the name is kept. The
    // \x bytes are UTF-8 for an accented e, all above the control range.
    ASSERT_TRUE(parse_code_book(
        "varnok-code-book 1\ncommittees 1\n7 1 Ankle  boot \xc3\xa9t\xc3\xa9\n", "b", &book, &err))
        << err;
    EXPECT_EQ(book.classes[0].name, "Ankle  boot \xc3\xa9t\xc3\xa9");
    EXPECT_EQ(class_name_fault("T-shirt/top"), "");
    // The bare fault, without file, line or label; the parser's message for an empty name ends in
    // the same words.
    EXPECT_EQ(class_name_fault(""), "is empty");
}

TEST_F(CodeBook, ReadsAFileOrSaysWhyNot) {
    write_file("b.codes", fashion_book);
    code_book book;
    std::string err;
    ASSERT_TRUE(read_code_book("b.codes", &book, &err)) << err;
    EXPECT_EQ(code_book_text(book), fashion_book);
    EXPECT_FALSE(read_code_book("none.codes", &book, &err));
    // The part after "cannot open: " is the system's own text for a missing file.
    EXPECT_EQ(err, "none.codes: cannot open: No such file or directory");
    // On Linux a directory can be opened for reading without an error, so this fault is told apart
    // from a failed open.
    std::filesystem::create_directory("d");
    EXPECT_FALSE(read_code_book("d", &book, &err));
    EXPECT_EQ(err, "d: is a directory");
    EXPECT_EQ(capture([&](FILE* out) { write_code_book(out, book); }), fashion_book);
}
