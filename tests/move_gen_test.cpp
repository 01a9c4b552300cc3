// Pseudo-legal generators and check evasions: contents and append order.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/attack.h"
#include "board/fen.h"
#include "moves/move.h"
#include "moves/move_do.h"
#include "moves/move_evasion.h"
#include "moves/move_gen.h"
#include "moves/move_legal.h"
#include "support/board_tables.h"
#include "support/move_texts.h"
#include "support/suite.h"

// Runs the move generators on loaded positions and compares their output as text, mostly in exact
// order, so a change in append order fails as well as a missing or extra move. The fixture's
// helpers each run one generator on the shared board and pass the list through move_texts;
// evasions() first computes the checkers with attack_set. Hand-made positions pin single rules,
// while two tests over the suite positions check that the generators agree with one another and
// with playing the moves.
typedef std::vector<std::string> texts_t;

class MoveGen : public ::testing::Test {
protected:
    void SetUp() override { board_tables_init(); }
    board_t board;
    void load(const char fen[]) { board_from_fen(&board, fen); }
    texts_t moves() {
        list_t list;
        gen_moves(&list, &board);
        return move_texts(&list);
    }
    texts_t captures() {
        list_t list;
        gen_captures(&list, &board);
        return move_texts(&list);
    }
    texts_t quiets() {
        list_t list;
        gen_quiet_moves(&list, &board);
        return move_texts(&list);
    }
    texts_t legal() {
        list_t list;
        gen_legal_moves(&list, &board);
        return move_texts(&list);
    }
    // Meant for a side in check. The attack data describes the current board, so it is computed
    // afresh on each call. Legal mode lists only moves that leave the king safe; pseudo mode may
    // still include a pinned piece's move or a king step into attack.
    texts_t evasions(bool legal_mode) {
        attack_t attack;
        attack_set(&attack, &board);
        list_t list;
        if (legal_mode) {
            gen_legal_evasions(&list, &board, &attack);
        } else {
            gen_pseudo_evasions(&list, &board, &attack);
        }
        return move_texts(&list);
    }
};

static bool contains(const texts_t& texts, const std::string& move) {
    return std::find(texts.begin(), texts.end(), move) != texts.end();
}

static texts_t from_square(const texts_t& texts, const std::string& square) {
    texts_t result;
    for (const std::string& t : texts) {
        // The first two characters of a move's text are its origin square. The order of the input
        // is kept, so results can be compared as sequences.
        if (t.compare(0, 2, square) == 0) result.push_back(t);
    }
    return result;
}

TEST_F(MoveGen, StartPositionOrder) {
    load(StartFen);
    // Knights come before pawns, pawns run from the a-file to the h-file, and each single push
    // precedes its double push.
    texts_t expected = {"b1a3", "b1c3", "g1f3", "g1h3", "a2a3", "a2a4", "b2b3", "b2b4", "c2c3", "c2c4",
                        "d2d3", "d2d4", "e2e3", "e2e4", "f2f3", "f2f4", "g2g3", "g2g4", "h2h3", "h2h4"};
    EXPECT_EQ(moves(), expected);
    // Filtering for legality removes nothing here and must not reorder what it keeps.
    EXPECT_EQ(legal(), expected);
    EXPECT_EQ(captures(), texts_t());
}

