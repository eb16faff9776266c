/*
 * Runs the program inside the test process with both its streams captured, and evens out the one
 * timing text so that outputs can be compared.
 */
#include "program/test_support.h"

#include <regex>

program_result run_varnok(const std::vector<std::string>& args,
                          const std::function<void(varnok_state&)>& setup) {
    std::vector<const char*> argv{"varnok"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    varnok_state state;
    if (setup) setup(state);
    program_result r{};
    std::string err;
    // The captures are nested so that both streams are open during the single run; the inner one
    // fills err before the outer one returns.
    r.out = capture([&](FILE* out) {
        err = capture([&](FILE* e) {
            r.code = run_program(state, static_cast<int>(argv.size()), argv.data(), out, e);
        });
    });
    r.err = err;
    return r;
}

std::string mask_seconds(std::string text) {
    static const std::regex seconds("training completed in -?[0-9]+ seconds\\.");
    return std::regex_replace(text, seconds, "training completed in N seconds.");
}
