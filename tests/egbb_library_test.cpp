// The bitbase library egbbso.so on its own, opened with dlopen as the engine opens it and
// called through its two exported functions: the score scale, the men it answers for, and
// argument values it must refuse without crashing.

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

typedef int (*load_function_t)(const char*, int, int);
typedef int (*probe_function_t)(int, int, int, int, int, int, int, int, int);

const int NoResult = 99999;
// Library piece codes.
enum { WK = 1, WQ, WR, WB, WN, WP, BK, BQ, BR, BB, BN, BP };

// "e4" -> 28 (a1 = 0 .. h8 = 63).
int sq(const char name[]) { return (name[1] - '1') * 8 + (name[0] - 'a'); }

struct library_t {
    void* handle = nullptr;
    load_function_t load = nullptr;
    probe_function_t probe = nullptr;
};

library_t library_open() {
    library_t library;
    std::string name = std::string(VARN_EGBB_DIR) + "egbbso.so";
    library.handle = dlopen(name.c_str(), RTLD_LAZY);
    if (library.handle == nullptr) return library;
    library.load = reinterpret_cast<load_function_t>(dlsym(library.handle, "load_egbb_5men"));
    library.probe = reinterpret_cast<probe_function_t>(dlsym(library.handle, "probe_egbb_5men"));
    return library;
}

class EgbbLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        lib = library_open();
        ASSERT_NE(lib.handle, nullptr) << dlerror();
        ASSERT_NE(lib.load, nullptr);
        ASSERT_NE(lib.probe, nullptr);
        // The build directory holds no tables, so this takes Debian's 3-men tables.
        ASSERT_EQ(lib.load(VARN_EGBB_DIR, 16 << 20, 1), 1);
    }
    void TearDown() override {
        if (lib.handle != nullptr) dlclose(lib.handle);
    }
    // One extra man besides the kings, in the first slot.
    int probe3(int side, const char wk[], const char bk[], int piece, const char square[]) {
        return lib.probe(side, sq(wk), sq(bk), piece, sq(square), 0, 0, 0, 0);
    }
    library_t lib;
};

