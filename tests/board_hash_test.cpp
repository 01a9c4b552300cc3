// Zobrist keys: the compiled Polyglot table and the book-key examples.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/hash.h"
#include "moves/list.h"
#include "moves/move.h"
#include "moves/move_do.h"
#include "moves/move_legal.h"
#include "support/board_tables.h"

// Compares the board's Zobrist keys with published values and with keys computed afresh from the
// position. Positions come from played moves or from FEN text, so both the key kept up by move_do
// and the one set on loading are tested. Other checks fix which entries of Random64 a castling,
// en-passant, side or piece key uses.
class Hash : public ::testing::Test {
protected:
    void SetUp() override { board_tables_init(); }
};

// Plays coordinate moves, each matched against the legal moves.
static void play(board_t* board, const std::vector<std::string>& moves) {
    for (const std::string& text : moves) {
        list_t list;
        gen_legal_moves(&list, board);
        int move = move_from_string(text.c_str(), board);
        // A failed ASSERT returns from this helper only; the calling test goes on with the moves
        // played so far.
        ASSERT_TRUE(list_contain(&list, move)) << text;
        undo_t undo;
        move_do(board, move, &undo);
    }
}

TEST_F(Hash, RandomTableEqualsThePublishedNumbers) {
    FILE* file = fopen(VARN_TEST_DATA "/polyglot-random64.txt", "r");
    ASSERT_NE(file, nullptr);
    char line[64];
    int count = 0;
    while (fgets(line, sizeof(line), file) != nullptr) {
        if (line[0] == '\n') continue;
        // Stops before an extra line in the file could index past the table; a file that is too
        // short shows up in the count after the loop.
        ASSERT_LT(count, RandomNb);
        EXPECT_EQ(Random64[count], std::strtoull(line, nullptr, 16)) << "entry " << count;
        count++;
    }
    fclose(file);
    EXPECT_EQ(count, RandomNb);
    EXPECT_EQ(Random64[0], 0x9D39247E33776D41ULL);
    EXPECT_EQ(Random64[768], 0x31D71DCE64B2C310ULL);
    EXPECT_EQ(Random64[772], 0x70CC73D90BC26E24ULL);
    EXPECT_EQ(Random64[780], 0xF8D626AAAF278509ULL);
}

// The move lines also cover lost castling rights and en passant: e1e2 costs White both rights,
// a1a3 one, and b4c3 captures the pawn that went c2c4.
TEST_F(Hash, BookKeyExamples) {
    struct {
        std::vector<std::string> moves;
        uint64 key;
    } cases[] = {
        {{}, 0x463B96181691FC9CULL},
        {{"e2e4"}, 0x823C9B50FD114196ULL},
        {{"e2e4", "d7d5"}, 0x0756B94461C50FB0ULL},
        {{"e2e4", "d7d5", "e4e5"}, 0x662FAFB965DB29D4ULL},
        {{"e2e4", "d7d5", "e4e5", "f7f5"}, 0x22A48B5A8E47FF78ULL},
        {{"e2e4", "d7d5", "e4e5", "f7f5", "e1e2"}, 0x652A607CA3F242C1ULL},
        {{"e2e4", "d7d5", "e4e5", "f7f5", "e1e2", "e8f7"}, 0x00FDD303C946BDD9ULL},
        {{"a2a4", "b7b5", "h2h4", "b5b4", "c2c4"}, 0x3C8123EA7B067637ULL},
        {{"a2a4", "b7b5", "h2h4", "b5b4", "c2c4", "b4c3", "a1a3"}, 0x5C3F9B829B279560ULL},
    };
    for (const auto& c : cases) {
        board_t board;
        board_from_fen(&board, StartFen);
        play(&board, c.moves);
        EXPECT_EQ(board.position_key, c.key) << c.moves.size() << " moves";
        EXPECT_EQ(board.position_key, hash_key(&board));
    }
}

TEST_F(Hash, EnPassantKeyOnlyWhenACaptureIsPossible) {
    board_t board;
    // The white pawn on e5 can take on f6, so the square counts, and the key equals the one
    // reached by playing up to f7f5.
    board_from_fen(&board, "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3");
    EXPECT_EQ(board.position_key, 0x22A48B5A8E47FF78ULL);
    board_t dropped;
    // No black pawn stands on d4 or f4, so e3 is dropped and the key is the one after e2e4.
    board_from_fen(&dropped, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    EXPECT_EQ(dropped.en_passant_square, NoSquare);
    EXPECT_EQ(dropped.position_key, 0x823C9B50FD114196ULL);
}

TEST_F(Hash, PawnAndMaterialKeys) {
    board_t board;
    board_from_fen(&board, "4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(board.pawn_key, 0u);
    EXPECT_EQ(board.material_key, Random64[160] ^ Random64[176]);

    board_from_fen(&board, StartFen);
    uint64 pawn_key = board.pawn_key;
    uint64 material_key = board.material_key;
    // Knight moves without a capture change neither the pawns nor the piece counts.
    play(&board, {"g1f3", "g8f6"});
    EXPECT_EQ(board.pawn_key, pawn_key);
    EXPECT_EQ(board.material_key, material_key);
    play(&board, {"e2e4"});
    EXPECT_NE(board.pawn_key, pawn_key);
    EXPECT_EQ(board.pawn_key, hash_pawn_key(&board));

    // Material keys depend on the counts only.
    board_t a, b;
    // Both positions have the two kings, a white rook and a white knight, but on different squares
    // and with different sides to move.
    board_from_fen(&a, "4k3/8/8/8/8/2N5/8/R3K3 w - - 0 1");
    board_from_fen(&b, "R3k3/8/8/8/8/8/5N2/4K3 b - - 0 1");
    EXPECT_EQ(a.material_key, b.material_key);
    EXPECT_NE(a.position_key, b.position_key);
}

TEST_F(Hash, CastleKeys) {
    EXPECT_EQ(hash_castle_key(0), 0u);
    EXPECT_EQ(Castle64[0], 0u);
    EXPECT_EQ(hash_castle_key(15), Random64[768] ^ Random64[769] ^ Random64[770] ^ Random64[771]);
    EXPECT_EQ(Castle64[15], hash_castle_key(15));
    // Flag bit n selects entry 768 + n; 5 has bits 0 and 2 set.
    EXPECT_EQ(Castle64[5], Random64[768] ^ Random64[770]);
    EXPECT_EQ(Castle64[3 ^ 1], Castle64[3] ^ Castle64[1]);
    EXPECT_EQ(hash_ep_key(E3), Random64[772 + 4]);
    EXPECT_EQ(hash_turn_key(White), Random64[780]);
    EXPECT_EQ(hash_turn_key(Black), 0u);
    // The index is 64 * kind + square, with Black's pawn as kind 0, unlike PieceTo12, which puts
    // White first. The white king on h8 gives 767, just before the castling entries.
    EXPECT_EQ(hash_piece_key(BlackPawn, A1), Random64[0]);
    EXPECT_EQ(hash_piece_key(WhiteKing, H8), Random64[64 * 11 + 63]);
}
