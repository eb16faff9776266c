/*
 * Pins down the exact strings that the SVG text, number and colour helpers return, since a
 * picture's bytes depend on them. Escaping is checked in two ways: xml_text is compared directly
 * with expected bytes, then whole documents are built with svg_document and read back through
 * parsed_svg, so that writer and parser must agree. The tests share no state and can run in any
 * order.
 */
#include "svg.h"

#include <gtest/gtest.h>

#include <cmath>

#include "xml_check.h"

namespace picture {
namespace {

TEST(XmlText, EscapesWhatXmlGivesAMeaningAndReplacesWhatItForbids) {
    struct Case {
        const char* text;
        const char* escaped;
    };
    // Replacement goes byte by byte, not once per bad sequence: the cut-off E2 86 gives two
    // U+FFFD, the surrogate ED A0 80 gives three.
    const Case cases[] = {
        {"plain.svg", "plain.svg"},
        {"a<b>c", "a&lt;b&gt;c"},
        {"fish & chips", "fish &amp; chips"},
        {"say \"hi\" 'twice'", "say &quot;hi&quot; &apos;twice&apos;"},
        {"&amp;", "&amp;amp;"},
        {"caf\xC3\xA9 \xE2\x86\x92 \xF0\x9F\x90\xBA", "caf\xC3\xA9 \xE2\x86\x92 \xF0\x9F\x90\xBA"},
        {"tab\tand\nline", "tab\tand\nline"},
        {"bell\x07", "bell\xEF\xBF\xBD"},
        {"latin-1 \xE9t\xE9", "latin-1 \xEF\xBF\xBDt\xEF\xBF\xBD"},
        {"cut \xE2\x86", "cut \xEF\xBF\xBD\xEF\xBF\xBD"},
        {"overlong \xC0\xAF", "overlong \xEF\xBF\xBD\xEF\xBF\xBD"},
        {"surrogate \xED\xA0\x80", "surrogate \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"not a character \xEF\xBF\xBF", "not a character \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) EXPECT_EQ(xml_text(c.text), c.escaped) << c.text;
    // Every control byte XML forbids, up to 0x1F, and none from the blank on.
    for (int b = 1; b <= 0x7F; ++b) {
        const std::string one(1, char(b));
        const bool forbidden = b < 0x20 && b != '\t' && b != '\n' && b != '\r';
        // The five characters that become entities are neither forbidden nor kept, so the loop
        // skips them; the table above covers them.
        const bool kept =
            !forbidden && std::string_view("<>&\"'").find(char(b)) == std::string_view::npos;
        if (forbidden || kept) {
            EXPECT_EQ(xml_text(one), forbidden ? "\xEF\xBF\xBD" : one) << b;
        }
    }
}

// Whatever a title holds, the document parses and gives the text back, less what XML forbids.
TEST(XmlText, AnyTitleMakesAWellFormedDocument) {
    const std::string bad = "\xEF\xBF\xBD";
    // The second title needs its explicit length of 10, or the string would end at the embedded
    // NUL.
    const std::pair<std::string, std::string> titles[] = {
        {"runs/<new> & \"old\" 'ones'.svg", "runs/<new> & \"old\" 'ones'.svg"},
        {std::string("nul\0byte \x01", 10), "nul" + bad + "byte " + bad},
        {"]]> <!-- --> <![CDATA[ x ]]>", "]]> <!-- --> <![CDATA[ x ]]>"},
        {"\xFF raw \x80", bad + " raw " + bad},
    };
    for (const auto& [title, read_back] : titles) {
        svg_canvas canvas;
        canvas.text(10, 10, title, 12, anchor::start);
        parsed_svg svg(svg_document(640, 400, title, canvas));
        // Stops here on a parse failure, because the queries below mean something only for a
        // parsed document.
        ASSERT_TRUE(svg.well_formed()) << svg.errors();
        EXPECT_EQ(svg.values("/s:svg/s:title"), std::vector<std::string>{read_back});
        EXPECT_EQ(svg.values("//s:text"), std::vector<std::string>{read_back});
    }
}

TEST(Numbers, AreWrittenTheSameWayWhateverTheLocale) {
    struct Case {
        double value;
        const char* coordinate;
        const char* label;
    };
    // Coordinates round to two decimals before the sign is settled, so -0.001 becomes "0", while
    // its label keeps "-0.001".
    const Case cases[] = {
        {0, "0", "0"},
        {-0.0, "0", "0"},
        {-0.001, "0", "-0.001"},
        {1.005, "1", "1.005"},
        {12.5, "12.5", "12.5"},
        {0.30000000000000004, "0.3", "0.3"},
        {1e-5, "0", "1e-05"},
        {250, "250", "250"},
        {-3.14159, "-3.14", "-3.14159"},
        {1234567, "1234567", "1.23457e+06"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(number(c.value), c.coordinate) << c.value;
        EXPECT_EQ(value_label(c.value), c.label) << c.value;
    }
    EXPECT_EQ(number(NAN), "0");
    EXPECT_EQ(fixed_decimals(-0.0001, 2), "0.00");
    EXPECT_EQ(fixed_decimals(0.8765, 2), "0.88");
    EXPECT_EQ(fixed_decimals(-2, 0), "-2");
}

TEST(Colours, MixAndWriteAsHex) {
    EXPECT_EQ(hex({0, 114, 255}), "#0072ff");
    // Halfway is 127.5, which rounds up to 128, hex 80.
    EXPECT_EQ(hex(mix({0, 0, 0}, {255, 255, 255}, 0.5)), "#808080");
    // A fraction above 1 is clamped to the end colour, and NaN yields the start colour.
    EXPECT_EQ(hex(mix({0, 0, 0}, {255, 255, 255}, 7)), "#ffffff");
    EXPECT_EQ(hex(mix({10, 20, 30}, {255, 255, 255}, NAN)), "#0a141e");
}

}  // namespace
}  // namespace picture
