// Move ordering: the staged iterators of the node and quiescence searches, the sort
// values of whole lists, capture ordering and the screen of losing captures, and the
// killer and history tables with their halving.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "board/attack.h"
#include "board/fen.h"
#include "board/piece.h"
#include "board/square.h"
#include "board/value.h"
#include "moves/list.h"
#include "moves/move.h"
#include "moves/move_do.h"
#include "moves/move_gen.h"
#include "moves/move_legal.h"
#include "moves/see.h"
#include "search/sort.h"
#include "support/board_tables.h"
#include "support/move_texts.h"

namespace {

typedef std::vector<std::string> texts_t;

// Not in check: knight c3 wins the queen (MVV/LVA 28) and the bishop (16); both
// captures on d5 lose (the knight to c6xd5, the rook to c6xd5); Kb1 is pseudo-legal
// but walks into the queen's diagonal.
const char* const QuietFen = "k7/8/2p5/3p4/b3q3/2N5/8/K2R4 w - - 0 1";
// In check from the rook e4 (defended by f5): Nxe4 wins, Qxe4 loses, Ne2 interposes,
// the king has d1, d2, f1 and f2 (e2 stays on the rook's file).
const char* const CheckFen = "7k/8/8/5p2/Q3r3/2N5/8/4K3 w - - 0 1";
// Quiescence captures: axb8=Q (MVV/LVA 11), Qxb3 (7) wins the loose knight, a8=Q (-1)
// is safe; the under-promotions are left out and Qxd5 loses; of the quiet checks only
// Qh5 is safe (Qd4+ and Qa1+ stand on the knight's squares).
const char* const QsFen = "1n5k/P7/4p3/3p4/8/1n6/8/3QK3 w - - 0 1";

std::string text_of(int move) {
    char text[MoveStringSize];
    move_to_string(move, text, sizeof(text));
    return text;
}

// The move word of a text in the position, legal or not (killers and table moves come
// from other positions).
int word(const board_t* board, const char* text) {
    const int move = move_from_string(text, board);
    EXPECT_NE(move, NoMove) << text;
    return move;
}

void set_killers(const board_t* board, int height, const char* k1, const char* k2) {
    Killers[0][height][0] = uint16(k1 != nullptr ? word(board, k1) : NoMove);
    Killers[0][height][1] = uint16(k2 != nullptr ? word(board, k2) : NoMove);
}

struct walk_t {
    texts_t moves;
    std::vector<int> scores;
};

// Every move of the node iterator with its move_score.
walk_t walk_node(board_t* board, int hash_move, int height = 0) {
    attack_t attack[1];
    attack_set(attack, board);
    sort_t sort[1];
    sort_init(sort, board, attack, height, hash_move, 0);
    walk_t walk;
    int move;
    while ((move = sort_next(sort, 0)) != NoMove) {
        walk.moves.push_back(text_of(move));
        walk.scores.push_back(sort->move_score);
        if (walk.moves.size() > 300) break;  // a runaway iterator
    }
    EXPECT_EQ(sort_next(sort, 0), NoMove);  // stays exhausted
    return walk;
}

texts_t walk_qs(board_t* board, bool checks) {
    attack_t attack[1];
    attack_set(attack, board);
    sort_t sort[1];
    sort_init_qs(sort, board, attack, checks);
    texts_t moves;
    int move;
    while ((move = sort_next_qs(sort)) != NoMove) {
        moves.push_back(text_of(move));
        if (moves.size() > 300) break;
    }
    return moves;
}

texts_t legal_texts(board_t* board) {
    list_t list;
    gen_legal_moves(&list, board);
    texts_t texts = move_texts(&list);
    std::sort(texts.begin(), texts.end());
    return texts;
}

// The iterator hands out exactly the legal moves, each once.
void expect_legal_permutation(board_t* board, const texts_t& moves, const std::string& what) {
    texts_t sorted = moves;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, legal_texts(board)) << what;
}

