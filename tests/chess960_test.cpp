// Chess960 on the board and move modules: perft from start and middlegame positions
// against Stockfish's counts (tests/data/perft960.epd, made by tools/chess960-perft.py),
// the castling cases one by one, the three castling-field notations of FEN, the
// castling keys, and the position command with UCI_Chess960 on and off.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "board/attack.h"
#include "board/fen.h"
#include "board/hash.h"
#include "board/random.h"
#include "interface/position_command.h"
#include "moves/list.h"
#include "moves/move.h"
#include "moves/move_check.h"
#include "moves/move_do.h"
#include "moves/move_legal.h"
#include "moves/perft.h"
#include "moves/see.h"
#include "search/search.h"
#include "search/sort.h"
#include "support/board_tables.h"
#include "support/suite.h"
#include "system/option.h"

namespace {

#ifdef VARN_SANITIZED
const uint64 PerftLeafLimit = 200000;
const int PerftCheckDepth = 2;
#else
const uint64 PerftLeafLimit = 20000000;  // every start position to depth 5
const int PerftCheckDepth = 3;
#endif

std::vector<perft_case_t> suite960() { return perft_cases("perft960.epd"); }

class Perft960 : public ::testing::TestWithParam<perft_case_t> {
protected:
    void SetUp() override { board_tables_init(); }
};

TEST(Perft960Suite, HoldsTheStartAndMiddlegamePositions) {
    std::vector<perft_case_t> cases = suite960();
    int starts = 0;
    for (const perft_case_t& c : cases) {
        if (c.fen.find("/pppppppp/8/8/8/8/PPPPPPPP/") != std::string::npos && c.counts.size() >= 5) starts++;
    }
    EXPECT_GE(starts, 50);
    EXPECT_GE(int(cases.size()) - starts, 40);
}

// Depth 3 (2 under the sanitizers) with every incremental field checked after each make
// and unmake, then the counts without checks as deep as the leaf limit allows.
TEST_P(Perft960, CountsMatchStockfish) {
    const perft_case_t& c = GetParam();
    ASSERT_FALSE(c.counts.empty());
    board_t board;
    board_from_fen(&board, c.fen.c_str(), true);
    for (int depth = 1; depth <= PerftCheckDepth && depth <= int(c.counts.size()); depth++) {
        EXPECT_EQ(perft_check(&board, depth), c.counts[depth - 1]) << c.fen << " depth " << depth;
    }
    for (int depth = PerftCheckDepth + 1; depth <= int(c.counts.size()) && c.counts[depth - 1] <= PerftLeafLimit;
         depth++) {
        EXPECT_EQ(perft_bulk(&board, depth), c.counts[depth - 1]) << c.fen << " depth " << depth;
    }
}

INSTANTIATE_TEST_SUITE_P(Suite, Perft960, ::testing::ValuesIn(suite960()));

class Chess960 : public ::testing::Test {
protected:
    void SetUp() override { board_tables_init(); }
    void TearDown() override { option_set("UCI_Chess960", "false"); }
};

// The texts of the legal castling moves of the side to move.
std::vector<std::string> castles(const char fen[], bool chess960 = true) {
    board_t board;
    board_from_fen(&board, fen, chess960);
    list_t list;
    gen_legal_moves(&list, &board);
    std::vector<std::string> texts;
    for (int i = 0; i < list.count; i++) {
        if (!move_is_castle(list.moves[i])) continue;
        char text[MoveStringSize];
        move_to_string(list.moves[i], text, sizeof text);
        texts.push_back(text);
    }
    std::sort(texts.begin(), texts.end());
    return texts;
}

std::string fen_after(const char fen[], const char move_text[], bool chess960 = true) {
    board_t board;
    board_from_fen(&board, fen, chess960);
    int move = move_from_string(move_text, &board);
    list_t list;
    gen_legal_moves(&list, &board);
    EXPECT_TRUE(list_contain(&list, move)) << fen << " " << move_text;
    undo_t undo;
    move_do(&board, move, &undo);
    char text[FenSize];
    board_to_fen(&board, text, sizeof text);
    return text;
}

struct castle_case_t {
    const char* fen;
    std::vector<std::string> legal;  // the legal castling moves, sorted
    const char* why;
};

TEST_F(Chess960, CastlingCases) {
    const castle_case_t cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1", {"e1a1", "e1h1"}, "standard squares"},
        {"4k3/8/8/8/8/8/8/5RKR w H - 0 1", {}, "the other rook stands on the rook's destination"},
        {"4k3/8/8/8/8/8/8/6KR w H - 0 1", {"g1h1"}, "the king does not move"},
        {"4k3/8/8/8/8/8/8/R2RK3 w D - 0 1", {"e1d1"}, "the rook does not move"},
        {"4k3/8/8/8/8/8/8/4KR2 w F - 0 1", {"e1f1"}, "the rook starts on its destination, the king passes it"},
        {"4k3/8/8/8/8/8/8/5KR1 w G - 0 1", {"f1g1"}, "king and rook swap squares"},
        {"4k3/8/8/8/8/8/8/2RK4 w C - 0 1", {"d1c1"}, "king and rook swap squares, queen side"},
        {"4k3/8/8/8/8/8/8/RK6 w A - 0 1", {"b1a1"}, "king next to its corner rook"},
        {"4k3/8/8/8/8/8/8/1K4RR w G - 0 1", {"b1g1"}, "both rooks on one side, the inner one castles"},
        {"4k3/8/8/8/8/8/8/1K4RR w H - 0 1", {}, "both rooks on one side, the inner one blocks the king"},
        {"rr4k1/8/8/8/8/8/8/RR4K1 w Bb - 0 1", {"g1b1"}, "both rooks on the queen side, the inner one castles"},
        {"rr4k1/8/8/8/8/8/8/RR4K1 w Aa - 0 1", {}, "the inner rook stands on the outer rook's path"},
        {"4k3/8/8/8/8/8/8/qR1K4 w B - 0 1", {}, "the rook shields the king's destination from the queen"},
        {"2k5/8/8/8/8/8/8/rR2K3 w B - 0 1", {}, "the rook shields the king's destination from the rook"},
        {"k4r2/8/8/8/8/8/8/1R4KR w HB - 0 1",
         {"g1h1"},
         "the rook may land on an attacked square, the king not pass one"},
        {"2r1k3/8/8/8/8/8/8/RK5R w HA - 0 1", {}, "c1 attacked: the king lands on it or passes it"},
        {"5k2/8/8/8/8/8/6b1/RK2R3 w EA - 0 1", {"b1a1"}, "f1 attacked on the way to g1"},
        {"4k3/8/8/8/8/8/8/RN2K2R w HA - 0 1", {"e1h1"}, "a knight on the rook's path"},
        {"4k3/8/8/8/8/8/8/R1B1K2R w HA - 0 1", {"e1h1"}, "a bishop on the king's and the rook's path"},
        {"r3k1rR/8/8/8/8/8/8/4K3 b ga - 0 1",
         {"e8a8"},
         "the king's destination is attacked by the enemy rook beside it"},
        {"1r2k2r/8/8/8/8/8/8/4K3 b hb - 0 1", {"e8b8", "e8h8"}, "Black, rook on b8"},
        {"4k3/8/8/8/8/8/8/R3K2R w - - 0 1", {}, "no rights"},
        {"4k3/8/8/8/8/8/4r3/R3K2R w HA - 0 1", {}, "in check"},
    };
    for (const castle_case_t& c : cases) EXPECT_EQ(castles(c.fen), c.legal) << c.fen << ": " << c.why;
}

