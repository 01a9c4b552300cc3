// What GUIs and test tools send beyond the basic protocol, through the real engine binary
// over pipes: node limits, "searchmoves", lines ended by CR LF, the "Clear Hash" button,
// "UCI_AnalyseMode" and the weakened play of "UCI_LimitStrength" with "UCI_Elo".
//
// Every move the engine names is checked with the engine's own move generator against the
// position the test sent.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/fen.h"
#include "moves/move.h"
#include "moves/move_do.h"
#include "search/search_strength.h"
#include "support/board_tables.h"
#include "support/engine_process.h"
#include "support/move_texts.h"
#include "support/pacing.h"
#include "system/version.h"

namespace {

const char Kiwipete[] = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
// Ra8 mates at once; f2f3 and g2g3 are the moves that give the king air instead.
const char BackRankMate[] = "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1";

double seconds_now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::vector<std::string> split_words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// The word after `key` in the line, "" when there is none.
std::string word_after(const std::string& line, const std::string& key) {
    const std::vector<std::string> words = split_words(line);
    for (size_t i = 0; i + 1 < words.size(); i++) {
        if (words[i] == key) return words[i + 1];
    }
    return "";
}

bool starts_with(const std::string& line, const std::string& start) { return line.rfind(start, 0) == 0; }

// The moves are legal one after the other from the FEN ("" for the start position).
bool sequence_is_legal(const std::string& fen, const std::vector<std::string>& moves) {
    board_tables_init();
    board_t board;
    board_from_fen(&board, fen.empty() ? StartFen : fen.c_str());
    for (const std::string& text : moves) {
        const int move = legal_move(&board, text);
        if (move == NoMove) return false;
        undo_t undo;
        move_do(&board, move, &undo);
    }
    return true;
}

// What one search wrote.
struct answer_t {
    std::vector<std::string> lines;
    std::string bestmove, ponder;
    long long final_nodes = -1;  // the closing "info time ... nodes N" line
    double seconds = 0;          // from "go" to "bestmove"
    bool answered = false;

    // The first moves of every best line printed, and the lines' numbers.
    std::set<std::string> first_moves() const {
        std::set<std::string> moves;
        for (const std::string& l : lines) {
            if (starts_with(l, "info multipv ")) moves.insert(word_after(l, "pv"));
        }
        return moves;
    }
    int max_multipv() const {
        int n = 0;
        for (const std::string& l : lines) {
            if (starts_with(l, "info multipv ")) n = std::max(n, std::stoi(word_after(l, "multipv")));
        }
        return n;
    }
    bool searched() const {
        return std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return l == "info depth 1"; });
    }
    // The node count of the last best line printed.
    long long last_line_nodes() const {
        for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
            if (starts_with(*it, "info multipv ")) return std::stoll(word_after(*it, "nodes"));
        }
        return -1;
    }
};

class GuiCommands : public testing::Test {
protected:
    engine_process_t engine;

    void SetUp() override { start(); }
    void TearDown() override { process_stop(&engine); }

    void start() {
        ASSERT_TRUE(engine_start(&engine));
        std::string line;
        for (int i = 0; i < 3; i++) ASSERT_TRUE(process_read_line(&engine, &line)) << "start-up line " << i;
        send("setoption name OwnBook value false");
    }
    void restart() {
        process_stop(&engine);
        start();
    }

    void send(const std::string& line) { ASSERT_TRUE(process_send(&engine, line)) << line; }

    // The switch with its history steps (bits 7, 8 and 9 of "Varn Switch Steps": the
    // continuation histories, the reductions by history and the gravity history), whose
    // tables a search only halves and a new game empties.
    void switch_history_steps_on() {
        send("setoption name Varn Extended History Pruning value true");
        send("setoption name Varn Switch Steps value 896");
    }

    // Sends the go line and reads up to its bestmove, at most `timeout` seconds.
    answer_t go(const std::string& go_line, double timeout = AnswerTimeout) {
        send(go_line);
        return read_answer(timeout);
    }

