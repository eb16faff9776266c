// What a program finds as a process in the page, as a shell would give it: the usual
// file-creation mask, where emscripten's C library starts with one that masks every
// permission (its saved files could then not be read back).
#include <sys/stat.h>

namespace {
[[maybe_unused]] const bool usual_mask = (umask(022), true);
}
