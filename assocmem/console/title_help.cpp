/*
 * Shows the title screen and two pages of help, one after the other, each held until a key is
 * pressed. The pages are tables of string pairs that one template prints, while the title is drawn
 * line by line around a cross of box characters. wait_key supplies the prompt and the pause
 * between screens, and the last step clears the screen for whatever follows.
 */
#include "title_help.h"

namespace {

// Ten blanks, passed as the %s of the title lines and page headings so that they share one left
// edge.
const char* const title_margin = "          ";

// Each entry is printed as the two strings it holds, one after the other.
const char* const help_page_1[][2] = {
    {"\n\n o  Modify BAM parameters: to set new ", "values of the A and B dimensions, the"},
    {"\n    number of cells updated per iteration", " of the BAM, and the percentage of"},
    {"\n    elements to change state when random", " noise is added to the A and B vectors."},
    {"\n    The maximum size of the A vector is ", nullptr},
    {"\n    The maximum size of the B vector is ", nullptr},
    {"\n    ANY CHANGE OF VECTOR SIZE CLEARS THE BAM", ""},
    {"\n\n o  Clear BAM memory: fills the", " matrix xTy with 0.  All stored patterns"},
    {"\n    will be lost when this command is", " executed, so be sure to save the xTy"},
    {"\n    matrix before executing this command.", ""},
    {"\n\n o  Load BAM matrix xTy: At the prompt,", " enter the desired file name to load"},
    {"\n    into the xTy matrix.  The A and B", " vector dimensions are also recalled."},
    {"\n\n o  Save BAM matrix xTy: to store the", " current xTy matrix to a disk file.  The"},
    {"\n    dimensions of the A and B vectors are", " also saved."},
    {"\n\n o  Edit/run BAM: to input new patterns", " to the A and B vectors.  Once entered,"},
    {"\n    the BAM can a) learn the new pattern", " or b) execute one or more iterations"},
    {"\n    of the network.  See next screen.", ""},
};

// Nothing is put between the two halves of a line, so one of them must carry the blank: "takes
// the" is followed by " current". Each first half also begins with its own newlines, which leaves
// the cursor at the end of the last line when the page is done.
const char* const help_page_2[][2] = {
    {"\n\n    o   Learn current pattern: takes the", " current state of the A and B vectors"},
    {"\n        and changes the xTy matrix to learn", " this pattern.  The cursor will"},
    {"\n        disappear until this operation is", " complete, when you will hear a BEEP."},
    {"\n\n    o   Add random noise: will flip the", " state of a certain percentage of"},
    {"\n        elements in either A or B", " vectors.  The percentage is set in the"},
    {"\n        MODIFY BAM PARAMETERS", " command.  This can be used to see how"},
    {"\n        different a pattern can be and", " still be recalled."},
    {"\n\n    o   Run the network: will execute", " two complete iterations of the network"},
    {"\n        when the parameter is set for", " synchronous operation.  When the number"},
    {"\n        of cells updated per iteration", " is greater than 0, ten iterations of the"},
    {"\n        the network are executed.  At each", " iteration, only the number of cells"},
    {"\n        specified (main menu) are", " updated per vector.  Note that zero cells"},
    {"\n        means a synchronous update; that", " is, all cells are updated."},
    {"\n\n    o   Zero vector: sets all vector", " elements = 0 for vector A, B, or both."},
    {"\n\n    o   Complement vector: toggles all vector", " elements (0->1 and 1->0) for"},
    {"\n        vector A or B.", ""},
};

void print_title(console& con) {
    clear_screen(con);
    print(con, "\n\n\n\n\n");
    print(con, "\n%s                                           ", title_margin);
    // These are format strings: each needs the margin for %s and then the box character for %c, in
    // that order. A line with other placeholders would not match the call in the loop below.
    const char* upper[] = {
        "\n%s   %c       *                                  *    ",
        "\n%s   %c              *               *                ",
        "\n%s*  %c   Bidirectional Associative Memory (BAM)      ",
        "\n%s   %c           Demonstration Program               ",
    };
    for (const char* line : upper) print(con, line, title_margin, box_vertical);
    print(con, "\n       ");
    // The bar crosses the upright line at its star. Seven blanks, five bar characters and one
    // blank put the star in column 13 counted from 0, the same column as the upright after a
    // margin of ten and three more characters. Changing the margin or this count alone would break
    // the cross.
    for (int k = 0; k < 5; ++k) put_char(con, box_horizontal);
    print(con, " * ");
    for (int k = 0; k < 45; ++k) put_char(con, box_horizontal);
    const char* lower[] = {
        "\n%s   %c          *                                    ",
        "\n%s   %c    *                           *              ",
        "\n%s   %c                    *      *                   ",
        "\n%s   %c                                           *   ",
    };
    for (const char* line : lower) print(con, line, title_margin, box_vertical);
    print(con, "\n\n\n\n");
    print(con, "\n\n%s             Version 1.1, 7 August 1987", title_margin);
    wait_key(con, 5);
}

// A null second string stands for the maximum size: 144 elements of 12 by 12.
template <size_t N>
void print_help_lines(console& con, const char* const (&lines)[N][2]) {
    // N comes from the array itself, so pages of different length need no count and a new line is
    // printed without further change.
    for (const auto& line : lines) {
        // Printed through "%s" so that a percent sign in the help text would appear as it is and
        // not be taken as a placeholder.
        print(con, "%s", line[0]);
        // Null and "" differ here: "" adds nothing to the line, while null completes it as "144
        // elements (12x12)."
        if (line[1])
            print(con, "%s", line[1]);
        else
            print(con, "%d elements (%dx%d).", 144, 12, 12);
    }
}

}  // namespace

void wait_key(console& con, int line_feeds) {
    // The cursor stands at the end of the last printed line, so the first feed only ends that
    // line: a count of 3 leaves two empty rows above the prompt.
    for (int k = 0; k < line_feeds; ++k) put_char(con, '\n');
    print(con, "Press any key to continue: ");
    // The key's code is dropped, so the choice of key makes no difference.
    read_key_echo(con);
}

// Blocks on three key presses in all, one for the title and one for each help page.
void show_title_and_help(console& con) {
    print_title(con);
    clear_screen(con);
    print(con, "\n\n%s     USING THE BAM DEMONSTRATION PROGRAM", title_margin);
    print_help_lines(con, help_page_1);
    wait_key(con, 3);
    // Clears only after the wait, or the first page would vanish before it could be read.
    clear_screen(con);
    print(con, "\n\n%s     Edit/Run BAM Menu", title_margin);
    print_help_lines(con, help_page_2);
    wait_key(con, 3);
    clear_screen(con);
}
