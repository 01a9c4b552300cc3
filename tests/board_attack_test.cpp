// Attack tables, attacked squares, pins, checkers and the king-area test.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "board/attack.h"
#include "board/fen.h"
#include "board/piece.h"
#include "support/board_tables.h"

class Attack : public ::testing::Test {
protected:
    void SetUp() override { board_tables_init(); }
    board_t board;
    void load(const char fen[]) { board_from_fen(&board, fen); }
};

TEST_F(Attack, Tables) {
    EXPECT_EQ(DeltaIncLine[32 + 119], 16);
    EXPECT_EQ(DeltaIncAll[33 + 119], 33);
    EXPECT_EQ(DeltaIncLine[33 + 119], 0);
    EXPECT_EQ(DeltaMask[17 + 119], WhitePawnBit | BishopBit | KingBit);
    EXPECT_EQ(DeltaMask[-15 + 119], BlackPawnBit | BishopBit | KingBit);
    EXPECT_EQ(DeltaMask[-112 + 119], RookBit);
    EXPECT_EQ(DeltaMask[14 + 119], KnightBit);
    EXPECT_EQ(DeltaMask[2 + 119], RookBit);
    EXPECT_EQ(DeltaMask[1 + 119], RookBit | KingBit);
    EXPECT_EQ(DeltaMask[3 + 16 + 119], 0);
    EXPECT_EQ(DeltaIncLine[-119 + 119], -17);
    EXPECT_EQ(IncMask[15 + 17], BishopBit);
    EXPECT_EQ(IncMask[-1 + 17], RookBit);
    EXPECT_EQ(IncMask[0 + 17], 0);
    EXPECT_EQ(IncMask[33 - 16], 0);  // step 16 + 17 - 17: index of 16 is 33
    EXPECT_EQ(IncMask[16 + 17], RookBit);
}

// The occupied-set line tests agree with a walk over the squares: from every square, in
// every direction, the first man (or none up to the edge), and for every square further
// along the line whether the squares between are empty. Positions with men on the edges,
// in the middle and few men.
// line_first_man for a direction known only at run time.
static int first_man(uint64 occupied, int from64, int d) {
    switch (d) {
    case 0: return line_first_man<0>(occupied, from64);
    case 1: return line_first_man<1>(occupied, from64);
    case 2: return line_first_man<2>(occupied, from64);
    case 3: return line_first_man<3>(occupied, from64);
    case 4: return line_first_man<4>(occupied, from64);
    case 5: return line_first_man<5>(occupied, from64);
    case 6: return line_first_man<6>(occupied, from64);
    default: return line_first_man<7>(occupied, from64);
    }
}

TEST_F(Attack, LinesThroughTheOccupiedSetMatchTheWalk) {
    const char* const fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "7k/8/8/8/8/8/8/K7 w - - 0 1",
    };
    for (const char* fen : fens) {
        load(fen);
        ASSERT_EQ(board.occupied, board_occupied(&board)) << fen;
        for (int from64 = 0; from64 < 64; from64++) {
            const int from = SquareFrom64[from64];
            for (const int* inc = QueenInc; *inc != 0; inc++) {
                int sq = from + *inc;
                bool empty_between = true;
                for (; board.squares[sq] != OffBoard; sq += *inc) {
                    EXPECT_EQ(line_between_empty(board.occupied, from, sq, *inc), empty_between)
                        << fen << " from " << from << " to " << sq;
                    if (board.squares[sq] != Empty) empty_between = false;
                }
                sq = from + *inc;
                while (board.squares[sq] == Empty) sq += *inc;
                const int expected = board.squares[sq] == OffBoard ? -1 : square_to_64(sq);
                EXPECT_EQ(first_man(board.occupied, from64, LineDir[*inc + 17]), expected)
                    << fen << " " << from << " " << *inc;
            }
        }
    }
}