TEST_F(MoveGen, PromotionsAreTactical) {
    load("r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
    // All four pieces for the capture on a8 come before the four for the push to b8, in the order
    // queen, knight, rook, bishop. The plain push counts as tactical, so it belongs to captures()
    // and must be absent from quiets().
    texts_t expected = {"b7a8q", "b7a8n", "b7a8r", "b7a8b", "b7b8q", "b7b8n", "b7b8r", "b7b8b"};
    EXPECT_EQ(captures(), expected);
    EXPECT_EQ(from_square(quiets(), "b7"), texts_t());
    EXPECT_EQ(from_square(moves(), "b7"), expected);
}

TEST_F(MoveGen, PawnMoveOrder) {
    load("4k3/8/8/2n1r3/3P4/8/5P2/4K3 w - - 0 1");
    // Captures come before the push, the one towards the a-file first.
    EXPECT_EQ(from_square(moves(), "d4"), (texts_t{"d4c5", "d4e5", "d4d5"}));
    EXPECT_EQ(from_square(moves(), "f2"), (texts_t{"f2f3", "f2f4"}));
    EXPECT_EQ(from_square(captures(), "d4"), (texts_t{"d4c5", "d4e5"}));
    EXPECT_EQ(from_square(quiets(), "d4"), (texts_t{"d4d5"}));
    load("4k3/8/8/8/8/5n2/5P2/4K3 w - - 0 1");  // blocked pawn: no push, no double push
    EXPECT_EQ(from_square(moves(), "f2"), texts_t());
    load("4k3/8/8/8/5n2/8/5P2/4K3 w - - 0 1");  // double push blocked only
    EXPECT_EQ(from_square(moves(), "f2"), (texts_t{"f2f3"}));
}

TEST_F(MoveGen, EnPassantHigherFileFirst) {
    load("4k3/8/8/2PpP3/8/8/8/4K3 w - d6 0 1");
    texts_t caps = captures();
    ASSERT_EQ(caps.size(), 2u);
    EXPECT_EQ(caps, (texts_t{"e5d6", "c5d6"}));
    texts_t all = moves();
    // En-passant captures are appended after all other moves, here even after the king's, although
    // the king leads the piece list.
    EXPECT_EQ(texts_t(all.end() - 2, all.end()), (texts_t{"e5d6", "c5d6"}));
}

TEST_F(MoveGen, Castling) {
    load("4k3/8/8/8/8/8/5r2/4K2R w K - 0 1");  // f1 attacked: never generated
    // The generator itself tests the square the king passes over, but leaves the arrival square to
    // the legality filter, as the next position shows.
    EXPECT_FALSE(contains(moves(), "e1g1"));
    load("4k3/8/8/8/8/8/6r1/4K2R w K - 0 1");  // only g1 attacked: generated, then filtered
    EXPECT_TRUE(contains(moves(), "e1g1"));
    EXPECT_TRUE(contains(quiets(), "e1g1"));
    EXPECT_FALSE(contains(legal(), "e1g1"));
    load("4k3/8/8/8/8/8/8/RN2K3 w Q - 0 1");  // b1 occupied
    // The king does not cross b1, but the rook does, so the square has to be empty.
    EXPECT_FALSE(contains(moves(), "e1c1"));
    load("4k3/8/8/8/8/8/8/R3K3 w Q - 0 1");
    EXPECT_TRUE(contains(legal(), "e1c1"));
    load("r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1");
    texts_t all = moves();
    // Castling is appended last, king side before queen side.
    EXPECT_EQ(texts_t(all.end() - 2, all.end()), (texts_t{"e8g8", "e8c8"}));
}

TEST_F(MoveGen, SliderRays) {
    load("4k3/8/8/8/8/8/8/R2n1K2 w - - 0 1");
    EXPECT_EQ(from_square(moves(), "a1"),
              (texts_t{"a1b1", "a1c1", "a1d1", "a1a2", "a1a3", "a1a4", "a1a5", "a1a6", "a1a7", "a1a8"}));
    EXPECT_EQ(from_square(captures(), "a1"), (texts_t{"a1d1"}));
    // Ten rook moves less the capture: b1 and c1 on the rank, a2 to a8 on the file.
    EXPECT_EQ(from_square(quiets(), "a1").size(), 9u);
    // The king comes first in the piece list.
    EXPECT_EQ(moves().front().substr(0, 2), "f1");
}

TEST_F(MoveGen, CapturesAndQuietMovesSplitTheMoves) {
    for (const std::string& fen : suite_fens()) {
        load(fen.c_str());
        if (board_is_check(&board)) continue;
        texts_t all = moves(), caps = captures(), quiet = quiets();
        // Equal totals alone could hide a move listed in both halves and another in neither; the
        // loops below rule that out by checking membership and overlap.
        EXPECT_EQ(all.size(), caps.size() + quiet.size()) << fen;
        for (const std::string& m : caps) EXPECT_TRUE(contains(all, m)) << fen << " " << m;
        for (const std::string& m : quiet) EXPECT_TRUE(contains(all, m)) << fen << " " << m;
        for (const std::string& m : caps) EXPECT_FALSE(contains(quiet, m)) << fen << " " << m;
    }
}

TEST_F(MoveGen, DoubleCheckOnlyKingMoves) {
    load("k3r3/8/8/8/3Pp3/8/4K3/8 b - d3 0 1");
    undo_t undo;
    move_do(&board, legal_move(&board, "e4d3"), &undo);
    EXPECT_EQ(evasions(true), (texts_t{"e2d1", "e2f1", "e2d2", "e2f2", "e2d3", "e2f3"}));
    // Pseudo mode adds e2e3, where the king is still on the rook's file. It already leaves out
    // e2e1: the rook's line runs on through e2, so stepping straight back does not escape.
    EXPECT_EQ(evasions(false), (texts_t{"e2d1", "e2f1", "e2d2", "e2f2", "e2d3", "e2e3", "e2f3"}));
    EXPECT_EQ(legal(), evasions(true));
}

TEST_F(MoveGen, KingNextToTheCheckingRook) {
    load("4k3/8/8/8/8/8/8/3rK3 w - - 0 1");
    // f1 is missing because the rook's line continues through the king's square, and d2 because it
    // lies on the rook's file.
    EXPECT_EQ(evasions(true), (texts_t{"e1d1", "e1e2", "e1f2"}));
    load("3rk3/8/8/8/8/8/8/3rK3 w - - 0 1");  // defended rook: cannot be taken
    EXPECT_EQ(evasions(true), (texts_t{"e1e2", "e1f2"}));
}

TEST_F(MoveGen, EnPassantEvasionAfterOrdinaryPawnCaptures) {
    load("4k3/3p4/8/2P1P3/2P1K3/8/8/8 b - - 0 1");
    undo_t undo;
    move_do(&board, legal_move(&board, "d7d5"), &undo);
    ASSERT_EQ(board.en_passant_square, D6);
    texts_t list = evasions(true);
    ASSERT_GE(list.size(), 3u);
    // The pawn on d5 gives the check, so capturing it en passant is an answer even though the
    // capturing pawn lands on d6. The size test above keeps end() - 3 inside the list.
    EXPECT_EQ(texts_t(list.end() - 3, list.end()), (texts_t{"c4d5", "e5d6", "c5d6"}));
}

TEST_F(MoveGen, EnPassantEvasionThatUncoversTheKing) {
    // Set up directly (no game reaches it: the bishop on a6 would have been checking
    // before b7b5): taking b5 en passant opens the diagonal a6-c4 onto the king.
    load("7k/8/b7/1pP5/2K5/8/8/8 w - b6 0 1");
    ASSERT_EQ(board.en_passant_square, B6);
    EXPECT_FALSE(contains(evasions(true), "c5b6"));
    EXPECT_TRUE(contains(evasions(false), "c5b6"));  // pseudo mode leaves it to pseudo_is_legal
    EXPECT_FALSE(contains(legal(), "c5b6"));
    // With only the en-passant capture left, it is mate.
    load("3r3k/8/b7/1pP5/1PK5/1P6/4n3/8 w - b6 0 1");
    // The rook on d8 covers d3, d4 and d5, the knight covers c3, the bishop defends b5, and
    // White's own pawns fill b3, b4 and c5.
    EXPECT_EQ(legal(), texts_t());
    EXPECT_TRUE(board_is_mate(&board));
    // The same capture with no bishop behind stays listed, last.
    load("7k/8/8/1pP5/2K5/8/8/8 w - b6 0 1");
    EXPECT_EQ(evasions(true).back(), "c5b6");
}

TEST_F(MoveGen, InterpositionOrder) {
    // The pawn blocks by promoting, so one interposition yields four moves. Nothing can reach c8,
    // which is why the list goes from b8 straight to d8.
    load("K6r/3P4/2N5/8/8/8/8/k7 w - - 0 1");
    texts_t list = evasions(true);
    // King steps, then the squares of the rank nearest the king first: b8, then d8
    // with the pawn's promotions (queen first) before the knight.
    texts_t expected = {"a8a7", "a8b7", "c6b8", "d7d8q", "d7d8n", "d7d8r", "d7d8b", "c6d8"};
    EXPECT_EQ(list, expected);
}

TEST_F(MoveGen, PinnedPieceInCheck) {
    // The knight could capture the checking rook on e4, but it is pinned by the bishop on b4 along
    // the diagonal to e1. Only pseudo mode keeps the capture.
    load("4k3/8/8/8/1b2r3/8/3N4/4K3 w - - 0 1");
    EXPECT_FALSE(contains(evasions(true), "d2e4"));
    EXPECT_TRUE(contains(evasions(false), "d2e4"));
    EXPECT_FALSE(contains(legal(), "d2e4"));
}

TEST_F(MoveGen, EvasionsAgreeWithFilteredPseudoEvasions) {
    // Every position of the suite after every legal move: when in check, the legal
    // evasions are exactly the pseudo evasions that pass pseudo_is_legal, and exactly
    // the pseudo moves whose play leaves the king safe.
    int checks = 0;
    for (const std::string& fen : suite_fens()) {
        load(fen.c_str());
        list_t root;
        gen_legal_moves(&root, &board);
        for (int i = 0; i < root.count; i++) {
            undo_t undo;
            move_do(&board, root.moves[i], &undo);
            attack_t attack;
            attack_set(&attack, &board);
            if (attack.checker_count != 0) {
                checks++;
                list_t legal_list, pseudo_list, filtered;
                gen_legal_evasions(&legal_list, &board, &attack);
                gen_pseudo_evasions(&pseudo_list, &board, &attack);
                // Filtering works on the list in place, so a copy is filtered and the full pseudo
                // list stays available for the loop below.
                list_copy(&filtered, &pseudo_list);
                list_filter(&filtered, &board, &pseudo_is_legal, true);
                // Compared without sorting, so both ways must also give the same order.
                EXPECT_EQ(move_texts(&legal_list), move_texts(&filtered)) << fen;
                int safe = 0;
                for (int j = 0; j < pseudo_list.count; j++) {
                    undo_t inner;
                    move_do(&board, pseudo_list.moves[j], &inner);
                    // Asked after the move is played, so it concerns the side that has just moved;
                    // a true result adds one.
                    safe += board_is_legal(&board);
                    move_undo(&board, pseudo_list.moves[j], &inner);
                }
                EXPECT_EQ(safe, legal_list.count) << fen;
                // The existence test has to give the same answer as building the whole list,
                // including false when the position is mate.
                EXPECT_EQ(legal_evasion_exist(&board, &attack), legal_list.count > 0) << fen;
            }
            move_undo(&board, root.moves[i], &undo);
        }
    }
    // Guards against a suite that hardly ever reaches a check, in which case the comparisons above
    // would prove little.
    EXPECT_GT(checks, 50);
}
