// FEN loading and writing, the derived fields of set-up, and every rejection.

#include <gtest/gtest.h>

#include <string>

#include "board/board_check.h"
#include "board/fen.h"
#include "board/value.h"
#include "support/board_tables.h"
#include "support/engine_process.h"
#include "support/suite.h"

class Fen : public ::testing::Test {
protected:
    void SetUp() override { board_tables_init(); }
};

static std::string to_fen(const board_t* board) {
    char fen[FenSize];
    EXPECT_TRUE(board_to_fen(board, fen, sizeof(fen)));
    return fen;
}

TEST_F(Fen, ClearMakesBorderAndEmptySquares) {
    board_t board;
    board_clear(&board);
    int border = 0, empty = 0;
    for (int sq = 0; sq < 256; sq++) {
        border += board.squares[sq] == OffBoard;
        empty += board.squares[sq] == Empty;
        EXPECT_EQ(board.squares[sq] == Empty, square_is_ok(sq));
    }
    EXPECT_EQ(border, 192);
    EXPECT_EQ(empty, 64);
    EXPECT_EQ(board.side_to_move, -1);
    EXPECT_EQ(board.castle_flags, 0);
    EXPECT_EQ(board.en_passant_square, NoSquare);
}

TEST_F(Fen, StartPosition) {
    board_t board;
    board_from_fen(&board, StartFen);
    EXPECT_EQ(board.side_to_move, White);
    EXPECT_EQ(board.castle_flags, 15);
    EXPECT_EQ(board.en_passant_square, NoSquare);
    EXPECT_EQ(board.halfmove_clock, 0);
    EXPECT_EQ(board.key_stack_size, 0);
    EXPECT_EQ(board.capture_square, 0);
    EXPECT_EQ(board.last_mover, 0);
    const int white_pieces[] = {E1, D1, A1, H1, C1, F1, B1, G1, NoSquare};
    for (int i = 0; i < 9; i++) EXPECT_EQ(board.piece_list[White][i], white_pieces[i]) << i;
    const int black_pieces[] = {E8, D8, A8, H8, C8, F8, B8, G8, NoSquare};
    for (int i = 0; i < 9; i++) EXPECT_EQ(board.piece_list[Black][i], black_pieces[i]) << i;
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(board.pawn_list[White][i], A2 + i);
        EXPECT_EQ(board.pawn_list[Black][i], A7 + i);
        EXPECT_EQ(board.list_index[A2 + i], i);
    }
    EXPECT_EQ(board.list_index[H1], 3);
    EXPECT_EQ(board.list_index[E4], -1);
    EXPECT_EQ(board.piece_count[White], 8);
    EXPECT_EQ(board.pawn_count[Black], 8);
    EXPECT_EQ(board.total_count, 32);
    EXPECT_EQ(board.type_count[WhiteKnight12], 2);
    EXPECT_EQ(board.type_count[BlackQueen12], 1);
    EXPECT_EQ(board.material_sum[White], 4100);
    EXPECT_EQ(board.material_sum[Black], 4100);
    EXPECT_EQ(board.pawn_file_bits[White][FileE], 2);  // relative rank 2
    EXPECT_EQ(board.pawn_file_bits[Black][FileE], 2);  // rank 7 is Black's second rank
    EXPECT_EQ(board.pawn_file_bits[White][0], 0);
    char message[128];
    EXPECT_TRUE(board_verify(&board, message, sizeof(message))) << message;
    EXPECT_EQ(to_fen(&board), StartFen);
}

TEST_F(Fen, RoundTripsOfTheSuitePositions) {
    int count = 0;
    for (const std::string& fen : suite_fens()) {
        board_t board;
        board_from_fen(&board, fen.c_str());
        EXPECT_EQ(to_fen(&board), fen);
        char message[128];
        EXPECT_TRUE(board_verify(&board, message, sizeof(message))) << fen << ": " << message;
        count++;
    }
    EXPECT_GT(count, 100);
}

