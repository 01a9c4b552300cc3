// Pseudo-legality, legality, the legal list and the game-end tests.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/attack.h"
#include "board/fen.h"
#include "moves/move.h"
#include "moves/move_do.h"
#include "moves/move_gen.h"
#include "moves/move_legal.h"
#include "support/board_tables.h"
#include "support/move_texts.h"
#include "support/suite.h"

typedef std::vector<std::string> texts_t;

class MoveLegal : public ::testing::Test {
protected:
    void SetUp() override { board_tables_init(); }
    board_t board;
    void load(const char fen[]) { board_from_fen(&board, fen); }
    void play(const std::vector<std::string>& moves) {
        for (const std::string& text : moves) {
            int move = legal_move(&board, text);
            ASSERT_NE(move, NoMove) << text;
            undo_t undo;
            move_do(&board, move, &undo);
        }
    }
};

// The counting route of the last perft ply agrees with the lists: gen_count_men and
// gen_king_and_specials split gen_moves' list (the counted middle, the listed rest in
// order), and legal_move_count is the length of gen_legal_moves' list; over the suite
// positions and every position one and two moves on, so that
// pins, checks, en passant and castling all occur.
TEST_F(MoveLegal, CountedMovesAgreeWithTheLists) {
    std::vector<std::string> fens = suite_fens();
    int positions = 0;
    auto check = [&](const std::string& where) {
        positions++;
        list_t legal;
        gen_legal_moves(&legal, &board);
        EXPECT_EQ(legal_move_count(&board), legal.count) << where;
        if (board_is_check(&board)) return;
        list_t all, rest;
        gen_moves(&all, &board);
        gen_king_and_specials(&rest, &board);
        const int men = gen_count_men(&board);
        ASSERT_EQ(men + rest.count, all.count) << where;
        int head = 0;
        while (head < rest.count && !move_is_en_passant(rest.moves[head]) && !move_is_castle(rest.moves[head])) head++;
        for (int i = 0; i < rest.count; i++) {
            const int at = i < head ? i : i + men;  // the king's steps lead, the specials end the list
            EXPECT_EQ(rest.moves[i], all.moves[at]) << where << " move " << i;
        }
    };
    for (const std::string& fen : fens) {
        load(fen.c_str());
        check(fen);
        list_t first;
        gen_legal_moves(&first, &board);
        for (int i = 0; i < first.count; i++) {
            undo_t undo1;
            move_do(&board, first.moves[i], &undo1);
            check(fen + " after " + std::to_string(first.moves[i]));
            list_t second;
            gen_legal_moves(&second, &board);
            for (int j = 0; j < second.count; j++) {
                undo_t undo2;
                move_do(&board, second.moves[j], &undo2);
                check(fen + " after " + std::to_string(first.moves[i]) + " " + std::to_string(second.moves[j]));
                move_undo(&board, second.moves[j], &undo2);
            }
            move_undo(&board, first.moves[i], &undo1);
        }
    }
    EXPECT_GT(positions, 10000);
}

TEST_F(MoveLegal, PseudoTestsAgreeWithTheGenerators) {
    // Every move word that a generator could produce: normal words have no promotion
    // bits, promotions carry them.
    for (const std::string& fen : suite_fens()) {
        load(fen.c_str());
        if (board_is_check(&board)) continue;
        list_t all, quiet;
        gen_moves(&all, &board);
        gen_quiet_moves(&quiet, &board);
        for (int word = 1; word < 0x10000; word++) {
            if (move_kind(word) != MoveKindPromotion && move_promote_index(word) != 0) continue;
            if (word == NullMove) continue;
            ASSERT_EQ(move_is_pseudo(word, &board), list_contain(&all, word)) << fen << " word " << word;
            ASSERT_EQ(quiet_is_pseudo(word, &board), list_contain(&quiet, word)) << fen << " word " << word;
        }
    }
}

