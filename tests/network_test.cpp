// The network evaluation in-process: the built-in network, the file checks, the lazy
// accumulators against a fresh computation after every make, null move and unmake of
// random games (both castling rules, en passant, promotions with and without capture),
// the AVX2 and portable paths against each other, colour symmetry, and the evaluation
// with the network on (its cache, its draw scales).

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/value.h"
#include "eval/eval.h"
#include "eval/network.h"
#include "eval/network_acc.h"
#include "eval/network_builtin.h"
#include "eval/network_kernel.h"
#include "moves/list.h"
#include "moves/move.h"
#include "moves/move_do.h"
#include "moves/move_legal.h"
#include "support/eval_setup.h"
#include "support/network_files.h"
#include "system/option.h"
#include "system/thread_count.h"

namespace {

// Standard positions rich in castles, en passant (d6 at once) and promotions with and
// without capture, and the start position.
const char* const StandardStarts[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/1P4P1/8/3pP3/8/8/1p4p1/R3K2R w KQkq d6 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "4k3/PPPP4/8/8/8/8/5ppp/K7 b - - 0 1",
};

// Chess960 positions: the king castles onto its own rook's square (f1 and g1: king to
// g1, rook to f1), castles without moving (g1, h1), and long castles from the b-file.
const char* const Chess960Starts[] = {
    "1r3kr1/P6P/8/2pP4/8/8/p6p/1R3KR1 w GBgb c6 0 1",
    "r5kr/pp3ppp/8/8/8/8/PP3PPP/R5KR w HAha - 0 1",
    "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - 0 1",
    "1rk3r1/P6P/8/8/8/8/p6p/1RK3R1 b GBgb - 0 1",
};

struct walk_counts_t {
    int moves = 0;
    int castles = 0;
    int castles_onto_rook = 0;  // Chess960: the king's destination is its rook's square
    int en_passant = 0;
    int promotions = 0;
    int capturing_promotions = 0;
    int null_moves = 0;
    int unmakes = 0;
};

class NetworkEval : public ::testing::Test {
protected:
    void SetUp() override {
        eval_setup();
        eval_set_option("Varn Network Evaluation", "true");
        load(network_small_path());
    }
    void TearDown() override {
        network_kernel_init();
        option_set("EvalFile", "");
        network_load_option();
        eval_set_option("Varn Network Draw Scaling", "true");
        eval_set_option("Varn Network Evaluation", "false");
    }

    static void load(const std::string& path) {
        option_set("EvalFile", path.c_str());
        network_load_option();
        eval_parameter();
    }

    // The thread's accumulator of the position equals the sums computed afresh.
    static void expect_current(const board_t* board, int thread, const char what[]) {
        const sint16* acc = network_acc_current(board, thread);
        std::vector<sint16> fresh(2 * size_t(::Network->hidden));
        network_acc_refresh(board, fresh.data());
        char fen[FenSize];
        board_to_fen(board, fen, sizeof(fen));
        ASSERT_EQ(memcmp(acc, fresh.data(), fresh.size() * sizeof(sint16)), 0) << what << " at " << fen;
    }