// Positions whose distance to mate follows from a few lines of reasoning.
TEST_F(EgbbLibrary, MateDistancesCheckedByHand) {
    struct {
        int side;
        const char* wk;
        const char* bk;
        int piece;
        const char* square;
        int score;
        const char* why;
    } cases[] = {
        {1, "b6", "a8", WQ, "b7", -30000, "Black is mated already"},
        {0, "b6", "a8", WQ, "g7", 29999, "Qb7# (or Qa7#) at once"},
        {1, "b6", "a8", WQ, "c7", 0, "stalemate"},
        {0, "b6", "a8", WR, "h1", 29999, "Rh8#"},
        {1, "b6", "a8", WR, "h8", -30000, "mated by the rook"},
        {1, "c7", "a8", WR, "h1", -29998, "only Ka7, then Ra1#"},
        {1, "a1", "b3", BR, "h8", 29999, "Black mates with Rh1#"},
        {0, "a1", "b3", BR, "h1", -30000, "White is mated by the rook"},
        {0, "a1", "c2", BR, "h8", -29998, "only Ka2, then Ra8#"},
        {0, "a1", "h8", WB, "c4", 0, "a lone bishop cannot mate"},
        {1, "a1", "h8", WN, "c4", 0, "a lone knight cannot mate"},
        {1, "a1", "d5", WP, "e4", 0, "Kxe4 leaves two kings"},
        {0, "h1", "a8", WP, "a2", 0, "the defending king holds the rook pawn's corner"},
        {1, "a6", "a8", WP, "a7", 0, "stalemate by king and pawn"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(probe3(c.side, c.wk, c.bk, c.piece, c.square), c.score) << c.why;
    }
}

// A pawn that runs through unopposed wins for its side; the score is a mate score of the
// right sign for the side to move.
TEST_F(EgbbLibrary, PawnWinsAreMateScores) {
    struct {
        int side;
        const char* wk;
        const char* bk;
        int piece;
        const char* square;
        bool mover_wins;
    } cases[] = {
        {0, "e6", "a1", WP, "e7", true},
        {1, "e6", "a1", WP, "e7", false},
        {1, "h8", "d3", BP, "d2", true},
        {0, "h8", "d3", BP, "d2", false},
    };
    for (const auto& c : cases) {
        int score = probe3(c.side, c.wk, c.bk, c.piece, c.square);
        if (c.mover_wins) {
            EXPECT_GT(score, 29744) << c.wk << c.bk << c.square;
            EXPECT_LT(score, 30000);
        } else {
            EXPECT_LT(score, -29744) << c.wk << c.bk << c.square;
            EXPECT_GT(score, -30000);
        }
    }
}

// The one extra man may stand in any slot; an empty slot's square is not looked at.
TEST_F(EgbbLibrary, ExtraManInAnySlot) {
    int first = lib.probe(0, sq("b6"), sq("a8"), WR, sq("h1"), 0, 0, 0, 0);
    EXPECT_EQ(first, 29999);
    EXPECT_EQ(lib.probe(0, sq("b6"), sq("a8"), 0, 63, WR, sq("h1"), 0, 17), first);
    EXPECT_EQ(lib.probe(0, sq("b6"), sq("a8"), 0, -5, 0, 1000, WR, sq("h1")), first);
}

// Everything that is not a legal 3-men position answers 99999 and must not crash.
TEST_F(EgbbLibrary, RefusesEverythingElse) {
    struct {
        int args[9];
        const char* why;
    } cases[] = {
        {{0, sq("e1"), sq("e8"), WR, sq("a1"), BP, sq("a7"), 0, 0}, "4 men: no tables"},
        {{0, sq("e1"), sq("e8"), WQ, sq("d1"), BQ, sq("d8"), 0, 0}, "KQKQ"},
        {{0, sq("e1"), sq("e8"), WR, sq("a1"), WR, sq("h1"), BP, sq("a7")}, "5 men"},
        {{0, sq("e1"), sq("e8"), 0, 0, 0, 0, 0, 0}, "2 men"},
        {{2, sq("e1"), sq("e8"), WR, sq("a1"), 0, 0, 0, 0}, "side 2"},
        {{-1, sq("e1"), sq("e8"), WR, sq("a1"), 0, 0, 0, 0}, "side -1"},
        {{0, 64, sq("e8"), WR, sq("a1"), 0, 0, 0, 0}, "White king off the board"},
        {{0, sq("e1"), -1, WR, sq("a1"), 0, 0, 0, 0}, "Black king off the board"},
        {{0, sq("e1"), sq("e1"), WR, sq("a1"), 0, 0, 0, 0}, "kings on one square"},
        {{0, sq("e1"), sq("e2"), WR, sq("a1"), 0, 0, 0, 0}, "kings touching"},
        {{0, sq("e1"), sq("e8"), 13, sq("a1"), 0, 0, 0, 0}, "piece code 13"},
        {{0, sq("e1"), sq("e8"), -3, sq("a1"), 0, 0, 0, 0}, "piece code -3"},
        {{0, sq("e1"), sq("e8"), WK, sq("a1"), 0, 0, 0, 0}, "a third king"},
        {{0, sq("e1"), sq("e8"), BK, sq("a1"), 0, 0, 0, 0}, "a third king, black"},
        {{0, sq("e1"), sq("e8"), WR, 64, 0, 0, 0, 0}, "piece square 64"},
        {{0, sq("e1"), sq("e8"), WR, -1, 0, 0, 0, 0}, "piece square -1"},
        {{0, sq("e1"), sq("e8"), WR, sq("e1"), 0, 0, 0, 0}, "piece on a king"},
        {{0, sq("e1"), sq("e8"), WP, sq("a1"), 0, 0, 0, 0}, "pawn on rank 1"},
        {{0, sq("e1"), sq("e8"), BP, sq("a8"), 0, 0, 0, 0}, "pawn on rank 8"},
        {{0, sq("e1"), sq("e8"), WR, sq("e2"), 0, 0, 0, 0}, "White to move gives check: illegal"},
        {{1, sq("e1"), sq("e8"), BQ, sq("e2"), 0, 0, 0, 0}, "Black to move, White in check"},
        {{0, 0x7fffffff, (int)0x80000000, 0x7fffffff, -1, 0, 0, 0, 0}, "extreme values"},
    };
    for (const auto& c : cases) {
        const int* a = c.args;
        EXPECT_EQ(lib.probe(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]), NoResult) << c.why;
    }
    // h1 and a2 are neighbours in the numbering but far apart on the board: a legal position.
    EXPECT_NE(probe3(0, "h1", "a2", WR, "d4"), NoResult);
}

