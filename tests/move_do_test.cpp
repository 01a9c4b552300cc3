// Make and unmake: every incremental field, exact restoration, null moves, and the
// key-stack guard.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/attack.h"
#include "board/board_check.h"
#include "board/fen.h"
#include "board/hash.h"
#include "moves/list.h"
#include "moves/move.h"
#include "moves/move_do.h"
#include "moves/move_legal.h"
#include "support/board_tables.h"
#include "support/engine_process.h"

// Plays and takes back moves on a loaded position, then compares the board with hand-written
// values, with board_verify's verdict, or with a snapshot made by board_copy. The tests share one
// fixture board: load() fills it from a FEN, legal() turns text into a move for the position then
// on the board, and move_do changes that board while filling an undo_t. Taking back needs the same
// move and its own undo_t, last move first. A make, null or not, adds one entry to the key stack,
// whose limits the last two tests check.
class MoveDo : public ::testing::Test {
protected:
    void SetUp() override { board_tables_init(); }
    board_t board;
    void load(const char fen[]) { board_from_fen(&board, fen); }
    // Finds the legal move with this text.
    int legal(const char text[]) {
        list_t list;
        gen_legal_moves(&list, &board);
        // The text is read against the current board, so a sequence of moves has to be resolved
        // one at a time, each after the previous one was played. A move missing from the list
        // fails the test but is still returned, since EXPECT does not stop the caller.
        int move = move_from_string(text, &board);
        EXPECT_TRUE(list_contain(&list, move)) << text;
        return move;
    }
    void verify() {
        char message[128];
        EXPECT_TRUE(board_verify(&board, message, sizeof(message))) << message;
    }
};

TEST_F(MoveDo, EveryMoveOfManyPositionsIsRestoredExactly) {
    const char* fens[] = {
        StartFen,
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
        "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
    };
    for (const char* fen : fens) {
        load(fen);
        board_t before;
        // The snapshot is taken once per position and the board is not reloaded between moves, so
        // a field left wrong by one undo also shows up in the moves after it.
        board_copy(&before, &board);
        list_t list;
        gen_legal_moves(&list, &board);
        // An empty list would let the loop below pass without testing anything.
        ASSERT_GT(list.count, 0);
        for (int i = 0; i < list.count; i++) {
            undo_t undo;
            move_do(&board, list.moves[i], &undo);
            verify();
            EXPECT_EQ(board.key_stack_size, before.key_stack_size + 1);
            // The key pushed is the one from before the move, so the top of the stack is the
            // parent position, not the current one.
            EXPECT_EQ(board.key_stack[board.key_stack_size - 1], before.position_key);
            // Read from the snapshot because the origin square is already empty on the board; for
            // a promotion this gives the pawn, not the new piece.
            EXPECT_EQ(board.last_mover, before.squares[move_from(list.moves[i])]);
            move_undo(&board, list.moves[i], &undo);
            EXPECT_TRUE(board_equal(&board, &before)) << fen << " move " << i;
        }
    }
}

TEST_F(MoveDo, EnPassantSquareAndCapture) {
    load(StartFen);
    undo_t undo[4];
    int e4 = legal("e2e4");
    move_do(&board, e4, &undo[0]);
    EXPECT_EQ(board.en_passant_square, NoSquare);  // no black pawn beside e4
    EXPECT_EQ(board.halfmove_clock, 0);
    move_do(&board, legal("d7d5"), &undo[1]);
    move_do(&board, legal("e4e5"), &undo[2]);
    move_do(&board, legal("f7f5"), &undo[3]);
    // This time a white pawn on e5 stands beside f5 and can capture, so the square is recorded,
    // unlike after e2e4.
    EXPECT_EQ(board.en_passant_square, F6);
    // A literal rather than a recomputed key: a change to the hash numbers or to what enters the
    // key fails here even if make and recomputation still agree with each other.
    EXPECT_EQ(board.position_key, 0x22A48B5A8E47FF78ULL);

    int ep = legal("e5f6");
    ASSERT_EQ(move_kind(ep), MoveKindEnPassant);
    undo_t ep_undo;
    move_do(&board, ep, &ep_undo);
    EXPECT_TRUE(ep_undo.has_capture);
    // The captured pawn stands on f5 while the capturing pawn lands on f6. The undo record keeps
    // the former, and board.capture_square below holds the latter.
    EXPECT_EQ(ep_undo.captured_on, F5);
    EXPECT_EQ(ep_undo.captured_piece, BlackPawn);
    EXPECT_EQ(board.squares[F5], Empty);
    EXPECT_EQ(board.squares[F6], WhitePawn);
    EXPECT_EQ(board.capture_square, F6);
    EXPECT_EQ(board.en_passant_square, NoSquare);
    EXPECT_EQ(board.pawn_count[Black], 7);
    verify();
}