    // A random game from the FEN: special moves are preferred when there are any, a null
    // move now and then, and after most plies a sibling move made and taken back. The
    // accumulator is asked for at random plies only, so that the lazy update must often
    // replay several plies; the fresh sums are the referee each time it is asked.
    static void walk(const char fen[], bool chess960, int plies, int thread, std::mt19937* random,
                     walk_counts_t* counts) {
        static board_t board;
        board_from_fen(&board, fen, chess960);
        std::vector<int> moves;
        std::vector<undo_t> undos(size_t(plies) + 1);
        for (int ply = 0; ply < plies; ply++) {
            list_t list;
            gen_legal_moves(&list, &board);
            if (list.count == 0 || board.halfmove_clock >= 100) break;
            int move = list.moves[(*random)() % uint32(list.count)];
            std::vector<int> special;
            for (int i = 0; i < list.count; i++) {
                if (move_is_special(list.moves[i])) special.push_back(list.moves[i]);
            }
            if (!special.empty() && (*random)() % 4 != 0) move = special[(*random)() % special.size()];

            // A sibling first: made, maybe asked for, taken back, and the parent asked for.
            if ((*random)() % 3 != 0) {
                undo_t undo;
                const int sibling = list.moves[(*random)() % uint32(list.count)];
                move_do(&board, sibling, &undo);
                if ((*random)() % 2 == 0) expect_current(&board, thread, "sibling");
                move_undo(&board, sibling, &undo);
                counts->unmakes++;
                expect_current(&board, thread, "after unmake");
            }
            // A null move and a reply, taken back.
            if (!board_is_check(&board) && (*random)() % 6 == 0) {
                undo_t null_undo, undo;
                move_do_null(&board, &null_undo);
                counts->null_moves++;
                expect_current(&board, thread, "null move");
                list_t replies;
                gen_legal_moves(&replies, &board);
                if (replies.count > 0) {
                    const int reply = replies.moves[(*random)() % uint32(replies.count)];
                    move_do(&board, reply, &undo);
                    expect_current(&board, thread, "reply to a null move");
                    move_undo(&board, reply, &undo);
                }
                move_undo_null(&board, &null_undo);
                counts->unmakes++;
            }

            const int to = move_to(move);
            counts->moves++;
            if (move_is_castle(move)) {
                counts->castles++;
                const int rank = move_from(move) & 0xF0;
                const int king_to = chess960 ? (rank | (to > move_from(move) ? FileG : FileC)) : to;
                if (chess960 && king_to == to) counts->castles_onto_rook++;
            }
            if (move_is_en_passant(move)) counts->en_passant++;
            if (move_is_promote(move)) {
                counts->promotions++;
                if (board.squares[to] != Empty) counts->capturing_promotions++;
            }
            move_do(&board, move, &undos[size_t(ply)]);
            moves.push_back(move);
            if ((*random)() % 2 == 0) expect_current(&board, thread, "move");
        }
        expect_current(&board, thread, "end of the game");
        // Back to the start, asking at every other ply.
        for (int ply = int(moves.size()) - 1; ply >= 0; ply--) {
            move_undo(&board, moves[size_t(ply)], &undos[size_t(ply)]);
            counts->unmakes++;
            if (ply % 2 == 0) expect_current(&board, thread, "taking the game back");
        }
    }

    // Many games from every start of the list.
    static walk_counts_t walk_all(const char* const starts[], int count, bool chess960, int thread) {
        std::mt19937 random(20240 + thread);
        walk_counts_t counts;
        for (int game = 0; game < 30; game++) {
            for (int i = 0; i < count; i++) {
                walk(starts[i], chess960, 120, thread, &random, &counts);
                if (::testing::Test::HasFatalFailure()) return counts;
            }
        }
        return counts;
    }

    // Positions of short random games, as FEN.
    static std::vector<std::string> sample_positions() {
        std::vector<std::string> fens;
        std::mt19937 random(7);
        static board_t board;
        for (const char* start : StandardStarts) {
            for (int game = 0; game < 8; game++) {
                board_from_fen(&board, start);
                for (int ply = 0; ply < 40; ply++) {
                    list_t list;
                    gen_legal_moves(&list, &board);
                    if (list.count == 0) break;
                    undo_t undo;
                    move_do(&board, list.moves[random() % uint32(list.count)], &undo);
                    char fen[FenSize];
                    board_to_fen(&board, fen, sizeof(fen));
                    fens.push_back(fen);
                }
            }
        }
        return fens;
    }
};

TEST_F(NetworkEval, BuiltinNetworkPassesEveryCheck) {
    size_t size = 0;
    const uint8* bytes = network_builtin_bytes(&size);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), size), network_read_bytes(network_default_path()));
    network_t net;
    char reason[NetworkReasonSize] = "";
    ASSERT_TRUE(network_parse(&net, bytes, size, reason)) << reason;
    EXPECT_EQ(net.hidden, 256);
    network_free(&net);
    option_set("EvalFile", "");
    network_load_option();
    EXPECT_EQ(::Network->hidden, 256);
}

// The built-in network knows material: about even at the start, a queen ahead near 1000,
// and the side to move a pawn down in a king and pawn ending somewhat worse.
TEST_F(NetworkEval, BuiltinNetworkScoresMaterial) {
    option_set("EvalFile", "");
    network_load_option();
    eval_parameter();
    struct {
        const char* fen;
        int low, high;
    } const cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0, 40},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNB1KBNR w KQkq - 0 1", -1100, -850},
        {"rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 850, 1100},
        {"4k3/8/8/8/8/8/4P3/4K3 b - - 0 1", -130, -40},
    };
    for (const auto& c : cases) {
        board_t board;
        eval_load(&board, c.fen);
        const int score = network_evaluate(&board, 0);
        EXPECT_GE(score, c.low) << c.fen;
        EXPECT_LE(score, c.high) << c.fen;
    }
}

