// Process entry: every module is initialised in a fixed order, then the command loop runs.
// The engine reads no arguments, environment variables or files of its own.

#include <cstdio>

#include "book/book.h"
#include "eval/egbb.h"
#include "interface/protocol.h"
#include "interface/startup.h"
#include "search/trans.h"
#include "system/option.h"
#include "system/util.h"
#include "system/version.h"

int main() {
    // 1-2. Unbuffered streams (so input_available sees every waiting byte), seeded random.
    util_init();
    my_random_init();

    // 3. Banner.
    fputs("Varn " VARN_VERSION "SE UCI chess engine\n", stdout);
    fputs("a tapered-evaluation alpha-beta searcher on a 16x16 mailbox board\n", stdout);

    // 4. Options, before any module reads one.
    option_init();

    // 5-11. Board geometry, piece values, attack tables, make's castling table, keys, and
    //       the processor's population count for the evaluation.
    startup_tables_init();

    // 12. The transposition-table record, empty, no memory yet.
    trans_init(Trans);
    // 13. No book open yet.
    book_init();
    // 14. The bitbase library from the built-in path with a 16 MiB cache (the options'
    //     defaults, not the options): "EgbbProbe not Loaded!" when it fails.
    egbb_load("c:/egbb/", 16777216);

    // 15. The command loop never returns.
    protocol_loop();
    return 0;
}
