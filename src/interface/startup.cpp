/*
 * Sets up the engine's global tables and weights by calling each module's own initialiser in a
 * fixed order. The constant tables come first, because the evaluation's set-up builds on them. The
 * last routine refreshes what depends on options without calling eval_cache_alloc_all() again.
 */
#include "interface/startup.h"

#include "board/attack.h"
#include "board/hash.h"
#include "board/pawn_bit.h"
#include "board/piece.h"
#include "board/pst.h"
#include "board/random.h"
#include "board/square.h"
#include "board/value.h"
#include "board/vector.h"
#include "book/book.h"
#include "eval/activity.h"
#include "eval/eval.h"
#include "eval/eval_cache.h"
#include "eval/material.h"
#include "eval/network.h"
#include "eval/pawn.h"
#include "moves/move_do.h"
#include "search/search_full.h"

void startup_tables_init() {
    square_init();
    piece_init();
    pawn_init_bit();
    value_init();
    vector_init();
    attack_init();
    move_do_init();
    random_init();
    hash_init();
    network_init();
    search_full_reduction_init();
    activity_init();
}

void startup_eval_init() {
    pawn_init();
    material_init();
    eval_cache_alloc_all();
    pst_init();
    eval_init();
}

void startup_parameters_reread() {
    pawn_parameter();
    material_parameter();
    book_parameter();  // book_close(), then book_open("BookFile") when "OwnBook"
    // Stays ahead of eval_parameter(), the same order as pst_init() and eval_init() at start-up.
    pst_init();
    eval_parameter();
}