    // Reads the lines of a search up to its bestmove, at most `timeout` seconds.
    answer_t read_answer(double timeout = AnswerTimeout) {
        answer_t answer;
        const double sent = seconds_now();
        std::string line;
        while (process_read_line(&engine, &line, std::max(0.0, sent + timeout - seconds_now()))) {
            if (starts_with(line, "bestmove")) {
                answer.seconds = seconds_now() - sent;
                answer.answered = true;
                answer.bestmove = word_after(line, "bestmove");
                answer.ponder = word_after(line, "ponder");
                break;
            }
            if (starts_with(line, "info time ")) answer.final_nodes = std::stoll(word_after(line, "nodes"));
            answer.lines.push_back(line);
        }
        return answer;
    }

    // A search of the position that must end by itself, with a legal best move.
    answer_t search(const std::string& fen, const std::string& go_line, double timeout = AnswerTimeout) {
        send(fen.empty() ? "position startpos" : "position fen " + fen);
        answer_t answer = go(go_line, timeout);
        EXPECT_TRUE(answer.answered) << go_line << ": no bestmove";
        EXPECT_TRUE(sequence_is_legal(fen, {answer.bestmove})) << go_line << ": bestmove " << answer.bestmove;
        if (!answer.ponder.empty()) {
            EXPECT_TRUE(sequence_is_legal(fen, {answer.bestmove, answer.ponder})) << go_line << ": ponder";
        }
        return answer;
    }

    // Reads the lines of a search up to its closing figures ("info time ... nodes N", then
    // the table fill); false when they did not come in time, or came with the bestmove
    // line already after them. The nodes of the figures go to `nodes`.
    bool read_search_figures(double timeout, long long* nodes = nullptr) {
        const double sent = seconds_now();
        std::string line;
        while (process_read_line(&engine, &line, std::max(0.0, sent + timeout - seconds_now()))) {
            if (starts_with(line, "bestmove")) return false;
            if (starts_with(line, "info time ") && nodes != nullptr) *nodes = std::stoll(word_after(line, "nodes"));
            if (starts_with(line, "info hashfull ")) return true;
        }
        return false;
    }

    std::vector<std::string> lines_before_readyok() {
        send("isready");
        std::vector<std::string> lines;
        EXPECT_TRUE(process_read_until(&engine, "readyok", &lines, AnswerTimeout));
        return lines;
    }
};

long long allowed_overshoot(long long limit) { return std::max(limit / 100, 1000ll); }

}  // namespace

// ---------------------------------------------------------------------------------
// Node limits

// "go nodes N" alone ends the search at N nodes of the closing report (at most 1% or
// 1000 over), the last best line reported counted no more, and the move is legal; with
// the defaults and with the switch's history steps.
TEST_F(GuiCommands, NodeLimitEndsTheSearchCloseToItsCount) {
    const long long limits[] = {1, 100, 1000, 5000, 33333, 200000, Sanitized ? 300000 : 1500000};
    for (bool steps : {false, true}) {
        if (steps) switch_history_steps_on();
        for (const char* fen : {"", Kiwipete, "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"}) {
            for (long long limit : limits) {
                const std::string line = "go nodes " + std::to_string(limit);
                SCOPED_TRACE(std::string(steps ? "history steps, " : "") + fen + " " + line);
                answer_t answer = search(fen, line);
                EXPECT_LE(answer.final_nodes, limit + allowed_overshoot(limit));
                EXPECT_GE(answer.final_nodes, std::min(limit, 1000ll)) << "ended before its limit";
                EXPECT_LE(answer.last_line_nodes(), answer.final_nodes);
            }
        }
    }
}