TEST_F(Fen, FieldsThatAreAdjusted) {
    struct {
        const char* fen;
        const char* written;
    } cases[] = {
        // Full-move number always written as 1.
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 7 40",
         "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 7 1"},
        // White king on f1: only Black's rights survive.
        {"r3k2r/8/8/8/8/8/8/R4K1R w KQkq - 0 1", "r3k2r/8/8/8/8/8/8/R4K1R w kq - 0 1"},
        // A missing rook drops its right only.
        {"r3k3/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "r3k3/8/8/8/8/8/8/R3K2R b KQq - 0 1"},
        // En-passant square without a capturing pawn is dropped, with one it is kept.
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
         "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"},
        {"rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
         "rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"},
        // En-passant square with no pawn behind it is dropped.
        {"4k3/8/8/3P4/8/8/8/4K3 w - e6 0 1", "4k3/8/8/3P4/8/8/8/4K3 w - - 0 1"},
        // Text ending right after the en-passant field, and an empty castling field.
        {"4k3/8/8/8/8/8/8/4K3 w - -", "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
        {"4k3/8/8/8/8/8/8/4K3 w  - 12", "4k3/8/8/8/8/8/8/4K3 w - - 12 1"},
        {"4k3/8/8/8/8/8/8/4K3 w - - x", "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
        // A huge clock saturates instead of overflowing.
        {"4k3/8/8/8/8/8/8/4K3 w - - 99999999999999 1", "4k3/8/8/8/8/8/8/4K3 w - - 999999 1"},
    };
    for (const auto& c : cases) {
        board_t board;
        board_from_fen(&board, c.fen);
        EXPECT_EQ(to_fen(&board), c.written) << c.fen;
    }
    board_t board;
    board_from_fen(&board, StartFen);
    char small[FenSize - 1] = "untouched";
    EXPECT_FALSE(board_to_fen(&board, small, sizeof(small)));
    EXPECT_STREQ(small, "untouched");
}

TEST_F(Fen, SortedPieceListsKeepScanOrderWithinAKind) {
    board_t board;
    board_from_fen(&board, "4k3/8/8/8/8/8/1N3Q2/RB2K1QN w - - 0 1");
    const int expected[] = {E1, G1, F2, A1, B1, H1, B2, NoSquare};
    for (int i = 0; i < 8; i++) EXPECT_EQ(board.piece_list[White][i], expected[i]) << i;
    for (int i = 0; i < 7; i++) EXPECT_EQ(board.list_index[expected[i]], i);
}

// Fatal paths run in a child process: the tool loads the FEN with the engine's code.
static process_result_t tool_fen(const std::string& fen) { return process_run(VARN_TOOL_BINARY, {"fen", fen}); }

TEST(FenErrors, MalformedTextNamesThePosition) {
    const std::string start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";
    struct {
        std::string fen;
        int pos;
    } cases[] = {
        {start + " w KQkq", 50},                                       // ends right after the castling field
        {"ppppppppp/8/8/8/8/8/8/4K2k w - - 0 1", 8},                   // a ninth pawn on the rank
        {"p8/8/8/8/8/8/8/4K2k w - - 0 1", 1},                          // a digit that passes file h
        {"9/8/8/8/8/8/8/4K2k w - - 0 1", 0},                           // the digit 9
        {"0/8/8/8/8/8/8/4K2k w - - 0 1", 0},                           // the digit 0
        {"rnbqkbnr pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1", 8},  // missing separator
        {"8/8/8", 5},                                                  // too few ranks
        {"", 0},                                                       // empty text
        {start, 43},                                                   // no side to move
        {start + " x KQkq - 0 1", 44},                                 // bad side letter
        {start + "  w KQkq - 0 1", 44},                                // two blanks before the side
        {start + " w- KQkq - 0 1", 45},                                // no blank after the side
        {start + " w KQkqx - 0 1", 50},                                // unknown castling letter
        {start + " w QK - 0 1", 47},                                   // letters out of order
        {start + " w KQkq e4 0 1", 52},                                // en-passant rank must be 6 with White to move
        {start + " b KQkq e6 0 1", 52},                                // and 3 with Black to move
        {start + " w KQkq z6 0 1", 51},                                // bad en-passant file
    };
    for (const auto& c : cases) {
        process_result_t result = tool_fen(c.fen);
        EXPECT_EQ(result.status, 1) << c.fen;
        EXPECT_EQ(result.err, "board_from_fen(): bad FEN (pos=" + std::to_string(c.pos) + ")\n") << c.fen;
        EXPECT_EQ(result.out, "") << c.fen;
    }
}

TEST(FenErrors, IllegalPositionsAreFatal) {
    const char* cases[] = {
        "4k3/8/8/8/8/8/8/4R1K1 w - - 0 1",              // side not to move in check
        "4k3/8/8/8/8/8/8/3KK3 w - - 0 1",               // two white kings
        "8/8/8/8/8/8/8/4K3 w - - 0 1",                  // no black king
        "P3k3/8/8/8/8/8/8/4K3 w - - 0 1",               // pawn on rank 8
        "4k3/8/8/8/8/8/8/p3K3 w - - 0 1",               // pawn on rank 1
        "4k3/8/8/8/8/P7/PPPPPPPP/4K3 w - - 0 1",        // nine pawns
        "4k3/8/8/8/NNNNNNNN/8/PPPPPPPP/4K3 w - - 0 1",  // seventeen men
        // Three checkers of the side to move (rooks a1 and h1, knight d3): no game
        // reaches it, and the checker record has room for two.
        "4k3/8/8/8/8/3n4/8/r3K2r w - - 0 1",
        "4k3/8/8/8/8/3qqq2/3q1q2/3qKq2 w - - 0 1",  // eight queens around the king
    };
    for (const char* fen : cases) {
        process_result_t result = tool_fen(fen);
        EXPECT_EQ(result.status, 1) << fen;
        EXPECT_EQ(result.err, "board_init_list(): illegal position\n") << fen;
    }
}

TEST(FenErrors, TenWhiteBishopsOnlyWarnTwice) {
    process_result_t result = tool_fen("4k3/8/8/8/8/BBBBBBBB/BB6/4K3 w - - 0 1");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "illegal position!\nillegal position!\n4k3/8/8/8/8/BBBBBBBB/BB6/4K3 w - - 0 1\n");
    EXPECT_EQ(result.err, "");
}