// Taking d4 en passant empties both d4 and e4: the pawn now on d3 attacks e2, and the rook on e8
// sees down the open e-file to the same king.
TEST_F(MoveDo, EnPassantGivingDoubleCheck) {
    load("k3r3/8/8/8/3Pp3/8/4K3/8 b - d3 0 1");
    ASSERT_EQ(board.en_passant_square, D3);
    undo_t undo;
    move_do(&board, legal("e4d3"), &undo);
    attack_t attack;
    attack_set(&attack, &board);
    ASSERT_EQ(attack.checker_count, 2);
    EXPECT_EQ(attack.checker_square[0], D3);
    // A pawn checks from an adjacent square, with no line to block, so its increment is 0; the
    // rook's is not.
    EXPECT_EQ(attack.checker_inc[0], 0);
    EXPECT_EQ(attack.checker_square[1], E8);
    EXPECT_EQ(attack.checker_inc[1], 16);
}

// The flags are the rights that remain after the move. A right is lost when the king or its rook
// moves, and also when that rook is captured: h1h8 costs both sides their king-side right, and
// g2h1 costs White one on Black's move.
TEST_F(MoveDo, CastlingRights) {
    struct {
        const char* fen;
        const char* move;
        int flags;
    } cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1e2", CastleBlackKing | CastleBlackQueen},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "h1h8", CastleWhiteQueen | CastleBlackQueen},  // captures on h8
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "a1a2", CastleWhiteKing | CastleBlackKing | CastleBlackQueen},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8", CastleWhiteKing | CastleWhiteQueen},
        {"r3k2r/8/8/8/8/8/6b1/R3K2R b KQkq - 0 1", "g2h1", CastleWhiteQueen | CastleBlackKing | CastleBlackQueen},
    };
    for (auto c : cases) {
        load(c.fen);
        undo_t undo;
        move_do(&board, legal(c.move), &undo);
        EXPECT_EQ(board.castle_flags, c.flags) << c.fen << " " << c.move;
        verify();
    }
    // A rook leaving a1 and coming back does not restore the right.
    load("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    undo_t undo[4];
    move_do(&board, legal("a1b1"), &undo[0]);
    move_do(&board, legal("a8b8"), &undo[1]);
    move_do(&board, legal("b1a1"), &undo[2]);
    move_do(&board, legal("b8a8"), &undo[3]);
    // Both queen-side rights are gone although all four rooks stand at home again.
    EXPECT_EQ(board.castle_flags, CastleWhiteKing | CastleBlackKing);
}

