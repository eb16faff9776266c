#pragma once

#include <exception>
#include <string>

/// The message that ends a run for `fault`, as varnok words it (after "Aborting: "): the text
/// of an error the run raised, where a numeral too long to read stands, or that memory ran out.
std::string fatal_message(std::exception_ptr fault);
