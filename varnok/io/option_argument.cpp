/*
 * Splits a command-line argument into the name and value of a long option, and moves the caller's
 * index only when the value is the next argument.
 */
#include "option_argument.h"

#include <cstring>

bool is_long_option(const char* arg) {
    // The tests stop at the first mismatch, so a shorter argument is not read past its terminator.
    return arg[0] == '-' && arg[1] == '-' && arg[2] != '\0';
}

std::string long_option_name(const char* arg) {
    // Skips two characters unread, so arg must have passed is_long_option.
    const char* name = arg + 2;
    return std::string(name, std::strcspn(name, "="));
}

bool long_option_value(const char* const* args, int count, int* index, bool takes_value,
                       std::string* value, std::string* err) {
    const char* equals = std::strchr(args[*index], '=');
    value->clear();
    if (equals && !takes_value) {
        *err = "takes no value";
        return false;
    }
    if (equals) {
        *value = equals + 1;
    } else if (takes_value) {
        if (*index + 1 >= count) {
            *err = "needs a value";
            return false;
        }
        *value = args[++*index];
    }
    return true;
}