// Zero, negative and text counts are the smallest search, answered at once; counts too
// large to reach are no limit at all (the search runs until "stop").
TEST_F(GuiCommands, OddNodeCountsNeitherHangNorCrash) {
    for (const char* line : {"go nodes 0", "go nodes -5", "go nodes abc", "go nodes -99999999999999999999"}) {
        SCOPED_TRACE(line);
        answer_t answer = search(Kiwipete, line, PromptSeconds);
        EXPECT_LE(answer.final_nodes, 1000);
    }
    for (const char* line : {"go nodes 99999999999999999999", "go nodes 9223372036854775807"}) {
        SCOPED_TRACE(line);
        send("position startpos");
        answer_t answer = go(line, 0.5);
        EXPECT_FALSE(answer.answered) << "a huge node count ended the search";
        answer = go("stop", PromptSeconds);
        EXPECT_TRUE(answer.answered) << "no bestmove after stop";
        EXPECT_TRUE(sequence_is_legal("", {answer.bestmove})) << answer.bestmove;
    }
    send("quit");
    EXPECT_EQ(process_wait(&engine, PromptSeconds), 0);
    EXPECT_EQ(process_read_stderr(&engine, 1.0), "");
}

// A node limit while pondering waits like every limit: the search goes on until
// "ponderhit", after which the limit, long reached, ends it at once.
TEST_F(GuiCommands, NodeLimitWhilePonderingEndsAfterPonderhit) {
    for (int threads : {1, 3}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        send("setoption name Number of Threads value " + std::to_string(threads));
        send("position fen " + std::string(Kiwipete));
        answer_t waiting = go("go ponder nodes 3000", 0.5);
        EXPECT_FALSE(waiting.answered) << "a ponder search ended on its node limit";
        answer_t answer = go("ponderhit", PromptSeconds);
        EXPECT_TRUE(answer.answered);
        EXPECT_TRUE(sequence_is_legal(Kiwipete, {answer.bestmove})) << answer.bestmove;
    }
}

// On one thread the same position and node limit give the same move, line and count,
// in a fresh engine and after "ucinewgame"; also with the switch's history steps, whose
// tables outlive a search but not a new game.
TEST_F(GuiCommands, NodeLimitedSearchIsRepeatable) {
    const struct {
        const char* line;
        bool steps;
    } cases[] = {{"go nodes 20000", false}, {"go nodes 150000 movetime 60000", false}, {"go nodes 150000", true}};
    for (const auto& c : cases) {
        const char* const line = c.line;
        SCOPED_TRACE(std::string(c.steps ? "history steps, " : "") + line);
        std::vector<std::string> runs;
        for (int run = 0; run < 3; run++) {
            if (run == 2) restart();
            if (c.steps) switch_history_steps_on();
            send("ucinewgame");
            answer_t answer = search(Kiwipete, line);
            std::string last_line;
            for (const std::string& l : answer.lines) {
                if (starts_with(l, "info multipv ")) last_line = l.substr(l.find(" pv "));
            }
            runs.push_back(answer.bestmove + " " + std::to_string(answer.final_nodes) + last_line);
        }
        EXPECT_EQ(runs[0], runs[1]);
        EXPECT_EQ(runs[0], runs[2]);
    }
}

// ---------------------------------------------------------------------------------
// searchmoves

