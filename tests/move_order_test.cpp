// Append order of every generator, move for move. The fast generators are compared
// with plain, slow generators written here straight from the rules of each one (one
// step list walk per piece, no unrolling, no cursors), over the suite positions and
// the positions of short pseudo-random games from them. Perft checks the sets; this
// checks the order, on which the search's stable sort relies, and that the quiet
// checks are exactly the quiet moves that check.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/attack.h"
#include "board/fen.h"
#include "board/piece.h"
#include "moves/move.h"
#include "moves/move_check.h"
#include "moves/move_do.h"
#include "moves/move_evasion.h"
#include "moves/move_gen.h"
#include "moves/move_legal.h"
#include "support/board_tables.h"
#include "support/move_texts.h"
#include "support/suite.h"

// Plain reference generators build the expected move lists, and a fixture holds the fast
// generators to them position by position. The comparison branches on the attack data of the side
// to move: in check only the evasion generators, the legal list and the evasion existence test are
// run, otherwise the full, capture, quiet and quiet-check lists. Both sides of a comparison are
// turned into text first, so order counts and a mismatch prints readable moves. Positions come
// from two sources, random games from the suite and random set-up boards, and one pseudo-random
// recurrence with fixed seeds makes runs repeatable. The board tables must be initialised before
// any of this runs.
typedef std::vector<int> moves_t;

