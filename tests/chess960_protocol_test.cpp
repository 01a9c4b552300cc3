// Chess960 over the real engine binary: castling sent as the king taking its own rook
// with "UCI_Chess960" on and as the king's two-file step with it off, castling read in
// "position ... moves", and no book move in Chess960.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "board/fen.h"
#include "moves/list.h"
#include "moves/move.h"
#include "moves/move_do.h"
#include "moves/move_legal.h"
#include "support/board_tables.h"
#include "support/engine_process.h"

namespace {

class Chess960Protocol : public testing::Test {
protected:
    engine_process_t engine;

    void SetUp() override {
        board_tables_init();
        ASSERT_TRUE(engine_start(&engine));
        std::string line;
        for (int i = 0; i < 3; i++) ASSERT_TRUE(process_read_line(&engine, &line)) << "start-up line " << i;
    }
    void TearDown() override { process_stop(&engine); }

    void send(const std::string& line) { ASSERT_TRUE(process_send(&engine, line)) << line; }

    // The lines up to the bestmove of a "go"; the bestmove line last.
    std::vector<std::string> think(const std::string& position, const std::string& go) {
        send(position);
        send(go);
        std::vector<std::string> lines;
        std::string line;
        while (process_read_line(&engine, &line, 60.0)) {
            lines.push_back(line);
            if (line.rfind("bestmove", 0) == 0) break;
        }
        return lines;
    }

    std::string best(const std::string& position, const std::string& go) {
        std::vector<std::string> lines = think(position, go);
        if (lines.empty()) return "";
        std::istringstream words(lines.back());
        std::string word, move;
        words >> word >> move;
        return word == "bestmove" ? move : "";
    }
};

// Mates in one by castling: the engine finds them and writes the protocol's text.
TEST_F(Chess960Protocol, CastlingIsSentInTheFormOfTheOption) {
    const struct {
        const char* chess960;
        const char* fen;
        const char* move;
    } cases[] = {
        {"true", "2rkr3/2p1p3/8/8/8/8/8/RK6 w A - 0 1", "b1a1"},  // king b1 to c1, rook a1 to d1
        // Only with the king on g1 is g2 closed: Rf1 alone lets the king out.
        {"true", "8/8/8/8/4ppp1/4pkp1/8/2N1K2R w K - 0 1", "e1h1"},
        {"false", "8/8/8/8/4ppp1/4pkp1/8/2N1K2R w K - 0 1", "e1g1"},
        {"true", "4rkr1/4p1p1/8/8/8/8/8/5K1R w H - 0 1", "f1h1"},  // king f1 to g1, rook h1 to f1
    };
    for (const auto& c : cases) {
        send(std::string("setoption name UCI_Chess960 value ") + c.chess960);
        send("setoption name OwnBook value false");
        EXPECT_EQ(best(std::string("position fen ") + c.fen, "go depth 4"), c.move) << c.fen << " " << c.chess960;
    }
}

// After a castle read from the move list the engine answers for the other side, with a
// move legal in the position the castle reached.
TEST_F(Chess960Protocol, CastlingIsReadInTheMoveList) {
    const struct {
        const char* chess960;
        const char* fen;  // nullptr: the start position
        std::vector<std::string> moves;
    } cases[] = {
        {"true", "rbbnqnkr/pppppppp/8/8/8/8/PPPPPPPP/RBBNQNKR w HAha - 0 1", {"c2c4", "c7c5", "f1e3", "f8e6", "g1h1"}},
        {"true", nullptr, {"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "g8f6", "e1h1"}},
        {"false", nullptr, {"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "g8f6", "e1h1"}},
        {"false", nullptr, {"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "g8f6", "e1g1"}},
    };
    for (const auto& c : cases) {
        const bool chess960 = std::string(c.chess960) == "true";
        send(std::string("setoption name UCI_Chess960 value ") + c.chess960);
        send("setoption name OwnBook value false");
        std::string position = c.fen == nullptr ? "position startpos" : std::string("position fen ") + c.fen;
        position += " moves";
        for (const std::string& m : c.moves) position += " " + m;

        // The legal replies, by the library.
        board_t board;
        board_from_fen(&board, c.fen == nullptr ? StartFen : c.fen, chess960);
        for (const std::string& m : c.moves) {
            int move = move_from_string(m.c_str(), &board);
            list_t legal;
            gen_legal_moves(&legal, &board);
            ASSERT_TRUE(list_contain(&legal, move)) << m;
            undo_t undo;
            move_do(&board, move, &undo);
        }
        ASSERT_EQ(board.side_to_move, Black);
        list_t replies;
        gen_legal_moves(&replies, &board);
        std::vector<std::string> texts;
        for (int i = 0; i < replies.count; i++) {
            char text[MoveStringSize];
            move_to_string(replies.moves[i], text, sizeof text);
            texts.push_back(text);
        }
        std::string move = best(position, "go depth 3");
        EXPECT_NE(std::find(texts.begin(), texts.end(), move), texts.end()) << position << ": " << move;
    }
}

// The book knows the start position; in Chess960 it is not asked, so the engine searches.
TEST_F(Chess960Protocol, NoBookMoveInChess960) {
    send(std::string("setoption name BookFile value ") + VARN_TEST_DATA + "/book/book.bin");
    send("setoption name OwnBook value true");
    for (const char* chess960 : {"false", "true"}) {
        send(std::string("setoption name UCI_Chess960 value ") + chess960);
        std::vector<std::string> lines = think("position startpos", "go depth 4");
        bool searched = std::any_of(lines.begin(), lines.end(),
                                    [](const std::string& l) { return l.rfind("info depth 4 ", 0) == 0; });
        EXPECT_EQ(searched, std::string(chess960) == "true") << chess960;
    }
}

}  // namespace
