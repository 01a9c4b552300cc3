// The bitbase library's own 4-men tables: built by egbb-generate into a scratch directory,
// then checked from outside. The generator's consistency check (every position against
// its successors, with the library's move generator); a second check with the engine's
// own move generator and probe, captures into 3 men answered by Gaviota; results known by
// reasoning; refused files (damaged, truncated, misnamed); argument checks; and the real
// engine mating with king, bishop and knight.

#include <gtest/gtest.h>

#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "board/attack.h"
#include "board/board.h"
#include "board/fen.h"
#include "common/fen_cells.h"
#include "eval/egbb.h"
#include "moves/list.h"
#include "moves/move.h"
#include "moves/move_do.h"
#include "moves/move_legal.h"
#include "support/board_tables.h"
#include "support/engine_process.h"

namespace {

typedef int (*load_function_t)(const char*, int, int);
typedef int (*probe_function_t)(int, int, int, int, int, int, int, int, int);

const int NoResult = 99999;
const int Mate = 30000;
// Library piece codes.
enum { WK = 1, WQ, WR, WB, WN, WP, BK, BQ, BR, BB, BN, BP };

const std::string EgbbDir = VARN_EGBB_DIR;
const std::string Generator = EgbbDir + "egbb-generate";

#ifdef VARN_SANITIZED
const int EngineSamples = 1500;  // positions per table for the engine-side check
#else
const int EngineSamples = 20000;
#endif

// "e4" -> 28 (a1 = 0 .. h8 = 63).
int sq(const char name[]) { return (name[1] - '1') * 8 + (name[0] - 'a'); }

// Threads for the generator: what the machine has, two to four.
std::string generator_threads() {
    unsigned n = std::thread::hardware_concurrency();
    return std::to_string(n < 2 ? 2 : n > 4 ? 4 : n);
}

// A fresh directory under /tmp (path with its trailing slash), removed with everything
// in it at the end of the test.
struct scratch_dir_t {
    std::string path;
    scratch_dir_t() {
        char name[] = "/tmp/varn_vbb_XXXXXX";
        if (mkdtemp(name) != nullptr) path = std::string(name) + "/";
    }
    ~scratch_dir_t() {
        if (path.empty()) return;
        DIR* dir = opendir(path.c_str());
        if (dir != nullptr) {
            while (dirent* entry = readdir(dir)) {
                std::string name = entry->d_name;
                if (name != "." && name != "..") unlink((path + name).c_str());
            }
            closedir(dir);
        }
        rmdir(path.c_str());
    }
    // The names of the files the directory holds, sorted.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        DIR* dir = opendir(path.c_str());
        if (dir == nullptr) return names;
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(dir);
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Runs the generator with the arguments; the test fails when it does not succeed.
process_result_t generate(const std::vector<std::string>& args, double timeout = 600) {
    std::vector<std::string> all = {"--threads", generator_threads()};
    all.insert(all.end(), args.begin(), args.end());
    process_result_t result = process_run(Generator, all, "", timeout);
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    return result;
}

// The library opened the engine's way (this process shares one mapping of it with the
// engine's loader, which the engine-side checks use).
struct library_t {
    void* handle = nullptr;
    load_function_t load = nullptr;
    probe_function_t probe = nullptr;
};

library_t library_open() {
    library_t library;
    library.handle = dlopen((EgbbDir + "egbbso.so").c_str(), RTLD_LAZY);
    if (library.handle == nullptr) return library;
    library.load = reinterpret_cast<load_function_t>(dlsym(library.handle, "load_egbb_5men"));
    library.probe = reinterpret_cast<probe_function_t>(dlsym(library.handle, "probe_egbb_5men"));
    return library;
}

class EgbbTables : public testing::Test {
protected:
    void SetUp() override {
        board_tables_init();
        ASSERT_FALSE(dir.path.empty());
        lib = library_open();
        ASSERT_NE(lib.handle, nullptr) << dlerror();
        ASSERT_NE(lib.load, nullptr);
        ASSERT_NE(lib.probe, nullptr);
    }
    void TearDown() override {
        LoadEgbbLibrary("/nonexistent/", 16u << 20);  // the engine's handle, if a test opened one
        if (lib.handle != nullptr) {
            lib.load("/nonexistent/", 16 << 20, 1);  // unmaps the tables before the files go
            dlclose(lib.handle);
        }
    }
    // Two kings and two men, in the first two slots.
    int probe4(int side, const char wk[], const char bk[], int piece1, const char square1[], int piece2,
               const char square2[]) {
        return lib.probe(side, sq(wk), sq(bk), piece1, sq(square1), piece2, sq(square2), 0, 0);
    }
    int probe3(int side, const char wk[], const char bk[], int piece, const char square[]) {
        return lib.probe(side, sq(wk), sq(bk), piece, sq(square), 0, 0, 0, 0);
    }
    // Opens the engine's handle on the library (from the build directory: the scratch
    // directory holds no library), then loads the scratch directory's tables into the one
    // instance both handles share.
    void load_for_engine() {
        ASSERT_EQ(LoadEgbbLibrary(EgbbDir.c_str(), 16u << 20), 1);
        ASSERT_EQ(lib.load(dir.path.c_str(), 16 << 20, 1), 1);
    }
    scratch_dir_t dir;
    library_t lib;
};

// A 4-men placement: kings, two men (FEN letters, case for colour), side to move.
struct placement_t {
    int wk, bk, square[2], side;
    char man[2];
};

// Library code of a FEN letter.
int code_of(char letter) {
    static const char Letters[] = " KQRBNPkqrbnp";
    return (int)(strchr(Letters, letter) - Letters);
}

std::string fen_of(const placement_t& p) {
    char cells[64] = {};
    cells[p.wk] = 'K';
    cells[p.bk] = 'k';
    cells[p.square[0]] = p.man[0];
    cells[p.square[1]] = p.man[1];
    return fen_from_cells(cells, p.side);
}

// The score a move is worth to its mover when the position after it scores `after` for
// the opponent: one ply further from mate, the other sign.
int one_ply_back(int after) {
    if (after > 0) return 1 - after;   // the opponent mates in n: the mover is mated in n + 1
    if (after < 0) return -after - 1;  // the opponent is mated in n: the mover mates in n + 1
    return 0;
}

// Positions of a material, from a fixed pseudo-random walk, checked with the engine:
// the library's answer for each legal one must be the best over the engine's legal moves
// of what the engine's probe answers after the move (Gaviota for the captures). Where the
// library refuses a position, the engine must see the side not to move in check.
// Returns how many legal positions were compared (`count`, or one more).
int check_with_engine(probe_function_t probe, const char men[2], int count, unsigned seed, int* captures) {
    std::unique_ptr<board_t> board(new board_t);
    unsigned state = seed;
    auto next = [&state](unsigned n) {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % n;
    };
    int compared = 0, attempts = 0;
    *captures = 0;
    while (compared < count && attempts < 20 * count) {
        attempts++;
        placement_t p = {(int)next(64), (int)next(64), {(int)next(64), (int)next(64)}, 0, {men[0], men[1]}};
        int wf = p.wk & 7, wr = p.wk >> 3, bf = p.bk & 7, br = p.bk >> 3;
        if (std::abs(wf - bf) < 2 && std::abs(wr - br) < 2) continue;
        if (p.square[0] == p.square[1] || p.square[0] == p.wk || p.square[0] == p.bk || p.square[1] == p.wk ||
            p.square[1] == p.bk) {
            continue;
        }
        bool pawn_off = false;
        for (int i = 0; i < 2; i++) {
            bool pawn = p.man[i] == 'P' || p.man[i] == 'p';
            pawn_off = pawn_off || (pawn && (p.square[i] < 8 || p.square[i] >= 56));
        }
        if (pawn_off) continue;
        int answers[2];
        for (int side = 0; side < 2; side++) {
            answers[side] =
                probe(side, p.wk, p.bk, code_of(p.man[0]), p.square[0], code_of(p.man[1]), p.square[1], 0, 0);
        }
        for (int side = 0; side < 2; side++) {
            p.side = side;
            if (answers[side] == NoResult) {
                // Refused: the side to move attacks the other king. Seen from the other side
                // to move (when that one is legal) the engine must find it in check.
                if (answers[side ^ 1] == NoResult) continue;  // both kings attacked: no position
                placement_t other = p;
                other.side = side ^ 1;
                board_from_fen(board.get(), fen_of(other).c_str());
                EXPECT_TRUE(board_is_check(board.get())) << fen_of(p);
                continue;
            }
            std::string fen = fen_of(p);
            board_from_fen(board.get(), fen.c_str());
            int engine_side = 0;
            EXPECT_TRUE(probe_bitbases(board.get(), &engine_side)) << fen;
            EXPECT_EQ(engine_side, answers[side]) << fen;  // the engine's probe, the same answer
            list_t list;
            gen_legal_moves(&list, board.get());
            int best = board_is_check(board.get()) ? -Mate : 0;  // no move: mate or stalemate
            for (int i = 0; i < list_size(&list); i++) {
                int move = list_move(&list, i);
                bool capture = move_is_capture(move, board.get());
                undo_t undo;
                move_do(board.get(), move, &undo);
                int after = NoResult;
                bool answered = probe_bitbases(board.get(), &after);
                move_undo(board.get(), move, &undo);
                char text[8];
                move_to_string(move, text, sizeof(text));
                EXPECT_TRUE(answered) << fen << " " << text;
                if (!answered) continue;
                if (capture) ++*captures;
                int value = one_ply_back(after);
                if (i == 0 || value > best) best = value;
            }
            EXPECT_EQ(answers[side], best) << fen;
            compared++;
        }
    }
    return compared;
}

// Lines of the generator's progress that name a table, and the table's longest distance.
int longest_plies(const std::string& progress, const std::string& table) {
    size_t at = progress.find("] " + table + " ");
    if (at == std::string::npos) return -1;
    size_t longest = progress.find("longest", at);
    if (longest == std::string::npos) return -1;
    return atoi(progress.c_str() + longest + 7);
}

// King, bishop and knight against the king: the generator's own check passes, the engine
// agrees, the side with the pieces wins almost everywhere within 33 moves, positions known
// by reasoning have their values, and the real engine finds and plays the mate.
TEST_F(EgbbTables, KbnkIsWonAndTheEngineMates) {
    process_result_t built = generate({dir.path, "kbnk"});
    EXPECT_EQ(dir.files(), std::vector<std::string>{"kbnk.vbb"});  // nothing else, no leftovers
    EXPECT_EQ(longest_plies(built.err, "kbnk"), 66) << built.err;  // mated in 33 moves at most
    process_result_t verified = generate({"--verify", dir.path, "kbnk"});
    EXPECT_NE(verified.out.find("kbnk  ok"), std::string::npos) << verified.out;
    EXPECT_NE(verified.out.find("all consistent"), std::string::npos) << verified.out;

    load_for_engine();
    // Black Ka8, White Kb6: Bc6 checks along c6-b7-a8, Nd7 takes b8, the king a7 and b7.
    EXPECT_EQ(probe4(1, "b6", "a8", WB, "c6", WN, "d7"), -Mate) << "mated";
    EXPECT_EQ(probe4(0, "b6", "a8", WB, "a4", WN, "d7"), Mate - 1) << "Bc6#";
    EXPECT_EQ(probe4(0, "b6", "a8", WN, "d7", WB, "a4"), Mate - 1) << "the slots in the other order";
    EXPECT_EQ(probe4(0, "b6", "a8", WB, "c6", WN, "d7"), NoResult) << "White to move, Black in check";
    // Black Ka8: Kc7 takes b7 and b8, Nc6 takes a7, the bishop on h2 does not check.
    EXPECT_EQ(probe4(1, "c7", "a8", WB, "h2", WN, "c6"), 0) << "stalemate";
    // Black in check from the unguarded bishop on a1 takes it: king and knight cannot mate.
    EXPECT_EQ(probe4(1, "h1", "b2", WB, "a1", WN, "g8"), 0) << "Kxa1 leaves KNK";
    // The same positions with the colours exchanged (and the board turned): the same answers.
    EXPECT_EQ(lib.probe(0, sq("a1"), sq("b3"), BB, sq("c3"), BN, sq("d2"), 0, 0), -Mate);
    EXPECT_EQ(lib.probe(1, sq("a1"), sq("b3"), BN, sq("d2"), BB, sq("a5"), 0, 0), Mate - 1);

    // Every legal position with White's king in a1-d1-d4 (all others are mirror images):
    // White to move wins all but a few (an undefended piece taken, stalemate), never loses,
    // and mates within 33 moves; Black to move never wins.
    int white_legal = 0, white_wins = 0, white_losses = 0, black_wins = 0, longest = 0;
    const int corner[10] = {0, 1, 2, 3, 9, 10, 11, 18, 19, 27};
    for (int wk : corner) {
        for (int bk = 0; bk < 64; bk++) {
            for (int b = 0; b < 64; b++) {
                for (int n = 0; n < 64; n++) {
                    int white = lib.probe(0, wk, bk, WB, b, WN, n, 0, 0);
                    int black = lib.probe(1, wk, bk, WB, b, WN, n, 0, 0);
                    if (white != NoResult) {
                        white_legal++;
                        white_wins += white > 0;
                        white_losses += white < 0;
                        if (white > 0 && Mate - white > longest) longest = Mate - white;
                    }
                    if (black != NoResult) black_wins += black > 0;
                }
            }
        }
    }
    EXPECT_GT(white_legal, 400000);
    EXPECT_GT(white_wins, white_legal * 0.99) << white_wins << " of " << white_legal;
    EXPECT_EQ(white_losses, 0);
    EXPECT_EQ(black_wins, 0);
    EXPECT_EQ(longest, 65) << "the longest KBNK mate takes 33 moves";

    // The engine's move generator and probe agree with every sampled position.
    int captures = 0;
    EXPECT_GE(check_with_engine(lib.probe, "BN", EngineSamples, 17, &captures), EngineSamples);
    EXPECT_GT(captures, 0);

    // The real engine, with the tables beside the library: the first search reports the
    // mate, and playing both sides ends in checkmate within 60 moves.
    ASSERT_EQ(symlink((EgbbDir + "egbbso.so").c_str(), (dir.path + "egbbso.so").c_str()), 0);
    engine_process_t engine;
    ASSERT_TRUE(engine_start(&engine));
    ASSERT_TRUE(process_send(&engine, "uci"));
    ASSERT_TRUE(process_read_until(&engine, "uciok"));
    ASSERT_TRUE(process_send(&engine, "setoption name Bitbases Path value " + dir.path));
    ASSERT_TRUE(process_send(&engine, "isready"));
    std::vector<std::string> before;
    ASSERT_TRUE(process_read_until(&engine, "readyok", &before));
    for (const std::string& line : before) EXPECT_EQ(line.find("not Loaded"), std::string::npos) << line;

    const std::string start = "7k/8/8/8/8/8/8/KBN5 w - - 0 1";
    EXPECT_EQ(probe4(0, "a1", "h8", WB, "b1", WN, "c1"), Mate - 57);
    std::string moves;
    std::unique_ptr<board_t> board(new board_t);
    board_from_fen(board.get(), start.c_str());
    int plies = 0;
    bool mated = false;
    for (; plies < 120 && !mated; plies++) {
        ASSERT_TRUE(process_send(&engine, "position fen " + start + (moves.empty() ? "" : " moves" + moves)));
        ASSERT_TRUE(process_send(&engine, "go depth 6"));
        std::string line, best, last_score;
        while (best.empty()) {
            ASSERT_TRUE(process_read_line(&engine, &line, 60)) << "no bestmove after " << moves;
            if (line.find(" score ") != std::string::npos) last_score = line;
            if (line.compare(0, 9, "bestmove ") == 0) best = line.substr(9, line.find(' ', 9) - 9);
        }
        if (plies == 0) {
            EXPECT_NE(last_score.find("score mate 29 "), std::string::npos) << last_score;
        }
        int move = move_from_string(best.c_str(), board.get());
        ASSERT_NE(move, NoMove) << best << " after" << moves;
        undo_t undo;
        move_do(board.get(), move, &undo);
        moves += " " + best;
        mated = board_is_mate(board.get());
    }
    process_send(&engine, "quit");
    process_stop(&engine);
    EXPECT_TRUE(mated) << "after" << moves;
    EXPECT_LE(plies, 119) << "White mates within 60 moves";
    EXPECT_EQ(board->side_to_move, 1) << "Black is the side mated";

    // "quit" in the middle of a search exits while four threads may be probing the mapped
    // table: the library's destructor must not pull it from under them.
    engine_process_t busy;
    ASSERT_TRUE(engine_start(&busy));
    for (const std::string& line : {std::string("setoption name Number of Threads value 4"),
                                    "setoption name Bitbases Path value " + dir.path, std::string("isready")}) {
        ASSERT_TRUE(process_send(&busy, line));
    }
    ASSERT_TRUE(process_read_until(&busy, "readyok"));
    ASSERT_TRUE(process_send(&busy, "position fen 8/8/3k4/8/8/2BN4/8/4K3 b - - 0 1"));
    ASSERT_TRUE(process_send(&busy, "go infinite"));
    usleep(300 * 1000);
    ASSERT_TRUE(process_send(&busy, "quit"));
    EXPECT_EQ(process_wait(&busy, 10.0), 0);
    EXPECT_EQ(process_read_stderr(&busy, 1.0), "");
    process_stop(&busy);
}

// The four tables asked for by name (KQKR, KRKP, KPKP and, built with them, every table
// their promotions lead to): the generator's check over every position, the engine's
// check over samples, and results that follow from a few lines of reasoning.
TEST_F(EgbbTables, KqkrKrkpKpkpAgreeWithThemselvesAndTheRules) {
#ifdef VARN_SANITIZED
    GTEST_SKIP() << "fifteen tables: the optimised builds only";
#endif
    process_result_t built = generate({dir.path, "kqkr", "krkp", "kpkp"});
    // KPKP promotes into KQKP .. KNKP, and those (and KRKP) into the ten pawnless tables
    // with one man a side.
    std::vector<std::string> expected = {"kbkb.vbb", "kbkn.vbb", "kbkp.vbb", "knkn.vbb", "knkp.vbb",
                                         "kpkp.vbb", "kqkb.vbb", "kqkn.vbb", "kqkp.vbb", "kqkq.vbb",
                                         "kqkr.vbb", "krkb.vbb", "krkn.vbb", "krkp.vbb", "krkr.vbb"};
    EXPECT_EQ(dir.files(), expected);
    EXPECT_EQ(longest_plies(built.err, "kqkr"), 70) << "KQKR: mated in 35 moves at most";
    EXPECT_EQ(longest_plies(built.err, "krkn"), 80) << "KRKN: mated in 40 moves at most";
    EXPECT_EQ(longest_plies(built.err, "krkb"), 58) << "KRKB: mated in 29 moves at most";
    process_result_t verified = generate({"--verify", dir.path, "kqkr", "krkp", "kpkp"});
    EXPECT_NE(verified.out.find("checked 3 tables"), std::string::npos) << verified.out;
    EXPECT_NE(verified.out.find("all consistent"), std::string::npos) << verified.out;

    load_for_engine();
    // KRKP. Black Ka8, White Kb6 covering a7 and b7: a rook on the eighth rank mates.
    EXPECT_EQ(probe4(0, "b6", "a8", WR, "h1", BP, "e5"), Mate - 1) << "Rh8#: the pawn has no say";
    EXPECT_EQ(probe4(1, "b6", "a8", WR, "h8", BP, "e5"), -Mate) << "in check from h8, and e4 does not help";
    // Black Ka1 with its pawn on a2 (blocked by its own king), White Kc1 and Rb8 taking b1
    // and b2, no check: stalemate.
    EXPECT_EQ(probe4(1, "c1", "a1", WR, "b8", BP, "a2"), 0) << "stalemate";
    // Black to move takes the rook and promotes: queen and king against the bare king (far
    // from the queen), which Black wins; so Black wins here, at least as fast as that.
    int after_capture = probe3(0, "h8", "c3", BQ, "a1");
    EXPECT_LT(after_capture, 0);
    EXPECT_GE(probe4(1, "h8", "c3", WR, "a1", BP, "b2"), one_ply_back(after_capture)) << "bxa1=Q";
    // KPKP. Black Ka8, its pawn a7 blocked by a6, White Kc7 covering b8 and b7: stalemate.
    EXPECT_EQ(probe4(1, "c7", "a8", WP, "a6", BP, "a7"), 0) << "stalemate";
    // White Kf7, pawn g7, Black Kh7: no move mates at once (g8=Q+ and g8=B+ leave Kh6, the
    // other moves do not check), but g8=Q+ allows only Kh6 (g8 is guarded), and Qg6# follows.
    EXPECT_EQ(probe4(0, "f7", "h7", WP, "g7", BP, "a5"), Mate - 3) << "g8=Q+ Kh6 Qg6#";
    // KQKR. Black Ka8, White Kb6 and Qg7: Qb7# (or Qa7#), guarded by the king.
    EXPECT_EQ(probe4(0, "b6", "a8", WQ, "g7", BR, "h1"), Mate - 1) << "Qb7#";

    // The engine agrees on samples of each table; captures into 3 men are Gaviota's.
    const char* materials[] = {"Qr", "Rp", "Pp"};
    unsigned seed = 5;
    for (const char* men : materials) {
        int captures = 0;
        EXPECT_GE(check_with_engine(lib.probe, men, EngineSamples, seed++, &captures), EngineSamples) << men;
        EXPECT_GT(captures, EngineSamples / 10) << men;
    }
}

// A table file that fails a check is refused, as if missing; a directory without tables
// still answers 3 men; the generator refuses to check what it cannot open.
TEST_F(EgbbTables, DamagedTruncatedOrMisnamedTablesAreRefused) {
    generate({dir.path, "knnk"});
    const std::string table = dir.path + "knnk.vbb";
    // KNNK: Black Ka8, White Kb6, Nc7 checks, Nd7 takes b8: the only knights' mate shape.
    auto knights_mate = [this]() { return probe4(1, "b6", "a8", WN, "c7", WN, "d7"); };
    auto three_men = [this]() { return probe3(0, "b6", "a8", WQ, "g7"); };  // Qb7#
    ASSERT_EQ(lib.load(dir.path.c_str(), 16 << 20, 1), 1);
    EXPECT_EQ(knights_mate(), -Mate);
    EXPECT_EQ(three_men(), Mate - 1);
    lib.load("/nonexistent/", 16 << 20, 1);  // unmapped before the file changes

    // Reads the file, changes it with `damage`, writes it under `name` and loads the
    // directory: the library must refuse the table.
    std::vector<char> good;
    {
        FILE* f = fopen(table.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        fseek(f, 0, SEEK_END);
        good.resize((size_t)ftell(f));
        fseek(f, 0, SEEK_SET);
        ASSERT_EQ(fread(good.data(), 1, good.size(), f), good.size());
        fclose(f);
    }
    ASSERT_EQ(good.size(), 64u + 2u * 462 * 64 * 64);
    auto write_as = [&](const std::string& name, const std::vector<char>& bytes) {
        unlink(table.c_str());
        FILE* f = fopen((dir.path + name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
        fclose(f);
    };
    struct {
        const char* why;
        size_t offset;  // byte flipped, or the new length when truncating
        bool truncate;
    } damages[] = {
        {"a payload byte flipped", 64 + 1234567, false},
        {"the last byte flipped", good.size() - 1, false},
        {"a reserved header byte flipped", 60, false},
        {"the format version changed", 8, false},
        {"the magic changed", 0, false},
        {"truncated by one byte", good.size() - 1, true},
        {"truncated to the header", 64, true},
        {"empty", 0, true},
    };
    for (const auto& d : damages) {
        std::vector<char> bytes = good;
        if (d.truncate) {
            bytes.resize(d.offset);
        } else {
            bytes[d.offset] ^= 0x10;
        }
        write_as("knnk.vbb", bytes);
        EXPECT_EQ(lib.load(dir.path.c_str(), 16 << 20, 1), 1) << d.why;  // the 3-men tables load
        EXPECT_EQ(knights_mate(), NoResult) << d.why;
        EXPECT_EQ(three_men(), Mate - 1) << d.why;
        process_result_t check = process_run(Generator, {"--verify", dir.path, "knnk"});
        EXPECT_EQ(check.status, 1) << d.why;
        EXPECT_NE(check.out.find("knnk  refused"), std::string::npos) << d.why << ": " << check.out;
        lib.load("/nonexistent/", 16 << 20, 1);
        unlink((dir.path + "knnk.vbb").c_str());
    }
    // A good file under another table's name: its header names KNNK, so KBBK stays unanswered.
    write_as("kbbk.vbb", good);
    ASSERT_EQ(lib.load(dir.path.c_str(), 16 << 20, 1), 1);
    EXPECT_EQ(lib.probe(1, sq("b6"), sq("a8"), WB, sq("c6"), WB, sq("d5"), 0, 0), NoResult);
    EXPECT_EQ(knights_mate(), NoResult) << "no knnk.vbb";
    lib.load("/nonexistent/", 16 << 20, 1);
    unlink((dir.path + "kbbk.vbb").c_str());

    // The good file again: answered again after the reload.
    write_as("knnk.vbb", good);
    ASSERT_EQ(lib.load(dir.path.c_str(), 16 << 20, 1), 1);
    EXPECT_EQ(knights_mate(), -Mate);
    // A directory without tables: 3 men still answered, 4 men not.
    scratch_dir_t empty;
    ASSERT_EQ(lib.load(empty.path.c_str(), 16 << 20, 1), 1);
    EXPECT_EQ(three_men(), Mate - 1);
    EXPECT_EQ(knights_mate(), NoResult);
}

// With tables loaded, every argument list that is no legal position of up to four men, or
// whose table is not there, answers 99999; the men may stand in any slot, in any order.
TEST_F(EgbbTables, ProbesRefuseWhatTheyCannotAnswer) {
    generate({dir.path, "knnk"});
    ASSERT_EQ(lib.load(dir.path.c_str(), 16 << 20, 1), 1);
    const int mate[9] = {1, sq("b6"), sq("a8"), WN, sq("c7"), WN, sq("d7"), 0, 0};
    EXPECT_EQ(lib.probe(mate[0], mate[1], mate[2], mate[3], mate[4], mate[5], mate[6], mate[7], mate[8]), -Mate);
    EXPECT_EQ(lib.probe(1, sq("b6"), sq("a8"), 0, 17, WN, sq("c7"), WN, sq("d7")), -Mate) << "slots 2 and 3";
    EXPECT_EQ(lib.probe(1, sq("b6"), sq("a8"), WN, sq("d7"), 0, -4, WN, sq("c7")), -Mate) << "slots 1 and 3";
    // Colours exchanged and the board turned over: the same position for the side to move.
    EXPECT_EQ(lib.probe(0, sq("a1"), sq("b3"), BN, sq("c2"), BN, sq("d2"), 0, 0), -Mate);

    struct {
        int args[9];
        const char* why;
    } cases[] = {
        {{0, sq("b6"), sq("a8"), WN, sq("c7"), WN, sq("d7"), 0, 0}, "White to move, Black in check"},
        {{1, sq("b6"), sq("a8"), WN, sq("c7"), WN, sq("c7"), 0, 0}, "two men on one square"},
        {{1, sq("b6"), sq("a8"), WN, sq("b6"), WN, sq("d7"), 0, 0}, "a man on a king"},
        {{1, sq("b6"), sq("b7"), WN, sq("c7"), WN, sq("d7"), 0, 0}, "kings touching"},
        {{1, sq("b6"), sq("a8"), WQ, sq("c7"), BR, sq("d7"), 0, 0}, "KQKR: no table here"},
        {{1, sq("b6"), sq("a8"), WP, sq("c1"), BP, sq("d7"), 0, 0}, "a pawn on rank 1"},
        {{1, sq("b6"), sq("a8"), WP, sq("c3"), BP, sq("d8"), 0, 0}, "a pawn on rank 8"},
        {{1, sq("b6"), sq("a8"), WN, sq("c7"), WN, sq("d7"), WN, sq("e7")}, "five men"},
        {{1, sq("b6"), sq("a8"), WN, sq("c7"), WK, sq("d7"), 0, 0}, "a third king"},
        {{1, sq("b6"), sq("a8"), WN, sq("c7"), 13, sq("d7"), 0, 0}, "piece code 13"},
        {{1, sq("b6"), sq("a8"), WN, sq("c7"), -2, sq("d7"), 0, 0}, "piece code -2"},
        {{1, sq("b6"), sq("a8"), WN, 64, WN, sq("d7"), 0, 0}, "square 64"},
        {{1, sq("b6"), sq("a8"), WN, sq("c7"), WN, -1, 0, 0}, "square -1"},
        {{2, sq("b6"), sq("a8"), WN, sq("c7"), WN, sq("d7"), 0, 0}, "side 2"},
        {{1, 0x7fffffff, (int)0x80000000, WN, 0x7fffffff, WN, (int)0x80000000, 0, 0}, "extreme values"},
    };
    for (const auto& c : cases) {
        const int* a = c.args;
        EXPECT_EQ(lib.probe(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]), NoResult) << c.why;
    }
    // Every square for every man, either side: answers are 99999 or on the mate scale.
    for (int side = 0; side < 2; side++) {
        for (int a = 0; a < 64; a += 3) {
            for (int b = 0; b < 64; b += 5) {
                int score = lib.probe(side, sq("e1"), sq("e8"), WN, a, WN, b, 0, 0);
                EXPECT_TRUE(score == NoResult || (score >= -Mate && score <= Mate)) << score;
            }
        }
    }
}

// The generator's command line: the list of tables, names it does not know, tables it
// keeps, and no temporary files left behind.
TEST_F(EgbbTables, GeneratorCommandLine) {
    process_result_t list = process_run(Generator, {"--list"});
    EXPECT_EQ(list.status, 0);
    EXPECT_EQ(std::count(list.out.begin(), list.out.end(), '\n'), 30) << list.out;
    EXPECT_EQ(list.out.compare(0, 5, "kqqk\n"), 0) << list.out;
    EXPECT_NE(list.out.find("\nkpkp\n"), std::string::npos);
    EXPECT_EQ(process_run(Generator, {dir.path, "kxk"}).status, 2);
    EXPECT_EQ(process_run(Generator, {"--threads", "0", dir.path}).status, 2);
    EXPECT_EQ(process_run(Generator, {}).status, 2);

    generate({dir.path, "kbkb"});
    struct stat first;
    ASSERT_EQ(stat((dir.path + "kbkb.vbb").c_str(), &first), 0);
    process_result_t again = generate({dir.path, "kbkb"});
    EXPECT_NE(again.err.find("already"), std::string::npos) << again.err;
    struct stat second;
    ASSERT_EQ(stat((dir.path + "kbkb.vbb").c_str(), &second), 0);
    EXPECT_EQ(first.st_ino, second.st_ino) << "an intact table is kept";
    generate({"--force", dir.path, "kbkb"});
    struct stat third;
    ASSERT_EQ(stat((dir.path + "kbkb.vbb").c_str(), &third), 0);
    EXPECT_NE(first.st_ino, third.st_ino) << "--force writes a new file (renamed into place)";
    EXPECT_EQ(dir.files(), std::vector<std::string>{"kbkb.vbb"});
    process_result_t verified = generate({"--verify", dir.path});
    EXPECT_NE(verified.out.find("29 tables not in the directory"), std::string::npos) << verified.out;
}

}  // namespace
