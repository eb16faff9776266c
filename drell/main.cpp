#include <cstdio>
#include <cstring>

#include "dialogue.h"

static const char help_text[] =
    "Usage: drell [--help | --version]\n"
    "Back-propagation on a 6-3-7 network: Little Red Riding Hood learns how to react to\n"
    "the Wolf, Grandma and the Woodcutter, then to any character you describe. The\n"
    "dialogue runs on standard input and output; other arguments are ignored.\n"
    "\n"
    "--help     print this text and exit\n"
    "--version  print the version and exit\n";

static const char version_text[] = "drell (classic-nets) " CLASSIC_NETS_VERSION "\n";

// Exit status 0 once `text` is written out, 1 when it cannot be.
static int print(const char* text) {
    return std::fputs(text, stdout) < 0 || std::fflush(stdout) != 0 ? 1 : 0;
}

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) return print(help_text);
        if (std::strcmp(argv[i], "--version") == 0) return print(version_text);
    }
    drell_state state;
    return run_program({stdin, stdout, stderr}, state);
}