// The branch-free reach of a line (line_reach), and the whole reach of a bishop or a rook
// from the line tables (bishop_reach, rook_reach), are the walk's: the empty squares up to
// the first man, that man included, or every square to the edge; from every square in
// every direction.
TEST_F(Attack, LineReachMatchesTheWalk) {
    const char* const fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "k6K/8/8/8/8/8/8/8 w - - 0 1",  // men on the two corners a1 and h8 miss
        "K6k/8/8/8/8/8/8/8 w - - 0 1",
        "8/8/8/8/8/8/8/K6k w - - 0 1",
        "7k/8/8/8/8/8/8/K7 w - - 0 1",  // a1 and h8 taken: the corners the empty lines fall back on
    };
    for (const char* fen : fens) {
        load(fen);
        for (int from64 = 0; from64 < 64; from64++) {
            const int from = SquareFrom64[from64];
            uint64 walk[8];
            for (int d = 0; d < 8; d++) {
                walk[d] = 0;
                int sq = from + QueenInc[d];
                for (; board.squares[sq] != OffBoard; sq += QueenInc[d]) {
                    walk[d] |= uint64(1) << square_to_64(sq);
                    if (board.squares[sq] != Empty) break;
                }
                EXPECT_EQ(line_reach(board.occupied, from64, d), walk[d]) << fen << " from " << from << " dir " << d;
            }
            EXPECT_EQ(bishop_reach(board.occupied, from64), walk[0] | walk[2] | walk[5] | walk[7])
                << fen << " " << from;
            EXPECT_EQ(rook_reach(board.occupied, from64), walk[1] | walk[3] | walk[4] | walk[6]) << fen << " " << from;
            uint64 jumps = 0;
            for (const int* inc = KnightInc; *inc != 0; inc++) {
                if (board.squares[from + *inc] != OffBoard) jumps |= uint64(1) << square_to_64(from + *inc);
            }
            EXPECT_EQ(KnightReach[from64], jumps) << from;
        }
    }
}

// The squares a slider reaches on the 8x8 grid, walked square by square from the
// 64-index along the (file, rank) steps: up to the first man, that man included.
static uint64 walk_reach(uint64 occupied, int from64, const int (&steps)[4][2]) {
    uint64 reach = 0;
    for (const auto& step : steps) {
        int file = (from64 & 7) + step[0], rank = (from64 >> 3) + step[1];
        for (; file >= 0 && file < 8 && rank >= 0 && rank < 8; file += step[0], rank += step[1]) {
            reach |= uint64(1) << (8 * rank + file);
            if ((occupied >> (8 * rank + file)) & 1) break;
        }
    }
    return reach;
}

// The empty and the full board, then count occupied sets from a fixed-seed generator at
// five densities, from about an eighth to seven eighths of the squares taken.
static std::vector<uint64> occupied_sets(uint64 seed, int count) {
    std::mt19937_64 random(seed);
    std::vector<uint64> sets = {0, ~uint64(0)};
    for (int i = 0; i < count; i++) {
        const uint64 a = random(), b = random(), c = random();
        switch (i % 5) {
        case 0: sets.push_back(a & b & c); break;
        case 1: sets.push_back(a & b); break;
        case 2: sets.push_back(a); break;
        case 3: sets.push_back(a | b); break;
        default: sets.push_back(a | b | c); break;
        }
    }
    return sets;
}

