// varn-tool perft, divide, key and fen over the real binary.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/engine_process.h"

// Runs the real tool binary as a child process for each case and compares exit status, standard
// output and standard error with exact text. The helper takes the arguments that follow the
// program name, and every call starts a new process, so no position or option carries over between
// cases. Status 0 goes with a result on standard output, status 2 with rejected arguments and
// empty output, and status 1 with a FEN that the engine's own board code refuses.
static process_result_t tool(const std::vector<std::string>& args) { return process_run(VARN_TOOL_BINARY, args); }

static const char StartFenText[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// A standard perft position with castling open to both sides, pins and many captures, so its
// counts expose move generation errors that the start position hides at low depth.
static const char Kiwipete[] = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

TEST(Tool, PerftPrintsOnlyTheCount) {
    // Moves after the position are played before counting starts: depth 3 after e2e4 gives 13160.
    // Depth 0 counts the position itself as 1, and --check may stand before or after the depth
    // without changing the output.
    struct {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"perft", "4", "startpos"}, "197281\n"},
        {{"perft", "3", Kiwipete}, "97862\n"},
        {{"perft", "--check", "2", Kiwipete}, "2039\n"},
        {{"perft", "3", "--check", "startpos", "e2e4"}, "13160\n"},
        {{"perft", "0", "startpos"}, "1\n"},
        {{"perft", "1", "startpos", "moves", "e2e4"}, "20\n"},
    };
    for (const auto& c : cases) {
        process_result_t result = tool(c.args);
        EXPECT_EQ(result.status, 0) << c.args[1];
        EXPECT_EQ(result.out, c.out) << c.args[1];
        EXPECT_EQ(result.err, "");
    }
}

TEST(Tool, DivideListsTheMovesInGenerationOrder) {
    process_result_t result = tool({"divide", "2", "startpos"});
    EXPECT_EQ(result.status, 0);
    std::string expected;
    // The whole output is compared as one string, so the order matters as much as the counts. Each
    // of the 20 first moves has 20 replies, which makes the total 400.
    const char* moves[] = {"b1a3", "b1c3", "g1f3", "g1h3", "a2a3", "a2a4", "b2b3", "b2b4", "c2c3", "c2c4",
                           "d2d3", "d2d4", "e2e3", "e2e4", "f2f3", "f2f4", "g2g3", "g2g4", "h2h3", "h2h4"};
    for (const char* m : moves) expected += std::string(m) + ": 20\n";
    expected += "total: 400\n";
    EXPECT_EQ(result.out, expected);

    // Five king moves come first, then the promotions in the order q, n, r, b: 5 + 4 = 9.
    result = tool({"divide", "1", "4k3/1P6/8/8/8/8/8/4K3 w - - 0 1"});
    EXPECT_EQ(result.out,
              "e1d1: 1\ne1f1: 1\ne1d2: 1\ne1e2: 1\ne1f2: 1\nb7b8q: 1\nb7b8n: 1\nb7b8r: 1\nb7b8b: 1\ntotal: 9\n");
}

