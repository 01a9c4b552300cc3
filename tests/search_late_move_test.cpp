// The late-move scheme of "Varn Extended History Pruning", seen through small positions:
// its reduction table, the full-depth search of a reduced move that beats alpha, the
// move-count pruning at shallow non-PV nodes and its absence at PV nodes and in check, and
// the exchange pruning, the internal iterative reduction and the singular extensions of
// the switch's steps.
// Which moves were searched, and to which depth, is read back from the transposition
// table entries of the children.
//
// Standard input is a pipe with nothing in it, so the searches' polls never read.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/fen.h"
#include "board/value.h"
#include "eval/eval.h"
#include "moves/list.h"
#include "moves/move.h"
#include "moves/move_do.h"
#include "moves/move_legal.h"
#include "moves/pv.h"
#include "search/search.h"
#include "search/search_full.h"
#include "search/search_switch.h"
#include "search/sort.h"
#include "search/threads.h"
#include "search/trans.h"
#include "support/eval_setup.h"
#include "support/fd_capture.h"
#include "support/move_texts.h"
#include "system/option.h"
#include "system/util.h"

namespace {

constexpr int Inf = ValueCheckmate;

class LateMoves : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        util_init();
        eval_setup();
        eval_set_option("Varn Lazy Eval", "false");
        trans_init(Trans);
        option_set("Hash", "4");
        trans_alloc(Trans);
    }
    static void TearDownTestSuite() {
        trans_free(Trans);
        option_set("Varn Extended History Pruning", "false");
        option_set("Varn Late Move Reductions", "true");
        option_set("Varn Late Move Pruning", "true");
        option_set("NullMove Pruning", "Always");
        option_set("Futility Pruning", "true");
    }

    void SetUp() override {
        ASSERT_TRUE(fd_capture_begin(&input, 0));
        clearerr(stdin);
        NumberThreads = 1;
        option_set("Varn Extended History Pruning", "true");
        option_set("Varn History Threshold", "40");
        option_set("Varn Late Move Reductions", "true");
        option_set("Varn Late Move Pruning", "true");
        // The late-move scheme alone: the switch's newer steps (their own tests) reorder
        // the quiet moves the cases below count on.
        option_set("Varn Switch Steps", "0");
        // Neither the null move nor futility pruning: every move the scheme keeps is searched.
        option_set("NullMove Pruning", "Never");
        option_set("Futility Pruning", "false");
        search_clear();
        my_timer_reset(&SearchCurrent[0].clock);
        search_full_settings();
        trans_clear(Trans);
    }
    void TearDown() override {
        fd_capture_end(&input);
        clearerr(stdin);
    }

    // A position with fresh killers and history, an empty table, and every quiet move
    // having cut off half the times it was tried: between the history threshold (40%)
    // and twice it, so that the table's reduction applies unchanged.
    void load(const char* fen) {
        board_from_fen(&board, fen);
        sort_clear(0);
        for (int i = 0; i < HistorySize; i++) {
            HistoryHit[0][i] = 1;
            HistoryTotal[0][i] = 2;
        }
        trans_clear(Trans);
    }
    // Every quiet move cut off every time it was tried: the history pruning keeps them all.
    void history_keeps_every_move() {
        for (int i = 0; i < HistorySize; i++) HistoryHit[0][i] = HistoryTotal[0][i] = 2;
    }

    // The moves in the order the node's iterator hands them out, and their stages.
    std::vector<int> order(std::vector<int>* stages) {
        attack_t attack[1];
        attack_set(attack, &board);
        sort_t sort[1];
        sort_init(sort, &board, attack, 1, NoMove, 0);
        std::vector<int> moves;
        int move;
        while ((move = sort_next(sort, 0)) != NoMove) {
            moves.push_back(move);
            if (stages != nullptr) stages->push_back(sort->filter);
        }
        return moves;
    }
    // The depth of the table entry of the position after the move, -1 when there is none.
    int child_depth(int move) {
        undo_t undo[1];
        move_do(&board, move, undo);
        entry_t* entry;
        int trans_move = 0, depth = 0, bound = 0, value = 0;
        const bool found = trans_retrieve(Trans, &entry, board.position_key, &trans_move, &depth, &bound, &value);
        move_undo(&board, move, undo);
        return found ? depth : -1;
    }
    int node(int alpha, int beta, int depth, int node_type, uint16 pv[]) {
        return search_full_node(&board, alpha, beta, depth, 1, pv, node_type, false, 0);
    }

    int word(const char* text) {
        const int move = move_from_string(text, &board);
        EXPECT_NE(move, NoMove) << text;
        return move;
    }
    std::string text_of(int move) {
        char text[MoveStringSize];
        move_to_string(move, text, MoveStringSize);
        return text;
    }

    fd_capture_t input;
    board_t board;
};