namespace {

// Tests the colour bit of the man on the square, relative to the side to move.
bool enemy(const board_t* b, int sq) { return (b->squares[sq] & colour_flag(colour_opp(b->side_to_move))) != 0; }
// The ray walks below have no bound of their own: they end because a cell off the board does not
// compare equal to Empty.
bool empty(const board_t* b, int sq) { return b->squares[sq] == Empty; }
// The mask mirrors the rank for Black, so one comparison serves both colours: a black pawn still
// on its starting square gives Rank2, just as a white one does.
int rel_rank(int sq, int colour) { return square_rank(sq) ^ RankMask[colour]; }

// Queen, knight, rook, bishop.
void add_pawn(moves_t& out, int from, int to) {
    int move = move_make(from, to);
    // The destination alone decides whether this is a promotion, so pushes, captures and blocking
    // moves can all come through here.
    if (!SquareIsPromote[to]) {
        out.push_back(move);
        return;
    }
    for (int flags : {MovePromoteQueen, MovePromoteKnight, MovePromoteRook, MovePromoteBishop})
        out.push_back(move | flags);
}

// Appends the king's side before the queen's. Only the square the king passes over is tested for
// attack. The king's own square and its destination are not, so the result is pseudo-legal and the
// callers must not take it for a legal move.
void add_castles(moves_t& out, const board_t* b) {
    int me = b->side_to_move, opp = colour_opp(me);
    int king = me == White ? E1 : E8;
    int kflag = me == White ? CastleWhiteKing : CastleBlackKing;
    int qflag = me == White ? CastleWhiteQueen : CastleBlackQueen;
    if ((b->castle_flags & kflag) != 0 && empty(b, king + 1) && empty(b, king + 2) && !is_attacked(b, king + 1, opp)) {
        out.push_back(move_make_flags(king, king + 2, MoveCastle));
    }
    // Three squares must be empty here but only one unattacked. For White, d1 is crossed by the
    // king, c1 is its destination, and b1 is crossed by the rook alone.
    if ((b->castle_flags & qflag) != 0 && empty(b, king - 1) && empty(b, king - 2) && empty(b, king - 3) &&
        !is_attacked(b, king - 1, opp)) {
        out.push_back(move_make_flags(king, king - 2, MoveCastle));
    }
}

// Works back from the target square: one pawn step behind it stands the pawn to be taken, and the
// capturers stand beside that pawn. For White with d6 as the target that pawn is on d5, and e5 is
// tried before c5.
void add_en_passant(moves_t& out, const board_t* b) {
    int ep = b->en_passant_square;
    if (ep == NoSquare) return;
    int inc = PawnMoveInc[b->side_to_move], pawn = PawnMake[b->side_to_move];
    for (int side : {+1, -1}) {
        if (b->squares[ep - inc + side] == pawn) out.push_back(move_make_flags(ep - inc + side, ep, MoveEnPassant));
    }
}

// Captures takes in the promotions by a plain push as well, and Quiet leaves them out, so the two
// kinds share no move and together hold what All holds.
enum { All, Captures, Quiet };

// The expected order is: pieces in list order, each by its step list; then pawns in list order,
// each with its two captures, its push and its double step; then en passant; then castling. Moves
// are pseudo-legal, with no look at the king's safety.
moves_t ref_gen(const board_t* b, int kind) {
    moves_t out;
    int me = b->side_to_move, inc = PawnMoveInc[me];
    for (const int* p = b->piece_list[me]; *p != NoSquare; p++) {
        int from = *p, piece = b->squares[from];
        for (const int* d = PieceInc[piece]; *d != 0; d++) {
            int to = from + *d;
            if (piece_is_slider(piece)) {
                // The walk leaves the destination on the first cell that is not empty, and the
                // capture test after the loop relies on that.
                for (; empty(b, to); to += *d) {
                    if (kind != Captures) out.push_back(move_make(from, to));
                }
                if (kind != Quiet && enemy(b, to)) out.push_back(move_make(from, to));
            } else if ((kind != Captures && empty(b, to)) || (kind != Quiet && enemy(b, to))) {
                out.push_back(move_make(from, to));
            }
        }
    }
    for (const int* p = b->pawn_list[me]; *p != NoSquare; p++) {
        int from = *p;
        bool seventh = rel_rank(from, me) == Rank7;
        if (kind != Quiet) {
            if (enemy(b, from + inc - 1)) add_pawn(out, from, from + inc - 1);
            if (enemy(b, from + inc + 1)) add_pawn(out, from, from + inc + 1);
        }
        // With Captures both sides of the equality are true only on the seventh rank. With Quiet
        // the left side is false, so the pawn must not be on the seventh.
        bool push = empty(b, from + inc) && (kind == All || (kind == Captures) == seventh);
        if (push) {
            add_pawn(out, from, from + inc);
            // Nested in the single push, so the square passed over is already known to be empty.
            if (kind != Captures && rel_rank(from, me) == Rank2 && empty(b, from + 2 * inc)) {
                out.push_back(move_make(from, from + 2 * inc));
            }
        }
    }
    if (kind != Quiet) add_en_passant(out, b);
    if (kind != Captures) add_castles(out, b);
    return out;
}

// Leaving out a pinned man altogether is exact when answering a single check: it may move only
// along the line of its pin, and neither the checker nor a blocking square lies on that line.
// Without the legal flag no man counts as pinned.
bool pinned_for(const board_t* b, int sq, bool legal) { return legal && is_pinned(b, sq, b->side_to_move); }

void ref_pieces_to(moves_t& out, const board_t* b, int t, bool legal) {
    int me = b->side_to_move;
    // Starts past the first entry, the king, whose steps are generated separately.
    for (const int* p = b->piece_list[me] + 1; *p != NoSquare; p++) {
        // The difference of the two squares, shifted by an offset to keep the index from going
        // negative, selects the kinds of man that reach the target on an empty board. Only then is
        // the path itself looked at.
        if ((b->squares[*p] & DeltaMask[t - *p + DeltaOffset]) != 0 && line_is_empty(b, *p, t) &&
            !pinned_for(b, *p, legal)) {
            out.push_back(move_make(*p, t));
        }
    }
}

// The expected order is: king steps, pawn captures of the checker, en passant, piece captures of
// the checker, then blocks square by square from the king outwards, pawns before pieces on each.
// The attack data must describe this board and hold at least one checker.
moves_t ref_evasions(const board_t* b, const attack_t* a, bool legal) {
    moves_t out;
    int me = b->side_to_move, opp = colour_opp(me), king = king_square(b, me);
    int inc = PawnMoveInc[me], pawn = PawnMake[me];
    for (const int* d = KingInc; *d != 0; d++) {
        // A step straight away from a sliding checker stays on its line. The attack test below
        // would miss that, because the king still stands on its old square and shields the new
        // one: with a rook on e8 and the king on e4, e3 looks unattacked. This skip applies to the
        // pseudo-legal list too.
        if (*d == -a->checker_inc[0] || *d == -a->checker_inc[1]) continue;
        int to = king + *d;
        if (!empty(b, to) && !enemy(b, to)) continue;
        if (legal && is_attacked(b, to, opp)) continue;
        out.push_back(move_make(king, to));
    }
    // No single capture or block answers two checkers, so the king steps are the whole list.
    if (a->checker_count == 2) return out;
    int c = a->checker_square[0];
    for (int side : {+1, -1}) {
        // A pawn taking the checker may land on the last rank, so the move goes through add_pawn
        // to get its four promotions.
        if (b->squares[c - inc + side] == pawn && !pinned_for(b, c - inc + side, legal))
            add_pawn(out, c - inc + side, c);
    }
    int ep = b->en_passant_square;
    bool uncovers = false;  // taking the checking pawn opens a diagonal onto the king
    // Flipping that one bit of the en-passant square gives the square of the pawn that has just
    // made the double step, d6 to d5 or d3 to d4.
    if (legal && ep != NoSquare && c == (ep ^ 16)) {
        int u = DeltaIncLine[c - king + DeltaOffset];
        // Looks past the checking pawn as seen from the king. With the king on e4, the pawn on d5
        // and a bishop on b7, the walk crosses c6 and stops on b7, so taking on d6 would open the
        // diagonal. The pin test cannot see this, as the pawn that vanishes is the enemy's.
        int s = c + u;
        while (empty(b, s)) s += u;
        uncovers = piece_is_colour(b->squares[s], opp) && (b->squares[s] & IncMask[u + 17]) != 0;
    }
    // En passant removes only the pawn that made the double step, so it is an answer here just
    // when that pawn is the checker.
    if (ep != NoSquare && c == (ep ^ 16) && !uncovers) {
        for (int side : {+1, -1}) {
            int from = ep - inc + side;
            if (b->squares[from] == pawn && !pinned_for(b, from, legal))
                out.push_back(move_make_flags(from, ep, MoveEnPassant));
        }
    }
    ref_pieces_to(out, b, c, legal);
    // A zero step means there is no line between king and checker, and so nothing to block.
    if (a->checker_inc[0] != 0) {
        for (int s = king + a->checker_inc[0]; s != c; s += a->checker_inc[0]) {
            // A pawn directly behind the square closes the double step, even if that pawn is
            // pinned and adds no move itself. For a double step the blocked square must be on the
            // fourth rank: against a rook on h4 and a king on a4, d2d4 blocks if d3 is empty.
            if (b->squares[s - inc] == pawn) {
                if (!pinned_for(b, s - inc, legal)) add_pawn(out, s - inc, s);
            } else if (empty(b, s - inc) && rel_rank(s, me) == Rank4 && b->squares[s - 2 * inc] == pawn &&
                       !pinned_for(b, s - 2 * inc, legal)) {
                out.push_back(move_make(s - 2 * inc, s));
            }
            ref_pieces_to(out, b, s, legal);
        }
    }
    return out;
}

// Lists discovered checks first, then direct checks by the other pieces, then direct pawn checks,
// then castling. The side not to move must not already be in check, since several steps below lean
// on that. The board is not const because castles are played and taken back.
moves_t ref_quiet_checks(board_t* b) {
    moves_t out;
    int me = b->side_to_move, ok = king_square(b, colour_opp(me)), inc = PawnMoveInc[me], pawn = PawnMake[me];
    std::vector<int> candidates;
    // Finds the men whose departure uncovers a check: from each piece aimed at the king the walk
    // must meet one man of its own side and then the king. Both walks end at the king at the
    // latest. A line to the king has at most one such man, so no man is entered twice.
    for (const int* p = b->piece_list[me] + 1; *p != NoSquare; p++) {
        int f = *p;
        if ((b->squares[f] & DeltaMask[ok - f + DeltaOffset]) == 0) continue;
        int u = DeltaIncLine[ok - f + DeltaOffset];
        // A zero step means the two squares share no line, as for a knight, which has nothing to
        // uncover.
        if (u == 0) continue;
        int s = f + u;
        while (empty(b, s)) s += u;
        if (!piece_is_colour(b->squares[s], me)) continue;
        int t = s + u;
        while (empty(b, t)) t += u;
        if (t == ok) candidates.push_back(s);
    }
    for (int s : candidates) {
        int piece = b->squares[s], line = DeltaIncLine[ok - s + DeltaOffset];
        if (piece_is_pawn(piece)) {
            // A push up the file towards the king keeps the line shut and is left out. If the
            // single step leaves the line, the double step does too, because a file crosses
            // another line only once. Pawns on the seventh are left out as their pushes are
            // promotions.
            if (rel_rank(s, me) != Rank7 && empty(b, s + inc) && DeltaIncLine[ok - (s + inc) + DeltaOffset] != line) {
                out.push_back(move_make(s, s + inc));
                if (rel_rank(s, me) == Rank2 && empty(b, s + 2 * inc)) out.push_back(move_make(s, s + 2 * inc));
            }
        } else {
            for (const int* d = PieceInc[piece]; *d != 0; d++) {
                for (int to = s + *d; empty(b, to); to += *d) {
                    // A slider needs no line test: if it could move along this line it would
                    // already be attacking the king. The test matters for my king, which can step
                    // along the line and keep it shut.
                    if (piece_is_slider(piece) || DeltaIncLine[ok - to + DeltaOffset] != line)
                        out.push_back(move_make(s, to));
                    if (!piece_is_slider(piece)) break;
                }
            }
        }
    }
    for (const int* p = b->piece_list[me] + 1; *p != NoSquare; p++) {
        int f = *p, piece = b->squares[f];
        bool candidate = false;
        for (int s : candidates) candidate |= s == f;
        // The quiet checks of these men were all listed above, so a second pass over them would
        // give duplicates.
        if (candidate) continue;
        for (const int* d = PieceInc[piece]; *d != 0; d++) {
            for (int t = f + *d; empty(b, t); t += *d) {
                // The line is tested with the piece still on its old square. That does not disturb
                // the result, since a slider standing between the new square and the king would
                // already be giving check.
                if ((piece & DeltaMask[ok - t + DeltaOffset]) != 0 &&
                    (piece_is_knight(piece) || line_is_empty(b, t, ok))) {
                    out.push_back(move_make(f, t));
                }
                if (!piece_is_slider(piece)) break;
            }
        }
    }
    // These are the two squares from which a pawn attacks the king. The pawn starts one file and
    // two or three ranks away from the king, never on a line with it, so no move here repeats a
    // discovered check.
    for (int side : {+1, -1}) {
        int t = ok - inc + side;
        if (b->squares[t - inc] == pawn && empty(b, t)) {
            out.push_back(move_make(t - inc, t));
        } else if (b->squares[t - 2 * inc] == pawn && rel_rank(t - 2 * inc, me) == Rank2 && empty(b, t - inc) &&
                   empty(b, t)) {
            out.push_back(move_make(t - 2 * inc, t));
        }
    }
    moves_t castles;
    add_castles(castles, b);
    for (int move : castles) {
        undo_t undo;
        move_do(b, move, &undo);
        // The side to move has changed by now, so the saved colour is used to ask about the other
        // king.
        bool check = is_attacked(b, king_square(b, colour_opp(me)), me);
        move_undo(b, move, &undo);
        if (check) out.push_back(move);
    }
    return out;
}

moves_t list_moves(const list_t* list) { return moves_t(list->moves, list->moves + list->count); }

// Whether the move, played, leaves the other king attacked by a man other than my king
// (a king stepping next to the other king is no check by any rule of the generators).
bool checks_without_king(board_t* b, int move) {
    int me = b->side_to_move;
    undo_t undo;
    move_do(b, move, &undo);
    int ok = king_square(b, colour_opp(me));
    bool check = false;
    for (const int* p = b->piece_list[me] + 1; *p != NoSquare && !check; p++) {
        int f = *p;
        if ((b->squares[f] & DeltaMask[ok - f + DeltaOffset]) != 0) {
            // This table has a step for knight jumps as well. A knight's step lands on the king at
            // once, so the walk below ends before it starts.
            int step = DeltaIncAll[ok - f + DeltaOffset];
            int s = f + step;
            while (s != ok && b->squares[s] == Empty) s += step;
            check = s == ok;
        }
    }
    int inc = PawnMoveInc[me];
    // Pawns are kept out of the piece list, so their two attacking squares are read directly.
    check = check || b->squares[ok - inc + 1] == PawnMake[me] || b->squares[ok - inc - 1] == PawnMake[me];
    move_undo(b, move, &undo);
    return check;
}

// Goes through a list_t to reuse move_texts. Nothing bounds the copy, so the moves must fit in one
// list.
std::string describe(const moves_t& moves) {
    list_t list;
    list.count = int(moves.size());
    for (int i = 0; i < list.count; i++) list.moves[i] = uint16(moves[i]);
    std::string text;
    for (const std::string& t : move_texts(&list)) text += t + " ";
    return text;
}

class MoveOrder : public ::testing::Test {
protected:
    void SetUp() override { board_tables_init(); }
    // The test framework builds a fresh fixture for each test, so these counts start at zero in
    // both tests.
    int positions = 0, in_check = 0, with_checks = 0;

