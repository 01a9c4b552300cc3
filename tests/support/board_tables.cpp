// In-process start-up of the board modules for tests.

#include "support/board_tables.h"

#include <mutex>

#include "board/attack.h"
#include "board/hash.h"
#include "board/pawn_bit.h"
#include "board/piece.h"
#include "board/random.h"
#include "board/square.h"
#include "board/vector.h"
#include "eval/pst.h"
#include "eval/value.h"
#include "interface/option.h"
#include "moves/move_do.h"

void board_tables_init() {
    static std::once_flag once;
    std::call_once(once, [] {
        option_init();
        square_init();
        piece_init();
        pawn_init_bit();
        value_init();
        vector_init();
        attack_init();
        move_do_init();
        random_init();
        hash_init();
        pst_init();
    });
}
