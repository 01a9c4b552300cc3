// The fuzz targets' versions of the engine's process exits (see harness.h).

#include "harness.h"

#include <pthread.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "interface/go.h"
#include "search/search.h"
#include "system/util.h"

const char* const SetUpFatal[] = {
    "board_from_fen(): bad FEN",
    "board_init_list(): illegal position",
    nullptr,
};

std::jmp_buf* HarnessJump = nullptr;
int HarnessStatus = 0;

namespace {

const char* const* AllowedFatal = nullptr;
pthread_t MainThread;
bool MainThreadKnown = false;

bool on_main_thread() { return MainThreadKnown && pthread_equal(pthread_self(), MainThread); }

bool fatal_is_allowed(const char message[]) {
    if (AllowedFatal == nullptr) return false;
    for (const char* const* prefix = AllowedFatal; *prefix != nullptr; prefix++) {
        if (strncmp(message, *prefix, strlen(*prefix)) == 0) return true;
    }
    return false;
}

// The checks every caught exit must pass before the longjmp: it comes from the loop's
// thread, inside a HARNESS_RUN, and no search is running (a search has its own frames,
// workers and stop flags; jumping over them would leave the engine broken).
void check_jump(const char what[], const char message[]) {
    if (!on_main_thread()) harness_fail("%s from a search thread: %s", what, message);
    if (HarnessJump == nullptr) harness_fail("%s outside the harness: %s", what, message);
    if (GoState.search_running) harness_fail("%s during a search: %s", what, message);
}

}  // namespace

void harness_allow_fatal(const char* const prefixes[]) { AllowedFatal = prefixes; }

void harness_set_main_thread() {
    MainThread = pthread_self();
    MainThreadKnown = true;
}

void harness_fail(const char format[], ...) {
    va_list ap;
    va_start(ap, format);
    fputs("fuzz harness: ", stderr);
    vfprintf(stderr, format, ap);
    va_end(ap);
    fputc('\n', stderr);
    fflush(stderr);
    abort();
}

void my_fatal(const char format[], ...) {
    char message[1024];
    va_list ap;
    va_start(ap, format);
    vsnprintf(message, sizeof message, format, ap);
    va_end(ap);
    if (!fatal_is_allowed(message)) harness_fail("fatal exit the input should not cause: %s", message);
    check_jump("fatal exit", message);
    HarnessStatus = EXIT_FAILURE;
    std::longjmp(*HarnessJump, 1);
}

void my_exit(int status) {
    // "quit" lines are removed from the input, so the loop ends only at end of input; an
    // exit with the workers told to leave means the filter let a "quit" through.
    if (search_flag_get(&SearchInput.threads_exit)) harness_fail("exit with the worker threads told to leave");
    check_jump("exit", "end of input");
    HarnessStatus = status;
    std::longjmp(*HarnessJump, 1);
}
