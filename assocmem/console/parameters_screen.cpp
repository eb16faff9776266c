/*
 * Shows the parameters with a numbered menu, reads a selection key and a value, and hands both to
 * choose_parameter, which decides what changes and whether the user may leave. The loop repeats
 * until that outcome says leave. Its message is printed on the cleared screen before the menu is
 * drawn again, so it stands above the values.
 */
#include "parameters_screen.h"

#include "parameters.h"

static void print_parameters(console& con, const bam_parameters& p) {
    print(con, "\n\n\n\nCurrent BAM parameter values:\n\n");
    print(con, "\n    1: A array horizontal dimension = %d", p.a_width);
    print(con, "\n    2: A array vertical dimension =   %d", p.a_height);
    print(con, "\n       Total A array size =           %d", p.a_size);
    print(con, "\n    3: B array horizontal dimension = %d", p.b_width);
    print(con, "\n    4: B array vertical dimension =   %d", p.b_height);
    print(con, "\n       Total B array size =           %d", p.b_size);
    print(con, "\n    5: Cells changed/iteration =      %d", p.cells_per_iteration);
    print(con, " (0 = synchronous)");
    print(con, "\n    6: Random noise percentage =      %d", p.noise_percent);
    print(con, "\n    7: or ESCAPE to return to main menu");
    print(con, "\n\n\nPlease enter your selection number and the new value");
    print(con, "\nseparated by a blank space: ");
}

void edit_parameters(console& con, bam_parameters& params, bam_memory& memory) {
    clear_screen(con);
    for (;;) {
        print_parameters(con, params);
        int16_t value = 0;
        int key = read_key_echo(con);
        // ESCAPE counts as selection 7 with value 0 and skips the line; a typed 7 still needs its
        // line finished.
        int selection = 7;
        if (key != code_escape) {
            // The key '2' gives 2; a key that is no digit gives a number outside 0 to 9, which
            // goes to choose_parameter as it is.
            selection = key - '0';
            value = typed_value(read_line(con));
        }
        parameter_outcome outcome = choose_parameter(params, memory, selection, value);
        if (outcome.leave) return;
        clear_screen(con);
        print(con, "%s", outcome.message.c_str());
    }
}