// A second load in the same mapping, and a load from a directory that holds tables of its
// own: only the tables found there answer (here just KQK), everything else is 99999.
TEST_F(EgbbLibrary, LoadsFromTheDirectoryGivenWhenItHoldsTables) {
    char dir[] = "/tmp/varn_egbb_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string table = std::string(dir) + "/kqk.gtb.cp2";
    ASSERT_EQ(symlink("/usr/share/gaviotatb/gtb2/kqk.gtb.cp2", table.c_str()), 0);

    EXPECT_EQ(probe3(0, "b6", "a8", WR, "h1"), 29999);  // answered and memoised before the reload
    EXPECT_EQ(lib.load((std::string(dir) + "/").c_str(), 16 << 20, 1), 1);
    EXPECT_EQ(probe3(0, "b6", "a8", WQ, "g7"), 29999);
    EXPECT_EQ(probe3(1, "b6", "a8", WQ, "b7"), -30000);
    EXPECT_EQ(probe3(0, "b6", "a8", WR, "h1"), NoResult);  // no KRK table there

    // And back to the default tables.
    EXPECT_EQ(lib.load("/nonexistent/", 16 << 20, 1), 1);
    EXPECT_EQ(probe3(0, "b6", "a8", WR, "h1"), 29999);
    unlink(table.c_str());
    rmdir(dir);
}

// Odd load arguments are absorbed: no path, a tiny or negative cache.
TEST_F(EgbbLibrary, LoadArgumentsAreAbsorbed) {
    EXPECT_EQ(lib.load(nullptr, 0, 1), 1);
    EXPECT_EQ(probe3(0, "b6", "a8", WQ, "g7"), 29999);
    EXPECT_EQ(lib.load("", -5, 0), 1);
    EXPECT_EQ(probe3(1, "c7", "a8", WR, "h1"), -29998);
}

// Swapping the colours (and mirroring the board top to bottom, and the side to move) gives
// the same position seen from the other side: the score for the side to move is the same.
// This ties every Black piece code to its White one, over every kind.
TEST_F(EgbbLibrary, ColourMirrorGivesTheSameScore) {
    unsigned state = 77;
    int compared = 0, answered = 0;
    for (int n = 0; n < 4000; n++) {
        state = state * 1103515245u + 12345u;
        int side = (int)(state >> 31), wk = (int)((state >> 8) & 63), bk = (int)((state >> 14) & 63);
        int square = (int)((state >> 20) & 63), piece = WQ + (int)((state >> 26) % 5);  // WQ .. WP
        if (n % 2 == 1) piece += 6;                                                     // BQ .. BP
        int score = lib.probe(side, wk, bk, piece, square, 0, 0, 0, 0);
        int mirror = lib.probe(1 - side, bk ^ 56, wk ^ 56, piece < BK ? piece + 6 : piece - 6, square ^ 56, 0, 0, 0, 0);
        EXPECT_EQ(score, mirror) << side << " " << wk << " " << bk << " " << piece << " " << square;
        compared++;
        if (score != NoResult) answered++;
    }
    EXPECT_GT(answered, compared / 2);  // most random placements are legal positions
}

}  // namespace