TEST_F(NetworkEval, ParseAcceptsTheTestNetwork) {
    const std::string bytes = network_read_bytes(network_small_path());
    network_t net;
    char reason[NetworkReasonSize] = "";
    ASSERT_TRUE(network_parse(&net, reinterpret_cast<const uint8*>(bytes.data()), bytes.size(), reason)) << reason;
    EXPECT_EQ(net.hidden, 32);
    EXPECT_EQ(net.qa, 255);
    EXPECT_EQ(net.qb, 64);
    EXPECT_EQ(net.scale, 400);
    network_free(&net);
}

TEST_F(NetworkEval, ParseRefusesEveryFaultWithItsReason) {
    for (const network_fault_t& fault : network_faults()) {
        network_t net;
        char reason[NetworkReasonSize] = "";
        if (fault.missing) {
            EXPECT_FALSE(network_read_file(&net, "/nonexistent/varn.nnue", reason)) << fault.name;
        } else {
            const std::string bytes = fault.bytes();
            EXPECT_FALSE(network_parse(&net, reinterpret_cast<const uint8*>(bytes.data()), bytes.size(), reason))
                << fault.name;
        }
        EXPECT_NE(std::string(reason).find(fault.reason), std::string::npos) << fault.name << ": " << reason;
        EXPECT_EQ(net.memory, nullptr) << fault.name;
    }
}

TEST_F(NetworkEval, RefusedFileKeepsTheNetworkInUse) {
    const network_t* before = ::Network;
    board_t board;
    eval_load(&board, StandardStarts[2]);
    const int score = network_evaluate(&board, 0);
    const std::string dir = network_temp_dir();
    ASSERT_FALSE(dir.empty());
    for (const network_fault_t& fault : network_faults()) {
        const std::string path = dir + "/" + fault.name + ".nnue";
        if (!fault.missing) {
            ASSERT_TRUE(network_write_bytes(path, fault.bytes()));
        }
        load(path);
        EXPECT_EQ(::Network, before) << fault.name;
        EXPECT_EQ(network_evaluate(&board, 0), score) << fault.name;
        std::remove(path.c_str());
    }
    rmdir(dir.c_str());
}

// The lazy accumulators against fresh sums, standard castling; on thread 0 and the
// last thread (the rings are per thread).
TEST_F(NetworkEval, IncrementalEqualsRefreshStandard) {
    for (int thread : {0, ThreadMax - 1}) {
        const walk_counts_t counts = walk_all(StandardStarts, 4, false, thread);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_GT(counts.castles, 0);
        EXPECT_GT(counts.en_passant, 0);
        EXPECT_GT(counts.promotions, counts.capturing_promotions);
        EXPECT_GT(counts.capturing_promotions, 0);
        EXPECT_GT(counts.null_moves, 0);
        EXPECT_GT(counts.unmakes, counts.moves);
    }
}

TEST_F(NetworkEval, IncrementalEqualsRefreshChess960) {
    const walk_counts_t counts = walk_all(Chess960Starts, 4, true, 3);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_GT(counts.castles, counts.castles_onto_rook);
    EXPECT_GT(counts.castles_onto_rook, 0);
    EXPECT_GT(counts.en_passant, 0);
    EXPECT_GT(counts.capturing_promotions, 0);
    EXPECT_GT(counts.null_moves, 0);
}

// The same with the built-in network (256 hidden units: the 8-register tiles).
TEST_F(NetworkEval, IncrementalEqualsRefreshBuiltin) {
    option_set("EvalFile", "");
    network_load_option();
    walk_all(StandardStarts, 4, false, 1);
    ASSERT_FALSE(HasFatalFailure());
    walk_all(Chess960Starts, 4, true, 2);
}

// The same games with the portable path alone.
TEST_F(NetworkEval, IncrementalEqualsRefreshPortable) {
    network_kernel_select(false);
    network_acc_resize(::Network->hidden);
    walk_all(StandardStarts, 4, false, 0);
    ASSERT_FALSE(HasFatalFailure());
    walk_all(Chess960Starts, 4, true, 0);
}

