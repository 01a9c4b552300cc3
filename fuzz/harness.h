// What every fuzz target shares: the process exits of the engine (my_fatal, my_exit)
// turned into a return to the target, and the rule of which fatal messages an input may
// legitimately cause.
//
// The engine ends the process on purpose in a few places: a malformed FEN, a "go" keyword
// without its number, end of input. A fuzz target runs many inputs in one process, so it
// defines my_fatal and my_exit itself (the engine library's own versions live alone in
// process_exit.cpp and are then never linked). Inside HARNESS_RUN a permitted exit
// longjmps back to the target; every other exit (an assertion, a fatal message the input
// should not be able to cause, an exit from a search thread or from inside a running
// search) is reported and aborts, which libFuzzer records as a crash.
#pragma once

#include <csetjmp>

// Message prefixes that the current input is allowed to end the engine with, ended by a
// null entry; null (the default) allows none.
void harness_allow_fatal(const char* const prefixes[]);

// The two specified ways a position set-up refuses its FEN text.
extern const char* const SetUpFatal[];

// Marks the calling thread as the one the engine's command loop runs on; exits from any
// other thread abort.
void harness_set_main_thread();

// The jump target of the current HARNESS_RUN, null outside one.
extern std::jmp_buf* HarnessJump;
// The exit status of the last exit caught (1 for my_fatal, the status for my_exit).
extern int HarnessStatus;

// Runs the statement; evaluates to true when it finished, false when an engine exit
// (permitted as above) came back instead. Only C-style code runs in between (no
// destructors are skipped that matter): the engine is written that way.
#define HARNESS_RUN(statement)           \
    ([&]() -> bool {                     \
        std::jmp_buf harness_jump;       \
        if (setjmp(harness_jump) != 0) { \
            HarnessJump = nullptr;       \
            return false;                \
        }                                \
        HarnessJump = &harness_jump;     \
        statement;                       \
        HarnessJump = nullptr;           \
        return true;                     \
    }())

// Reports a broken property of the engine and aborts (a finding).
[[noreturn]] void harness_fail(const char format[], ...) __attribute__((format(printf, 1, 2)));