texts_t prefix(const texts_t& moves, size_t n) {
    return texts_t(moves.begin(), moves.begin() + std::min(n, moves.size()));
}
texts_t suffix(const texts_t& moves, size_t n) { return texts_t(moves.end() - std::min(n, moves.size()), moves.end()); }

class Sort : public ::testing::Test {
protected:
    void SetUp() override {
        board_tables_init();
        sort_clear(0);
        sort_clear(1);
    }
    void load(const char* fen) { board_from_fen(&board, fen); }
    int index(const char* text) { return history_index(word(&board, text), &board); }
    board_t board;
};

TEST_F(Sort, ResetClearsKillersAndHistoryOfTheThreadOnly) {
    for (int t : {0, 1}) {
        for (int h = 0; h < 256; h++) Killers[t][h][0] = Killers[t][h][1] = uint16(0x123 + h);
        for (int i = 0; i < HistorySize; i++) {
            HistoryScore[t][i] = uint16(7 + i);
            HistoryHit[t][i] = uint16(3 + i);
            HistoryTotal[t][i] = uint16(9 + i);
        }
    }
    sort_clear(0);
    for (int h = 0; h < 256; h++) {
        EXPECT_EQ(Killers[0][h][0], NoMove) << h;
        EXPECT_EQ(Killers[0][h][1], NoMove) << h;
    }
    for (int i = 0; i < HistorySize; i++) {
        EXPECT_EQ(HistoryScore[0][i], 0) << i;
        EXPECT_EQ(HistoryHit[0][i], 1) << i;
        EXPECT_EQ(HistoryTotal[0][i], 1) << i;
    }
    EXPECT_EQ(Killers[1][200][1], 0x123 + 200);
    EXPECT_EQ(HistoryScore[1][HistorySize - 1], 7 + HistorySize - 1);
    EXPECT_EQ(HistoryTotal[1][0], 9);
}

