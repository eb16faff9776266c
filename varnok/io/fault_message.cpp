/*
 * Rethrows the held exception so that the catch clauses choose its wording.
 */
#include "fault_message.h"

#include <new>

#include "text_scanner.h"

std::string fatal_message(std::exception_ptr fault) {
    try {
        std::rethrow_exception(fault);
    } catch (const overlong_numeral& e) {
        return e.file + " line " + std::to_string(e.line) + " holds " + e.what() + "!";
    } catch (const std::bad_alloc&) {
        // Handled ahead of its base std::exception, which would give the library's own text.
        return "not enough memory!";
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "an unknown fault!";
    }
}
