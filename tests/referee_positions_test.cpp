// The referee's training positions: a finished game replayed into "FEN | RESULT" lines
// after its opening, nothing for a game a fault decided; and the flags that ask for
// them and for fixed-depth and fixed-node games.

#include <gtest/gtest.h>

#include <string>

#include "args.h"
#include "board/fen.h"
#include "positions.h"
#include "rules.h"

namespace {

// Builds a finished four-ply game whose first two plies count as opening, so exactly two
// positions, after g1f3 and after b8c6, are left to be written out.
game_record_t short_game(game_result_t result) {
    game_record_t record;
    record.start_fen = StartFen;
    record.moves = {"e2e4", "e7e5", "g1f3", "b8c6"};
    record.opening_plies = 2;
    record.result = result;
    return record;
}

TEST(RefereePositions, EachPositionAfterTheOpeningWithWhitesScore) {
    rules_init();
    const struct {
        // The score is White's whoever is to move: both expected lines carry the same text, though
        // Black is to move in the first and White in the second.
        game_result_t result;
        const char* text;
    } Cases[] = {{ResultWhiteWins, "1"}, {ResultDraw, "0.5"}, {ResultBlackWins, "0"}};
    for (const auto& c : Cases) {
        const std::string expected =
            std::string("rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 1 | ") + c.text + "\n" +
            "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 1 | " + c.text + "\n";
        EXPECT_EQ(positions_of_game(short_game(c.result)), expected);
    }
    // The result stays a White win and the moves stay the same, so only the fault entry can
    // account for the empty text.
    game_record_t faulted = short_game(ResultWhiteWins);
    faulted.faults[1] = FaultTime;
    EXPECT_EQ(positions_of_game(faulted), "");
}

TEST(RefereePositions, DepthNodesAndPositionsFlags) {
    const struct {
        std::vector<std::string> extra;
        bool ok;
        // 0 stands for a limit that was not given, in depth and nodes alike; an explicit 0 on the
        // command line is refused.
        int depth;
        int nodes;
        const char* positions;
    } Cases[] = {
        {{}, true, 0, 0, ""},
        {{"--depth", "5", "--positions", "p.txt"}, true, 5, 0, "p.txt"},
        {{"--depth", "0"}, false, 0, 0, ""},
        {{"--depth", "x"}, false, 0, 0, ""},
        {{"--positions", ""}, false, 0, 0, ""},
        {{"--depth"}, false, 0, 0, ""},
        {{"--nodes", "20000", "--positions", "p.txt"}, true, 0, 20000, "p.txt"},
        {{"--nodes", "0"}, false, 0, 0, ""},
        {{"--nodes", "-5"}, false, 0, 0, ""},
        {{"--nodes", "1e4"}, false, 0, 0, ""},
        {{"--nodes"}, false, 0, 0, ""},
        {{"--nodes", "1000", "--depth", "4"}, false, 0, 0, ""},
    };
    for (const auto& c : Cases) {
        // Both engines are named in every row, so a refusal comes from the extra flags and not
        // from a missing engine.
        std::vector<std::string> words = {"varn-referee", "--engine1", "a", "--engine2", "b"};
        words.insert(words.end(), c.extra.begin(), c.extra.end());
        std::vector<char*> argv;
        // The pointers reach into the strings of words, so words must be complete before this loop
        // and stay unchanged until args_parse returns. An empty argument still gives a valid
        // pointer, to its terminator.
        for (std::string& w : words) argv.push_back(&w[0]);
        // A fresh config for each row keeps one row's values from passing for the next one's
        // defaults.
        referee_config_t config;
        std::string error;
        EXPECT_EQ(args_parse(int(argv.size()), argv.data(), &config, &error), c.ok) << words.size() << error;
        // Refused rows check only the return value; their numbers and path are fillers.
        if (c.ok) {
            EXPECT_EQ(config.depth, c.depth);
            EXPECT_EQ(config.nodes, c.nodes);
            EXPECT_EQ(config.positions_path, c.positions);
        }
    }
}

}  // namespace