TEST_F(GuiCommands, SearchmovesSearchesOnlyTheListedMoves) {
    const struct {
        const char* fen;
        const char* go;
        std::set<std::string> allowed;  // empty: any legal move
        std::string best;               // "" when any allowed move will do
    } cases[] = {
        // The mate is not among the moves listed.
        {BackRankMate, "go depth 4 searchmoves f2f3 g2g3", {"f2f3", "g2g3"}, ""},
        {BackRankMate, "go searchmoves h2h4 depth 3", {"h2h4"}, "h2h4"},
        // Words that are no legal move are skipped; with none legal every move is searched.
        {BackRankMate, "go depth 3 searchmoves a1a9 e1e2 xyz g1g2g3", {}, "a1a8"},
        {BackRankMate, "go searchmoves a2a3 depth 3", {}, "a1a8"},
        {"", "go depth 5 searchmoves a2a3 b1a3 h2h4", {"a2a3", "b1a3", "h2h4"}, ""},
        {"", "go searchmoves e2e4 e2e4 nodes 5000", {"e2e4"}, "e2e4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.go);
        answer_t answer = search(c.fen, c.go);
        if (!c.best.empty()) {
            EXPECT_EQ(answer.bestmove, c.best);
        }
        if (!c.allowed.empty()) {
            EXPECT_EQ(c.allowed.count(answer.bestmove), 1u) << answer.bestmove;
            for (const std::string& m : answer.first_moves()) EXPECT_EQ(c.allowed.count(m), 1u) << m;
            for (const std::string& l : answer.lines) {
                if (starts_with(l, "info currmove ")) {
                    EXPECT_EQ(c.allowed.count(word_after(l, "currmove")), 1u) << l;
                }
            }
        }
    }
}

// With MultiPV 3 there are as many lines as moves listed, up to 3, each a listed move.
TEST_F(GuiCommands, SearchmovesHoldsMultiPVToTheListedMoves) {
    send("setoption name MultiPV value 3");
    const struct {
        const char* go;
        int lines;
    } cases[] = {
        {"go depth 4 searchmoves g1f3 b1c3", 2},
        {"go depth 4 searchmoves d2d4", 1},
        {"go depth 4 searchmoves a2a3 b2b3 c2c3 d2d3 e2e3", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.go);
        answer_t answer = search("", c.go);
        EXPECT_EQ(answer.max_multipv(), c.lines);
        const std::vector<std::string> words = split_words(c.go);
        const std::set<std::string> listed(words.begin() + 4, words.end());
        for (const std::string& m : answer.first_moves()) EXPECT_EQ(listed.count(m), 1u) << m;
        EXPECT_EQ(listed.count(answer.bestmove), 1u) << answer.bestmove;
    }
}

// The book is not asked when the GUI names the moves (nor in analysis mode), also when
// the book holds the position; pondering and "infinite" keep to the listed moves.
TEST_F(GuiCommands, SearchmovesAndAnalyseModeSkipTheBook) {
    send("setoption name BookFile value " + std::string(VARN_TEST_DATA) + "/book/book.bin");
    send("setoption name OwnBook value true");
    answer_t book = search("", "go depth 3");
    EXPECT_FALSE(book.searched()) << "the test book holds the start position";

    answer_t listed = search("", "go depth 3 searchmoves a2a3");
    EXPECT_TRUE(listed.searched());
    EXPECT_EQ(listed.bestmove, "a2a3");

    send("setoption name UCI_AnalyseMode value true");
    answer_t analysed = search("", "go depth 3");
    EXPECT_TRUE(analysed.searched());
    send("setoption name UCI_AnalyseMode value false");
    EXPECT_FALSE(search("", "go depth 3").searched());

    for (const char* line : {"go ponder searchmoves h2h3", "go infinite searchmoves h2h3 b2b4"}) {
        SCOPED_TRACE(line);
        send("position startpos");
        answer_t waiting = go(line, 0.5);
        EXPECT_FALSE(waiting.answered);
        answer_t answer = go("stop", PromptSeconds);
        EXPECT_TRUE(answer.answered);
        EXPECT_TRUE(answer.bestmove == "h2h3" || answer.bestmove == "b2b4") << answer.bestmove;
        for (const std::string& m : waiting.first_moves()) EXPECT_TRUE(m == "h2h3" || m == "b2b4") << m;
    }
}

// ---------------------------------------------------------------------------------
// Lines ended by CR LF

// One carriage return before the line feed is dropped: every command works as without it.
TEST_F(GuiCommands, CarriageReturnLineEndsAreUnderstood) {
    ASSERT_TRUE(process_write(&engine, "uci\r\n"));
    std::vector<std::string> lines;
    ASSERT_TRUE(process_read_until(&engine, "uciok", &lines));
    EXPECT_EQ(lines.front(), "id name Varn " VARN_VERSION "SE");

    ASSERT_TRUE(process_write(&engine, "setoption name MultiPV value 2\r\nisready\r\n"));
    ASSERT_TRUE(process_read_until(&engine, "readyok", &lines));
    ASSERT_TRUE(process_write(&engine, "position startpos moves e2e4 e7e5\r\ngo depth 3\r\n"));
    std::vector<std::string> search_lines;
    std::string best;
    for (std::string l; process_read_line(&engine, &l);) {
        if (starts_with(l, "bestmove")) {
            best = l;
            break;
        }
        search_lines.push_back(l);
    }
    EXPECT_TRUE(sequence_is_legal("", {"e2e4", "e7e5", word_after(best, "bestmove")})) << best;
    EXPECT_EQ(best.find('\r'), std::string::npos);
    EXPECT_TRUE(std::find_if(search_lines.begin(), search_lines.end(),
                             [](const std::string& l) { return starts_with(l, "info multipv 2 depth 3"); }) !=
                search_lines.end())
        << "the MultiPV value was read without its carriage return";

    // Only one carriage return goes: "isready" followed by two is another word.
    ASSERT_TRUE(process_write(&engine, "isready\r\r\nuci\n"));
    std::string next;
    ASSERT_TRUE(process_read_line(&engine, &next));
    EXPECT_EQ(next, "id name Varn " VARN_VERSION "SE");
}

// ---------------------------------------------------------------------------------
// Clear Hash

// "Clear Hash" between searches leaves the engine as a fresh one: the same search counts
// the same nodes as in a new process (a search right after another one, using the table,
// counts fewer). During a search it is ignored like every "setoption".
TEST_F(GuiCommands, ClearHashEmptiesTheTablesBetweenSearchesOnly) {
    const std::string go_line = Sanitized ? "go depth 6" : "go depth 8";
    send("setoption name Clear Hash");  // before the engine is initialised: nothing to clear
    const long long fresh = search(Kiwipete, go_line).final_nodes;
    const long long warm = search(Kiwipete, go_line).final_nodes;
    EXPECT_LT(warm, fresh) << "the second search did not use the table";

    for (const char* clear :
         {"setoption name Clear Hash", "setoption name clear hash  ", "setoption name Clear Hash value whatever"}) {
        SCOPED_TRACE(clear);
        send(clear);
        EXPECT_TRUE(lines_before_readyok().empty());
        EXPECT_EQ(search(Kiwipete, go_line).final_nodes, fresh);
    }

    // Sent at once after "go", the button is read at the search's first poll (the search
    // is longer than one poll period) and ignored: the next search still finds the table.
    ASSERT_GT(fresh, 20000) << "the search must poll for input before it ends";
    restart();
    send("position fen " + std::string(Kiwipete));
    send(go_line);
    send("setoption name Clear Hash");
    const answer_t during = read_answer();
    EXPECT_TRUE(during.answered);
    EXPECT_EQ(during.final_nodes, fresh);
    EXPECT_TRUE(lines_before_readyok().empty()) << "the button was held back and run after the search";
    EXPECT_EQ(search(Kiwipete, go_line).final_nodes, warm) << "the table was cleared during the search";
}

// ---------------------------------------------------------------------------------
// UCI_LimitStrength

// A game the weakened engine plays against itself: every move legal, every search well
// within its clock, and the same seed plays the same game (another seed another game).
// On the clock it pauses after its search (see below); the game sends "stop" as soon as
// the closing figures of the search are printed, so that the pause is not waited out.
TEST_F(GuiCommands, LimitedStrengthPlaysLegalRepeatableGamesOnTime) {
    const int plies = Sanitized ? 12 : 30;
    auto play = [&](const std::string& elo, const std::string& seed) {
        restart();
        send("setoption name UCI_LimitStrength value true");
        send("setoption name UCI_Elo value " + elo);
        send("setoption name Varn Strength Seed value " + seed);
        send("ucinewgame");
        std::vector<std::string> moves;
        for (int ply = 0; ply < plies; ply++) {
            std::string position = "position startpos";
            if (!moves.empty()) {
                position += " moves";
                for (const std::string& m : moves) position += " " + m;
            }
            send(position);
            // A clock on which the node budget, not the time, ends every search.
            send("go wtime 60000 btime 60000 winc 600 binc 600");
            const double sent = seconds_now();
            EXPECT_TRUE(read_search_figures(AnswerTimeout)) << "ply " << ply;
            EXPECT_LT(seconds_now() - sent, Sanitized ? 4.0 : 1.5) << "ply " << ply;
            answer_t answer = go("stop", PromptSeconds);
            EXPECT_TRUE(answer.answered) << "ply " << ply;
            if (!answer.answered) break;
            moves.push_back(answer.bestmove);
            EXPECT_TRUE(sequence_is_legal("", moves)) << "ply " << ply << ": " << answer.bestmove;
            if (!sequence_is_legal("", moves)) break;
        }
        std::string game;
        for (const std::string& m : moves) game += m + " ";
        return game;
    };
    for (const char* elo : {"1350", "1850"}) {
        SCOPED_TRACE(std::string("UCI_Elo ") + elo);
        const std::string first = play(elo, "7");
        EXPECT_EQ(play(elo, "7"), first);
        EXPECT_NE(play(elo, "8"), first) << "the seed does not reach the choice";
    }
}

// The weakest level still never leaves its queen to be taken for nothing: whatever the
// seed, the attacked queen moves to safety or the knight attacking it is taken.
TEST_F(GuiCommands, LimitedStrengthNeverThrowsAwayItsQueen) {
    // The knight on c3 attacks the queen on d5; Qxc3 is not possible, so the queen must
    // move (or bxc3 wins the knight).
    const char fen[] = "r1b1kbnr/ppp2ppp/2n5/3qp3/8/2N2N2/PPPP1PPP/R1BQKB1R b KQkq - 3 5";
    send("setoption name UCI_LimitStrength value true");
    send("setoption name UCI_Elo value 1350");
    // Squares where the queen is taken: d2, d3, d4, e4, f3, g5, c4, b5, b3, a2.
    const std::set<std::string> lost = {"d5d2", "d5d3", "d5d4", "d5e4", "d5f3", "d5g5", "d5c4", "d5b5", "d5b3", "d5a2"};
    std::set<std::string> played;
    for (int seed = 1; seed <= (Sanitized ? 4 : 12); seed++) {
        send("setoption name Varn Strength Seed value " + std::to_string(seed));
        answer_t answer = search(fen, "go wtime 60000 btime 60000");
        played.insert(answer.bestmove);
        EXPECT_EQ(answer.bestmove.substr(0, 2), "d5") << "seed " << seed << ": the queen stays en prise";
        EXPECT_EQ(lost.count(answer.bestmove), 0u) << "seed " << seed << ": the queen goes where it is taken";
    }
    EXPECT_GE(played.size(), 2u) << "the weakened engine never varies its move";
}

// ---------------------------------------------------------------------------------
// The weakened engine's thinking time

namespace {

// The least pause of the weakened engine on a clock of `seconds` without increment, with
// "Move Overhead" at its default of a second: the least share of the time the full-strength
// engine plans for a move (95% of the clock less the overhead, shared over 30 moves).
double least_pause(double seconds) { return StrengthThinkShareMin * (0.95 * seconds - 1.0) / 30.0; }

}  // namespace

// On a clock the weakened engine answers after a pause of at least its least share of the
// planned time, measured on the clock of the side to move, and within that clock.
TEST_F(GuiCommands, LimitedStrengthTakesItsTimeOnAClock) {
    send("setoption name UCI_LimitStrength value true");
    const struct {
        const char* moves;  // from the start position
        const char* go_line;
        double clock;  // seconds of the side to move
    } cases[] = {
        {"", "go wtime 60000 btime 1000", 60.0},
        {" moves e2e4", "go wtime 1000 btime 60000", 60.0},
        {" moves d2d4 d7d5", "go wtime 30000 btime 30000 winc 0 binc 0", 30.0},
    };
    ASSERT_GE(least_pause(30.0), 0.2);
    for (const char* elo : {"1350", "1850"}) {
        send(std::string("setoption name UCI_Elo value ") + elo);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string("UCI_Elo ") + elo + ", position startpos" + c.moves + ", " + c.go_line);
            send(std::string("position startpos") + c.moves);
            const answer_t answer = go(c.go_line, c.clock + AnswerTimeout);
            ASSERT_TRUE(answer.answered);
            EXPECT_GE(answer.seconds, least_pause(c.clock)) << "answered before its thinking time";
            EXPECT_LT(answer.seconds, c.clock) << "answered beyond its clock";
        }
    }
}

