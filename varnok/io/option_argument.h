#pragma once

#include <string>

// The GNU long option forms both programs take: "--name", "--name=value", "--name value".

/// True for an argument the long options take: "--" and at least one more character.
bool is_long_option(const char* arg);

/// The name of long option `arg`: after "--", up to the first "=" or the end.
std::string long_option_name(const char* arg);

/// The value of long option args[*index], by whether its option `takes_value`: the text after
/// "=", else the next argument, whatever it is (and *index moves onto it); none for an option
/// that takes none. False with "takes no value" or "needs a value" in `err` when it has a value
/// it must not or lacks one.
bool long_option_value(const char* const* args, int count, int* index, bool takes_value,
                       std::string* value, std::string* err);
