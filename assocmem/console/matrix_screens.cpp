/*
 * Asks for a file name, hands it to load_matrix_file or save_matrix_file and tells the outcome on
 * the screen. The file work is over before the "Reading" or "Writing" lines appear; the result
 * decides how far the messages go. A name that cannot be opened, or a read or write error, leads
 * back to the prompt, while refused contents end the load with false. ESC at the prompt leaves
 * either screen.
 */
#include "matrix_screens.h"

#include <optional>
#include <string>

#include "matrix_file.h"

namespace {

// What "%s" takes from the typed line: the first word.
std::string first_word(const std::string& line) {
    // A line of blanks gives the empty name, which is passed on and tried like any other.
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos) return "";
    // For "  m.txt and more" the word starts at 2 and the next blank is at 7, so 5 characters are
    // taken. With no blank after the word the count becomes huge, and substr stops at the end of
    // the line.
    return line.substr(start, line.find_first_of(" \t", start) - start);
}

// The name typed at the prompt; nothing when ESC leaves it.
std::optional<std::string> ask_name(console& con, const char* prompt) {
    clear_screen(con);
    print(con, "%s", prompt);
    std::optional<std::string> line = read_line_or_escape(con);
    if (!line) return std::nullopt;
    return first_word(*line);
}

const std::string kept = "The BAM is left as it was.";

// Why a file was refused, then a key, and back to the menu.
void refused(console& con, const std::string& why) {
    print(con, "\n\n%s", why.c_str());
    print(con, "\nHit [ENTER] to continue... ");
    read_key_echo(con);
}

// Serves read and write errors too, not just a failed open: in each case the caller asks for a
// name again.
void cannot_open(console& con, const char* what, const std::string& name) {
    print(con, "\nCan't open %s FILE %s\n", what, name.c_str());
    print(con, "\nTry again!  Hit [ENTER] to continue... ");
    read_key_echo(con);
}

}  // namespace

bool load_matrix(console& con, bam_parameters& params, bam_memory& memory) {
    for (;;) {
        std::optional<std::string> name = ask_name(
            con, "\n\n\nPlease enter name of file containing memory values\nyou wish to restore: ");
        if (!name) return false;
        load_result loaded = load_matrix_file(*name, params, memory);
        if (loaded.failure == load_failure::cannot_open) {
            cannot_open(con, "INPUT", *name);
            continue;
        }
        if (loaded.failure == load_failure::no_header) {
            refused(con, "This file does not begin with the four dimensions of a matrix.\n" + kept);
            return false;
        }
        // Past the header check there are dimensions to show, so they are printed even when the
        // next test refuses them.
        const int16_t* shape = loaded.shape;
        print(con, "\n\n Reading A array %d x %d and B array %d x %d", shape[0], shape[1], shape[2],
              shape[3]);
        if (loaded.failure == load_failure::shape_does_not_fit) {
            refused(con, "These dimensions do not fit: each width at least 1, each height 1 to " +
                             std::to_string(max_height) + ",\nat most " +
                             std::to_string(max_cells) + " cells an array.  " + kept);
            return false;
        }
        // Multiplied out only once the shape has passed: with at most 144 cells an array, the
        // product stays within 144 * 144 = 20736.
        int a_size = loaded.a_size(), b_size = loaded.b_size();
        print(con, "\n%dx%d xTy -> %d lines to be read!", a_size, b_size, a_size * b_size);
        print(con, "\nDepending upon your machine, this could take a minute or so...");
        if (loaded.failure == load_failure::read_error) {
            cannot_open(con, "INPUT", *name);
            continue;
        }
        if (loaded.failure == load_failure::cells_missing) {
            std::string count = std::to_string(a_size * b_size);
            // cells_read counts the good cells, so the bad one is the next: after 2 good cells of
            // 4 the message names cell 3.
            std::string why = loaded.bad_token
                                  ? "Cell " + std::to_string(loaded.cells_read + 1) + " of these " +
                                        count + " is not a number."
                                  : "The file ends after " + std::to_string(loaded.cells_read) +
                                        " of these " + count + " cells.";
            refused(con, why + "  " + kept);
            return false;
        }
        return true;
    }
}

void save_matrix(console& con, const bam_parameters& params, const bam_memory& memory) {
    for (;;) {
        std::optional<std::string> name = ask_name(
            con, "\n\n\nPlease enter name of file to contain memory values\nyou wish to save: ");
        if (!name) return;
        save_failure failure = save_matrix_file(*name, params, memory);
        if (failure == save_failure::cannot_create) {
            cannot_open(con, "OUTPUT", *name);
            continue;
        }
        print(con, "\n\n Writing A array %d x %d and B array %d x %d\nto %s", params.a_width,
              params.a_height, params.b_width, params.b_height, name->c_str());
        int a_size = params.a_width * params.a_height, b_size = params.b_width * params.b_height;
        print(con, "\n%dx%d xTy -> %d lines to be written!", a_size, b_size, a_size * b_size);
        print(con, "\nDepending upon your machine, this could take a minute or so...");
        if (failure == save_failure::write_error) {
            cannot_open(con, "OUTPUT", *name);
            continue;
        }
        // Reached only after a save without failure, so the bell means that the file is complete.
        put_char(con, code_bell);
        return;
    }
}
