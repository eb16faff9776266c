#include "matrix_screens.h"

#include "matrix_file.h"

namespace {

// What "%s" takes from the typed line: the first word.
std::string first_word(const std::string& line) {
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos) return "";
    return line.substr(start, line.find_first_of(" \t", start) - start);
}

std::string ask_name(console& con, const char* prompt) {
    clear_screen(con);
    print(con, "%s", prompt);
    return first_word(read_line(con));
}

void cannot_open(console& con, const char* what, const std::string& name) {
    print(con, "\nCan't open %s FILE %s\n", what, name.c_str());
    print(con, "\nTry again!  Hit [ENTER] to continue... ");
    read_key_echo(con);
}

}  // namespace

bool load_matrix(console& con, bam_parameters& params, bam_memory& memory) {
    for (;;) {
        std::string name = ask_name(
            con, "\n\n\nPlease enter name of file containing memory values\nyou wish to restore: ");
        load_result loaded = load_matrix_file(name, params, memory);
        if (loaded.failure == load_failure::cannot_open) {
            cannot_open(con, "INPUT", name);
            continue;
        }
        const int16_t* shape = loaded.shape;
        print(con, "\n\n Reading A array %d x %d and B array %d x %d", shape[0], shape[1], shape[2],
              shape[3]);
        if (loaded.failure == load_failure::shape_does_not_fit) {
            print(con,
                  "\n\nThese dimensions do not fit: each width at least 1, each height 1 to %d,",
                  max_height);
            print(con, "\nat most %d cells an array.  The BAM is left as it was.", max_cells);
            print(con, "\nHit [ENTER] to continue... ");
            read_key_echo(con);
            return false;
        }
        int a_size = loaded.a_size(), b_size = loaded.b_size();
        print(con, "\n%dx%d xTy -> %d lines to be read!", a_size, b_size, a_size * b_size);
        print(con, "\nDepending upon your machine, this could take a minute or so...");
        if (loaded.failure == load_failure::read_error) {
            cannot_open(con, "INPUT", name);
            continue;
        }
        return true;
    }
}

void save_matrix(console& con, const bam_parameters& params, const bam_memory& memory) {
    for (;;) {
        std::string name = ask_name(
            con, "\n\n\nPlease enter name of file to contain memory values\nyou wish to save: ");
        save_failure failure = save_matrix_file(name, params, memory);
        if (failure == save_failure::cannot_create) {
            cannot_open(con, "OUTPUT", name);
            continue;
        }
        print(con, "\n\n Writing A array %d x %d and B array %d x %d\nto %s", params.a_width,
              params.a_height, params.b_width, params.b_height, name.c_str());
        int a_size = params.a_width * params.a_height, b_size = params.b_width * params.b_height;
        print(con, "\n%dx%d xTy -> %d lines to be written!", a_size, b_size, a_size * b_size);
        print(con, "\nDepending upon your machine, this could take a minute or so...");
        if (failure == save_failure::write_error) {
            cannot_open(con, "OUTPUT", name);
            continue;
        }
        put_char(con, 7);
        return;
    }
}
