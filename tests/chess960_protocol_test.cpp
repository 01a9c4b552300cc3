// Chess960 over the real engine binary: castling sent as the king taking its own rook
// with "UCI_Chess960" on and as the king's two-file step with it off (the value at "go",
// whatever it was when the position was read, or when none was), castling read in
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
#include "support/move_texts.h"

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

    // The lines up to the bestmove of the "go" already sent; the bestmove line last.
    std::vector<std::string> read_to_bestmove(double timeout_seconds = 60.0) {
        std::vector<std::string> lines;
        std::string line;
        while (process_read_line(&engine, &line, timeout_seconds)) {
            lines.push_back(line);
            if (line.rfind("bestmove", 0) == 0) break;
        }
        return lines;
    }

    std::vector<std::string> think(const std::string& position, const std::string& go) {
        send(position);
        send(go);
        return read_to_bestmove();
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

// The words of a line.
std::vector<std::string> words_of(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    std::string word;
    while (in >> word) words.push_back(word);
    return words;
}

// The moves after "pv" of every line that has them.
std::vector<std::vector<std::string>> pvs_of(const std::vector<std::string>& lines) {
    std::vector<std::vector<std::string>> pvs;
    for (const std::string& line : lines) {
        const std::vector<std::string> words = words_of(line);
        const auto pv = std::find(words.begin(), words.end(), "pv");
        if (pv != words.end()) pvs.emplace_back(pv + 1, words.end());
    }
    return pvs;
}

// Castling is written in the notation that "UCI_Chess960" asks for when "go" comes, also
// when the position was read with the other value (an option changed after "position"):
// the search plays by the rules the position was read with, and only the texts follow.
TEST_F(Chess960Protocol, CastlingTextFollowsTheOptionAtGo) {
    const char* const WhiteMates = "4rkr1/4p1p1/8/8/8/8/8/4K2R w K - 0 1";  // castling mates
    const char* const BlackMates = "4k2r/8/8/8/8/8/4P1P1/4RKR1 b k - 0 1";
    const struct {
        const char* before;  // "UCI_Chess960" when the position is read
        const char* at_go;   // ... when "go" comes
        const char* fen;
        const char* move;
    } cases[] = {
        {"false", "true", WhiteMates, "e1h1"}, {"true", "false", WhiteMates, "e1g1"},
        {"false", "true", BlackMates, "e8h8"}, {"true", "false", BlackMates, "e8g8"},
        {"true", "true", WhiteMates, "e1h1"},  {"false", "false", BlackMates, "e8g8"},
    };
    send("setoption name OwnBook value false");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + ", " + c.before + " then " + c.at_go);
        send(std::string("setoption name UCI_Chess960 value ") + c.before);
        send(std::string("position fen ") + c.fen);
        send(std::string("setoption name UCI_Chess960 value ") + c.at_go);
        send("go depth 3");
        const std::vector<std::string> lines = read_to_bestmove();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(words_of(lines.back()), (std::vector<std::string>{"bestmove", c.move}));
        const std::vector<std::vector<std::string>> pvs = pvs_of(lines);
        ASSERT_FALSE(pvs.empty());
        EXPECT_EQ(pvs.back(), std::vector<std::string>{c.move});
    }
}

// "go" before any "position" searches the start position; with "UCI_Chess960" on, every
// line it prints must read as Chess960 moves (its lines castle from depth 12 on, and a
// castle written e1g1 is a king's step that Chess960 does not allow).
TEST_F(Chess960Protocol, GoBeforeAnyPositionWritesTheOptionsCastling) {
    send("setoption name OwnBook value false");
    send("setoption name UCI_Chess960 value true");
    send("go depth 12");
    const std::vector<std::string> lines = read_to_bestmove(120.0);
    ASSERT_FALSE(lines.empty());
    ASSERT_EQ(lines.back().rfind("bestmove ", 0), 0u) << lines.back();
    std::vector<std::vector<std::string>> pvs = pvs_of(lines);
    pvs.push_back({words_of(lines.back())[1]});
    ASSERT_GE(pvs.size(), 2u);
    for (const std::vector<std::string>& pv : pvs) {
        board_t board;
        board_from_fen(&board, StartFen, true);
        for (const std::string& text : pv) {
            const int move = legal_move(&board, text);
            ASSERT_NE(move, NoMove) << text << " is no Chess960 move in the line: " << testing::PrintToString(pv);
            undo_t undo;
            move_do(&board, move, &undo);
        }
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