TEST(Tool, FenWordByWordEqualsOneArgument) {
    process_result_t words = tool(
        {"divide", "2", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", "w", "KQkq", "-", "0", "1", "e2e4", "e7e5"});
    process_result_t quoted = tool({"divide", "2", StartFenText, "e2e4", "e7e5"});
    process_result_t startpos = tool({"divide", "2", "startpos", "moves", "e2e4", "e7e5"});
    EXPECT_EQ(words.status, 0);
    EXPECT_EQ(words.out, quoted.out);
    EXPECT_EQ(words.out, startpos.out);
    // Three empty outputs would also compare equal, so this proves that a real listing was
    // printed.
    EXPECT_NE(words.out.find("total: "), std::string::npos);
    // The two move counters may be left out, and the key is the same as with "0 1".
    process_result_t short_fen = tool({"key", "4k3/8/8/8/8/8/8/4K3", "b", "-", "-"});
    process_result_t full_fen = tool({"key", "4k3/8/8/8/8/8/8/4K3 b - - 0 1"});
    EXPECT_EQ(short_fen.status, 0);
    EXPECT_EQ(short_fen.out, full_fen.out);
}

// The key computed here from the published numbers: kings on e1 and e8, Black to move.
static std::string kings_only_key() {
    std::vector<uint64_t> random;
    FILE* file = fopen(VARN_TEST_DATA "/polyglot-random64.txt", "r");
    char line[64];
    while (file != nullptr && fgets(line, sizeof(line), file) != nullptr) random.push_back(strtoull(line, nullptr, 16));
    if (file != nullptr) fclose(file);
    // An unopened file or a wrong count ends here, before the indexing below. The returned text
    // cannot equal a printed key, so the case fails instead of reading out of range.
    if (random.size() != 781) return "bad table";
    // The index is 64 * piece kind + square, with a1 = 0, e1 = 4 and e8 = 60, giving entries 708
    // and 700. With Black to move, no castling rights and no en passant square, nothing else is
    // mixed in.
    uint64_t key = random[64 * 11 + 4] ^ random[64 * 10 + 60];  // white king e1, black king e8
    char text[32];
    snprintf(text, sizeof(text), "%016llx\n", static_cast<unsigned long long>(key));
    return text;
}

TEST(Tool, KeyAndFen) {
    // The expected FENs keep the halfmove clock (two knight moves give 2) but end in move number
    // 1, even where the input says 9.
    struct {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"key", "startpos"}, "463b96181691fc9c\n"},
        {{"key", "startpos", "e2e4", "d7d5", "e4e5", "f7f5"}, "22a48b5a8e47ff78\n"},
        {{"key", "startpos", "a2a4", "b7b5", "h2h4", "b5b4", "c2c4"}, "3c8123ea7b067637\n"},
        {{"key", "4k3/8/8/8/8/8/8/4K3 b - - 0 1"}, kings_only_key()},
        {{"fen", "startpos", "e2e4", "d7d5", "e4e5", "f7f5"},
         "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 1\n"},
        {{"fen", "startpos", "g1f3", "b8c6"}, "r1bqkbnr/pppppppp/2n5/8/8/5N2/PPPPPPPP/RNBQKB1R w KQkq - 2 1\n"},
        {{"fen", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 9", "e1g1"}, "r3k2r/8/8/8/8/8/8/R4RK1 b kq - 1 1\n"},
        {{"fen", "4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8n"}, "N3k3/8/8/8/8/8/8/4K3 b - - 0 1\n"},
    };
    for (const auto& c : cases) {
        process_result_t result = tool(c.args);
        EXPECT_EQ(result.status, 0) << c.args[1];
        EXPECT_EQ(result.out, c.out) << c.args[1];
    }
}

TEST(Tool, BadArgumentsExitWithStatusTwo) {
    std::vector<std::vector<std::string>> cases = {
        {},
        {"perfect", "3", "startpos"},
        {"perft"},
        {"perft", "x", "startpos"},
        {"perft", "-1", "startpos"},
        {"perft", "3"},
        {"divide", "0", "startpos"},
        {"perft", "2", "startpos", "e2e5"},
        {"key", "startpos", "e2e4", "e2e4"},
        {"fen", "startpos", "e7e8q"},
        {"key", "startpos", "E2E4"},
    };
    for (const auto& args : cases) {
        process_result_t result = tool(args);
        // The first case has no arguments, so args[0] must not be read for it.
        EXPECT_EQ(result.status, 2) << (args.empty() ? "(none)" : args[0]);
        EXPECT_FALSE(result.err.empty());
        EXPECT_EQ(result.out, "");
    }
    process_result_t result = tool({"key", "startpos", "e2e5"});
    EXPECT_EQ(result.err, "varn-tool: illegal move \"e2e5\"\n");
}

TEST(Tool, MalformedFenIsFatal) {
    // The en passant field is missing. The board takes 43 characters and " w KQkq" 7 more, so the
    // reported position 50 is the end of the string.
    process_result_t result = tool({"perft", "1", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "board_from_fen(): bad FEN (pos=50)\n");
    // This FEN parses, but White is to move while the rook on e1 already attacks the king on e8.
    result = tool({"key", "4k3/8/8/8/8/8/8/4R1K1 w - - 0 1"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "board_init_list(): illegal position\n");
}

TEST(Tool, MoveSequenceLongerThanTheKeyStackAllows) {
    // Knights shuffling back and forth: the game moves stop short of the search's room.
    std::vector<std::string> args = {"key", "startpos"};
    const char* cycle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    // 3584 moves are 896 full cycles, so the knights are home again and the key is that of the
    // start position.
    for (int i = 0; i < 3584; i++) args.push_back(cycle[i % 4]);
    process_result_t result = tool(args);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "463b96181691fc9c\n");
    // This move is legal on the board, so only the length limit can reject it.
    args.push_back(cycle[0]);
    result = tool(args);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "varn-tool: too many moves for the key stack\n");
}
