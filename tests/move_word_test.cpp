// The move word, move lists and principal variations.

#include <gtest/gtest.h>

#include <string>

#include "board/fen.h"
#include "moves/list.h"
#include "moves/move.h"
#include "moves/pv.h"
#include "support/board_tables.h"

// Pins down the 16-bit move word through its text form, its bit fields and the queries on it, then
// the move list and the principal variation arrays built from such words. Small helpers turn a
// word into text and build a list from move and value pairs. Expected results are written out by
// hand, so a change to the bit layout, the sort order or the text format shows up here directly.
// The board tables are initialised before each test, and a test that needs a position loads it
// first.
class MoveWord : public ::testing::Test {
protected:
    void SetUp() override { board_tables_init(); }
    board_t board;
    void load(const char fen[]) { board_from_fen(&board, fen); }
};

static std::string text_of(int move) {
    char text[MoveStringSize];
    // A function that returns a value cannot use the ASSERT macros, so a failed conversion is
    // reported and the test goes on.
    EXPECT_TRUE(move_to_string(move, text, sizeof(text)));
    return text;
}

TEST_F(MoveWord, TextConversion) {
    load("4k3/4P3/8/3pP3/8/8/8/R3K2R w KQ d6 0 1");
    int promote = move_from_string("e7e8q", &board);
    // The top four bits are 1011: 10 marks a promotion and 11 picks the queen.
    EXPECT_EQ(promote >> 12, 0xB);
    // Squares count from a1 as 0, rank by rank: e8 is 7 * 8 + 4 = 60 in the low six bits, and e7
    // is 6 * 8 + 4 = 52 in the next six.
    EXPECT_EQ(promote & 63, 60);
    EXPECT_EQ((promote >> 6) & 63, 52);
    EXPECT_EQ(text_of(promote), "e7e8q");
    // The promotion letter must be lower case and known, and the length must be four or five
    // characters. Failures come back as NoMove.
    EXPECT_EQ(move_from_string("e7e8Q", &board), NoMove);
    EXPECT_EQ(move_from_string("e7e8x", &board), NoMove);
    EXPECT_EQ(move_from_string("e7e8qq", &board), NoMove);
    EXPECT_EQ(move_from_string("e7e", &board), NoMove);
    EXPECT_EQ(move_from_string("", &board), NoMove);
    EXPECT_EQ(move_from_string("i7e8", &board), NoMove);
    EXPECT_EQ(text_of(move_from_string("e7e8n", &board)), "e7e8n");

    // The text has no mark for castling or en passant. The kind is worked out from the man on the
    // origin square and the state of the board.
    int castle = move_from_string("e1g1", &board);
    EXPECT_TRUE(castle & MoveCastle);
    EXPECT_EQ(move_kind(castle), MoveKindCastle);
    EXPECT_EQ(text_of(castle), "e1g1");
    EXPECT_EQ(move_kind(move_from_string("e1c1", &board)), MoveKindCastle);
    EXPECT_EQ(move_kind(move_from_string("a1c1", &board)), MoveKindNormal);  // a rook move

    int ep = move_from_string("e5d6", &board);
    EXPECT_EQ(move_kind(ep), MoveKindEnPassant);
    EXPECT_EQ(ep & 0xC000, 0xC000);
    EXPECT_EQ(text_of(ep), "e5d6");

    // The same two texts as above now give plain moves, because the board has changed.
    load("4k3/8/8/3pP3/8/8/8/4RK2 w - - 0 1");
    EXPECT_EQ(move_kind(move_from_string("e1g1", &board)), MoveKindNormal);  // a rook on e1
    EXPECT_EQ(move_kind(move_from_string("e5d6", &board)), MoveKindNormal);  // d6 is not the en-passant square

    EXPECT_EQ(text_of(NullMove), "null");
    // Both six-bit square fields of NoMove are zero, which reads as a1 to a1.
    EXPECT_EQ(text_of(NoMove), "a1a1");
    // Five characters of text and the closing zero need six bytes. The call fails and leaves the
    // buffer untouched.
    char small[5] = "xxxx";
    EXPECT_FALSE(move_to_string(promote, small, 5));
    EXPECT_STREQ(small, "xxxx");
}

