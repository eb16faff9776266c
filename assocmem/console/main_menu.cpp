/*
 * Resets the BAM, shows the title and help, then loops between the menu and the chosen screen
 * until the user quits. Each screen works on the caller's parameters and memory, so changes carry
 * over from one choice to the next.
 */
#include "main_menu.h"

#include "edit_run.h"
#include "matrix_screens.h"
#include "parameters_screen.h"
#include "title_help.h"

int main_menu(console& con) {
    clear_screen(con);
    print(con, "\n\n\n                                  MAIN MENU\n\n");
    print(con, "\n   1: Modify BAM parameters");
    print(con, "\n   2: Clear BAM memory");
    print(con, "\n   3: Load BAM matrix xTy");
    print(con, "\n   4: Save BAM matrix xTy");
    print(con, "\n   5: Edit/run BAM");
    print(con, "\n   6: or ESCAPE to quit");
    print(con, "\n\n\nEnter your choice: ");
    for (;;) {
        int key = read_key(con);
        // Other keys are ignored without a redraw; an arrow key comes as 0 and then its scan code,
        // 72 to 80, and neither matches.
        if (key >= '1' && key <= '6') return key - '0';
        if (key == code_escape) return 6;
        // read_key hands Ctrl-C over as a plain code, so the program has to be ended here.
        if (key == code_ctrl_c) con.backend->end_program(1);
    }
}

int run_program(console& con, bam_parameters& params, bam_memory& memory, bam_random& rng,
                const bam_events& events) {
    clear_memory(memory);
    init_parameters(params);
    show_title_and_help(con);
    for (;;) {
        switch (main_menu(con)) {
            case 1:
                edit_parameters(con, params, memory);
                break;
            case 2:
                clear_memory(memory);
                tell(events.memory_cleared);
                break;
            case 3:
                // A refused matrix leaves the BAM as it was, so nothing is told.
                if (load_matrix(con, params, memory)) tell(events.matrix_loaded);
                break;
            case 4:
                save_matrix(con, params, memory);
                break;
            case 5:
                edit_run(con, params, memory, rng, events);
                break;
            case 6:
                return 0;
        }
    }
}
