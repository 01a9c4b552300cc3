// Fuzz target: UCI sessions through the real command loop, in-process.
//
// Each input is the text a GUI would send, one command a line. The engine is brought up
// once as main() does it (without the loop); each input then runs the loop from its
// start, as a freshly started engine would: the text is put on descriptor 0, standard
// output goes to /dev/null, and the loop runs until end of input, where the harness's
// my_exit comes back here. Afterwards everything the input built is taken down again
// (worker threads, tables, caches, book, bitbase library, network, option values), so that no
// input depends on the ones before it.
//
// Changes made to the text before it is run:
// - "quit" lines are dropped (quit ends the process without waiting for the workers);
// - "stop" and "isready" are appended, so that a search still running (go infinite,
//   go ponder, a deep fixed search) ends, and its best move is sent, before the end of
//   input: end of input inside a search ends the process in the engine, which the
//   harness cannot return from;
// - "Hash" and "Bitbases Cache Size" values above 16 (MiB) become 16, so that the
//   fuzzer's memory limit is not reached by allocations the engine is entitled to make
//   and every input stays quick (a table is built and cleared afresh for each);
// - the session starts with a 4 MiB "Hash" (as if the GUI had set it first) rather than
//   16: every input builds its table afresh, and the smaller one takes a quarter of the time;
// - the session starts with "Varn Strength Seed" 1 rather than 0 (a seed from the clock),
//   so that the weakened engine's choices, and so every input, repeat from run to run;
// - lines are cut at 65535 characters, the longest line the loop reads in one piece
//   (so that a "quit" cannot reach the loop as the tail of a longer line).

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "book/book.h"
#include "eval/egbb.h"
#include "eval/eval_cache.h"
#include "eval/network.h"
#include "harness.h"
#include "interface/go.h"
#include "interface/protocol.h"
#include "interface/startup.h"
#include "search/search.h"
#include "search/threads.h"
#include "search/trans.h"
#include "system/option.h"
#include "system/util.h"

namespace {

constexpr size_t LineMax = 65535;
constexpr long MegabytesMax = 16;

// The loop's own end-of-input exit is the one way back; these are the specified fatal
// exits a GUI's text can cause.
const char* const AllowedFatal[] = {
    "board_from_fen(): bad FEN",
    "board_init_list(): illegal position",
    "parse_go(): missing argument",
    nullptr,
};

// The line as the loop sees it: fgets stops at the line feed, the text ends at the first
// zero byte, and one carriage return before the line's end is dropped (CR LF lines).
std::string visible_text(const std::string& line) {
    std::string text = line.substr(0, line.find('\0'));
    if (!text.empty() && text.back() == '\r') text.pop_back();
    return text;
}

bool names_option(const std::string& name, const char option[]) { return my_string_equal(name.c_str(), option); }

// A "setoption" line with its value capped where it would make the engine allocate more
// than MegabytesMax. Name and value are found exactly as the command loop finds them.
std::string capped_setoption(const std::string& line) {
    const std::string text = visible_text(line);
    if (text.compare(0, 10, "setoption ") != 0) return line;
    const size_t name = text.find("name ");
    const size_t value = text.find("value ");
    if (name == std::string::npos || value == std::string::npos || name >= value) return line;
    const size_t name_begin = name + 5;
    const size_t name_end = value - 1 < name_begin ? name_begin : value - 1;
    const std::string option = text.substr(name_begin, name_end - name_begin);
    if (!names_option(option, "Hash") && !names_option(option, "Bitbases Cache Size")) return line;
    if (strtol(text.c_str() + value + 6, nullptr, 10) <= MegabytesMax) return line;
    return text.substr(0, value + 6) + std::to_string(MegabytesMax);
}

std::string session_text(const uint8_t* data, size_t size) {
    std::string text;
    size_t begin = 0;
    while (begin < size) {
        const uint8_t* end = static_cast<const uint8_t*>(memchr(data + begin, '\n', size - begin));
        const size_t length = (end == nullptr ? size : size_t(end - data)) - begin;
        std::string line(reinterpret_cast<const char*>(data + begin), length > LineMax ? LineMax : length);
        begin += length + 1;
        if (visible_text(line) == "quit") continue;
        text += capped_setoption(line);
        text += '\n';
    }
    text += "stop\nisready\n";
    return text;
}

// Descriptor 0 is a memory file holding the current input.
void put_on_stdin(const std::string& text) {
    if (ftruncate(STDIN_FILENO, 0) != 0) harness_fail("ftruncate of the input file failed");
    if (pwrite(STDIN_FILENO, text.data(), text.size(), 0) != ssize_t(text.size())) harness_fail("input write failed");
    if (lseek(STDIN_FILENO, 0, SEEK_SET) != 0) harness_fail("input seek failed");
    clearerr(stdin);
}

// The option values of a freshly started engine, with the smaller table.
void fresh_options() {
    option_init();
    option_set("Hash", "4");
    option_set("Varn Strength Seed", "1");
}

// Takes down what an input's session built, back to the state main() leaves before the loop.
void end_session() {
    if (GoState.search_running) harness_fail("a search is still running after end of input");
    if (threads_worker_count() > 0) exit_threads();
    if (Trans->table != nullptr) trans_free(Trans);
    eval_cache_free_all();
    book_close();
    fresh_options();
    network_reset();  // the built-in network again, as a fresh engine has it
    NumberThreads = 1;
    if (egbb_is_loaded) egbb_load("c:/egbb/", 16777216);  // closes the library the input opened
}

}  // namespace

// The engine's dlclose, replaced: a library once loaded stays mapped. libFuzzer reads the
// coverage counters of every instrumented library loaded (this build's egbbso.so, or any
// copy of it an input's "Bitbases Path" names) after each input, and crashes once they are
// unmapped. A later dlopen of the same file gets the same mapping back.
extern "C" int dlclose(void*) noexcept { return 0; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    harness_set_main_thread();
    harness_allow_fatal(AllowedFatal);

    const int input = memfd_create("varn-fuzz-input", 0);
    const int null_output = open("/dev/null", O_WRONLY);
    if (input < 0 || null_output < 0) harness_fail("cannot set up the input and output descriptors");
    dup2(input, STDIN_FILENO);
    dup2(null_output, STDOUT_FILENO);
    close(input);
    close(null_output);

    // main() up to the loop, with a fixed random seed so that book choices repeat.
    util_init();
    srand(1);
    fresh_options();
    startup_tables_init();
    trans_init(Trans);
    book_init();
    egbb_load("c:/egbb/", 16777216);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    put_on_stdin(session_text(data, size));
    srand(1);
    // The loop never returns: it ends at end of input (status 0) or with a specified
    // fatal exit (status 1), both outside any search.
    if (HARNESS_RUN(protocol_loop())) harness_fail("the command loop returned");
    end_session();
    return 0;
}