    // Moves are played on the caller's board and undone, so it comes back as it was.
    void compare(board_t* b, const std::string& fen) {
        positions++;
        list_t list;
        attack_t attack;
        attack_set(&attack, b);
        if (attack.checker_count != 0) {
            in_check++;
            gen_legal_evasions(&list, b, &attack);
            EXPECT_EQ(describe(list_moves(&list)), describe(ref_evasions(b, &attack, true))) << fen;
            list_t legal_list;
            gen_legal_moves(&legal_list, b);
            EXPECT_EQ(describe(list_moves(&legal_list)), describe(list_moves(&list))) << fen;
            gen_pseudo_evasions(&list, b, &attack);
            EXPECT_EQ(describe(list_moves(&list)), describe(ref_evasions(b, &attack, false))) << fen;
            EXPECT_EQ(legal_evasion_exist(b, &attack), !ref_evasions(b, &attack, true).empty()) << fen;
            return;
        }
        gen_moves(&list, b);
        EXPECT_EQ(describe(list_moves(&list)), describe(ref_gen(b, All))) << fen;
        // The legal list is gen_moves' order less the moves that leave the king
        // attacked, and move_is_check agrees with playing each move.
        moves_t legal_expected;
        for (int move : list_moves(&list)) {
            undo_t undo;
            move_do(b, move, &undo);
            bool legal = board_is_legal(b);
            // After the move the opponent is to move, so this asks whether the move gave check.
            bool check = board_is_check(b);
            move_undo(b, move, &undo);
            if (legal) legal_expected.push_back(move);
            // Must follow the undo, because the test takes the position before the move.
            EXPECT_EQ(move_is_check(move, b), check) << fen;
        }
        list_t legal_list;
        gen_legal_moves(&legal_list, b);
        EXPECT_EQ(describe(list_moves(&legal_list)), describe(legal_expected)) << fen;
        gen_captures(&list, b);
        EXPECT_EQ(describe(list_moves(&list)), describe(ref_gen(b, Captures))) << fen;
        gen_quiet_moves(&list, b);
        moves_t quiet = list_moves(&list);
        EXPECT_EQ(describe(quiet), describe(ref_gen(b, Quiet))) << fen;

        gen_quiet_checks(&list, b);
        moves_t checks = list_moves(&list);
        EXPECT_EQ(describe(checks), describe(ref_quiet_checks(b))) << fen;
        // The set: exactly the quiet moves that check (castling included; a castle is
        // tested by the plain attack test, so a king landing next to the other king counts).
        moves_t expected;
        for (int move : quiet) {
            if (move_is_castle(move) ? move_is_check(move, b) : checks_without_king(b, move)) expected.push_back(move);
        }
        if (!expected.empty()) with_checks++;
        // The generator groups its checks by stage while the expected moves follow the quiet list,
        // so both are sorted. Repeats are kept, so a move generated twice still fails.
        std::sort(expected.begin(), expected.end());
        std::sort(checks.begin(), checks.end());
        EXPECT_EQ(describe(checks), describe(expected)) << fen;
    }
};

TEST_F(MoveOrder, GeneratorsAppendInTheirFixedOrder) {
#ifdef VARN_SANITIZED
    // At most 24 positions from each suite entry here, against 320 in the other branch.
    const int games = 2, plies = 12;
#else
    const int games = 8, plies = 40;
#endif
    unsigned seed = 12345;
    for (const std::string& fen : suite_fens()) {
        for (int game = 0; game < games; game++) {
            board_t board;
            board_from_fen(&board, fen.c_str());
            for (int ply = 0; ply < plies; ply++) {
                char text[FenSize];
                board_to_fen(&board, text, FenSize);
                compare(&board, text);
                if (HasFailure()) return;
                list_t legal;
                gen_legal_moves(&legal, &board);
                if (legal.count == 0) break;
                // The seed runs on from game to game, so games from the same start differ. The
                // move is picked from the upper bits because the low bits of such a generator
                // repeat after short cycles.
                seed = seed * 1103515245u + 12345u;
                undo_t undo;
                move_do(&board, legal.moves[(seed >> 16) % unsigned(legal.count)], &undo);
                if (board.halfmove_clock >= 100) break;
            }
        }
    }
    // Guards against a pass that has hardly tested anything: checks and quiet checks must have
    // turned up often enough.
    EXPECT_GT(positions, 1000);
    EXPECT_GT(in_check, 50);
    EXPECT_GT(with_checks, 200);
}

}  // namespace