TEST_F(MoveWord, Queries) {
    EXPECT_FALSE(move_is_ok(0));
    EXPECT_FALSE(move_is_ok(11));
    // One past the largest 16-bit word. 0xFFFF still passes, so this query does not judge whether
    // the move makes sense.
    EXPECT_FALSE(move_is_ok(0x10000));
    EXPECT_TRUE(move_is_ok(0xFFFF));
    EXPECT_TRUE(move_is_ok(move_make(E2, E4)));

    // No board is passed in: the colour of the new piece follows from the destination, White on
    // the eighth rank and Black on the first.
    EXPECT_EQ(move_promote(move_make_flags(E7, E8, MovePromoteQueen)), WhiteQueen);
    EXPECT_EQ(move_promote(move_make_flags(E2, E1, MovePromoteKnight)), BlackKnight);
    EXPECT_EQ(move_promote(move_make_flags(A7, B8, MovePromoteRook)), WhiteRook);
    EXPECT_EQ(move_promote(move_make_flags(H2, H1, MovePromoteBishop)), BlackBishop);
    EXPECT_TRUE(move_is_under_promote(move_make_flags(E7, E8, MovePromoteRook)));
    EXPECT_FALSE(move_is_under_promote(move_make_flags(E7, E8, MovePromoteQueen)));
    EXPECT_FALSE(move_is_under_promote(move_make(E7, E8)));

    // The key ranks by origin, then destination, then promotion piece, so a2h8 comes before b2a1
    // although h8 is the higher square.
    EXPECT_LT(move_order(move_make(A2, A3)), move_order(move_make(A2, A4)));
    EXPECT_LT(move_order(move_make(A2, H8)), move_order(move_make(B2, A1)));
    EXPECT_LT(move_order(move_make_flags(A7, A8, MovePromoteKnight)),
              move_order(move_make_flags(A7, A8, MovePromoteBishop)));
    EXPECT_LT(move_order(move_make_flags(A7, A8, MovePromoteRook)),
              move_order(move_make_flags(A7, A8, MovePromoteQueen)));
    // The largest value in every field: (63 * 64 + 63) * 4 + 3 = 16383.
    EXPECT_EQ(move_order(move_make_flags(H8, H8, MovePromoteQueen)), 16383);

    load("r3k3/1P6/8/3pP3/8/8/8/4K3 w - d6 0 1");
    // Tactical means a capture or a promotion. The en-passant row matters most: its destination d6
    // is empty, yet it must count as taking a black pawn.
    struct {
        int move;
        bool capture, tactical;
        int captured;
    } cases[] = {
        {move_make_flags(E5, D6, MoveEnPassant), true, true, BlackPawn},
        {move_make_flags(B7, A8, MovePromoteQueen), true, true, BlackRook},
        {move_make_flags(B7, B8, MovePromoteKnight), false, true, Empty},
        {move_make(E5, E6), false, false, Empty},
        {move_make_flags(E1, G1, MoveCastle), false, false, Empty},
    };
    for (auto c : cases) {
        EXPECT_EQ(move_is_capture(c.move, &board), c.capture) << text_of(c.move);
        EXPECT_EQ(move_is_tactical(c.move, &board), c.tactical) << text_of(c.move);
        EXPECT_EQ(move_capture(c.move, &board), c.captured) << text_of(c.move);
    }
}

// Entries keep the order given, which the stability test needs. Values are narrowed to 16 signed
// bits, so they must lie within that range.
static list_t make_list(std::initializer_list<std::pair<int, int>> entries) {
    list_t list;
    list.count = 0;
    for (auto e : entries) {
        list.moves[list.count] = uint16(e.first);
        list.values[list.count] = sint16(e.second);
        list.count++;
    }
    return list;
}

TEST_F(MoveWord, ListSortIsStableAndDescending) {
    int a = move_make(A2, A3), b = move_make(B2, B3), c = move_make(C2, C3), d = move_make(D2, D3);
    // The two fives must keep their order, a before c, behind the nine and the seven.
    list_t list = make_list({{a, 5}, {b, 7}, {c, 5}, {d, 9}});
    list_sort(&list);
    ASSERT_EQ(list.count, 4);
    EXPECT_EQ(list.moves[0], d);
    EXPECT_EQ(list.moves[1], b);
    EXPECT_EQ(list.moves[2], a);
    EXPECT_EQ(list.moves[3], c);
    EXPECT_EQ(list.values[0], 9);
    EXPECT_EQ(list.values[3], 5);

    list_t empty = make_list({});
    list_sort(&empty);
    EXPECT_EQ(empty.count, 0);
    // The values lie one above the lowest a signed 16-bit number can hold, and the last entry has
    // to move past both equal ones without swapping them.
    list_t low = make_list({{a, -32767}, {b, -32767}, {c, 0}});
    list_sort(&low);
    EXPECT_EQ(low.moves[0], c);
    EXPECT_EQ(low.moves[1], a);
    EXPECT_EQ(low.moves[2], b);
}

TEST_F(MoveWord, ListNoteGivesTheCanonicalOrder) {
    int promote_q = move_make_flags(A7, A8, MovePromoteQueen), promote_n = move_make_flags(A7, A8, MovePromoteKnight);
    int promote_b = move_make_flags(A7, A8, MovePromoteBishop), promote_r = move_make_flags(A7, A8, MovePromoteRook);
    list_t list = make_list({{move_make(E2, E4), 0},
                             {promote_q, 0},
                             {move_make(B1, C3), 0},
                             {promote_n, 0},
                             {move_make(B1, A3), 0},
                             {promote_r, 0},
                             {promote_b, 0}});
    // The zeros given above are replaced by values that make the descending sort produce rising
    // move_order: origins b1, e2 and a7 are squares 1, 12 and 48, and the a7a8 promotions go
    // knight, bishop, rook, queen.
    list_note(&list);
    list_sort(&list);
    const int expected[] = {move_make(B1, A3), move_make(B1, C3), move_make(E2, E4), promote_n,
                            promote_b,         promote_r,         promote_q};
    for (int i = 0; i < 7; i++) EXPECT_EQ(list.moves[i], expected[i]) << i;
}