// Under a move time, a node or depth limit (also beside a clock), a mate search, with a
// single legal move, or after "ponderhit", the weakened engine answers as its search ends:
// well within the move time and long before the pause of the clock given with the limit.
TEST_F(GuiCommands, LimitedStrengthDoesNotPauseUnderOtherLimits) {
    const double clock_pause = least_pause(600.0);  // over five seconds
    send("setoption name UCI_LimitStrength value true");
    const struct {
        const char* position;
        const char* go_line;
    } cases[] = {
        {"position startpos", "go movetime 3000"},
        {"position startpos", "go wtime 600000 btime 600000 movetime 3000"},
        {"position startpos", "go nodes 20000"},
        {"position startpos", "go wtime 600000 btime 600000 nodes 20000"},
        {"position startpos", "go depth 3"},
        {"position startpos moves e2e4", "go wtime 600000 btime 600000 depth 3"},
        {"position fen 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", "go wtime 600000 btime 600000 mate 1"},
        // White in check from the rook on h1; Kxb2 is the only move.
        {"position fen k7/8/8/8/8/8/1r6/K6r w - - 0 1", "go wtime 600000 btime 600000"},
    };
    ASSERT_GT(clock_pause, 5.0);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.position) + ", " + c.go_line);
        send(c.position);
        const answer_t answer = go(c.go_line, clock_pause);
        EXPECT_TRUE(answer.answered) << "no answer before the pause a clock would have imposed";
        EXPECT_LT(answer.seconds, 3.0) << "not well within the move time";
    }
    // A ponder search holds its move until "ponderhit", which answers at once.
    send("position startpos moves e2e4");
    answer_t waiting = go("go ponder wtime 600000 btime 600000", 0.5);
    EXPECT_FALSE(waiting.answered) << "a ponder search answered before ponderhit";
    const answer_t answer = go("ponderhit", PromptSeconds);
    EXPECT_TRUE(answer.answered) << "ponderhit waited for a pause";
}