// AVX2 and portable: the same sums and the same output, for both networks.
TEST_F(NetworkEval, SimdAndPortableAgree) {
    if (!network_kernel_select(true)) GTEST_SKIP() << "no AVX2 on this processor";
    const std::vector<std::string> fens = sample_positions();
    for (const std::string& path : {network_small_path(), std::string()}) {
        load(path);
        const int hidden = ::Network->hidden;
        std::vector<sint16> simd(2 * size_t(hidden)), portable(2 * size_t(hidden));
        int differing_scores = 0, previous = 0;
        for (const std::string& fen : fens) {
            board_t board;
            eval_load(&board, fen);
            const int us = board.side_to_move;
            ASSERT_TRUE(network_kernel_select(true));
            network_acc_refresh(&board, simd.data());
            const int simd_score =
                network_kernel_output(::Network, &simd[size_t(us * hidden)], &simd[size_t((us ^ 1) * hidden)]);
            network_kernel_select(false);
            network_acc_refresh(&board, portable.data());
            const int portable_score =
                network_kernel_output(::Network, &portable[size_t(us * hidden)], &portable[size_t((us ^ 1) * hidden)]);
            ASSERT_EQ(simd, portable) << fen;
            ASSERT_EQ(simd_score, portable_score) << fen;
            if (simd_score != previous) differing_scores++;
            previous = simd_score;
        }
        EXPECT_GT(differing_scores, int(fens.size()) / 2);  // the positions do test the output
    }
}

// Colours swapped and the board flipped, the other side to move: the same score for the
// side to move, from the network alone and from the whole evaluation with its scales.
TEST_F(NetworkEval, MirroredPositionScoresTheSame) {
    for (const std::string& path : {network_small_path(), std::string()}) {
        load(path);
        for (const std::string& fen : sample_positions()) {
            board_t board, mirror;
            eval_load(&board, fen);
            eval_load(&mirror, fen_mirror(fen));
            ASSERT_EQ(network_evaluate(&board, 0), network_evaluate(&mirror, 0)) << fen;
            ASSERT_EQ(eval(&board, -ValueCheckmate, ValueCheckmate, 0),
                      eval(&mirror, -ValueCheckmate, ValueCheckmate, 0))
                << fen;
        }
    }
}

// The cache of evaluations never hands a hand-written score to the network or back: the
// same positions evaluated in one mode, then in the other, give each mode's own score.
TEST_F(NetworkEval, EvaluationCacheKeepsTheModesApart) {
    eval_set_option("Varn Network Draw Scaling", "false");
    int differing = 0;
    for (const std::string& fen : sample_positions()) {
        board_t board;
        eval_load(&board, fen);
        eval_set_option("Varn Network Evaluation", "false");
        const int hand = eval(&board, -ValueCheckmate, ValueCheckmate, 0);
        eval_set_option("Varn Network Evaluation", "true");
        int net = network_evaluate(&board, 0);
        net = net > ValueEvalLimit ? ValueEvalLimit : net < -ValueEvalLimit ? -ValueEvalLimit : net;
        ASSERT_EQ(eval(&board, -ValueCheckmate, ValueCheckmate, 0), net) << fen;
        eval_set_option("Varn Network Evaluation", "false");
        ASSERT_EQ(eval(&board, -ValueCheckmate, ValueCheckmate, 0), hand) << fen;
        if (hand != net) differing++;
    }
    EXPECT_GT(differing, 0);
}

// The draw scales on top of the network: a knight each, neither side can win (both
// scales 0: a draw), and the hidden switch gives the network's own score.
TEST_F(NetworkEval, DrawScalesApplyUnlessSwitchedOff) {
    board_t board;
    eval_load(&board, "4k1n1/8/8/8/8/8/8/4K1N1 w - - 0 1");
    const int net = network_evaluate(&board, 0);
    ASSERT_NE(net, 0);
    EXPECT_EQ(eval(&board, -ValueCheckmate, ValueCheckmate, 0), 0);
    eval_set_option("Varn Network Draw Scaling", "false");
    EXPECT_EQ(eval(&board, -ValueCheckmate, ValueCheckmate, 0), net);
}

}  // namespace