// Reads the man on the origin square, so the board must be the position before the move.
static bool is_knight_move(int move, board_t* board) { return piece_is_knight(board->squares[move_from(move)]); }

TEST_F(MoveWord, ListEditing) {
    load(StartFen);
    int a = move_make(B1, C3), b = move_make(E2, E4), c = move_make(G1, F3), d = move_make(D2, D4);
    list_t list = make_list({{a, 1}, {b, 2}, {c, 3}, {d, 4}});
    EXPECT_TRUE(list_is_ok(&list));
    EXPECT_TRUE(list_contain(&list, c));
    EXPECT_FALSE(list_contain(&list, move_make(A2, A3)));

    list_t kept, rejected;
    // Filtering changes the list in place, so each direction gets its own copy.
    list_copy(&kept, &list);
    list_copy(&rejected, &list);
    list_filter(&kept, &board, &is_knight_move, true);
    list_filter(&rejected, &board, &is_knight_move, false);
    ASSERT_EQ(kept.count, 2);
    EXPECT_EQ(kept.moves[0], a);
    // The second kept move was third in the list with value 3, which shows that values travel with
    // their moves.
    EXPECT_EQ(kept.values[1], 3);
    ASSERT_EQ(rejected.count, 2);
    EXPECT_EQ(rejected.moves[0], b);
    EXPECT_EQ(rejected.values[1], 4);

    // The entries behind the gap move up with their values and keep their order.
    list_remove(&list, 1);
    ASSERT_EQ(list.count, 3);
    EXPECT_EQ(list.moves[1], c);
    EXPECT_EQ(list.values[1], 3);
    EXPECT_EQ(list.moves[2], d);

    // Only the count is changed, and it alone must be enough for a rejection.
    list.count = 256;
    EXPECT_FALSE(list_is_ok(&list));
    EXPECT_FALSE(list_is_ok(nullptr));
}

TEST_F(MoveWord, PrincipalVariations) {
    // A variation ends at its first NoMove, so this one has no moves.
    uint16 empty[PvSize] = {NoMove};
    uint16 pv[PvSize];
    pv_cat(pv, empty, move_make(E2, E4));
    EXPECT_EQ(pv[0], move_make(E2, E4));
    EXPECT_EQ(pv[1], NoMove);
    uint16 longer[PvSize];
    // The new move goes in front of the old line, which is how the text further down comes to
    // start with g1f3.
    pv_cat(longer, pv, move_make(G1, F3));
    EXPECT_TRUE(pv_is_ok(longer));
    char text[PvStringSize];
    ASSERT_TRUE(pv_to_string(longer, text, sizeof(text)));
    EXPECT_STREQ(text, "g1f3 e2e4");
    ASSERT_TRUE(pv_to_string(empty, text, sizeof(text)));
    EXPECT_STREQ(text, "");
    // One byte less than PvStringSize is refused, even though this line is short.
    EXPECT_FALSE(pv_to_string(longer, text, PvStringSize - 1));

    uint16 copy[PvSize];
    pv_copy(copy, longer);
    EXPECT_EQ(copy[0], longer[0]);
    EXPECT_EQ(copy[1], longer[1]);
    EXPECT_EQ(copy[2], NoMove);

    // A null move inside the line makes it invalid, although it is terminated properly.
    uint16 bad[PvSize] = {uint16(move_make(E2, E4)), uint16(NullMove), NoMove};
    EXPECT_FALSE(pv_is_ok(bad));
    uint16 unterminated[PvSize];
    for (int i = 0; i < PvSize; i++) unterminated[i] = uint16(move_make(E2, E4));
    // Without a NoMove among the PvSize entries the check must fail.
    EXPECT_FALSE(pv_is_ok(unterminated));

    // A full 255-move PV never overflows the text buffer: it is cut at a move boundary.
    uint16 full[PvSize];
    for (int i = 0; i < PvSize - 1; i++) full[i] = uint16(move_make_flags(E7, E8, MovePromoteQueen));
    full[PvSize - 1] = NoMove;
    char big[PvStringSize];
    ASSERT_TRUE(pv_to_string(full, big, sizeof(big)));
    std::string written = big;
    EXPECT_LT(written.size(), size_t(PvStringSize));
    // Each move takes five characters and a space separates two, so n whole moves make 6n - 1
    // characters, which leaves 5 modulo 6. A move cut short or a trailing space would give another
    // remainder.
    EXPECT_EQ(written.size() % 6, 5u);
    EXPECT_EQ(written.substr(0, 12), "e7e8q e7e8q ");
}