TEST_F(Chess960, CastlingMovesKingAndRookToTheirSquares) {
    const struct {
        const char* fen;
        const char* move;
        const char* after;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/6KR w H - 0 1", "g1h1", "4k3/8/8/8/8/8/8/5RK1 b - - 1 1"},
        {"4k3/8/8/8/8/8/8/5KR1 w G - 0 1", "f1g1", "4k3/8/8/8/8/8/8/5RK1 b - - 1 1"},
        {"4k3/8/8/8/8/8/8/2RK4 w C - 0 1", "d1c1", "4k3/8/8/8/8/8/8/2KR4 b - - 1 1"},
        {"4k3/8/8/8/8/8/8/1K4RR w G - 0 1", "b1g1", "4k3/8/8/8/8/8/8/5RKR b - - 1 1"},
        {"rr4k1/8/8/8/8/8/8/RR4K1 w Bb - 0 1", "g1b1", "rr4k1/8/8/8/8/8/8/R1KR4 b b - 1 1"},
        {"1r2k2r/8/8/8/8/8/8/4K3 b hb - 0 1", "e8b8", "2kr3r/8/8/8/8/8/8/4K3 w - - 1 1"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1", "e1a1",
         "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/2KR3R b kq - 1 1"},
    };
    for (const auto& c : cases) EXPECT_EQ(fen_after(c.fen, c.move), c.after) << c.fen << " " << c.move;
}