namespace {

// The men of the colour that attack the square; the lists of the board must be filled.
int attackers(const board_t* b, int to, int colour) {
    int inc = PawnMoveInc[colour], pawn = PawnMake[colour];
    int count = (b->squares[to - inc + 1] == pawn) + (b->squares[to - inc - 1] == pawn);
    // Starts at the king, unlike checks_without_king, so two kings side by side count as an
    // attack.
    for (const int* p = b->piece_list[colour]; *p != NoSquare; p++) {
        int f = *p;
        if ((b->squares[f] & DeltaMask[to - f + DeltaOffset]) == 0) continue;
        int step = DeltaIncAll[to - f + DeltaOffset];
        int s = f + step;
        while (s != to && b->squares[s] == Empty) s += step;
        count += s == to;
    }
    return count;
}

// A pseudo-random set-up position that board_init_list accepts: both kings and up to
// six further men a side (pawns off the last ranks), the side not to move not in
// check and at most two checkers, castling rights and an en-passant square wherever
// the men allow them. Such positions need not be reachable in a game.
bool random_position(unsigned* seed, board_t* b) {
    // Returns 0 to n - 1 and advances the caller's seed, so a rejected position is followed by a
    // different one.
    auto next = [seed](int n) {
        *seed = *seed * 1103515245u + 12345u;
        return int((*seed >> 16) % unsigned(n));
    };
    board_clear(b);
    int* sq = b->squares;
    auto place = [&](int piece) {
        // Retries until a square fits. At most 18 men are ever on the board, so a free square
        // remains even for a pawn, which has 48 to choose from.
        for (;;) {
            int s = SquareFrom64[next(64)];
            if (sq[s] != Empty || (piece_is_pawn(piece) && SquareIsPromote[s])) continue;
            sq[s] = piece;
            return;
        }
    };
    // One time in three a side gets its king and both rooks at home, so that castling comes up
    // often enough.
    if (next(3) == 0) sq[E1] = WhiteKing, sq[H1] = WhiteRook, sq[A1] = WhiteRook;
    if (next(3) == 0) sq[E8] = BlackKing, sq[H8] = BlackRook, sq[A8] = BlackRook;
    // The king is placed at random only if it is not at home yet, which keeps exactly one a side.
    if (sq[E1] != WhiteKing) place(WhiteKing);
    if (sq[E8] != BlackKing) place(BlackKing);
    static const int Kinds[] = {0, 0, 2, 4, 6, 8};  // 12-indices of White's pawn .. queen
    for (int colour = 0; colour < ColourNb; colour++) {
        // Pawns stand twice among the six kinds, so a man is a pawn one time in three. Adding the
        // colour turns White's index into Black's.
        for (int i = next(7); i > 0; i--) place(PieceFrom12[Kinds[next(6)] + colour]);
    }
    b->side_to_move = next(2);
    // A double step just played by the side not to move, when its men allow one.
    int me = b->side_to_move, opp = colour_opp(me);
    int file = FileA + next(8);
    int ep = square_make(file, me == White ? Rank6 : Rank3);
    int pawn_sq = ep ^ 16;
    // For White to move on the d-file this asks for d6 and d7 empty, a black pawn on d5 and a
    // white pawn on c5 or e5, just as a real double step would leave them.
    if (next(2) == 0 && sq[ep] == Empty && sq[ep - PawnMoveInc[opp]] == Empty && sq[pawn_sq] == PawnMake[opp] &&
        (sq[pawn_sq - 1] == PawnMake[me] || sq[pawn_sq + 1] == PawnMake[me])) {
        b->en_passant_square = ep;
    }
    b->castle_flags = 0;
    if (sq[E1] == WhiteKing && sq[H1] == WhiteRook) b->castle_flags |= CastleWhiteKing;
    if (sq[E1] == WhiteKing && sq[A1] == WhiteRook) b->castle_flags |= CastleWhiteQueen;
    if (sq[E8] == BlackKing && sq[H8] == BlackRook) b->castle_flags |= CastleBlackKing;
    if (sq[E8] == BlackKing && sq[A8] == BlackRook) b->castle_flags |= CastleBlackQueen;
    // Lists just good enough for the attack counts (king first, ended by 0).
    for (int colour = 0; colour < ColourNb; colour++) {
        // Slot 0 is kept for the king, wherever the scan meets it. Pawns are left out, as
        // attackers reads them from the squares.
        int n = 1;
        for (int i = 0; i < 64; i++) {
            int s = SquareFrom64[i], piece = sq[s];
            if (piece == Empty || !piece_is_colour(piece, colour) || piece_is_pawn(piece)) continue;
            if (piece_is_king(piece)) {
                b->piece_list[colour][0] = s;
            } else {
                b->piece_list[colour][n++] = s;
            }
        }
        b->piece_list[colour][n] = NoSquare;
    }
    if (attackers(b, king_square(b, opp), me) != 0) return false;
    if (attackers(b, king_square(b, me), opp) > 2) return false;
    b->halfmove_clock = 0;
    board_init_list(b);
    return true;
}

TEST_F(MoveOrder, SetUpPositions) {
#ifdef VARN_SANITIZED
    const int count = 3000;
#else
    const int count = 30000;
#endif
    unsigned seed = 2024;
    int checked = 0;
    // Only accepted positions advance the count, so rejections do not thin out the test.
    for (int done = 0; done < count;) {
        board_t board;
        if (!random_position(&seed, &board)) continue;
        done++;
        char text[FenSize];
        board_to_fen(&board, text, FenSize);
        compare(&board, text);
        if (HasFailure()) return;
        if (!board_is_check(&board)) continue;
        // In check, the legal evasions are every legal move: the pseudo-legal moves
        // but castling (gen_moves lists castling without testing check), played and
        // tested. One exception: an en-passant capture that blocks a slider's check is
        // not an evasion (only a capture of the checking pawn is). No game reaches it:
        // the slider would have been checking before the double step.
        checked++;
        attack_t attack;
        attack_set(&attack, &board);
        list_t all, legal_list;
        gen_moves(&all, &board);
        moves_t expected;
        for (int move : list_moves(&all)) {
            if (move_is_castle(move)) continue;
            if (move_is_en_passant(move) && attack.checker_square[0] != (board.en_passant_square ^ 16)) continue;
            undo_t undo;
            move_do(&board, move, &undo);
            if (board_is_legal(&board)) expected.push_back(move);
            move_undo(&board, move, &undo);
        }
        gen_legal_moves(&legal_list, &board);
        moves_t got = list_moves(&legal_list);
        // The evasion generator and gen_moves use different orders, and compare has already
        // checked the order, so only the sets matter here.
        std::sort(expected.begin(), expected.end());
        std::sort(got.begin(), got.end());
        EXPECT_EQ(describe(got), describe(expected)) << text;
        if (HasFailure()) return;
    }
    // At least one position in twenty must be a check, which is 1500 of 30000 or 150 of 3000.
    EXPECT_GT(checked, count / 20);
}

}  // namespace
