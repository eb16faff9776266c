/*
 * Raises a real SIGTERM in the test process to check which handlers are in place before, during
 * and after catching, then restores the handlers the process had.
 */
#include "threads/interrupts.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

// With a null new action, sigaction only reports the current one and changes nothing.
void (*handler_of(int signal))(int) {
    struct sigaction now {};
    sigaction(signal, nullptr, &now);
    return now.sa_handler;
}

}  // namespace

TEST(Interrupts, FirstSignalIsRecordedAndTheOldEffectsComeBack) {
    auto old_int = std::signal(SIGINT, SIG_IGN);  // as in a job started in the background
    auto old_term = std::signal(SIGTERM, SIG_DFL);
    interrupt_catcher c;
    catch_interrupts(c);
    EXPECT_EQ(handler_of(SIGINT), SIG_IGN);  // stays ignored
    EXPECT_NE(handler_of(SIGTERM), SIG_DFL);
    EXPECT_EQ(interrupt_requested(c), 0);
    // raise returns only after the handler has run, so the next call already finds the signal
    // recorded.
    raise(SIGTERM);
    EXPECT_EQ(interrupt_requested(c), SIGTERM);
    EXPECT_EQ(handler_of(SIGTERM), SIG_DFL);  // a second one would end the program
    EXPECT_EQ(interrupt_requested(c), SIGTERM);
    EXPECT_STREQ(signal_name(c.signal), "SIGTERM");
    release_interrupts(c);
    EXPECT_EQ(handler_of(SIGINT), SIG_IGN);
    EXPECT_EQ(handler_of(SIGTERM), SIG_DFL);
    std::signal(SIGINT, old_int);
    std::signal(SIGTERM, old_term);
}
