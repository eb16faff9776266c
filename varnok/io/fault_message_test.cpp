/*
 * Feeds fatal_message one exception for each of its handlers, made without a throw, and compares
 * the full text; the int 42 is no std::exception, so it reaches the catch-all.
 */
#include "fault_message.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "text_scanner.h"

TEST(FatalMessage, EveryFaultEndsTheRunWithItsMessage) {
    struct {
        std::exception_ptr fault;
        const char* message;
    } cases[] = {
        {std::make_exception_ptr(std::runtime_error("can't open pattern file!")),
         "can't open pattern file!"},
        {std::make_exception_ptr(std::bad_alloc()), "not enough memory!"},
        {std::make_exception_ptr(overlong_numeral("score file", 12)),
         "score file line 12 holds a numeral of more than 4096 characters!"},
        {std::make_exception_ptr(42), "an unknown fault!"},
    };
    for (const auto& c : cases) EXPECT_EQ(fatal_message(c.fault), c.message);
}
