// The page's Stop button: the interrupt a console user gives with Ctrl-C.
#include <emscripten.h>
#include <signal.h>

extern "C" EMSCRIPTEN_KEEPALIVE void page_stop() {
    raise(SIGINT);
}
