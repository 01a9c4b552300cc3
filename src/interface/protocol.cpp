// The UCI command loop. One line is one command; the same executor runs nested inside
// a search (through protocol_poll()), where the flags below keep it from touching anything the
// search is using.

#include "interface/protocol.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "board/fen.h"
#include "book/book.h"
#include "eval/egbb.h"
#include "eval/eval.h"
#include "eval/eval_cache.h"
#include "eval/network.h"
#include "interface/go.h"
#include "interface/position_command.h"
#include "interface/startup.h"
#include "search/search.h"
#include "search/sort.h"
#include "search/threads.h"
#include "search/trans.h"
#include "system/option.h"
#include "system/thread_count.h"
#include "system/util.h"
#include "system/version.h"

namespace {

constexpr int LineSize = 65536;  // a line of 65535 characters plus its end

// Protocol state, touched by the main thread only (the flags around a search are the
// go module's GoState).
bool engine_initialised;

// True when the line begins with the given text (its blank included).
bool string_start_with(const char string[], const char start[]) { return strncmp(string, start, strlen(start)) == 0; }

// "Number of Threads" as the engine applies it: 1 to ThreadMax. Below 1 (0, a negative number,
// text) would leave the main thread without its caches and records.
int thread_count_option() { return thread_count_clamp(option_get_int("Number of Threads")); }

// The one-time initialisation, deferred so that options sent before the first
// "isready", "position" or "go" decide table sizes and the thread count.
void deferred_init() {
    if (engine_initialised) return;
    engine_initialised = true;

    NumberThreads = thread_count_option();
    book_parameter();  // book_close(), then book_open("BookFile") when "OwnBook"
    trans_alloc(Trans);
    startup_eval_init();
    search_flag_set(&SearchInput.threads_exit, false);
    start_suspend_threads();
}

// The killers and histories of every thread, the histories that a search only halves too.
void clear_move_order() {
    for (int thread = 0; thread < ThreadMax; thread++) sort_reset(thread);
}

// "Clear Hash": the table, the killers and history and the evaluation caches of every
// thread are emptied, so that the next search starts as in a fresh engine.
void clear_hash() {
    if (!engine_initialised) return;  // nothing exists yet
    trans_clear(Trans);
    clear_move_order();
    eval_cache_clear_all();
}

// A button is set by its name alone: "setoption name Clear Hash" (some GUIs add
// "value" and something after it, which changes nothing).
bool is_clear_hash(const char name[]) {
    char text[16];
    size_t length = strlen(name);
    while (length > 0 && (name[length - 1] == ' ' || name[length - 1] == '\t')) length--;
    if (length >= sizeof(text)) return false;
    memcpy(text, name, length);
    text[length] = '\0';
    return my_string_equal(text, "Clear Hash");
}

// "setoption name <name> value <value>": the name ends one character before "value ".
void parse_setoption(char string[]) {
    char* name = strstr(string, "name ");
    char* value = strstr(string, "value ");
    if (name != nullptr && (value == nullptr || name > value) && is_clear_hash(name + 5)) clear_hash();
    if (name != nullptr && value != nullptr && name < value) {
        name += 5;
        char* name_end = value - 1;
        if (name_end < name) name_end = name;  // "name value ...": the name is empty
        *name_end = '\0';
        value += 6;
        option_set(name, value);
        if (my_string_equal(name, "Clear Hash")) clear_hash();

        // The bitbase library is reloaded whenever its path or cache size is set.
        if (my_string_equal(name, "Bitbases Path") || my_string_equal(name, "Bitbases Cache Size")) {
            egbb_parameter();
        }
        // The network file is loaded whenever "EvalFile" is set (a refused one keeps the network in use).
        if (my_string_equal(name, "EvalFile")) network_load_option();

        if (engine_initialised) {
            if (my_string_equal(name, "Hash") && option_get_int("Hash") >= 4) {
                trans_free(Trans);
                trans_alloc(Trans);
            }
            if (my_string_equal(name, "Number of Threads") && thread_count_option() != NumberThreads) {
                exit_threads();
                eval_cache_free_all();
                NumberThreads = thread_count_option();
                eval_cache_alloc_all();
                search_clear();
                start_suspend_threads();
            }
        }
    }

    // Every setoption line re-reads the evaluation weights and re-opens the book.
    startup_parameters_reread();
}

// Reads one line and executes it. The buffer is local, so a nested activation
// (inside a search, through protocol_poll()) has its own.
void process_command_line() {
    char string[LineSize];
    if (!my_file_read_line(stdin, string, LineSize)) my_exit(EXIT_SUCCESS);  // end of input
    // A GUI that ends its lines with CR LF: the carriage return is not part of the command.
    const size_t length = strlen(string);
    if (length > 0 && string[length - 1] == '\r') string[length - 1] = '\0';

    // Tests in this order; the first that matches runs. Prefix tests include the blank,
    // so a bare "go" or "debug" is an unknown line.
    if (string_start_with(string, "debug ")) {
        // nothing
    } else if (string_start_with(string, "go ")) {
        if (!go_busy()) {
            deferred_init();
            go_run(string);
        }
    } else if (strcmp(string, "isready") == 0) {
        if (!go_busy()) deferred_init();
        send("readyok");
    } else if (strcmp(string, "ponderhit") == 0) {
        go_ponderhit();
    } else if (string_start_with(string, "position ")) {
        if (!go_busy()) {
            deferred_init();
            parse_position(string);
        }
    } else if (strcmp(string, "quit") == 0) {
        // The workers are woken to leave, and not waited for.
        search_flag_set(&SearchInput.threads_exit, true);
        resume_threads();
        my_exit(EXIT_SUCCESS);
    } else if (string_start_with(string, "setoption ")) {
        if (!go_busy()) parse_setoption(string);
    } else if (strcmp(string, "stop") == 0) {
        go_stop();
    } else if (strcmp(string, "uci") == 0) {
        send("id name Varn " VARN_VERSION "SE");
        send("id author the Varn developers");
        option_list();
        send("uciok");
    } else if (strcmp(string, "ucinewgame") == 0) {
        if (!go_busy() && engine_initialised) {
            trans_clear(Trans);
            clear_move_order();
            eval_cache_clear_all();
        }
    }
}

}  // namespace

void protocol_loop() {
    SearchInputHook = protocol_poll;
    engine_initialised = false;
    go_reset();

    search_clear();
    board_from_fen(&SearchInput.position, StartFen);

    for (;;) process_command_line();
}

void protocol_poll() {
    while (!search_flag_get(&SearchInfo[0].stop_request) && input_available()) process_command_line();
}