TEST_F(MoveLegal, PseudoExamples) {
    load("4k3/1P6/8/8/8/8/4P3/R3K2R w KQ - 0 1");
    EXPECT_FALSE(move_is_pseudo(move_make(C3, C4), &board));  // empty origin
    EXPECT_FALSE(move_is_pseudo(move_make(E8, E7), &board));  // enemy piece
    EXPECT_FALSE(move_is_pseudo(move_make(A1, E1), &board));  // own piece on the destination
    EXPECT_FALSE(move_is_pseudo(move_make(B7, B8), &board));  // a promotion needs its kind
    EXPECT_TRUE(move_is_pseudo(move_make_flags(B7, B8, MovePromoteBishop), &board));
    EXPECT_FALSE(move_is_pseudo(move_make_flags(B7, A8, MovePromoteQueen), &board));  // nothing to capture
    EXPECT_TRUE(move_is_pseudo(move_make(E2, E4), &board));
    EXPECT_TRUE(quiet_is_pseudo(move_make_flags(E1, G1, MoveCastle), &board));
    EXPECT_FALSE(quiet_is_pseudo(move_make_flags(B7, B8, MovePromoteQueen), &board));
    load("4k3/8/8/8/8/4n3/4P3/4K3 w - - 0 1");
    EXPECT_FALSE(move_is_pseudo(move_make(E2, E4), &board));  // passed square occupied
    load("4k3/8/8/8/8/4P3/8/4K3 w - - 0 1");
    EXPECT_FALSE(move_is_pseudo(move_make(E3, E5), &board));  // not on the second rank
    load("4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1");
    EXPECT_TRUE(move_is_pseudo(move_make(E4, D5), &board));
    EXPECT_FALSE(quiet_is_pseudo(move_make(E4, D5), &board));  // a capture is not quiet
    load("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
    EXPECT_TRUE(move_is_pseudo(move_make_flags(E5, D6, MoveEnPassant), &board));
    EXPECT_FALSE(quiet_is_pseudo(move_make_flags(E5, D6, MoveEnPassant), &board));
}

TEST_F(MoveLegal, PinsAndKingSafety) {
    load("4r2k/8/8/8/8/8/4R3/4K3 w - - 0 1");  // rook pinned on the e-file
    EXPECT_TRUE(pseudo_is_legal(move_make(E2, E5), &board));
    EXPECT_TRUE(pseudo_is_legal(move_make(E2, E8), &board));  // capturing the pinner
    EXPECT_FALSE(pseudo_is_legal(move_make(E2, D2), &board));
    load("8/8/8/K2pP2r/8/8/8/7k w - d6 0 1");  // en passant would open the rank
    EXPECT_FALSE(pseudo_is_legal(move_make_flags(E5, D6, MoveEnPassant), &board));
    EXPECT_EQ(legal_move(&board, "e5d6"), NoMove);
    load("4k3/8/8/8/8/8/6r1/4K2R w K - 0 1");
    EXPECT_FALSE(pseudo_is_legal(move_make_flags(E1, G1, MoveCastle), &board));  // into an attacked square
    EXPECT_FALSE(pseudo_is_legal(move_make(E1, F2), &board));
    EXPECT_TRUE(pseudo_is_legal(move_make(E1, D1), &board));
}

TEST_F(MoveLegal, LegalMovesMatchPlayAndTest) {
    for (const std::string& fen : suite_fens()) {
        load(fen.c_str());
        list_t pseudo, legal_list;
        gen_legal_moves(&legal_list, &board);
        if (board_is_check(&board)) continue;
        gen_moves(&pseudo, &board);
        texts_t expected;
        for (int i = 0; i < pseudo.count; i++) {
            undo_t undo;
            move_do(&board, pseudo.moves[i], &undo);
            bool legal = board_is_legal(&board);
            move_undo(&board, pseudo.moves[i], &undo);
            EXPECT_EQ(pseudo_is_legal(pseudo.moves[i], &board), legal) << fen;
            if (legal) expected.push_back(move_texts(&pseudo)[i]);
        }
        EXPECT_EQ(move_texts(&legal_list), expected) << fen;
    }
}

TEST_F(MoveLegal, MateAndStalemate) {
    struct {
        const char* fen;
        bool mate, stalemate;
    } cases[] = {
        {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", true, false},  // fool's mate
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", false, true},
        {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", true, false},
        {"7k/8/6K1/8/8/8/8/6Q1 b - - 0 1", false, false},
        {"k7/8/1Q6/8/8/8/8/7K b - - 0 1", false, true},
        {"k7/1R6/1Q6/8/8/8/8/7K b - - 0 1", false, true},
    };
    for (auto c : cases) {
        load(c.fen);
        EXPECT_EQ(board_is_mate(&board), c.mate) << c.fen;
        EXPECT_EQ(board_is_stalemate(&board), c.stalemate) << c.fen;
        list_t list;
        gen_legal_moves(&list, &board);
        EXPECT_EQ(list.count == 0, c.mate || c.stalemate) << c.fen;
    }
}

TEST_F(MoveLegal, Repetition) {
    load("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 3 1");
    EXPECT_FALSE(board_is_repetition(&board));  // nothing to compare yet
    load(StartFen);
    play({"g1f3", "g8f6", "f3g1"});
    EXPECT_FALSE(board_is_repetition(&board));
    play({"f6g8"});
    EXPECT_TRUE(board_is_repetition(&board));
    play({"e2e4"});
    EXPECT_FALSE(board_is_repetition(&board));  // the pawn move makes the past unreachable
    play({"g8f6", "g1f3", "f6g8", "f3g1"});
    EXPECT_TRUE(board_is_repetition(&board));
}

TEST_F(MoveLegal, FiftyMoveRule) {
    struct {
        const char* fen;
        bool drawn;
    } cases[] = {
        {"7k/6Q1/6K1/8/8/8/8/8 b - - 100 1", false},  // mated on the hundredth ply: no draw
        {"7k/6Q1/6K1/8/8/8/8/8 b - - 101 1", true},  {"7k/8/6K1/8/8/8/8/6Q1 b - - 100 1", true},  // not in check
        {"7k/8/6KQ/8/8/8/8/8 b - - 100 1", true},  // in check with an evasion
        {"7k/8/6K1/8/8/8/8/6Q1 b - - 99 1", false},
    };
    for (auto c : cases) {
        load(c.fen);
        EXPECT_EQ(board_is_repetition(&board), c.drawn) << c.fen;
    }
}
