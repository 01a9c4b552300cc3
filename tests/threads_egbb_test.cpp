// Concurrent probes of the real bitbase library: eight threads probing the same 3-men
// positions at once, each from its own boards, get exactly the single-threaded answers.
// The library guards the Gaviota probe (which is not safe for concurrent use) and keeps
// a lock-free memo of answers; both paths are exercised because the library is reloaded,
// with an empty memo, between the single-threaded pass and the threaded one.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "board/attack.h"
#include "board/board.h"
#include "board/fen.h"
#include "board/piece.h"
#include "board/value.h"
#include "common/fen_cells.h"
#include "eval/egbb.h"
#include "support/board_tables.h"

namespace {

#ifdef VARN_SANITIZED
const int PositionCount = 1500;
#else
const int PositionCount = 6000;
#endif
const int ThreadCount = 8;

// FEN of kings and one extra man (letter as in FEN) on 64-indices, with the side to move.
std::string fen_of(int white_king, int black_king, char man, int man_square, int side) {
    char cells[64];
    for (char& c : cells) c = 0;
    cells[white_king] = 'K';
    cells[black_king] = 'k';
    cells[man_square] = man;
    return fen_from_cells(cells, side);
}

// Legal 3-men positions of every kind and either colour, from a fixed pseudo-random walk.
// Positions where the extra man's owner is to move are kept only when the enemy king is
// not attacked (seen on the board with the other side to move, which is always legal).
std::vector<std::string> make_positions(int count) {
    static const char Men[] = "QRBNPqrbnp";
    std::vector<std::string> fens;
    unsigned state = 12345;
    auto next = [&state](unsigned n) {
        state = state * 1103515245u + 12345u;
        return (state >> 16) % n;
    };
    while ((int)fens.size() < count) {
        int wk = (int)next(64), bk = (int)next(64), sq = (int)next(64);
        char man = Men[next(10)];
        int owner = (man >= 'a') ? Black : White;
        int file_distance = std::abs((wk & 7) - (bk & 7)), rank_distance = std::abs((wk >> 3) - (bk >> 3));
        if (std::max(file_distance, rank_distance) < 2 || sq == wk || sq == bk) continue;
        if ((man == 'P' || man == 'p') && (sq < 8 || sq >= 56)) continue;
        std::string safe = fen_of(wk, bk, man, sq, colour_opp(owner));
        fens.push_back(safe);
        board_t board;
        board_from_fen(&board, safe.c_str());
        if (!is_attacked(&board, king_square(&board, colour_opp(owner)), owner)) {
            fens.push_back(fen_of(wk, bk, man, sq, owner));
        }
    }
    fens.resize(count);
    return fens;
}

TEST(ThreadsEgbb, EightThreadsAgreeWithOneThread) {
    board_tables_init();
    ASSERT_EQ(LoadEgbbLibrary(VARN_EGBB_DIR, 16u << 20), 1);
    std::vector<std::string> fens = make_positions(PositionCount);

    std::vector<int> expected(fens.size());
    int answered = 0;
    for (size_t i = 0; i < fens.size(); i++) {
        board_t board;
        board_from_fen(&board, fens[i].c_str());
        answered += probe_bitbases(&board, &expected[i]) ? 1 : 0;
    }
    EXPECT_EQ(answered, (int)fens.size());  // every legal 3-men position has an answer

    // A reload starts with an empty memo, so the threads meet in the guarded table probe.
    ASSERT_EQ(LoadEgbbLibrary(VARN_EGBB_DIR, 16u << 20), 1);
    std::vector<std::vector<int>> got(ThreadCount, std::vector<int>(fens.size(), -1));
    std::vector<std::thread> threads;
    for (int t = 0; t < ThreadCount; t++) {
        threads.emplace_back([t, &fens, &got]() {
            // Each thread walks every position twice, from its own starting point, so
            // that early probes collide on unfilled memo slots and later ones read them.
            size_t n = fens.size();
            for (size_t k = 0; k < 2 * n; k++) {
                size_t i = (k + (size_t)t * n / ThreadCount) % n;
                board_t board;
                board_from_fen(&board, fens[i].c_str());
                int score = 0;
                probe_bitbases(&board, &score);
                if (k >= n && got[t][i] != score) got[t][i] = -2;  // answers must not change
                if (k < n) got[t][i] = score;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();

    for (int t = 0; t < ThreadCount; t++) {
        int mismatches = 0;
        for (size_t i = 0; i < fens.size(); i++) {
            if (got[t][i] != expected[i]) {
                if (++mismatches <= 5)
                    ADD_FAILURE() << "thread " << t << ": " << fens[i] << " gave " << got[t][i] << ", alone "
                                  << expected[i];
            }
        }
        EXPECT_EQ(mismatches, 0) << "thread " << t;
    }
    LoadEgbbLibrary("/nonexistent/", 16u << 20);
}

}  // namespace