TEST_F(Sort, MvvLvaValues) {
    const struct {
        const char* fen;
        const char* move;
        int value;
    } cases[] = {
        {"4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1", "e4d5", 29},   // pawn takes queen
        {"4k3/8/8/3p4/8/8/8/3QK3 w - - 0 1", "d1d5", 1},     // queen takes pawn
        {QuietFen, "c3e4", 28},                              // knight takes queen
        {QuietFen, "c3a4", 16},                              // knight takes bishop
        {QuietFen, "d1d5", 2},                               // rook takes pawn
        {"4k3/8/8/8/8/8/3n4/4K3 w - - 0 1", "e1d2", 6},      // king takes knight
        {"4k3/8/8/3p4/4Q3/8/8/4K3 b - - 0 1", "d5e4", 29},   // Black's pawn takes the queen
        {"4k3/2p5/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 5},  // en passant
        {"7k/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8q", -1},
        {"7k/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8r", -2},
        {"7k/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8b", -3},
        {"7k/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8n", -4},
        {"1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7b8q", 23},  // a capture that promotes counts the victim
        {"1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7b8n", 23},
    };
    for (const auto& c : cases) {
        load(c.fen);
        EXPECT_EQ(move_mvv_lva(word(&board, c.move), &board), c.value) << c.fen << " " << c.move;
    }
}

TEST_F(Sort, CaptureIsGood) {
    const struct {
        const char* fen;
        const char* move;
        bool good;
    } cases[] = {
        {"4k3/2p5/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", true},  // en passant
        {"7k/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8n", false},      // a safe under-promotion
        {"7k/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8r", false},
        {"7k/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8b", false},
        {"7k/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8q", true},         // safe queen promotion
        {"8/Pk6/8/8/8/8/8/4K3 w - - 0 1", "a7a8q", false},        // the king takes the new queen
        {"1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7b8q", true},      // capture and promotion
        {"1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7b8n", false},     // ... but not as an under-promotion
        {"4k3/8/2p5/3n4/4P3/8/8/4K3 w - - 0 1", "e4d5", true},    // bigger victim, defended
        {"4k3/8/2p5/3b4/8/4N3/8/4K3 w - - 0 1", "e3d5", true},    // knight takes a defended bishop
        {"3rk3/8/8/3r4/8/8/8/3RK3 w - - 0 1", "d1d5", true},      // rook takes a defended rook
        {"4k3/8/8/3p4/8/8/8/3QK3 w - - 0 1", "d1d5", true},       // smaller victim, undefended
        {"4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1", "d1d5", false},    // smaller victim, defended
        {"4k3/8/2p5/3p4/8/8/1B6/3QK3 w - - 0 1", "b2d5", false},  // a pawn guard, however many attackers
        {"4k3/8/8/8/8/8/3p4/R1n1K3 w - - 0 1", "a1c1", false},    // the guard recaptures and promotes
        {"4k3/8/2p5/3b4/8/8/8/3RK3 w - - 0 1", "d1d5", false},    // rook takes a bishop a pawn guards
        {QuietFen, "c3d5", false},
        {QuietFen, "d1d5", false},
        {QuietFen, "c3e4", true},
    };
    for (const auto& c : cases) {
        load(c.fen);
        EXPECT_EQ(capture_is_good(word(&board, c.move), &board), c.good) << c.fen << " " << c.move;
    }
}

// The screen's answer is its rule, also where a shortcut decides it before the exchange is
// evaluated: every capture and promotion of every position up to three plies from the perft
// suite's positions (out of check), against the rule written out with see_move.
TEST_F(Sort, CaptureIsGoodFollowsItsRuleOverTheSuite) {
    std::ifstream file(VARN_TEST_DATA "/perft.epd");
    std::string line;
    int checked = 0;
    auto check_all = [&](board_t* position) {
        list_t captures;
        gen_captures(&captures, position);
        for (int i = 0; i < captures.count; i++) {
            const int move = captures.moves[i];
            const int victim = position->squares[move_to(move)];
            bool expected;
            if (move_is_en_passant(move)) {
                expected = true;
            } else if (move_is_under_promote(move)) {
                expected = false;
            } else if (victim != Empty && (move_is_promote(move) ||
                                           ValuePiece[victim] >= ValuePiece[position->squares[move_from(move)]])) {
                expected = true;
            } else {
                expected = see_move(move, position) >= 0;
            }
            ASSERT_EQ(capture_is_good(move, position), expected) << text_of(move);
            checked++;
        }
    };
    std::function<void(int)> walk = [&](int plies) {
        if (!board_is_check(&board)) check_all(&board);
        if (plies == 0) return;
        list_t moves;
        gen_legal_moves(&moves, &board);
        for (int i = 0; i < moves.count; i++) {
            undo_t undo;
            move_do(&board, moves.moves[i], &undo);
            walk(plies - 1);
            move_undo(&board, moves.moves[i], &undo);
        }
    };
    while (std::getline(file, line)) {
        if (line.empty()) continue;
        load(line.substr(0, line.find(" ;")).c_str());
        walk(3);
    }
    EXPECT_GT(checked, 1000000);
}

// The node iterator of sort_init_quiet_unscreened hands out the same moves with the same
// scores as sort_init's, plus the illegal quiet moves, which sort_move_is_legal alone refuses.
TEST_F(Sort, UnscreenedQuietMovesAreTheScreenedOnesPlusTheIllegal) {
    for (int i = 0; i < HistorySize; i++) {
        HistoryScore[0][i] = uint16((i * 37) % 101);
        HistoryHit[0][i] = uint16(1 + (i * 13) % 7);
        HistoryTotal[0][i] = uint16(8 + (i * 5) % 11);
    }
    std::ifstream file(VARN_TEST_DATA "/perft.epd");
    std::string line;
    int nodes = 0, refused = 0;
    auto compare = [&]() {
        list_t legal;
        gen_legal_moves(&legal, &board);
        const int hash_move = legal.count > 0 ? legal.moves[legal.count / 2] : NoMove;
        const walk_t screened = walk_node(&board, hash_move, 3);
        attack_t attack[1];
        attack_set(attack, &board);
        sort_t sort[1];
        sort_init_quiet_unscreened(sort, &board, attack, 3, hash_move, 0);
        walk_t unscreened;
        int move;
        while ((move = sort_next(sort, 0)) != NoMove) {
            if (!sort_move_is_legal(sort, move)) {
                ASSERT_EQ(sort->filter, StageQuiet);
                ASSERT_FALSE(pseudo_is_legal(move, &board));
                refused++;
                continue;
            }
            unscreened.moves.push_back(text_of(move));
            unscreened.scores.push_back(sort->move_score);
            ASSERT_LT(unscreened.moves.size(), 300u);
        }
        ASSERT_EQ(unscreened.moves, screened.moves);
        ASSERT_EQ(unscreened.scores, screened.scores);
        nodes++;
    };
    while (std::getline(file, line)) {
        if (line.empty()) continue;
        load(line.substr(0, line.find(" ;")).c_str());
        list_t moves;
        gen_legal_moves(&moves, &board);
        compare();
        for (int i = 0; i < moves.count; i++) {
            undo_t undo;
            move_do(&board, moves.moves[i], &undo);
            compare();
            move_undo(&board, moves.moves[i], &undo);
        }
    }
    EXPECT_GT(nodes, 1000);
    EXPECT_GT(refused, 100);
}

// Table move, winning captures by MVV/LVA, killer 1, killer 2, quiet moves by history
// (the rest in generator order), losing captures in the order they were put aside.
TEST_F(Sort, StagesOutOfCheck) {
    load(QuietFen);
    const int height = 5;
    set_killers(&board, height, "c3b5", "a1b2");
    HistoryScore[0][index("d1g1")] = 50;
    HistoryScore[0][index("c3a2")] = 20;
    HistoryHit[0][index("d1g1")] = 3;
    HistoryTotal[0][index("d1g1")] = 7;
    HistoryHit[0][index("a1b2")] = 1;  // a killer's statistics do not show in its score
    HistoryTotal[0][index("a1b2")] = 3;
    HistoryTotal[0][index("d1d4")] = 5;  // nor the table move's

    const walk_t walk = walk_node(&board, word(&board, "d1d4"), height);
    expect_legal_permutation(&board, walk.moves, "stages");

    texts_t expected = {"d1d4", "c3e4", "c3a4", "c3b5", "a1b2", "d1g1", "c3a2"};
    // The quiet moves left, all with history 0, in the order the generator lists them.
    list_t quiet;
    gen_quiet_moves(&quiet, &board);
    for (const std::string& m : move_texts(&quiet)) {
        if (m == "d1d4" || m == "c3b5" || m == "a1b2" || m == "d1g1" || m == "c3a2" || m == "a1b1") continue;
        expected.push_back(m);
    }
    expected.push_back("c3d5");
    expected.push_back("d1d5");
    EXPECT_EQ(walk.moves, expected);

    ASSERT_EQ(walk.scores.size(), walk.moves.size());
    for (size_t i = 0; i < walk.moves.size(); i++) {
        const int want = walk.moves[i] == "d1g1" ? 3 * 16384 / 7 : 16384;  // 7021
        EXPECT_EQ(walk.scores[i], want) << walk.moves[i];
    }
}

TEST_F(Sort, QuietMovesEqualInHistoryKeepGeneratorOrder) {
    load(QuietFen);
    list_t quiet;
    gen_quiet_moves(&quiet, &board);
    const texts_t generated = move_texts(&quiet);
    // The last two quiet moves the generator lists get the same score: they must come
    // first, in their generator order.
    ASSERT_GE(generated.size(), 3u);
    const std::string a = generated[generated.size() - 2];
    const std::string b = generated[generated.size() - 1];
    HistoryScore[0][index(a.c_str())] = 300;
    HistoryScore[0][index(b.c_str())] = 300;
    const walk_t walk = walk_node(&board, NoMove);
    // captures c3e4, c3a4, then the quiet stage
    ASSERT_GE(walk.moves.size(), 4u);
    EXPECT_EQ(walk.moves[2], a);
    EXPECT_EQ(walk.moves[3], b);
}

// An untrusted table move is tried first when it is legal here, and never twice.
TEST_F(Sort, TableMoveScreenedAndNeverRepeated) {
    const struct {
        const char* hash;
        const char* first;  // first move handed out
        texts_t last;       // the end of the sequence
    } cases[] = {
        {"c3d5", "c3d5", {"d1d5"}},          // a losing capture as table move
        {"c3a4", "c3a4", {"c3d5", "d1d5"}},  // a winning capture
        {"c3b5", "c3b5", {"c3d5", "d1d5"}},  // the killer
        {"a1b1", "c3e4", {"c3d5", "d1d5"}},  // pseudo-legal, illegal: skipped
        {"e2e4", "c3e4", {"c3d5", "d1d5"}},  // no man on e2
        {"d1a1", "c3e4", {"c3d5", "d1d5"}},  // onto its own king
        {"c3c5", "c3e4", {"c3d5", "d1d5"}},  // not a knight move
        {"a1c1", "c3e4", {"c3d5", "d1d5"}},  // a king's two-step without the castle kind
    };
    for (const auto& c : cases) {
        load(QuietFen);
        sort_clear(0);
        set_killers(&board, 0, "c3b5", nullptr);
        const walk_t walk = walk_node(&board, word(&board, c.hash));
        expect_legal_permutation(&board, walk.moves, c.hash);
        ASSERT_FALSE(walk.moves.empty());
        EXPECT_EQ(walk.moves[0], c.first) << c.hash;
        EXPECT_EQ(suffix(walk.moves, c.last.size()), c.last) << c.hash;
    }
}

// Killers are tried only when they are legal quiet moves here; a killer that captures
// here comes with the captures.
TEST_F(Sort, KillerScreen) {
    const struct {
        const char* what;
        const char* k1;
        const char* k2;
        const char* hash;
        texts_t start;
        texts_t last;
    } cases[] = {
        {"both", "c3b5", "a1b2", nullptr, {"c3e4", "c3a4", "c3b5", "a1b2"}, {"c3d5", "d1d5"}},
        {"second only", nullptr, "a1b2", nullptr, {"c3e4", "c3a4", "a1b2"}, {"c3d5", "d1d5"}},
        {"winning capture", "c3a4", "a1b2", nullptr, {"c3e4", "c3a4", "a1b2"}, {"c3d5", "d1d5"}},
        {"losing capture", "d1d5", "a1b2", nullptr, {"c3e4", "c3a4", "a1b2"}, {"c3d5", "d1d5"}},
        {"illegal", "a1b1", "a1b2", nullptr, {"c3e4", "c3a4", "a1b2"}, {"c3d5", "d1d5"}},
        {"no such man", "e2e4", "a1b2", nullptr, {"c3e4", "c3a4", "a1b2"}, {"c3d5", "d1d5"}},
        {"a rook move", "d1d2", "a1b2", nullptr, {"c3e4", "c3a4", "d1d2", "a1b2"}, {"c3d5", "d1d5"}},
        {"table move", "c3b5", "a1b2", "c3b5", {"c3b5", "c3e4", "c3a4", "a1b2"}, {"c3d5", "d1d5"}},
    };
    for (const auto& c : cases) {
        load(QuietFen);
        sort_clear(0);
        set_killers(&board, 3, c.k1, c.k2);
        const walk_t walk = walk_node(&board, c.hash != nullptr ? word(&board, c.hash) : NoMove, 3);
        expect_legal_permutation(&board, walk.moves, c.what);
        EXPECT_EQ(prefix(walk.moves, c.start.size()), c.start) << c.what;
        EXPECT_EQ(suffix(walk.moves, c.last.size()), c.last) << c.what;
    }
}

// A killer stored as a promotion where the pawn does not stand is not quiet-pseudo.
TEST_F(Sort, KillerWithAPromotionKindIsSkipped) {
    load(QuietFen);
    Killers[0][0][0] = uint16(word(&board, "d1d4") | MovePromoteQueen);
    const walk_t walk = walk_node(&board, NoMove);
    expect_legal_permutation(&board, walk.moves, "promotion killer");
}

TEST_F(Sort, EvasionsInCheck) {
    load(CheckFen);
    set_killers(&board, 2, "c3e2", "e1d1");
    HistoryScore[0][index("e1d2")] = 100;
    HistoryHit[0][index("e1d2")] = 1;
    HistoryTotal[0][index("e1d2")] = 4;  // evasions are not the quiet stage: score stays 16384
    const walk_t walk = walk_node(&board, word(&board, "e1f2"), 2);
    EXPECT_EQ(walk.moves, (texts_t{"e1f2", "c3e4", "c3e2", "e1d1", "e1d2", "e1f1", "a4e4"}));
    for (size_t i = 0; i < walk.scores.size(); i++) EXPECT_EQ(walk.scores[i], 16384) << walk.moves[i];
}

TEST_F(Sort, EvasionsWithoutTableMoveOrKillers) {
    load(CheckFen);
    const walk_t walk = walk_node(&board, word(&board, "a1a2"));  // not a move here
    expect_legal_permutation(&board, walk.moves, "evasions");
    ASSERT_EQ(walk.moves.size(), 7u);
    EXPECT_EQ(walk.moves[0], "c3e4");
    EXPECT_EQ(walk.moves[6], "a4e4");
}

TEST_F(Sort, NoteMovesValues) {
    load(QuietFen);
    set_killers(&board, 7, "c3b5", "a1b2");
    HistoryScore[0][index("d1g1")] = 321;
    list_t list;
    gen_legal_moves(&list, &board);
    note_moves(&list, &board, 7, word(&board, "d1d4"), 0);
    const struct {
        const char* move;
        int value;
    } cases[] = {
        {"d1d4", 32766}, {"c3e4", 28 + 4000}, {"c3a4", 16 + 4000},   {"c3d5", 4 - 28000}, {"d1d5", 2 - 28000},
        {"c3b5", 4},     {"a1b2", 2},         {"d1g1", 321 - 24000}, {"d1h1", -24000},    {"a1a2", -24000},
    };
    for (const auto& c : cases) {
        bool found = false;
        for (int i = 0; i < list.count; i++) {
            if (text_of(list.moves[i]) != c.move) continue;
            found = true;
            EXPECT_EQ(list.values[i], c.value) << c.move;
        }
        EXPECT_TRUE(found) << c.move;
    }
}

TEST_F(Sort, NoteMovesLeavesASingleMoveAlone) {
    load(CheckFen);
    list_t list;
    list_clear(&list);
    list_add(&list, word(&board, "c3e4"));
    list.values[0] = 1234;
    note_moves(&list, &board, 0, NoMove, 0);
    EXPECT_EQ(list.values[0], 1234);
    list_clear(&list);
    note_moves(&list, &board, 0, NoMove, 0);
    EXPECT_EQ(list.count, 0);
}

TEST_F(Sort, QuiescenceInCheckTriesEveryEvasionTacticalFirst) {
    load(CheckFen);
    for (bool checks : {false, true}) {
        const texts_t moves = walk_qs(&board, checks);
        expect_legal_permutation(&board, moves, "qs evasions");
        ASSERT_EQ(moves.size(), 7u);
        EXPECT_EQ(prefix(moves, 2), (texts_t{"c3e4", "a4e4"}));  // the losing capture is kept in check
    }
}

TEST_F(Sort, QuiescenceCapturesAndChecks) {
    const struct {
        const char* fen;
        bool checks;
        texts_t moves;
    } cases[] = {
        {QsFen, false, {"a7b8q", "d1b3", "a7a8q"}},
        {QsFen, true, {"a7b8q", "d1b3", "a7a8q", "d1h5"}},
        {"7k/P7/8/8/8/8/8/4K3 w - - 0 1", false, {"a7a8q"}},  // a safe queen promotion, no under-promotion
        {"8/Pk6/8/8/8/8/8/4K3 w - - 0 1", false, {}},         // the king takes the new queen
        {"4k3/2p5/8/3pP3/8/8/8/4K3 w - d6 0 1", false, {"e5d6"}},
        // Black: Qxh4 and Qxb6 win a loose rook and knight, Qxd4 loses to exd4 or cxd4.
        {"3qk3/8/1N6/8/3P3R/2P1P3/8/4K3 b - - 0 1", false, {"d8h4", "d8b6"}},
    };
    for (const auto& c : cases) {
        load(c.fen);
        EXPECT_EQ(walk_qs(&board, c.checks), c.moves) << c.fen << (c.checks ? " checks" : "");
    }
}

TEST_F(Sort, GoodMoveKillersAndHistory) {
    load(QuietFen);
    const int a = word(&board, "c3b5");
    const int b = word(&board, "d1g1");
    const int capture = word(&board, "c3e4");
    const int ia = history_index(a, &board);
    const int ib = history_index(b, &board);

    good_move(capture, &board, 5, 4, 0);  // tactical: nothing changes
    EXPECT_EQ(Killers[0][4][0], NoMove);
    EXPECT_EQ(HistoryScore[0][history_index(capture, &board)], 0);

    good_move(a, &board, 3, 4, 0);
    EXPECT_EQ(Killers[0][4][0], a);
    EXPECT_EQ(Killers[0][4][1], NoMove);
    EXPECT_EQ(HistoryScore[0][ia], 9);

    good_move(b, &board, 2, 4, 0);
    EXPECT_EQ(Killers[0][4][0], b);
    EXPECT_EQ(Killers[0][4][1], a);
    EXPECT_EQ(HistoryScore[0][ib], 4);

    good_move(b, &board, 4, 4, 0);  // already killer 1: slots unchanged
    EXPECT_EQ(Killers[0][4][0], b);
    EXPECT_EQ(Killers[0][4][1], a);
    EXPECT_EQ(HistoryScore[0][ib], 4 + 16);

    good_move(a, &board, 1, 4, 0);
    EXPECT_EQ(Killers[0][4][0], a);
    EXPECT_EQ(Killers[0][4][1], b);
    EXPECT_EQ(HistoryScore[0][ia], 10);

    // Other heights and the other thread are untouched.
    EXPECT_EQ(Killers[0][3][0], NoMove);
    EXPECT_EQ(Killers[0][5][0], NoMove);
    EXPECT_EQ(Killers[1][4][0], NoMove);
    EXPECT_EQ(HistoryScore[1][ia], 0);
}

TEST_F(Sort, HistoryIndexIsMoverAndDestination) {
    board_from_fen(&board, StartFen);
    EXPECT_EQ(history_index(word(&board, "g1f3"), &board), WhiteKnight12 * 64 + 21);
    EXPECT_EQ(history_index(word(&board, "e2e4"), &board), WhitePawn12 * 64 + 28);
    board_from_fen(&board, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    EXPECT_EQ(history_index(word(&board, "e7e5"), &board), BlackPawn12 * 64 + 36);
    EXPECT_EQ(history_index(word(&board, "b8c6"), &board), BlackKnight12 * 64 + 42);

    // good_move adds depth squared to exactly that entry.
    const int move = word(&board, "b8c6");
    good_move(move, &board, 6, 0, 0);
    for (int i = 0; i < HistorySize; i++) {
        EXPECT_EQ(HistoryScore[0][i], i == BlackKnight12 * 64 + 42 ? 36 : 0) << i;
    }
}

TEST_F(Sort, GoodMoveHalvesTheTableAtTheLimit) {
    load(QuietFen);
    const int move = word(&board, "c3b5");
    const int at = history_index(move, &board);
    const int other = history_index(word(&board, "d1g1"), &board);
    const int third = history_index(word(&board, "a1a2"), &board);

    HistoryScore[0][at] = 16384 - 10;
    HistoryScore[0][other] = 7;
    HistoryScore[1][other] = 7;
    good_move(move, &board, 3, 0, 0);  // 16383: just below
    EXPECT_EQ(HistoryScore[0][at], 16383);
    EXPECT_EQ(HistoryScore[0][other], 7);

    HistoryScore[0][at] = 16384 - 9;
    HistoryScore[0][third] = 1;
    good_move(move, &board, 3, 0, 0);  // reaches 16384: every entry (e + 1) / 2
    EXPECT_EQ(HistoryScore[0][at], 8192);
    EXPECT_EQ(HistoryScore[0][other], 4);
    EXPECT_EQ(HistoryScore[0][third], 1);
    EXPECT_EQ(HistoryScore[0][0], 0);
    EXPECT_EQ(HistoryScore[1][other], 7);  // thread 1's table is its own

    HistoryScore[0][at] = 16000;
    good_move(move, &board, 30, 0, 0);  // 16900: above the limit also halves
    EXPECT_EQ(HistoryScore[0][at], 8450);
    EXPECT_EQ(HistoryScore[0][other], 2);
}

TEST_F(Sort, HistoryHitAndTotal) {
    load(QuietFen);
    const int move = word(&board, "d1g1");
    const int capture = word(&board, "c3e4");
    const int i = history_index(move, &board);
    const int ic = history_index(capture, &board);

    history_good(move, &board, 0);
    EXPECT_EQ(HistoryHit[0][i], 2);
    EXPECT_EQ(HistoryTotal[0][i], 2);
    history_bad(move, &board, 0);
    history_bad(move, &board, 0);
    EXPECT_EQ(HistoryHit[0][i], 2);
    EXPECT_EQ(HistoryTotal[0][i], 4);

    history_good(capture, &board, 0);  // tactical moves keep no statistics
    history_bad(capture, &board, 0);
    EXPECT_EQ(HistoryHit[0][ic], 1);
    EXPECT_EQ(HistoryTotal[0][ic], 1);

    // The quiet stage shows the ratio on the 16384 scale.
    const walk_t walk = walk_node(&board, NoMove);
    const auto at = std::find(walk.moves.begin(), walk.moves.end(), "d1g1");
    ASSERT_NE(at, walk.moves.end());
    EXPECT_EQ(walk.scores[size_t(at - walk.moves.begin())], 8192);

    EXPECT_EQ(HistoryHit[1][i], 1);  // thread 1 untouched
    EXPECT_EQ(HistoryTotal[1][i], 1);
}

TEST_F(Sort, HistoryStatisticsHalveWhenTheTotalReachesTheLimit) {
    load(QuietFen);
    const int move = word(&board, "d1g1");
    const int i = history_index(move, &board);
    const struct {
        bool good;
        int hit, total;  // before
        int hit_after, total_after;
    } cases[] = {
        {false, 100, 16382, 100, 16383},  // below the limit
        {false, 100, 16383, 50, 8192},    // total reaches 16384: (v + 1) / 2
        {false, 101, 16383, 51, 8192},    {true, 16382, 16383, 8192, 8192},
        {true, 4000, 16382, 4001, 16383}, {true, 0, 16383, 1, 8192},
    };
    for (const auto& c : cases) {
        HistoryHit[0][i] = uint16(c.hit);
        HistoryTotal[0][i] = uint16(c.total);
        if (c.good) {
            history_good(move, &board, 0);
        } else {
            history_bad(move, &board, 0);
        }
        EXPECT_EQ(HistoryHit[0][i], c.hit_after) << c.good << " " << c.hit << "/" << c.total;
        EXPECT_EQ(HistoryTotal[0][i], c.total_after) << c.good << " " << c.hit << "/" << c.total;
    }
}

TEST_F(Sort, MoveScoreOfAQuietMoveNeverTried) {
    load(QuietFen);
    const walk_t walk = walk_node(&board, NoMove);
    for (size_t k = 0; k < walk.moves.size(); k++) EXPECT_EQ(walk.scores[k], 16384) << walk.moves[k];
}

}  // namespace