TEST_F(MoveDo, CastlingMovesTheRookAndTheKeys) {
    load("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    uint64 key = board.position_key;
    int castle = legal("e1g1");
    undo_t undo;
    move_do(&board, castle, &undo);
    EXPECT_EQ(board.squares[G1], WhiteKing);
    EXPECT_EQ(board.squares[F1], WhiteRook);
    EXPECT_EQ(board.squares[H1], Empty);
    EXPECT_EQ(board.squares[E1], Empty);
    // King and rook each contribute two terms, the square left and the square reached. The turn
    // changes, and one Castle64 entry covers both white rights, which vanish together. No
    // en-passant term is needed because neither position has such a square.
    uint64 change = hash_piece_key(WhiteKing, E1) ^ hash_piece_key(WhiteKing, G1) ^ hash_piece_key(WhiteRook, H1) ^
                    hash_piece_key(WhiteRook, F1) ^ Random64[RandomTurn] ^ Castle64[CastleWhiteKing | CastleWhiteQueen];
    EXPECT_EQ(board.position_key, key ^ change);
    // Castling is neither a capture nor a pawn move, so the clock goes from 0 to 1.
    EXPECT_EQ(board.halfmove_clock, 1);
    verify();
}

TEST_F(MoveDo, PromotionListOrder) {
    load("4k3/P7/8/8/8/8/8/R2QK2R w - - 3 1");
    // White's list starts as e1, d1, a1, h1. The new queen makes it e1, d1, a8, a1, h1, which
    // moves a1 from index 2 to 3; a new knight is appended at index 4 instead.
    ASSERT_EQ(board.piece_list[White][1], D1);
    int pawn_index = board.list_index[A7];
    board_t before;
    board_copy(&before, &board);
    int promote = legal("a7a8q");
    undo_t undo;
    move_do(&board, promote, &undo);
    EXPECT_EQ(board.list_index[A8], 2);  // after the king and the old queen, before the rooks
    EXPECT_EQ(board.piece_list[White][3], A1);
    // The pawn's old index is kept in the undo record so that taking back can restore the list
    // order, which the comparison with the snapshot relies on.
    EXPECT_EQ(undo.pawn_index, pawn_index);
    // Set although nothing was captured: a promotion marks its arrival square too.
    EXPECT_EQ(board.capture_square, A8);
    EXPECT_EQ(board.halfmove_clock, 0);
    EXPECT_EQ(board.last_mover, WhitePawn);
    EXPECT_EQ(board.material_sum[White], before.material_sum[White] + 900);
    verify();
    move_undo(&board, promote, &undo);
    EXPECT_TRUE(board_equal(&board, &before));

    // The record can be reused because the queen promotion has been fully taken back.
    move_do(&board, legal("a7a8n"), &undo);
    EXPECT_EQ(board.list_index[A8], 4);  // a knight goes last
    verify();
}

TEST_F(MoveDo, NullMove) {
    load("rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 7 3");
    board_t before;
    board_copy(&before, &board);
    undo_t undo;
    move_do_null(&board, &undo);
    EXPECT_EQ(board.side_to_move, Black);
    EXPECT_EQ(board.en_passant_square, NoSquare);
    // The FEN starts the clock at 7, so the 0 is a real reset, and undoing has to bring back both
    // the 7 and the f6 square.
    EXPECT_EQ(board.halfmove_clock, 0);
    EXPECT_EQ(board.last_mover, 0);
    EXPECT_EQ(board.capture_square, 0);
    // Compared with a key computed from the whole board, which catches a turn or en-passant term
    // missed by the incremental update.
    EXPECT_EQ(board.position_key, hash_key(&board));
    EXPECT_EQ(board.key_stack_size, before.key_stack_size + 1);
    EXPECT_FALSE(board_is_repetition(&board));
    move_undo_null(&board, &undo);
    EXPECT_TRUE(board_equal(&board, &before));
}

TEST_F(MoveDo, CopiedBoardSeesTheSameHistory) {
    load(StartFen);
    undo_t undo[4];
    const char* moves[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    for (int i = 0; i < 4; i++) move_do(&board, legal(moves[i]), &undo[i]);
    board_t copy;
    // Four knight moves return to the start position, whose key lies at the bottom of the stack.
    // The copy can only see the repetition if the stack and its size are copied as well.
    board_copy(&copy, &board);
    EXPECT_TRUE(board_is_repetition(&board));
    EXPECT_TRUE(board_is_repetition(&copy));
    EXPECT_TRUE(board_equal(&board, &copy));
}

TEST_F(MoveDo, KeyStackReserveIsClamped) {
    struct {
        const char* fen;
        int reserved;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/4K2R w - - 0 1", 0},      {"4k3/8/8/8/8/8/8/4K2R w - - 37 1", 37},
        {"4k3/8/8/8/8/8/8/4K2R w - - 99 1", 99},    {"4k3/8/8/8/8/8/8/4K2R w - - 100 1", 100},
        {"4k3/8/8/8/8/8/8/4K2R w - - 5000 1", 100}, {"4k3/8/8/8/8/8/8/4K2R w - - 2147483647 1", 100},
    };
    for (auto c : cases) {
        load(c.fen);
        EXPECT_EQ(board.key_stack_size, c.reserved) << c.fen;
        // The reserved slots stand for plies played before the FEN, whose keys are unknown, and
        // are filled with zeros.
        for (int i = 0; i < c.reserved; i++) ASSERT_EQ(board.key_stack[i], 0u);
        EXPECT_FALSE(board_key_stack_full(&board));
    }
    // A huge clock is a fifty-move draw at once; with 99 the look-back stays inside the stack.
    load("4k3/8/8/8/8/8/8/4K2R w - - 5000 1");
    EXPECT_TRUE(board_is_repetition(&board));
    load("4k3/8/8/8/8/8/8/4K2R w - - 99 1");
    EXPECT_FALSE(board_is_repetition(&board));
}

TEST_F(MoveDo, KeyStackFullStopsGameMovesBeforeTheSearchRoom) {
    load("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    const char* cycle[] = {"a1a2", "e8d8", "a2a1", "d8e8"};
    // One record and one move per key slot, since the whole game is taken back at the end.
    static undo_t undo[KeyStackSize];
    static int moves[KeyStackSize];
    int played = 0;
    // The cycle returns to the same position every four plies, so played % 4 picks a legal move
    // for as long as needed.
    while (!board_key_stack_full(&board)) {
        moves[played] = legal(cycle[played % 4]);
        move_do(&board, moves[played], &undo[played]);
        played++;
    }
    // Loading with a clock of 0 reserves nothing, so the number of plies equals the number of keys
    // pushed. The full test answers true while the search room is still free.
    EXPECT_EQ(played, KeyStackSize - KeyStackSearchRoom);
    // The search's room remains: its plies (null moves included) still fit.
    for (int i = 0; i < KeyStackSearchRoom; i++, played++) {
        moves[played] = legal(cycle[played % 4]);
        move_do(&board, moves[played], &undo[played]);
    }
    EXPECT_EQ(board.key_stack_size, KeyStackSize);
    // One more make would write past the stack: it ends the process instead.
    EXPECT_EXIT(
        {
            undo_t extra;
            move_do(&board, legal(cycle[played % 4]), &extra);
        },
        ::testing::ExitedWithCode(1), "move_do\\(\\): key stack full");
    // A null move pushes a key too and needs the same guard. EXPECT_EXIT runs its statement in a
    // child process, so the board here is unchanged and the unwinding below starts from the full
    // stack.
    EXPECT_EXIT(
        {
            undo_t extra;
            move_do_null(&board, &extra);
        },
        ::testing::ExitedWithCode(1), "key stack full");
    while (played > 0) {
        played--;
        move_undo(&board, moves[played], &undo[played]);
    }
    EXPECT_EQ(board.key_stack_size, 0);
    verify();
}