// White to move; Ne3-d5 forks the queen on c7 and the rook on e7 and wins the exchange,
// but the knight's moves come after the king's and the rook's: Nd5 is the 19th quiet move.
const char* const ForkFen = "6k1/p1q1rppp/8/8/8/4N3/PP3PPP/3R2K1 w - - 0 1";
// White to move, nothing to win, no check to give and no passed pawn to push: 21 quiet moves.
const char* const QuietFen = "8/ppp3pk/7p/8/8/8/PPP5/1K1R1N2 w - - 0 1";
// White to move in check from the rook on b7, with nine ways out.
const char* const CheckFen = "7k/1r4pp/R7/4Q3/2NN4/R7/P1P5/1K1R1B2 w - - 0 1";

}  // namespace

// The reductions grow with the logarithms of the depth and of the moves searched before:
// round(ln d ln m / 2) plies outside the PV, ln d ln m / 3 rounded down at PV nodes; depth
// and count beyond the table are held to its last row and column.
TEST_F(LateMoves, ReductionTable) {
    const struct {
        bool pv;
        int depth, moves, plies;
    } cases[] = {
        {false, 3, 2, 0},     {false, 3, 3, 1},  {false, 7, 18, 3}, {true, 7, 18, 1},  {false, 10, 20, 3},
        {true, 10, 20, 2},    {false, 20, 5, 2}, {true, 20, 5, 1},  {true, 4, 4, 0},   {false, 63, 63, 9},
        {true, 63, 63, 5},    {false, 1, 30, 0}, {false, 2, 63, 1}, {false, 0, 10, 0}, {false, 10, 0, 0},
        {false, 100, 200, 9}, {true, 3, 100, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(search_full_reduction(c.pv, c.depth, c.moves), c.plies)
            << (c.pv ? "pv" : "non-pv") << " depth " << c.depth << " moves " << c.moves;
    }
    // Late-move pruning keeps 3 + depth squared moves.
    const int counts[LateMovePruningDepth + 1] = {0, 4, 7, 12, 19};
    for (int depth = 1; depth <= LateMovePruningDepth; depth++) {
        EXPECT_EQ(search_full_late_move_count(depth), counts[depth]) << depth;
    }
}

// A late quiet move is searched first at reduced depth; when that beats alpha it is
// searched again at full depth (its child's table entry has the full depth 6 of a
// depth-7 node). Where it does not beat alpha, the reduced result stands.
TEST_F(LateMoves, ReducedMoveThatBeatsAlphaIsSearchedAgainAtFullDepth) {
    load(ForkFen);
    const int static_value = eval(&board, -Inf, Inf, 0);

    const struct {
        const char* what;
        int node_type, alpha, beta;  // alpha and beta relative to the static evaluation
        bool fork_wins;
        bool table;  // the scheme's reductions by table, or the default one-ply reduction
    } cases[] = {
        {"null window below the fork", NodeCut, 50, 51, true, true},
        {"null window above the fork", NodeCut, 200, 201, false, true},
        {"one-ply reductions, below the fork", NodeCut, 50, 51, true, false},
    };
    for (const auto& c : cases) {
        option_set("Varn Late Move Reductions", c.table ? "true" : "false");
        search_full_settings();
        trans_clear(Trans);
        load(ForkFen);
        std::vector<int> stages;
        const std::vector<int> moves = order(&stages);
        const int fork = word("e3d5");
        size_t fork_index = 0;
        while (fork_index < moves.size() && moves[fork_index] != fork) fork_index++;
        ASSERT_EQ(fork_index, 18u);
        ASSERT_EQ(stages[fork_index], StageQuiet);
        uint16 pv[PvSize];
        const int alpha = static_value + c.alpha;
        const int beta = static_value + c.beta;
        const int value = node(alpha, beta, 7, c.node_type, pv);
        if (c.fork_wins) {
            EXPECT_GT(value, alpha) << c.what;
            EXPECT_LT(value, static_value + 400) << c.what;
            EXPECT_EQ(text_of(pv[0]), "e3d5") << c.what;
            EXPECT_EQ(child_depth(fork), 6) << c.what;
        } else {
            EXPECT_LE(value, alpha) << c.what;
            const int depth = child_depth(fork);
            EXPECT_GE(depth, 1) << c.what;
            EXPECT_LT(depth, 6) << c.what;
        }
        // The first three moves are never reduced; some quiet move between them and the
        // fork was (the rook's check on d8 is not under the table: checks keep their depth
        // there, while the default one-ply rule reduces them like any late move).
        int reduced = 0;
        int shallowest = 6;
        for (size_t i = 0; i < fork_index; i++) {
            const int depth = child_depth(moves[i]);
            if (text_of(moves[i]) == "d1d8" && c.table) {
                EXPECT_GE(depth, 6) << c.what << ": " << text_of(moves[i]);
            } else if (i < 3) {
                EXPECT_EQ(depth, 6) << c.what << ": " << text_of(moves[i]);
            } else {
                EXPECT_GE(depth, 1) << c.what << ": " << text_of(moves[i]);
                EXPECT_LE(depth, 6) << c.what << ": " << text_of(moves[i]);
                if (depth < 6) reduced++;
                if (depth < shallowest) shallowest = depth;
            }
        }
        EXPECT_GT(reduced, 0) << c.what;
        // The table reduces the late moves of a depth-7 node by two plies or more; the
        // default rule by one.
        if (c.table) {
            EXPECT_LT(shallowest, 5) << c.what;
        } else {
            EXPECT_EQ(shallowest, 5) << c.what;
        }
    }
}

// At depth 2 outside the PV, not in check, the quiet moves after the first seven are not
// searched (no table entry for their positions); at a PV node, and for the moves out of
// a check, every move is. Without the switch the history pruning cuts instead, after
// depth + 1 = 3 moves here (every move's history share, 50%, is below its 70%).
TEST_F(LateMoves, MoveCountPruningOnlyOutsidePvAndCheck) {
    const struct {
        const char* what;
        const char* fen;
        bool scheme;
        bool pruning;  // the scheme's move-count pruning half
        int node_type;
        size_t searched;  // moves whose child was searched, the first ones in order
        size_t moves;     // legal moves
        int margin;       // alpha above the static evaluation
    } cases[] = {
        {"non-PV", QuietFen, true, true, NodeCut, 7, 21, 200},
        {"PV", QuietFen, true, true, NodePV, 21, 21, 200},
        {"in check", CheckFen, true, true, NodeCut, 9, 9, 1000},
        {"non-PV, history pruning", QuietFen, false, true, NodeCut, 3, 21, 200},
        {"non-PV, scheme without its pruning", QuietFen, true, false, NodeCut, 3, 21, 200},
    };
    for (const auto& c : cases) {
        option_set("Varn Extended History Pruning", c.scheme ? "true" : "false");
        option_set("Varn Late Move Pruning", c.pruning ? "true" : "false");
        // Far below alpha a shallow node would be razored when the null move is off; in
        // check the null move is never tried, so "Always" only keeps razoring away.
        option_set("NullMove Pruning", c.margin > 250 ? "Always" : "Never");
        search_full_settings();
        load(c.fen);
        const std::vector<int> moves = order(nullptr);
        ASSERT_EQ(moves.size(), c.moves) << c.what;
        const int alpha = eval(&board, -Inf, Inf, 0) + c.margin;
        uint16 pv[PvSize];
        const int value = node(alpha, c.node_type == NodePV ? alpha + 200 : alpha + 1, 2, c.node_type, pv);
        EXPECT_LE(value, alpha) << c.what;
        for (size_t i = 0; i < moves.size(); i++) {
            EXPECT_EQ(child_depth(moves[i]) >= 0, i < c.searched)
                << c.what << ": move " << i << " " << text_of(moves[i]);
        }
    }
}

// The switch's exchange pruning: at depth 2 outside the PV, not in check, a quiet move
// that loses a piece to a pawn (an exchange far below -60 a ply) is not searched (the
// first move always is); every other move is. At a PV node, or with the step's bit clear,
// every move is searched. White's knight on d4 hangs on b5 and f5 (the pawns on a6 and
// g6); no capture, no check, no passed pawn. Every quiet move cut off every time it was
// tried, so the history pruning keeps them all.
TEST_F(LateMoves, ExchangePruningDropsLosingQuietMovesOnlyOutsidePv) {
    const char* const fen = "7k/7p/p5p1/8/3N4/8/PP6/6K1 w - - 0 1";
    const struct {
        const char* what;
        int steps;
        int node_type;
        bool prunes;
    } cases[] = {
        {"non-PV", StepExchangePruning, NodeCut, true},
        {"PV", StepExchangePruning, NodePV, false},
        {"bit clear", 0, NodeCut, false},
    };
    option_set("Varn Late Move Pruning", "false");
    for (const auto& c : cases) {
        option_set("Varn Switch Steps", std::to_string(c.steps).c_str());
        search_full_settings();
        load(fen);
        history_keeps_every_move();
        const std::vector<int> moves = order(nullptr);
        ASSERT_EQ(moves.size(), 17u) << c.what;
        const int alpha = eval(&board, -Inf, Inf, 0) + 200;
        uint16 pv[PvSize];
        const int value = node(alpha, c.node_type == NodePV ? alpha + 200 : alpha + 1, 2, c.node_type, pv);
        EXPECT_LE(value, alpha) << c.what;
        // Both hanging moves come after the first one handed out.
        ASSERT_NE(text_of(moves[0]), "d4b5");
        ASSERT_NE(text_of(moves[0]), "d4f5");
        for (const int move : moves) {
            const std::string text = text_of(move);
            const bool hangs = text == "d4b5" || text == "d4f5";
            EXPECT_EQ(child_depth(move) >= 0, !(c.prunes && hangs)) << c.what << ": " << text;
        }
    }
}

// The switch's internal iterative reduction: a node of depth 4 or more with no table move
// searches its moves a ply shallower; a shallower node, a node with a table move, or the
// step's bit clear, keeps its depth. Read on the first move handed out (the table move
// when there is one), which no late-move rule touches; its child, of depth 3 or less, is
// not reduced in its turn.
TEST_F(LateMoves, IterativeReductionOnlyWithoutTableMove) {
    const struct {
        const char* what;
        int steps;
        int depth;
        bool table_move;
        int child;  // depth of the first move's child
    } cases[] = {
        {"no table move", StepIterativeReduction, 4, false, 2},
        {"table move", StepIterativeReduction, 4, true, 3},
        {"too shallow", StepIterativeReduction, 3, false, 2},
        {"bit clear", 0, 4, false, 3},
    };
    for (const auto& c : cases) {
        option_set("Varn Switch Steps", std::to_string(c.steps).c_str());
        search_full_settings();
        load(QuietFen);
        const std::vector<int> moves = order(nullptr);
        int first = moves[0];
        if (c.table_move) {
            // A move from the back of the list, known only as a move (no usable bound).
            first = moves.back();
            trans_store(Trans, board.position_key, first, 0, BoundUpper, 0);
        }
        const int alpha = eval(&board, -Inf, Inf, 0) + 200;
        uint16 pv[PvSize];
        node(alpha, alpha + 1, c.depth, NodeCut, pv);
        EXPECT_EQ(child_depth(first), c.child) << c.what << ": " << text_of(first);
    }
}

// The switch's singular extensions, on a black queen that white's knights can take. With
// one knight on it, the table's capture is the only move that keeps the table's lower
// bound: it is searched at the node's depth, not a ply less. With two, the other capture
// holds the bound too: no extension; and when that bound already beats beta the node
// fails high at the lowered bound without searching the table move (multi-cut). The
// table move's entry is deep enough for the test but not for a cut-off where it must not
// cut (a lower bound below beta, or a depth short of the node's).
TEST_F(LateMoves, SingularExtensionOnlyForTheOneGoodMove) {
    const char* const one = "6k1/pp3ppp/8/3q4/8/2N5/PP3PPP/6K1 w - - 0 1";
    const char* const two = "6k1/pp3ppp/8/3q4/8/2N1N3/PP3PPP/6K1 w - - 0 1";
    const struct {
        const char* what;
        const char* fen;
        int steps;
        int table_depth;
        int beta_above;  // beta less the table's bound
        int child;       // depth of the capture's child, -1 when it was not searched
    } cases[] = {
        {"one good move", one, StepSingularExtension, 8, 50, 8},
        {"bit clear", one, 0, 8, 50, 7},
        {"two good moves", two, StepSingularExtension, 8, 50, 7},
        {"two good moves, bound beats beta", two, StepSingularExtension, 6, -100, -1},
    };
    option_set("Varn Late Move Pruning", "false");
    for (const auto& c : cases) {
        option_set("Varn Switch Steps", std::to_string(c.steps).c_str());
        search_full_settings();
        load(c.fen);
        // No reply is left out of the search that asks about the other moves.
        history_keeps_every_move();
        const int capture = word("c3d5");
        undo_t undo[1];
        move_do(&board, capture, undo);
        // Well below what the capture is worth, far above every other move.
        const int bound = -eval(&board, -Inf, Inf, 0) - 100;
        move_undo(&board, capture, undo);
        trans_store(Trans, board.position_key, capture, c.table_depth, BoundLower, bound);
        const int beta = bound + c.beta_above;
        uint16 pv[PvSize];
        const int value = node(beta - 1, beta, 8, NodeCut, pv);
        if (c.child < 0) {
            EXPECT_EQ(value, bound - SingularMargin * 8) << c.what;
        }
        EXPECT_EQ(child_depth(capture), c.child) << c.what;
    }
}