// During the pause the engine reads its input as during a search: "isready" is answered
// at once and the pause goes on, "stop" answers the move at once, "quit" ends the engine.
TEST_F(GuiCommands, LimitedStrengthPauseAnswersIsreadyStopAndQuit) {
    // A clock of 100 minutes: a pause of at least 57 seconds.
    const char go_line[] = "go wtime 6000000 btime 6000000";
    send("setoption name UCI_LimitStrength value true");
    send("position startpos");
    send(go_line);
    ASSERT_TRUE(read_search_figures(AnswerTimeout)) << "the search's closing figures did not come first";
    send("isready");
    std::string line;
    ASSERT_TRUE(process_read_line(&engine, &line, PromptSeconds));
    EXPECT_EQ(line, "readyok");
    const answer_t waiting = read_answer(0.3);
    EXPECT_FALSE(waiting.answered) << "isready ended the pause";
    const answer_t answer = go("stop", PromptSeconds);
    ASSERT_TRUE(answer.answered) << "stop did not end the pause";
    EXPECT_TRUE(sequence_is_legal("", {answer.bestmove})) << answer.bestmove;

    send("position startpos moves e2e4");
    send(go_line);
    ASSERT_TRUE(read_search_figures(AnswerTimeout));
    send("quit");
    EXPECT_EQ(process_wait(&engine, PromptSeconds), 0) << "quit did not end the engine during the pause";
}