// The table reach of bishops and rooks (bishop_reach, rook_reach) is the walk's for every
// square over thousands of occupied sets from a fixed-seed generator, at densities from
// an eighth to seven eighths of the board taken (so lines that are empty, lines blocked
// next to the slider, and every mix of the inner and edge squares), and on the empty and
// the full board. The slider's own square is sometimes empty, sometimes taken: the reach
// must not depend on it.
TEST_F(Attack, SliderReachMatchesTheWalkOverRandomOccupancies) {
    static const int BishopSteps[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    static const int RookSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    const std::vector<uint64> sets = occupied_sets(20261221, 4000);
    for (const uint64 occupied : sets) {
        for (int from64 = 0; from64 < 64; from64++) {
            for (const uint64 own : {uint64(0), uint64(1) << from64}) {
                const uint64 board_set = (occupied & ~(uint64(1) << from64)) | own;
                ASSERT_EQ(bishop_reach(board_set, from64), walk_reach(board_set, from64, BishopSteps))
                    << "bishop on " << from64 << " occupied " << std::hex << board_set;
                ASSERT_EQ(rook_reach(board_set, from64), walk_reach(board_set, from64, RookSteps))
                    << "rook on " << from64 << " occupied " << std::hex << board_set;
            }
        }
    }
}

// The portable count of set bits (shifts and masks) against a bit-by-bit count; the
// evaluation uses it or the processor's instruction, and both must agree everywhere.
TEST_F(Attack, SetCountMatchesABitByBitCount) {
    std::mt19937_64 random(42);
    std::vector<uint64> sets = {0, ~uint64(0), uint64(1), uint64(1) << 63, 0x5555555555555555ULL};
    for (int i = 0; i < 64; i++) sets.push_back(~(uint64(1) << i));
    for (int i = 0; i < 2000; i++) sets.push_back(random() & random() & (i % 2 == 0 ? random() : ~uint64(0)));
    for (const uint64 set : sets) {
        int bits = 0;
        for (int i = 0; i < 64; i++) bits += int((set >> i) & 1);
        EXPECT_EQ(set_count(set), bits) << std::hex << set;
        EXPECT_EQ(__builtin_popcountll(set), bits) << std::hex << set;
    }
}

TEST_F(Attack, AttackedSquares) {
    load("4k3/8/8/3p4/8/5N2/8/R3K3 w - - 0 1");
    struct {
        int square, colour;
        bool attacked;
    } cases[] = {
        {E3, Black, false}, {C4, Black, true},  {E4, Black, true}, {D4, Black, false},  // pawn d5 attacks c4, e4
        {E5, White, true},  {G5, White, true},  {D2, White, true}, {F3, White, false},  // knight f3
        {A8, White, true},  {H1, White, false},                                         // rook a1, blocked by the king
        {D1, White, true},  {F2, White, true},  {D7, Black, true}, {E7, Black, true},   // kings
    };
    for (auto c : cases) EXPECT_EQ(is_attacked(&board, c.square, c.colour), c.attacked) << c.square;
}

TEST_F(Attack, LineIsEmpty) {
    load("4k3/8/8/8/8/2p5/8/R3K3 w - - 0 1");
    EXPECT_TRUE(line_is_empty(&board, A1, D1));
    EXPECT_FALSE(line_is_empty(&board, A1, F1));
    EXPECT_TRUE(line_is_empty(&board, A1, E1));  // adjacent to the end square counts as between only
    EXPECT_TRUE(line_is_empty(&board, A1, B1));
    EXPECT_TRUE(line_is_empty(&board, A1, B3));  // knight delta
    EXPECT_FALSE(line_is_empty(&board, A1, D4));
    EXPECT_TRUE(line_is_empty(&board, A1, C3));
}

TEST_F(Attack, Pins) {
    struct {
        const char* fen;
        int square, colour;
        bool pinned;
    } cases[] = {
        {"4r2k/8/8/8/4B3/8/8/4K3 w - - 0 1", E4, White, true},
        {"4b2k/8/8/8/4B3/8/8/4K3 w - - 0 1", E4, White, false},  // a bishop does not pin along a file
        {"7k/8/8/b7/8/8/3N4/4K3 w - - 0 1", D2, White, true},
        {"7k/8/8/r7/8/8/3N4/4K3 w - - 0 1", D2, White, false},     // a rook does not pin along a diagonal
        {"4q2k/8/8/8/4B3/4P3/8/4K3 w - - 0 1", E4, White, false},  // a second man shields the king
        {"4R3/8/8/8/4b3/8/8/k3K3 b - - 0 1", E4, White, false},    // the slider behind is not an enemy
        {"8/8/8/8/8/8/8/K2R2rk b - - 0 1", D1, White, true},       // along a rank
        {"7q/8/8/8/8/8/1P6/K6k w - - 0 1", B2, White, true},       // along the long diagonal
        {"q6k/8/8/8/8/8/1P6/K7 w - - 0 1", B2, White, false},      // the king behind does not pin
    };
    for (auto c : cases) {
        load(c.fen);
        EXPECT_EQ(is_pinned(&board, c.square, c.colour), c.pinned) << c.fen;
    }
}

TEST_F(Attack, CheckersInOrder) {
    load("8/8/8/8/k7/3p4/4K3/8 w - - 0 1");  // a pawn check
    attack_t attack;
    attack_set(&attack, &board);
    EXPECT_EQ(attack.checker_count, 1);
    EXPECT_EQ(attack.checker_square[0], D3);
    EXPECT_EQ(attack.checker_inc[0], 0);
    EXPECT_TRUE(attack_is_ok(&attack));

    load("8/8/8/8/8/2k5/3p4/r3K3 w - - 0 1");  // pawn d2 and rook a1 both check e1
    attack_set(&attack, &board);
    ASSERT_EQ(attack.checker_count, 2);
    EXPECT_EQ(attack.checker_square[0], D2);
    EXPECT_EQ(attack.checker_inc[0], 0);
    EXPECT_EQ(attack.checker_square[1], A1);
    EXPECT_EQ(attack.checker_inc[1], -1);
    EXPECT_EQ(attack.checker_square[2], 0);
    EXPECT_EQ(attack.checker_inc[2], 0);
    EXPECT_TRUE(attack_is_ok(&attack));

    load("4k3/8/8/8/8/8/8/3rK3 w - - 0 1");  // adjacent rook: the step towards it
    attack_set(&attack, &board);
    ASSERT_EQ(attack.checker_count, 1);
    EXPECT_EQ(attack.checker_inc[0], -1);
    EXPECT_TRUE(board_is_check(&board));

    load("4k3/8/8/8/8/5n2/8/4K3 w - - 0 1");  // knight: step 0
    attack_set(&attack, &board);
    ASSERT_EQ(attack.checker_count, 1);
    EXPECT_EQ(attack.checker_square[0], F3);
    EXPECT_EQ(attack.checker_inc[0], 0);

    load("4k3/8/8/8/1b6/8/3P4/4K3 w - - 0 1");  // blocked bishop: no check
    attack_set(&attack, &board);
    EXPECT_EQ(attack.checker_count, 0);
    EXPECT_FALSE(board_is_check(&board));
    EXPECT_TRUE(board_is_legal(&board));

    attack_t bad = {3, {A1, B1, C1}, {0, 0, 0}};
    EXPECT_FALSE(attack_is_ok(&bad));
    attack_t bad_inc = {1, {A1, 0, 0}, {2, 0, 0}};
    EXPECT_FALSE(attack_is_ok(&bad_inc));
    EXPECT_FALSE(attack_is_ok(nullptr));
}

TEST_F(Attack, KingArea) {
    load("7k/8/8/8/8/8/8/K7 w - - 0 1");
    // Knight: true exactly when one of its moves lands on a board square next to the king.
    for (int from64 = 0; from64 < 64; from64++) {
        int from = SquareFrom64[from64];
        if (board.squares[from] != Empty) continue;
        bool expected = false;
        for (const int* inc = KnightInc; *inc != 0; inc++) {
            int to = from + *inc;
            if (square_is_ok(to) && distance(to, E4) == 1) expected = true;
        }
        EXPECT_EQ(piece_attack_king(&board, WhiteKnight, from, E4), expected) << from;
    }
    load("7k/8/8/8/8/8/1P6/K7 w - - 0 1");
    EXPECT_TRUE(piece_attack_king(&board, BlackRook, A8, F7));     // along rank 8 to within distance 2
    EXPECT_TRUE(piece_attack_king(&board, BlackBishop, A8, G3));   // e4 on the long diagonal is 2 from g3
    EXPECT_FALSE(piece_attack_king(&board, BlackBishop, A8, G6));  // the diagonal never passes next to g6
    EXPECT_FALSE(piece_attack_king(&board, BlackBishop, A3, H3));
    EXPECT_TRUE(piece_attack_king(&board, BlackQueen, H1, E3));
    load("7k/8/8/8/8/8/K7/7q w - - 0 1");
    EXPECT_TRUE(piece_attack_king(&board, BlackQueen, H1, A2));  // along the first rank to c1
    load("7k/8/8/8/8/8/K7/4N2q w - - 0 1");
    EXPECT_FALSE(piece_attack_king(&board, BlackQueen, H1, A2));  // the knight on e1 blocks it
}

// The evaluation's king-area test (king_zone_t: a knight's jumps against the squares next
// to the king, a slider's whole reach against the squares of its listed lines) gives the
// answer of the direction-table walk (piece_attack_king) for every king square, every
// square of the piece and every kind, on the empty and the full board and over random
// occupied sets of every density from a fixed-seed generator. The king and the piece
// stand on their squares, as on a real board.
TEST_F(Attack, KingAreaFromTheReachMatchesTheDirectionWalk) {
    const std::vector<uint64> sets = occupied_sets(20261222, 400);
    board = board_t();
    int knights = 0, sliders = 0, cases = 0;
    for (int king64 = 0; king64 < 64; king64++) {
        const int king = SquareFrom64[king64];
        const king_zone_t zone = king_zone(king);
        for (int from64 = 0; from64 < 64; from64++) {
            if (from64 == king64) continue;
            const int from = SquareFrom64[from64];
            // A knight's test reads no occupied set.
            const bool knight = piece_attack_king(&board, WhiteKnight, from, king);
            ASSERT_EQ(king_zone_knight(zone, KnightReach[from64]), knight) << "knight " << from64 << " king " << king64;
            knights += knight;
            for (const uint64 set : sets) {
                board.occupied = set | (uint64(1) << from64) | (uint64(1) << king64);
                const uint64 bishop = bishop_reach(board.occupied, from64), rook = rook_reach(board.occupied, from64);
                const bool expected[3] = {piece_attack_king(&board, BlackBishop, from, king),
                                          piece_attack_king(&board, BlackRook, from, king),
                                          piece_attack_king(&board, BlackQueen, from, king)};
                const bool got[3] = {king_zone_slider(zone, KingZoneBishop, from, bishop),
                                     king_zone_slider(zone, KingZoneRook, from, rook),
                                     king_zone_queen(zone, from, board.occupied)};
                for (int kind = 0; kind < 3; kind++) {
                    ASSERT_EQ(got[kind], expected[kind]) << "kind " << kind << " on " << from64 << " king " << king64
                                                         << " occupied " << std::hex << board.occupied;
                    sliders += expected[kind];
                    cases++;
                }
            }
        }
    }
    // Both answers come up often: the comparison is not of two empty tests.
    EXPECT_GT(knights, 1000);
    EXPECT_GT(sliders, cases / 4);
    EXPECT_LT(sliders, cases * 3 / 4);
}
