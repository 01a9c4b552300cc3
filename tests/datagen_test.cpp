// varn-datagen: the packed record against the board it came from and its byte layout,
// the adjudication rules on score sequences, the flags, and whole runs of the real
// binary with the real engine (tiny games of 500 nodes a move): the records it writes
// are quiet positions past the opening with one result a game, a second run appends and
// cuts a partial record, and games that end by a fault leave nothing in the file.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "adjudicate.h"
#include "board/board.h"
#include "board/fen.h"
#include "board/piece.h"
#include "board/square.h"
#include "board/value.h"
#include "generate.h"
#include "output_file.h"
#include "packed_position.h"
#include "rules.h"
#include "settings.h"
#include "support/engine_process.h"

#ifndef VARN_DATAGEN_BINARY
#error "VARN_DATAGEN_BINARY comes from the varn-datagen block of the top-level CMakeLists.txt"
#endif

namespace {

const char FakeEngine[] = VARN_TEST_DATA "/referee/fake_engine.sh";
const char Sample[] = VARN_TEST_DATA "/datagen/sample.bin";

// The files the tests made, each alone in its directory; both removed when the program ends.
struct temp_files_t {
    std::vector<std::string> paths;
    ~temp_files_t() {
        for (const std::string& path : paths) {
            unlink(path.c_str());
            rmdir(path.substr(0, path.rfind('/')).c_str());
        }
    }
};
temp_files_t TempFiles;

// A file name of its own in a fresh directory.
std::string temp_path(const std::string& name) {
    char pattern[] = "/tmp/varn-datagen-test-XXXXXX";
    const char* dir = mkdtemp(pattern);
    const std::string path = std::string(dir != nullptr ? dir : "/tmp") + "/" + name;
    if (dir != nullptr) TempFiles.paths.push_back(path);
    return path;
}

int64_t file_size(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? int64_t(info.st_size) : -1;
}

std::vector<packed_position_t> read_records(const std::string& path) {
    std::vector<packed_position_t> records;
    int64_t partial = 0;
    std::string error;
    EXPECT_TRUE(output_read(path, -1, &records, &partial, &error)) << error;
    EXPECT_EQ(partial, 0);
    return records;
}

void append_bytes(const std::string& path, const std::string& bytes) {
    FILE* file = fopen(path.c_str(), "ab");
    ASSERT_NE(file, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
}

// A tiny run of the real engine: 500 nodes a move and for the opening's check, one worker.
process_result_t run_datagen(const std::string& output, const std::vector<std::string>& extra) {
    std::vector<std::string> args = {"--engine", VARN_ENGINE_BINARY, "--output", output,      "--nodes",
                                     "500",      "--opening-nodes",  "500",      "--workers", "1"};
    args.insert(args.end(), extra.begin(), extra.end());
    return process_run(VARN_DATAGEN_BINARY, args, "", 600.0);
}

// The W/D/L figures of the "done:" summary line.
bool summary_results(const std::string& out, long counts[3]) {
    const size_t at = out.find("W/D/L ");
    return at != std::string::npos &&
           sscanf(out.c_str() + at, "W/D/L %ld/%ld/%ld", &counts[2], &counts[1], &counts[0]) == 3;
}

// What every written record must be: a position packed_check accepts that the library's
// board reads back with the same men, the side to move not in check, past the opening,
// the side to move matching the ply's parity (games start from the start position), a
// halfmove clock no larger than the ply, and no mate score.
void expect_quiet_record(const packed_position_t& record, board_t* board) {
    std::string reason;
    ASSERT_TRUE(packed_check(&record, &reason)) << reason;
    const std::string fen = packed_to_fen(&record);
    board_from_fen(board, fen.c_str());
    packed_position_t again;
    packed_from_board(&again, board, record.score, record.result, record.ply);
    EXPECT_EQ(memcmp(&again, &record, sizeof(record)), 0) << fen;
    EXPECT_FALSE(board_is_check(board)) << fen;
    EXPECT_GE(record.ply, 16) << fen;
    EXPECT_EQ(record.side, record.ply % 2) << fen;
    EXPECT_LE(record.halfmove, record.ply) << fen;
    EXPECT_LT(abs(record.score), ValueEvalLimit) << fen;
}

// The records of one game, in file order: consecutive records whose ply keeps rising.
// (Only used on files of one game per run, where the split is certain.)
void expect_one_result(const std::vector<packed_position_t>& records, size_t from, size_t to, int result) {
    for (size_t i = from; i < to; i++) {
        EXPECT_EQ(records[i].result, result) << "record " << i;
        if (i > from) {
            EXPECT_GT(records[i].ply, records[i - 1].ply) << "record " << i;
        }
    }
}

// The result a one-game run's summary gives, -1 unless exactly one game is counted.
int single_result(const std::string& out) {
    long counts[3];
    if (!summary_results(out, counts) || counts[0] + counts[1] + counts[2] != 1) return -1;
    return counts[PackedWhiteWins] == 1 ? PackedWhiteWins : counts[PackedDraw] == 1 ? PackedDraw : PackedBlackWins;
}

}  // namespace

// Positions of every kind packed and read back: the men square by square, the side, the
// clamped score, result, ply and halfmove clock, and the FEN without castling or en passant.
TEST(DatagenPacked, RoundTripOfMenSideScoreResultPly) {
    rules_init();
    const struct {
        const char* fen;
        int score;
        int result;
        int ply;
        const char* expected;
    } Cases[] = {
        {StartFen, 0, PackedDraw, 0, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1"},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 35, PackedWhiteWins, 40,
         "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w - - 0 21"},
        {"rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 3", -12, PackedBlackWins, 5,
         "rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b - - 0 3"},
        {"7k/8/8/8/8/8/8/K7 b - - 77 1", -29000, PackedDraw, 399, "7k/8/8/8/8/8/8/K7 b - - 77 200"},
        {"k7/pppppppp/8/8/8/8/QQQQQQQQ/KQQQQQQQ w - - 300 1", 40000, PackedWhiteWins, 65535,
         "k7/pppppppp/8/8/8/8/QQQQQQQQ/KQQQQQQQ w - - 255 32768"},
        {"qqqqqqqk/nnnnnnnn/8/8/8/8/NNNNNNNN/QQQQQQQK b - - 0 1", -40000, PackedBlackWins, 17,
         "qqqqqqqk/nnnnnnnn/8/8/8/8/NNNNNNNN/QQQQQQQK b - - 0 9"},
    };
    std::unique_ptr<board_t> board(new board_t);
    for (const auto& c : Cases) {
        board_from_fen(board.get(), c.fen);
        packed_position_t record;
        packed_from_board(&record, board.get(), c.score, c.result, c.ply);
        std::string reason;
        EXPECT_TRUE(packed_check(&record, &reason)) << c.fen << ": " << reason;
        EXPECT_EQ(packed_to_fen(&record), c.expected);
        int men[64];
        packed_men(&record, men);
        for (int index = 0; index < 64; index++) {
            const int piece = board->squares[square_from_64(index)];
            const int expected = piece == Empty ? -1 : packed_man_code(piece_colour(piece), PieceOrder[piece]);
            EXPECT_EQ(men[index], expected) << c.fen << " square " << index;
        }
        EXPECT_EQ(record.side, board->side_to_move) << c.fen;
        EXPECT_EQ(record.score, c.score > 32767 ? 32767 : c.score < -32768 ? -32768 : c.score) << c.fen;
        EXPECT_EQ(record.result, c.result) << c.fen;
        EXPECT_EQ(record.ply, c.ply) << c.fen;
        EXPECT_EQ(record.halfmove, board->halfmove_clock > 255 ? 255 : board->halfmove_clock) << c.fen;
        EXPECT_EQ(record.reserved, 0) << c.fen;
    }
}

// The bytes of the start position as the trainer reads them: the occupied set, the men
// two a byte low nibble first, then score, result, side, ply and clock little-endian.
TEST(DatagenPacked, ByteLayoutOfTheStartPosition) {
    rules_init();
    std::unique_ptr<board_t> board(new board_t);
    board_from_fen(board.get(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b - - 7 1");
    packed_position_t record;
    packed_from_board(&record, board.get(), -300, PackedWhiteWins, 0x1234);
    unsigned char bytes[32];
    memcpy(bytes, &record, sizeof(bytes));
    const unsigned char expected[32] = {
        0xFF, 0xFF, 0,    0,    0,    0,    0xFF, 0xFF,  // a1..h2 and a7..h8
        0x13, 0x42, 0x25, 0x31, 0x00, 0x00, 0x00, 0x00,  // R N B Q K B N R, then eight white pawns
        0x88, 0x88, 0x88, 0x88, 0x9B, 0xCA, 0xAD, 0xB9,  // eight black pawns, r n b q k b n r
        0xD4, 0xFE,                                      // score -300
        2,    1,                                         // White won, Black to move
        0x34, 0x12,                                      // ply
        7,    0};
    for (int i = 0; i < 32; i++) EXPECT_EQ(bytes[i], expected[i]) << "byte " << i;
}

// Records that no position packs to are refused with a reason.
TEST(DatagenPacked, CheckRefusesRecordsThatAreNoPosition) {
    rules_init();
    std::unique_ptr<board_t> board(new board_t);
    board_from_fen(board.get(), "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
    packed_position_t good;
    packed_from_board(&good, board.get(), 10, PackedDraw, 30);
    std::string reason;
    ASSERT_TRUE(packed_check(&good, &reason)) << reason;
    const struct {
        void (*spoil)(packed_position_t*);
        const char* reason;
    } Cases[] = {
        {[](packed_position_t* r) { r->result = 3; }, "result out of range"},
        {[](packed_position_t* r) { r->side = 2; }, "side to move out of range"},
        {[](packed_position_t* r) { r->reserved = 1; }, "reserved byte not 0"},
        {[](packed_position_t* r) { r->men[5] = 0x10; }, "an unused nibble is not 0"},
        {[](packed_position_t* r) { r->men[0] = 0x06; }, "a man code that is no man"},    // e2 pawn as type 6
        {[](packed_position_t* r) { r->men[0] = 0x01; }, "not one king of each colour"},  // e1 king a knight
        // a1 added: the men shift by one square, the pawn's code lands on e1
        {[](packed_position_t* r) { r->occupied |= 1; }, "a pawn on the first or last rank"},
        {[](packed_position_t* r) { r->occupied = ~0ULL; }, "more than 32 men"},
    };
    for (const auto& c : Cases) {
        packed_position_t bad = good;
        c.spoil(&bad);
        EXPECT_FALSE(packed_check(&bad, &reason)) << c.reason;
        EXPECT_EQ(reason, c.reason);
    }
}

// Score sequences (White's point of view, one a ply from a given ply) and the ply at
// which each is adjudicated, if any.
TEST(DatagenAdjudicate, WinsDrawsAndLengthFromScoreRuns) {
    const int None = 30001;  // no score reported for that ply
    const struct {
        int first_ply;
        std::vector<int> scores;
        adjudged_t adjudged;
        int at;  // index of the score that decides, -1 for none
    } Cases[] = {
        {20, {1000, -1000, 1000, -1000}, AdjudgedNone, -1},  // the sides disagree
        {20, {1000, 1000, 1000, 1000}, AdjudgedWhiteWins, 3},
        {20, {999, 1000, 1000, 1000, 1000}, AdjudgedWhiteWins, 4},
        {20, {1000, 1000, 999, 1000, 1000, 1000}, AdjudgedNone, -1},
        {20, {1000, 1000, None, 1000, 1000, 1000, 1000}, AdjudgedWhiteWins, 6},
        {20, {-30000, -30000, -1500, -1000}, AdjudgedBlackWins, 3},             // mate scores count
        {20, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, AdjudgedNone, -1},           // level, but before ply 80
        {75, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, AdjudgedDraw, 14},  // plies 80 .. 89
        {80, {10, -10, 10, -10, 10, -10, 10, -10, 10, -10}, AdjudgedDraw, 9},
        {80, {10, -10, 10, -10, 11, -10, 10, -10, 10, -10}, AdjudgedNone, -1},
        {80, {0, 0, 0, 0, 0, 0, 0, 0, 0, None}, AdjudgedNone, -1},
        {396, {500, -500, 500, -500}, AdjudgedLength, 3},  // the move of ply 399 is the 400th
    };
    const adjudication_rules_t rules;
    for (const auto& c : Cases) {
        adjudication_t state;
        adjudged_t adjudged = AdjudgedNone;
        int at = -1;
        for (size_t i = 0; i < c.scores.size() && adjudged == AdjudgedNone; i++) {
            const bool has = c.scores[i] != None;
            adjudged = adjudicate_ply(&state, rules, c.first_ply + int(i), has, has ? c.scores[i] : 0);
            if (adjudged != AdjudgedNone) at = int(i);
        }
        EXPECT_EQ(adjudged, c.adjudged) << "case from ply " << c.first_ply << ", " << c.scores.size() << " scores";
        EXPECT_EQ(at, c.at) << "case from ply " << c.first_ply << ", " << c.scores.size() << " scores";
    }
}

// The flags: the defaults (the strongest settings first, then the given options), the
// targets, and what is refused.
TEST(DatagenSettings, FlagsDefaultsAndRefusals) {
    const struct {
        std::vector<std::string> args;
        bool ok;
    } Cases[] = {
        {{"--output", "f.bin", "--positions", "100"}, true},
        {{"--output", "f.bin", "--games", "3", "--option", "Hash=64", "--nodes", "800", "--workers", "3"}, true},
        {{"--dump", "f.bin", "--limit", "5"}, true},
        {{"--output", "f.bin"}, false},                                      // no target
        {{"--output", "f.bin", "--positions", "5", "--games", "5"}, false},  // two targets
        {{"--positions", "5"}, false},                                       // no output
        {{"--output", "f.bin", "--positions", "0"}, false},
        {{"--output", "f.bin", "--positions", "5", "--nodes", "5k"}, false},
        {{"--output", "f.bin", "--positions", "5", "--workers", "0"}, false},
        {{"--output", "f.bin", "--positions", "5", "--option", "=1"}, false},
        {{"--output", "f.bin", "--positions", "5", "--limit", "3"}, false},  // --limit without --dump
        {{"--output", "f.bin", "--positions"}, false},
        {{"--output", "f.bin", "--positions", "5", "--frobnicate"}, false},
    };
    for (const auto& c : Cases) {
        std::vector<std::string> words = {"varn-datagen"};
        words.insert(words.end(), c.args.begin(), c.args.end());
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(&word[0]);
        settings_t settings;
        std::string error;
        EXPECT_EQ(settings_parse(int(argv.size()), argv.data(), &settings, &error), c.ok) << words.back() << error;
        if (!c.ok) {
            EXPECT_FALSE(error.empty()) << words.back();
        }
    }

    std::vector<std::string> words = {"varn-datagen", "--output", "f.bin", "--games", "3", "--option", "Hash=64"};
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(&word[0]);
    settings_t settings;
    std::string error;
    ASSERT_TRUE(settings_parse(int(argv.size()), argv.data(), &settings, &error)) << error;
    const std::vector<std::string> options = {"Varn Extended History Pruning=true",
                                              "Varn Tuned Evaluation=true",
                                              "OwnBook=false",
                                              "Hash=16",
                                              "Number of Threads=1",
                                              "Hash=64"};
    EXPECT_EQ(settings.options, options);
    EXPECT_EQ(settings.nodes, 5000);
    EXPECT_EQ(settings.engine, "build/release/varn");
    EXPECT_EQ(settings.workers, settings_cores());
    EXPECT_EQ(settings.games, 3);
}

// A resumed run's seed differs from the first run's and from other resumes'.
TEST(DatagenGenerate, ResumedRunsDrawTheirOwnSeed) {
    EXPECT_EQ(generate_run_seed(7, 0), 7u);
    EXPECT_NE(generate_run_seed(7, 100), 7u);
    EXPECT_NE(generate_run_seed(7, 100), generate_run_seed(7, 101));
    EXPECT_NE(generate_run_seed(7, 100), generate_run_seed(8, 100));
}

// Two one-game runs of the real engine into one file, a partial record between them,
// then a positions target: every record is quiet and past the opening, one result a
// game as the summary counts it; the second run cuts the partial record, keeps the first
// game's records byte for byte and appends a different game; a target the file already
// holds plays nothing, one just beyond it plays on.
TEST(DatagenGenerate, QuietRecordsAppendedAndResumed) {
    rules_init();
    const std::string path = temp_path("positions.bin");

    const process_result_t first = run_datagen(path, {"--games", "1", "--seed", "11"});
    ASSERT_EQ(first.status, 0) << first.err;
    const std::vector<packed_position_t> one = read_records(path);
    ASSERT_GT(one.size(), 0u) << first.out;
    const int first_result = single_result(first.out);
    ASSERT_GE(first_result, 0) << first.out;
    expect_one_result(one, 0, one.size(), first_result);

    append_bytes(path, std::string(7, '\x55'));
    const process_result_t second = run_datagen(path, {"--games", "1", "--seed", "11"});
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_NE(second.err.find("cut a partial record of 7 bytes"), std::string::npos) << second.err;
    EXPECT_NE(second.err.find("holds " + std::to_string(one.size()) + " positions"), std::string::npos) << second.err;
    ASSERT_EQ(file_size(path) % 32, 0);
    const std::vector<packed_position_t> two = read_records(path);
    ASSERT_GT(two.size(), one.size());
    EXPECT_EQ(memcmp(two.data(), one.data(), one.size() * sizeof(packed_position_t)), 0);
    const int second_result = single_result(second.out);
    ASSERT_GE(second_result, 0) << second.out;
    expect_one_result(two, one.size(), two.size(), second_result);
    // The same seed on a resumed file plays another game.
    const size_t common = std::min(one.size(), two.size() - one.size());
    EXPECT_NE(memcmp(two.data() + one.size(), one.data(), common * sizeof(packed_position_t)), 0);

    std::unique_ptr<board_t> board(new board_t);
    for (const packed_position_t& record : two) expect_quiet_record(record, board.get());

    const process_result_t held = run_datagen(path, {"--positions", std::to_string(two.size())});
    EXPECT_EQ(held.status, 0) << held.err;
    EXPECT_NE(held.out.find("done: 0 games"), std::string::npos) << held.out;
    EXPECT_EQ(file_size(path), int64_t(two.size() * 32));

    const process_result_t more = run_datagen(path, {"--positions", std::to_string(two.size() + 1)});
    EXPECT_EQ(more.status, 0) << more.err;
    EXPECT_NE(more.out.find("done: 1 games"), std::string::npos) << more.out;
    EXPECT_GT(file_size(path), int64_t(two.size() * 32));
    EXPECT_EQ(file_size(path) % 32, 0);
}

// Games that end by a fault leave nothing in the file and are reported; the run stops
// after --max-faults of them. The real engine behind `sed 70q` loses its input part-way
// through the game (a crash, well past the opening, when positions were already taken);
// the fake engine answers every move with 0000 (an illegal move) or dies when told "go".
TEST(DatagenGenerate, FaultedGamesAreDroppedAndReported) {
    const struct {
        std::string engine;
        const char* report;
    } Cases[] = {
        {std::string("sed -u 70q | ") + VARN_ENGINE_BINARY, "the engine crashed at ply "},
        {std::string("/bin/sh ") + FakeEngine + " play '' 0", "the engine made an illegal move (0000)"},
        {std::string("/bin/sh ") + FakeEngine + " crash", "the engine crashed at ply "},
    };
    for (const auto& c : Cases) {
        const std::string path = temp_path("faults.bin");
        const process_result_t run =
            run_datagen(path, {"--engine", c.engine, "--games", "1", "--max-faults", "2", "--no-default-options"});
        EXPECT_EQ(run.status, 1) << c.engine << run.err;
        EXPECT_EQ(file_size(path), 0) << c.engine;
        size_t reports = 0;
        for (size_t at = run.err.find(c.report); at != std::string::npos; at = run.err.find(c.report, at + 1)) {
            reports++;
        }
        EXPECT_EQ(reports, 2u) << c.engine << run.err;
        EXPECT_NE(run.err.find("stopping after 2 faulted games"), std::string::npos) << run.err;
        EXPECT_NE(run.out.find("done: 0 games, 0 positions"), std::string::npos) << run.out;
    }
    // The crash of the real engine came when the game had quiet positions to keep.
    const std::string path = temp_path("faults.bin");
    const process_result_t run = run_datagen(
        path, {"--engine", std::string("sed -u 70q | ") + VARN_ENGINE_BINARY, "--games", "1", "--max-faults", "1"});
    const size_t at = run.err.find("crashed at ply ");
    ASSERT_NE(at, std::string::npos) << run.err;
    EXPECT_GE(atoi(run.err.c_str() + at + strlen("crashed at ply ")), 30) << run.err;
}

// A first SIGINT or SIGTERM ends a long run cleanly: the games finished by then are in the
// file, whole records of quiet positions as the summary counts them, the games under way
// are dropped, and the exit status is 128 plus the signal's number.
TEST(DatagenGenerate, SignalEndsTheRunWithFinishedGamesWritten) {
    rules_init();
    for (const int sig : {SIGINT, SIGTERM}) {
        const std::string path = temp_path("signal.bin");
        engine_process_t run;
        ASSERT_TRUE(process_start(&run, VARN_DATAGEN_BINARY,
                                  {"--engine", VARN_ENGINE_BINARY, "--output", path, "--nodes", "500",
                                   "--opening-nodes", "500", "--workers", "2", "--positions", "100000000"}));
        // Wait for the first finished game (a few hundred milliseconds; ten minutes at most).
        for (int wait = 0; wait < 60000 && file_size(path) < 32; wait++) usleep(10000);
        ASSERT_GE(file_size(path), 32) << "no game finished";
        kill(run.pid, sig);
        const std::string out = process_read_all(&run, 60.0);
        const std::string err = process_read_stderr(&run, 60.0);
        int wait_status = 0;
        ASSERT_TRUE(process_wait_status(&run, 60.0, &wait_status)) << "the run did not end";
        process_stop(&run);
        ASSERT_TRUE(WIFEXITED(wait_status)) << "the run died of the signal";
        EXPECT_EQ(WEXITSTATUS(wait_status), 128 + sig);
        EXPECT_NE(err.find("stopped by "), std::string::npos) << err;
        EXPECT_EQ(file_size(path) % 32, 0);
        const std::vector<packed_position_t> records = read_records(path);
        EXPECT_NE(out.find("(file " + std::to_string(records.size()) + ")"), std::string::npos) << out;
        std::unique_ptr<board_t> board(new board_t);
        for (const packed_position_t& record : records) expect_quiet_record(record, board.get());
    }
}

// The sample kept for the trainer's tests: whole records of quiet positions, every
// result present, and the dump prints one line a record, up to its limit.
TEST(DatagenSample, SampleRecordsAndTheirDump) {
    rules_init();
    const std::vector<packed_position_t> records = read_records(Sample);
    ASSERT_GE(records.size(), 2000u);
    std::unique_ptr<board_t> board(new board_t);
    int results[3] = {0, 0, 0};
    for (const packed_position_t& record : records) {
        expect_quiet_record(record, board.get());
        if (record.result <= 2) results[record.result]++;
    }
    EXPECT_GT(results[PackedBlackWins], 0);
    EXPECT_GT(results[PackedDraw], 0);
    EXPECT_GT(results[PackedWhiteWins], 0);

    const process_result_t dump = process_run(VARN_DATAGEN_BINARY, {"--dump", Sample, "--limit", "3"});
    EXPECT_EQ(dump.status, 0) << dump.err;
    std::string expected;
    for (int i = 0; i < 3; i++) {
        expected += packed_to_fen(&records[size_t(i)]) + " | " + std::to_string(records[size_t(i)].score) + " | " +
                    packed_result_text(records[size_t(i)].result) + "\n";
    }
    EXPECT_EQ(dump.out, expected);

    // A spoiled copy: the dump prints the records before the bad one and names it.
    const std::string path = temp_path("spoiled.bin");
    std::vector<packed_position_t> spoiled(records.begin(), records.begin() + 4);
    spoiled[2].result = 7;
    FILE* file = fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    fwrite(spoiled.data(), sizeof(packed_position_t), spoiled.size(), file);
    fclose(file);
    const process_result_t bad = process_run(VARN_DATAGEN_BINARY, {"--dump", path});
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("record 2 is no position: result out of range"), std::string::npos) << bad.err;
    EXPECT_EQ(std::count(bad.out.begin(), bad.out.end(), '\n'), 2);
}
