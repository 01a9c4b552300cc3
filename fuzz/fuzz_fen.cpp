// Fuzz target: setting a position up from FEN text, and what a GUI then makes the engine
// do with it: the legal moves (each made and unmade under the perft checker), the game-end
// tests, the evaluation, the keys, and the FEN written back out, which must read in again
// to the same position and the same text. Every input is read twice: by the rules of
// the standard game and by Chess960 rules (castling fields in any notation, castling
// from any files).

#include <cstdint>
#include <cstring>
#include <string>

#include "board/board.h"
#include "board/board_check.h"
#include "board/fen.h"
#include "board/hash.h"
#include "engine_setup.h"
#include "eval/eval.h"
#include "harness.h"
#include "moves/list.h"
#include "moves/move_legal.h"
#include "moves/perft.h"

namespace {

board_t Board;
board_t Again;
board_t Scratch;

void check_board(const board_t* board) {
    char message[256];
    if (!board_verify(board, message, sizeof message)) harness_fail("set-up board inconsistent: %s", message);
    if (board->position_key != hash_key(board)) harness_fail("position key differs from a fresh computation");
}

void check_moves(board_t* board) {
    list_t legal;
    gen_legal_moves(&legal, board);
    const bool check = board_is_check(board);
    if (board_is_mate(board) != (check && legal.count == 0)) harness_fail("mate test disagrees with the move list");
    if (board_is_stalemate(board) != (!check && legal.count == 0))
        harness_fail("stalemate test disagrees with the move list");
    (void)board_is_repetition(board);

    board_copy(&Scratch, board);
    if (perft_check(&Scratch, 1) != uint64(legal.count)) harness_fail("perft 1 differs from the legal move count");
    if (!board_equal(&Scratch, board)) harness_fail("perft left the board changed");

    const int value = eval(board, -30000, 30000, 0);
    if (value < -30000 || value > 30000) harness_fail("evaluation %d out of range", value);
    (void)eval(board, value - 1, value + 1, 0);  // the lazy exit's window
}

void check_round_trip(const board_t* board) {
    char fen[FenSize];
    char fen_again[FenSize];
    if (!board_to_fen(board, fen, sizeof fen)) harness_fail("board_to_fen refused a %d-character buffer", FenSize);
    harness_allow_fatal(nullptr);  // the engine's own FEN must always read
    board_from_fen(&Again, fen, board->chess960 != 0);
    harness_allow_fatal(SetUpFatal);
    if (!board_to_fen(&Again, fen_again, sizeof fen_again)) harness_fail("board_to_fen refused its own position");
    if (strcmp(fen, fen_again) != 0) harness_fail("FEN round trip: \"%s\" came back as \"%s\"", fen, fen_again);
    if (Again.position_key != board->position_key || Again.pawn_key != board->pawn_key ||
        Again.material_key != board->material_key)
        harness_fail("FEN round trip changed the keys of \"%s\"", fen);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_engine_init();
    harness_allow_fatal(SetUpFatal);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);  // ends with a zero byte
    for (bool chess960 : {false, true}) {
        if (!HARNESS_RUN(board_from_fen(&Board, text.c_str(), chess960))) continue;
        check_board(&Board);
        check_moves(&Board);
        check_round_trip(&Board);
    }
    return 0;
}