// The pause comes after the search and leaves it as it was: on a clock the search counts
// the same nodes and the engine plays the same move as under a move time, where it does
// not pause (the seed and a cleared table make both searches repeatable).
TEST_F(GuiCommands, LimitedStrengthPauseLeavesItsSearchAlone) {
    send("setoption name UCI_LimitStrength value true");
    send("setoption name Varn Strength Seed value 3");
    for (const char* elo : {"1350", "1600", "1850"}) {
        send(std::string("setoption name UCI_Elo value ") + elo);
        for (const char* fen : {"", Kiwipete, "r1b1kbnr/ppp2ppp/2n5/3qp3/8/2N2N2/PPPP1PPP/R1BQKB1R b KQkq - 3 5"}) {
            SCOPED_TRACE(std::string("UCI_Elo ") + elo + ", " + (fen[0] == '\0' ? "startpos" : fen));
            send("ucinewgame");
            const answer_t timed = search(fen, "go movetime 600000");
            send("ucinewgame");
            send(fen[0] == '\0' ? "position startpos" : std::string("position fen ") + fen);
            send("go wtime 600000 btime 600000");
            long long nodes = -1;
            ASSERT_TRUE(read_search_figures(AnswerTimeout, &nodes));
            const answer_t clocked = go("stop", PromptSeconds);
            ASSERT_TRUE(clocked.answered);
            EXPECT_EQ(nodes, timed.final_nodes);
            EXPECT_EQ(clocked.bestmove, timed.bestmove);
            EXPECT_EQ(clocked.ponder, timed.ponder);
        }
    }
}

