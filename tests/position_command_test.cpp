// The "position" command: parse_position on the engine's root board (in process,
// where the board, its key stack and the repetition test can be examined), and
// the real engine binary for the fatal FEN errors and for staying responsive
// after bad move lists. (The protocol has no command that prints the position, so
// the position itself is checked in process; over the pipe the tests check that
// the engine answers and ends as it should.)

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board/fen.h"
#include "interface/position_command.h"
#include "moves/move.h"
#include "moves/move_do.h"
#include "moves/move_legal.h"
#include "search/search.h"
#include "support/board_tables.h"
#include "support/engine_process.h"
#include "system/option.h"

namespace {

// Runs the command on a heap copy of exactly the line's size, so that the address
// sanitizer reports any read beyond the end of the line.
void run_position(const std::string& line) {
    char* copy = new char[line.size() + 1];
    memcpy(copy, line.c_str(), line.size() + 1);
    parse_position(copy);
    delete[] copy;
}

std::string root_fen() {
    char fen[256];
    board_to_fen(&SearchInput.position, fen, sizeof fen);
    return fen;
}

// The key of the position reached from the start by the given moves (checked legal).
uint64 key_after(const std::vector<std::string>& moves) {
    board_t board[1];
    board_from_fen(board, StartFen);
    for (const std::string& text : moves) {
        int move = move_from_string(text.c_str(), board);
        list_t legal;
        gen_legal_moves(&legal, board);
        EXPECT_TRUE(list_contain(&legal, move)) << text;
        undo_t undo;
        move_do(board, move, &undo);
    }
    return board->position_key;
}

class PositionCommand : public ::testing::Test {
protected:
    void SetUp() override {
        board_tables_init();
        board_from_fen(&SearchInput.position, StartFen);
    }
};

const char AfterE4E5[] = "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 1";
const char AfterE4[] = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1";

struct position_case_t {
    const char* line;
    const char* fen;     // the root position afterwards
    int key_stack_size;  // zero keys of the FEN's clock plus one key per move played
};

TEST_F(PositionCommand, SetsTheRootPosition) {
    const position_case_t cases[] = {
        {"position startpos", StartFen, 0},
        {"position startpos moves e2e4 e7e5", AfterE4E5, 2},
        {"position startpos moves  e2e4   e7e5   ", AfterE4E5, 2},
        {"position startpos moves ", StartFen, 0},
        {"position banana moves e2e4", AfterE4, 1},  // no "fen ": the start position
        {"position fen rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", AfterE4, 0},
        {"position fen 4k3/4P3/8/8/8/8/8/R3K2R w KQ - 7 30 moves e1g1 e8d7 e7e8q", "4Q3/3k4/8/8/8/8/8/R4RK1 b - - 0 1",
         7 + 3},
        {"position fen r3k2r/8/8/8/8/8/8/R3K2R b kq - 0 1 moves e8c8", "2kr3r/8/8/8/8/8/8/R3K2R w - - 1 1", 1},
        {"position fen 4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1 moves e5d6", "4k3/8/3P4/8/8/8/8/4K3 b - - 0 1", 1},
        // The FEN ends one character before "moves ".
        {"position fen 8/8/8/8/8/8/k7/4K3 w - - 12 40 moves e1d2", "8/8/8/8/8/8/k2K4/8 b - - 13 1", 13},
    };
    for (const position_case_t& c : cases) {
        board_from_fen(&SearchInput.position, "7k/8/8/8/8/8/8/K7 w - - 0 1");  // something else first
        run_position(c.line);
        EXPECT_EQ(root_fen(), c.fen) << c.line;
        EXPECT_EQ(SearchInput.position.key_stack_size, c.key_stack_size) << c.line;
    }
}

TEST_F(PositionCommand, KeyStackHoldsTheGamesKeys) {
    run_position("position startpos moves e2e4 e7e5 g1f3");
    const board_t* board = &SearchInput.position;
    ASSERT_EQ(board->key_stack_size, 3);
    EXPECT_EQ(board->key_stack[0], 0x463B96181691FC9CULL);  // the start position
    EXPECT_EQ(board->key_stack[1], key_after({"e2e4"}));
    EXPECT_EQ(board->key_stack[2], key_after({"e2e4", "e7e5"}));
    EXPECT_EQ(board->position_key, key_after({"e2e4", "e7e5", "g1f3"}));
}

TEST_F(PositionCommand, RepetitionOfGamePositionsIsSeen) {
    run_position("position startpos moves g1f3 g8f6 f3g1 f6g8");
    EXPECT_EQ(root_fen(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 4 1");
    EXPECT_TRUE(board_is_repetition(&SearchInput.position));
    run_position("position startpos moves g1f3 g8f6 f3g1");
    EXPECT_FALSE(board_is_repetition(&SearchInput.position));
}

// A move text that cannot be read or is not legal ends the list there: the moves
// before it stay played and the rest of the line is ignored.
TEST_F(PositionCommand, BadMoveStopsTheList) {
    const position_case_t cases[] = {
        {"position startpos moves e2e4 e7e9 d2d4", AfterE4, 1},         // not a square
        {"position startpos moves e2e4 e2e4 d7d5", AfterE4, 1},         // no pawn there any more
        {"position startpos moves e2e4 e8e7 d7d5", AfterE4, 1},         // a king move onto its own pawn
        {"position startpos moves e2e4 e7e5 e1g1 b8c6", AfterE4E5, 2},  // castling through pieces
        {"position startpos moves e2e4 E7E5", AfterE4, 1},              // upper case
        {"position startpos moves e2e4 e7e5x", AfterE4, 1},             // a fifth character that is no piece
        {"position startpos moves e2e4e7e5", StartFen, 0},              // "e2e4e" is not a move
        {"position startpos moves e2e4 e7e", AfterE4, 1},               // three characters at the end
        {"position startpos moves e2e4 e", AfterE4, 1},
        {"position startpos moves e2", StartFen, 0},
        {"position startpos moves a1a1", StartFen, 0},  // NoMove's own text
        {"position fen 4k3/4P3/8/8/8/8/8/4K3 w - - 0 1 moves e7e8", "4k3/4P3/8/8/8/8/8/4K3 w - - 0 1", 0},
        {"position fen 4k3/8/8/8/8/8/8/4K2R w - - 0 1 moves e1g1", "4k3/8/8/8/8/8/8/4K2R w - - 0 1", 0},
        {"position fen 4k3/8/8/8/8/8/8/4K2R w - - 0 1 moves e8e7", "4k3/8/8/8/8/8/8/4K2R w - - 0 1", 0},
        {"position fen 4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1 moves e2d3", "4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1",
         0},  // pinned
    };
    for (const position_case_t& c : cases) {
        run_position(c.line);
        EXPECT_EQ(root_fen(), c.fen) << c.line;
        EXPECT_EQ(SearchInput.position.key_stack_size, c.key_stack_size) << c.line;
        EXPECT_TRUE(board_is_ok(&SearchInput.position)) << c.line;
    }
}

// A game longer than the key stack can take stops where the stack would be full
// (room is kept for the search), and the board stays consistent.
TEST_F(PositionCommand, LongMoveListStopsAtTheKeyStackGuard) {
    std::string line = "position startpos moves";
    const int moves = 4200;
    const char* cycle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    for (int i = 0; i < moves; i++) line += std::string(" ") + cycle[i % 4];
    run_position(line);
    const board_t* board = &SearchInput.position;
    EXPECT_TRUE(board_key_stack_full(board));
    EXPECT_EQ(board->key_stack_size, KeyStackSize - KeyStackSearchRoom);
    EXPECT_LT(board->key_stack_size, moves);
    // 3584 moves is a whole number of cycles: the start position with the clock counting.
    EXPECT_EQ(board->position_key, 0x463B96181691FC9CULL);
    EXPECT_EQ(board->halfmove_clock, board->key_stack_size);

    // A new command starts from a fresh stack.
    run_position("position startpos moves e2e4");
    EXPECT_EQ(SearchInput.position.key_stack_size, 1);
}

// Over the real binary: the engine stays responsive after bad move lists, and a
// malformed FEN or an illegal position ends it with the fatal message.
TEST(PositionCommandEngine, BadMoveListsLeaveTheEngineResponsive) {
    engine_process_t engine;
    ASSERT_TRUE(engine_start(&engine));
    std::string long_line = "position startpos moves";
    while (long_line.size() < 65000) long_line += " g1f3 g8f6 f3g1 f6g8";
    const std::vector<std::string> lines = {
        "position startpos moves e2e4 e7e9 d2d4",
        "position startpos moves e2e4 e2e4",
        "position startpos moves e2e4 e7e",
        "position startpos moves e2",
        "position startpos moves e2e4e7e5",
        "position fen 4k3/8/8/8/8/8/8/4K2R w - - 0 1 moves e1g1 h1h8",
        long_line,
        "position startpos moves \x01\x02\x03\x04\x05",
    };
    for (const std::string& line : lines) {
        ASSERT_TRUE(process_send(&engine, line));
        ASSERT_TRUE(process_send(&engine, "isready"));
        ASSERT_TRUE(process_read_until(&engine, "readyok")) << line.substr(0, 60);
    }
    ASSERT_TRUE(process_send(&engine, "quit"));
    EXPECT_EQ(process_wait(&engine), 0);
    process_stop(&engine);
}

TEST(PositionCommandEngine, BadFenAndIllegalPositionAreFatal) {
    const struct {
        const char* line;
        const char* message;
    } cases[] = {
        {"position fen 8/8/8 w - - 0 1", "board_from_fen(): bad FEN (pos=5)\n"},
        {"position fen moves e2e4", "board_from_fen(): bad FEN (pos=0)\n"},
        {"position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq moves e2e4",
         "board_from_fen(): bad FEN (pos=50)\n"},
        {"position fen 4k3/8/8/8/8/8/8/4KK2 w - - 0 1", "board_init_list(): illegal position\n"},
        {"position fen 4k3/4R3/8/8/8/8/8/4K3 w - - 0 1", "board_init_list(): illegal position\n"},
    };
    for (const auto& c : cases) {
        process_result_t result = process_run(VARN_ENGINE_BINARY, {}, std::string(c.line) + "\nisready\n");
        EXPECT_EQ(result.status, 1) << c.line;
        EXPECT_EQ(result.err, c.message) << c.line;
        EXPECT_EQ(result.out.find("readyok"), std::string::npos) << c.line;
    }
}

}  // namespace