// The standard game keeps the king's two-file text and also reads the king taking its rook.
TEST_F(Chess960, StandardGameReadsBothCastlingTexts) {
    const char fen[] = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
    EXPECT_EQ(castles(fen, false), (std::vector<std::string>{"e1c1", "e1g1"}));
    EXPECT_EQ(castles(fen, true), (std::vector<std::string>{"e1a1", "e1h1"}));
    EXPECT_EQ(fen_after(fen, "e1h1", false), fen_after(fen, "e1g1", false));
    EXPECT_EQ(fen_after(fen, "e1a1", false), fen_after(fen, "e1c1", false));
    EXPECT_EQ(fen_after(fen, "e1g1", false), fen_after(fen, "e1h1", true));
    board_t board;
    board_from_fen(&board, fen, true);
    EXPECT_FALSE(move_is_castle(move_from_string("e1g1", &board)));  // a plain two-square king step
    board_from_fen(&board, "r3k2r/8/8/8/8/8/8/R3K1R1 w Qkq - 0 1", false);
    EXPECT_FALSE(move_is_castle(move_from_string("e1h1", &board)));  // no rook on h1
}

// A castle is quiet: no capture of the rook it names, nothing tactical about it, an
// exchange worth 0, and when it checks the quiescence search's quiet checks keep it
// (they drop checks that lose material). Each position is read by Chess960 rules (the
// king takes its rook) and, where it is also a standard castle, by the standard ones.
// The rook's square attacked by the enemy (h1 by the rook h8, a1 by the bishop h8) used
// to count as the king taking a defended rook; unattacked, as a rook won.
TEST_F(Chess960, CastleIsNoCapture) {
    const struct {
        const char* fen;
        const char* castle960;
        const char* castle;  // the standard text, or null
    } cases[] = {
        {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "e1h1", "e1g1"},   // no check
        {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", "e1h1", "e1g1"},   // the rook checks from f1
        {"5k1r/8/8/8/8/8/8/4K2R w K - 0 1", "e1h1", "e1g1"},  // ... its square h1 attacked
        {"3k3b/8/8/8/8/8/8/RK6 w A - 0 1", "b1a1", nullptr},  // from d1, a1 attacked
        {"5k2/8/8/8/8/8/8/5KR1 w G - 0 1", "f1g1", nullptr},  // the king lands on its rook's square
        {"r3k3/8/8/8/8/8/8/3K4 b q - 0 1", "e8a8", "e8c8"},   // Black checks from d8
    };
    for (const auto& c : cases) {
        for (const bool chess960 : {true, false}) {
            const char* text = chess960 ? c.castle960 : c.castle;
            if (text == nullptr) continue;
            SCOPED_TRACE(std::string(c.fen) + " " + text);
            board_t board;
            board_from_fen(&board, c.fen, chess960);
            const int move = move_from_string(text, &board);
            ASSERT_TRUE(move_is_castle(move));
            EXPECT_FALSE(move_is_capture(move, &board));
            EXPECT_FALSE(move_is_tactical(move, &board));
            EXPECT_EQ(move_capture(move, &board), Empty);
            EXPECT_EQ(see_move(move, &board), 0);
            if (!move_is_check(move, &board)) continue;
            attack_t attack[1];
            attack_set(attack, &board);
            sort_t sort[1];
            sort_init_qs(sort, &board, attack, true);
            bool kept = false;
            for (int next; (next = sort_next_qs(sort)) != NoMove;) kept |= next == move;
            EXPECT_TRUE(kept) << "the checking castle is missing from the quiet checks";
        }
    }
}

struct fen_case_t {
    const char* in;
    const char* out;  // as board_to_fen writes it
};

TEST_F(Chess960, CastlingFieldInThreeNotations) {
    const fen_case_t cases[] = {
        // Shredder-FEN and X-FEN of the same start positions; the outermost rooks are classic letters.
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1",
         "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
         "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"},
        {"bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - 0 1",
         "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w KQkq - 0 1"},
        {"bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w KQkq - 0 1",
         "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w KQkq - 0 1"},
        {"bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w fhFH - 0 1",
         "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w KQkq - 0 1"},
        // An inner rook keeps its file letter; the outer one is the classic letter.
        {"4k3/8/8/8/8/8/8/1K4RR w G - 0 1", "4k3/8/8/8/8/8/8/1K4RR w G - 0 1"},
        {"4k3/8/8/8/8/8/8/1K4RR w H - 0 1", "4k3/8/8/8/8/8/8/1K4RR w K - 0 1"},
        {"4k3/8/8/8/8/8/8/1K4RR w K - 0 1", "4k3/8/8/8/8/8/8/1K4RR w K - 0 1"},
        {"rr4k1/8/8/8/8/8/8/RR4K1 w Bb - 0 1", "rr4k1/8/8/8/8/8/8/RR4K1 w Bb - 0 1"},
        {"rr4k1/8/8/8/8/8/8/RR4K1 w Qa - 0 1", "rr4k1/8/8/8/8/8/8/RR4K1 w Qq - 0 1"},
        {"1r1k1r2/8/8/8/8/8/8/R2K3R w HAfb - 0 1", "1r1k1r2/8/8/8/8/8/8/R2K3R w KQkq - 0 1"},
        // Rights without their king or rook are dropped.
        {"4k3/8/8/8/8/8/4K3/R6R w HA - 0 1", "4k3/8/8/8/8/8/4K3/R6R w - - 0 1"},
        {"4k3/8/8/8/8/8/8/4K2R w HAC - 0 1", "4k3/8/8/8/8/8/8/4K2R w K - 0 1"},
        {"4k3/8/8/8/8/8/8/4K2R w Q - 0 1", "4k3/8/8/8/8/8/8/4K2R w - - 0 1"},
        {"4k3/8/8/8/8/8/8/R3K3 w E - 0 1", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1"},
    };
    for (const fen_case_t& c : cases) {
        board_t board;
        board_from_fen(&board, c.in, true);
        char text[FenSize];
        ASSERT_TRUE(board_to_fen(&board, text, sizeof text));
        EXPECT_STREQ(text, c.out) << c.in;
        // What the writer wrote reads back as the same board.
        board_t again;
        board_from_fen(&again, text, true);
        EXPECT_EQ(again.castle_flags, board.castle_flags) << c.in;
        EXPECT_EQ(again.position_key, board.position_key) << c.in;
        for (int bit = 0; bit < 4; bit++) {
            if ((board.castle_flags & (1 << bit)) != 0) {
                EXPECT_EQ(again.castle_rook[bit], board.castle_rook[bit]);
            }
        }
    }
}

// The middlegame positions of the perft table are stored in the writer's notation.
TEST_F(Chess960, TablePositionsRoundTrip) {
    for (const perft_case_t& c : suite960()) {
        board_t board;
        board_from_fen(&board, c.fen.c_str(), true);
        char text[FenSize];
        board_to_fen(&board, text, sizeof text);
        board_t again;
        board_from_fen(&again, text, true);
        EXPECT_EQ(again.position_key, board.position_key) << c.fen;
        EXPECT_EQ(perft_bulk(&again, 2), c.counts[1]) << c.fen;
    }
}

TEST_F(Chess960, CastlingKeysByRookFile) {
    // The standard game's keys stay Polyglot's, also when read by Chess960 rules.
    board_t board;
    board_from_fen(&board, StartFen, true);
    EXPECT_EQ(board.position_key, 0x463B96181691FC9CULL);
    board_from_fen(&board, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1", true);
    EXPECT_EQ(board.position_key, 0x463B96181691FC9CULL);

    // Sixteen keys, distinct from each other and from every Polyglot number.
    std::set<uint64> seen(Random64, Random64 + RandomNb);
    int polyglot = 0;
    for (int colour = 0; colour < ColourNb; colour++) {
        for (int file = 0; file < 8; file++) {
            uint64 key = CastleRookKey[colour][file];
            if (file == 0 || file == 7) {
                EXPECT_EQ(key, Random64[RandomCastle + 2 * colour + (file == 0 ? 1 : 0)]);
                polyglot++;
            } else {
                EXPECT_TRUE(seen.insert(key).second) << colour << " " << file;
            }
        }
    }
    EXPECT_EQ(polyglot, 4);

    // The same men with a right on a different rook differ, and none equals no right.
    const char* fens[] = {"4k3/8/8/8/8/8/8/1K4RR w G - 0 1", "4k3/8/8/8/8/8/8/1K4RR w H - 0 1",
                          "4k3/8/8/8/8/8/8/1K4RR w - - 0 1"};
    std::set<uint64> keys;
    for (const char* fen : fens) {
        board_from_fen(&board, fen, true);
        keys.insert(board.position_key);
        EXPECT_EQ(board.position_key, hash_key(&board));
    }
    EXPECT_EQ(keys.size(), 3u);
}

void run_position(const std::string& line) {
    std::vector<char> copy(line.begin(), line.end());
    copy.push_back('\0');
    parse_position(copy.data());
}

std::string root_fen() {
    char fen[FenSize];
    board_to_fen(&SearchInput.position, fen, sizeof fen);
    return fen;
}

TEST_F(Chess960, PositionCommandFollowsTheOption) {
    const char* line =
        "position fen rbbnqnkr/pppppppp/8/8/8/8/PPPPPPPP/RBBNQNKR w HAha - 0 1 moves c2c4 c7c5 f1e3 f8e6 g1h1 g8h8";
    option_set("UCI_Chess960", "true");
    run_position(line);
    EXPECT_EQ(root_fen(), "rbbnqrk1/pp1ppppp/4n3/2p5/2P5/4N3/PP1PPPPP/RBBNQRK1 w - - 4 1");
    EXPECT_NE(SearchInput.position.chess960, 0);
    run_position("position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1h1");
    EXPECT_EQ(root_fen(), "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQ1RK1 b kq - 5 1");
    option_set("UCI_Chess960", "false");
    run_position("position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1h1");
    EXPECT_EQ(root_fen(), "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQ1RK1 b kq - 5 1");
    EXPECT_EQ(SearchInput.position.chess960, 0);
    run_position("position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1g1");
    EXPECT_EQ(root_fen(), "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQ1RK1 b kq - 5 1");
}

}  // namespace