// ---------------------------------------------------------------------------------
// UCI_ShowWDL

namespace {

// The best lines of a search with their time fields taken out (they differ between runs).
std::vector<std::string> best_lines_untimed(const answer_t& answer) {
    std::vector<std::string> lines;
    for (const std::string& l : answer.lines) {
        if (!starts_with(l, "info multipv ")) continue;
        const size_t time = l.find(" time ");
        const size_t nodes = l.find(" nodes ", time);
        lines.push_back(time == std::string::npos || nodes == std::string::npos ? l
                                                                                : l.substr(0, time) + l.substr(nodes));
    }
    return lines;
}

}  // namespace

// Off by default: no line shows chances. On, every best line shows " wdl W D L" right
// after its score (and bound): three numbers summing to 1000, certain for a mate, and the
// lines are otherwise those of the same search without it. Off again, they are gone.
TEST_F(GuiCommands, ShowWdlAppendsTheChancesAfterEveryScore) {
    // Black to move is mated after Kg8 Ra8.
    const char mated[] = "7k/8/6K1/8/8/8/8/R7 b - - 0 1";
    const struct {
        const char* fen;
        const char* last_chances;  // of the deepest line, "" when not certain
    } cases[] = {{"", ""}, {Kiwipete, ""}, {BackRankMate, "1000 0 0"}, {mated, "0 0 1000"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen[0] == '\0' ? "startpos" : c.fen);
        restart();
        send("setoption name MultiPV value 2");
        const std::vector<std::string> plain = best_lines_untimed(search(c.fen, "go depth 6"));
        ASSERT_FALSE(plain.empty());
        for (const std::string& l : plain) EXPECT_EQ(l.find(" wdl "), std::string::npos) << l;

        send("setoption name UCI_ShowWDL value true");
        send("ucinewgame");
        const std::vector<std::string> shown = best_lines_untimed(search(c.fen, "go depth 6"));
        ASSERT_EQ(shown.size(), plain.size());
        std::string chances;
        for (size_t i = 0; i < shown.size(); i++) {
            SCOPED_TRACE(shown[i]);
            const std::vector<std::string> words = split_words(shown[i]);
            size_t at = std::find(words.begin(), words.end(), "score") - words.begin() + 3;
            if (at < words.size() && (words[at] == "lowerbound" || words[at] == "upperbound")) at++;
            ASSERT_LT(at + 3, words.size());
            ASSERT_EQ(words[at], "wdl") << "not right after the score";
            const int win = std::stoi(words[at + 1]), draw = std::stoi(words[at + 2]), loss = std::stoi(words[at + 3]);
            EXPECT_EQ(win + draw + loss, 1000);
            EXPECT_TRUE(win >= 0 && draw >= 0 && loss >= 0);
            const std::string wdl = " wdl " + words[at + 1] + " " + words[at + 2] + " " + words[at + 3];
            std::string without = shown[i];
            without.erase(without.find(wdl), wdl.size());
            EXPECT_EQ(without, plain[i]) << "the line changed beyond its chances";
            if (words[2] == "1") chances = words[at + 1] + " " + words[at + 2] + " " + words[at + 3];
        }
        if (c.last_chances[0] != '\0') {
            EXPECT_EQ(chances, c.last_chances);
        }

        send("setoption name UCI_ShowWDL value false");
        send("ucinewgame");
        EXPECT_EQ(best_lines_untimed(search(c.fen, "go depth 6")), plain);
    }
}
