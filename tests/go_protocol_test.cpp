// The "go" command through the real engine binary over pipes: the words of the line, the
// formats of the search reports, the limits, commands that arrive during a search,
// MultiPV, the book answer, positions with one or no legal move, short mates, threads,
// and a short game the engine plays against itself on the clock.
//
// Every move the engine names (pv, currmove, bestmove, ponder) is checked in process
// with the engine's own move generator against the position the test sent.

#include <gtest/gtest.h>

#include <regex.h>
#include <algorithm>
#include <chrono>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/fen.h"
#include "moves/list.h"
#include "moves/move.h"
#include "moves/move_do.h"
#include "moves/move_legal.h"
#include "support/board_tables.h"
#include "support/engine_process.h"
#include "support/move_texts.h"

namespace {

// ---------------------------------------------------------------------------------
// Positions and legality

const char Kiwipete[] = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
// White in check from the rook on h1; the rook on b2 covers a2 and b1: Kxb2 is the only move.
const char OneLegalMove[] = "k7/8/8/8/8/8/1r6/K6r w - - 0 1";
// White king h1 in check along the first rank from a1: Kg2 and Kh2 are its only moves.
const char TwoLegalMoves[] = "k7/8/8/8/8/8/8/r6K w - - 0 1";
// White king g1 shut in by its own pawns and mated along the first rank by the rook on a1.
const char WhiteMated[] = "6k1/5ppp/8/8/8/8/r4PPP/r5K1 w - - 0 1";
// Black king h8: g8, g7 and h7 are covered by the queen and king, and h8 is not attacked.
const char BlackStalemated[] = "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1";
// Bare kings: every node is a recognised draw, so even a deep search is over at once.
const char BareKings[] = "8/8/4k3/8/8/4K3/8/8 w - - 0 1";

// A position as the test sends it: a FEN (empty for the start position) and moves from it.
struct position_t {
    std::string fen;
    std::vector<std::string> moves;

    std::string command() const {
        std::string text = fen.empty() ? "position startpos" : "position fen " + fen;
        if (!moves.empty()) {
            text += " moves";
            for (const std::string& m : moves) text += " " + m;
        }
        return text;
    }
};

std::vector<std::string> split_words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// The board of the position; the test's own moves must be legal.
std::unique_ptr<board_t> board_of(const position_t& position) {
    board_tables_init();
    auto board = std::make_unique<board_t>();
    board_from_fen(board.get(), position.fen.empty() ? StartFen : position.fen.c_str());
    for (const std::string& text : position.moves) {
        const int move = legal_move(board.get(), text);
        EXPECT_NE(move, NoMove) << "test position: " << text << " is not legal";
        if (move == NoMove) break;
        undo_t undo;
        move_do(board.get(), move, &undo);
    }
    return board;
}

int legal_count(const position_t& position) {
    auto board = board_of(position);
    list_t list;
    gen_legal_moves(&list, board.get());
    return list.count;
}

// Index of the first move of the sequence that is not legal where it is played, -1 when
// the whole sequence is legal. The board is left after the legal part.
int first_illegal(board_t* board, const std::vector<std::string>& moves) {
    for (size_t i = 0; i < moves.size(); i++) {
        const int move = legal_move(board, moves[i]);
        if (move == NoMove) return int(i);
        undo_t undo;
        move_do(board, move, &undo);
    }
    return -1;
}

bool sequence_is_legal(const position_t& position, const std::vector<std::string>& moves) {
    auto board = board_of(position);
    return first_illegal(board.get(), moves) < 0;
}

// The side to move is mated once the moves are played.
bool sequence_mates(const position_t& position, const std::vector<std::string>& moves) {
    auto board = board_of(position);
    return first_illegal(board.get(), moves) < 0 && board_is_mate(board.get());
}

// ---------------------------------------------------------------------------------
// Report lines

// A line format: a POSIX extended regular expression that must match the whole line.
class line_format_t {
public:
    explicit line_format_t(const std::string& pattern) {
        ok_ = regcomp(&regex_, ("^" + pattern + "$").c_str(), REG_EXTENDED) == 0;
    }
    ~line_format_t() {
        if (ok_) regfree(&regex_);
    }
    line_format_t(const line_format_t&) = delete;
    line_format_t& operator=(const line_format_t&) = delete;

    // True when the line has the format; groups[n] is the text of group n ("" when unused).
    bool match(const std::string& line, std::vector<std::string>* groups = nullptr) const {
        EXPECT_TRUE(ok_) << "bad pattern";
        if (!ok_) return false;
        regmatch_t found[16];
        if (regexec(&regex_, line.c_str(), 16, found, 0) != 0) return false;
        if (groups != nullptr) {
            groups->clear();
            for (const regmatch_t& g : found) {
                groups->push_back(g.rm_so < 0 ? "" : line.substr(size_t(g.rm_so), size_t(g.rm_eo - g.rm_so)));
            }
        }
        return true;
    }

private:
    regex_t regex_;
    bool ok_ = false;
};

#define MOVE_TEXT "[a-h][1-8][a-h][1-8][nbrq]?"
#define NUMBER "(0|[1-9][0-9]*)"

const line_format_t DepthStartLine("info depth " NUMBER);
const line_format_t DepthEndLine("info depth " NUMBER " seldepth " NUMBER " time " NUMBER " nodes " NUMBER
                                 " nps " NUMBER);
// Groups: 1 multipv, 2 depth, 3 seldepth, 4 cp|mate, 5 score, 6 bound, 7 time, 8 nodes, 9 pv.
const line_format_t BestLineLine("info multipv " NUMBER " depth " NUMBER " seldepth " NUMBER
                                 " score (cp|mate) (-?[1-9][0-9]*|0)( lowerbound| upperbound)? time " NUMBER
                                 " nodes " NUMBER " pv (" MOVE_TEXT "( " MOVE_TEXT ")*)");
const line_format_t CurrMoveLine("info currmove (" MOVE_TEXT ") currmovenumber " NUMBER);
const line_format_t StatusLine("info time " NUMBER " nodes " NUMBER " nps " NUMBER " cpuload " NUMBER);
const line_format_t HashFullLine("info hashfull " NUMBER);
const line_format_t BestMoveLine("bestmove (0000|" MOVE_TEXT ")( ponder (" MOVE_TEXT "))?");
// The book's answer: a single line of depth 1 with the book move.
const line_format_t BookLine("info multipv 1 depth 1 seldepth 0 score cp 1 time " NUMBER " nodes " NUMBER
                             " pv (" MOVE_TEXT ")");

bool is_bestmove(const std::string& line) { return line.rfind("bestmove", 0) == 0; }

struct best_line_t {
    int multipv = 0, depth = 0, seldepth = 0;
    bool mate = false;
    int score = 0;
    std::string bound;  // "", "lowerbound" or "upperbound"
    long long nodes = 0;
    std::vector<std::string> pv;
};

// What one search wrote, read back from its lines.
struct report_t {
    std::vector<int> started;   // "info depth N"
    std::vector<int> finished;  // "info depth N seldepth ..."
    std::vector<best_line_t> lines;
    // For every finished iteration: the best lines printed since the previous one ended.
    std::vector<std::vector<best_line_t>> lines_by_iteration;
    std::vector<std::string> currmoves;
    std::vector<long long> status_times;  // the time field of every "info time" line
    int bestmoves = 0;
    std::string bestmove, ponder;

    int last_started() const { return started.empty() ? 0 : started.back(); }
    int last_finished() const { return finished.empty() ? 0 : finished.back(); }
    int max_multipv() const {
        int n = 0;
        for (const best_line_t& l : lines) n = std::max(n, l.multipv);
        return n;
    }
};

// Checks every line of one search against the formats and the position, and reads it.
// The lines end with the best move; "readyok" may be among them when the test asked.
// With several threads a helper may report a best line of a depth the main thread has
// not begun yet.
report_t check_report(const position_t& position, const std::vector<std::string>& out, bool allow_readyok = false,
                      bool several_threads = false) {
    report_t report;
    const int legal = legal_count(position);
    std::vector<best_line_t> since_last_iteration;
    std::vector<std::string> m;
    for (size_t i = 0; i < out.size(); i++) {
        const std::string& line = out[i];
        SCOPED_TRACE("line " + std::to_string(i) + ": " + line);
        if (DepthStartLine.match(line, &m)) {
            const int depth = std::stoi(m[1]);
            EXPECT_EQ(depth, report.last_started() + 1) << "iterations go one ply at a time";
            report.started.push_back(depth);
        } else if (DepthEndLine.match(line, &m)) {
            const int depth = std::stoi(m[1]);
            EXPECT_EQ(depth, report.last_started()) << "an iteration ends after it began";
            report.finished.push_back(depth);
            report.lines_by_iteration.push_back(since_last_iteration);
            since_last_iteration.clear();
        } else if (BestLineLine.match(line, &m)) {
            best_line_t best;
            best.multipv = std::stoi(m[1]);
            best.depth = std::stoi(m[2]);
            best.seldepth = std::stoi(m[3]);
            best.mate = m[4] == "mate";
            best.score = std::stoi(m[5]);
            best.bound = m[6].empty() ? "" : m[6].substr(1);
            best.nodes = std::stoll(m[8]);
            best.pv = split_words(m[9]);
            EXPECT_GE(best.multipv, 1);
            EXPECT_LE(best.multipv, 10);
            EXPECT_GE(best.depth, 1);
            if (!report.started.empty() && !several_threads) {
                EXPECT_LE(best.depth, report.last_started());
            }
            if (best.mate) {
                EXPECT_NE(best.score, 0) << "a mate score counts moves";
            }
            EXPECT_TRUE(sequence_is_legal(position, best.pv)) << "pv is not a legal sequence";
            report.lines.push_back(best);
            since_last_iteration.push_back(best);
        } else if (CurrMoveLine.match(line, &m)) {
            EXPECT_TRUE(sequence_is_legal(position, {m[1]})) << "currmove is not a legal root move";
            const int number = std::stoi(m[2]);
            EXPECT_GE(number, 1);
            EXPECT_LE(number, legal);
            report.currmoves.push_back(m[1]);
        } else if (StatusLine.match(line, &m)) {
            report.status_times.push_back(std::stoll(m[1]));
            EXPECT_TRUE(i + 1 < out.size() && HashFullLine.match(out[i + 1]))
                << "a status line is followed by the table fill";
        } else if (HashFullLine.match(line, &m)) {
            EXPECT_LE(std::stoi(m[1]), 1000);
            EXPECT_TRUE(i > 0 && StatusLine.match(out[i - 1])) << "the table fill follows a status line";
        } else if (BestMoveLine.match(line, &m)) {
            report.bestmoves++;
            report.bestmove = m[1];
            report.ponder = m[3];
            EXPECT_EQ(i + 1, out.size()) << "the best move is the last line of a search";
        } else if (allow_readyok && line == "readyok") {
            // answered during the search
        } else {
            ADD_FAILURE() << "line of no known format";
        }
    }

    EXPECT_EQ(report.bestmoves, 1) << "one search, one best move";
    if (out.size() >= 3) {
        EXPECT_TRUE(StatusLine.match(out[out.size() - 3])) << out[out.size() - 3];
        EXPECT_TRUE(HashFullLine.match(out[out.size() - 2])) << out[out.size() - 2];
    } else {
        ADD_FAILURE() << "a search closes with a status line, the table fill and the best move";
    }
    if (legal == 0) {
        EXPECT_EQ(report.bestmove, "0000");
        EXPECT_EQ(report.ponder, "");
    } else if (report.bestmoves > 0) {
        EXPECT_NE(report.bestmove, "0000") << "there are legal moves";
        std::vector<std::string> answer = {report.bestmove};
        EXPECT_TRUE(sequence_is_legal(position, answer)) << "bestmove " << report.bestmove << " is not legal";
        if (!report.ponder.empty()) {
            answer.push_back(report.ponder);
            EXPECT_TRUE(sequence_is_legal(position, answer))
                << "ponder " << report.ponder << " is not legal after " << report.bestmove;
        }
    }
    return report;
}

// The lines of the last report of each finished iteration: multipv 1 .. n, all printed
// together when the iteration's last line was complete.
std::vector<best_line_t> final_group(const std::vector<best_line_t>& iteration_lines, int n) {
    if (int(iteration_lines.size()) < n) return {};
    return std::vector<best_line_t>(iteration_lines.end() - n, iteration_lines.end());
}

// ---------------------------------------------------------------------------------
// The engine on its pipes

double seconds_now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::string book_path() { return std::string(VARN_TEST_DATA) + "/book/book.bin"; }

// The moves the book holds for the position, as varn-tool lists them.
std::vector<std::string> book_moves(const position_t& position) {
    std::vector<std::string> args = {"book", book_path(), position.fen.empty() ? "startpos" : position.fen};
    for (const std::string& m : position.moves) args.push_back(m);
    process_result_t result = process_run(VARN_TOOL_BINARY, args);
    EXPECT_EQ(result.status, 0) << result.err;
    std::vector<std::string> moves;
    std::istringstream in(result.out);
    for (std::string move, weight; in >> move >> weight;) moves.push_back(move);
    return moves;
}

// An engine started and past its start-up lines (banner and the bitbase notice).
class GoProtocol : public testing::Test {
protected:
    engine_process_t engine;
    std::vector<std::string> out;  // lines since the last "go"
    double go_sent = 0.0;
    double answered = -1.0;  // seconds from the "go" to its bestmove line, -1 before it

    void SetUp() override {
        ASSERT_TRUE(engine_start(&engine));
        std::string line;
        for (int i = 0; i < 3; i++) ASSERT_TRUE(process_read_line(&engine, &line)) << "start-up line " << i;
        EXPECT_EQ(line, "EgbbProbe not Loaded!");
    }
    void TearDown() override { process_stop(&engine); }

    // A fresh engine process, so that options set by one case do not reach the next.
    void restart() {
        process_stop(&engine);
        SetUp();
    }

    void send(const std::string& line) { ASSERT_TRUE(process_send(&engine, line)) << line; }

    // A fresh engine with the switch and the given bits of "Varn Switch Steps".
    void restart_with_steps(int steps) {
        restart();
        send("setoption name Varn Extended History Pruning value true");
        send("setoption name Varn Switch Steps value " + std::to_string(steps));
    }

    void go(const std::string& line) {
        out.clear();
        answered = -1.0;
        send(line);
        go_sent = seconds_now();
    }

    // Reads the engine's lines for up to `seconds`, up to and including a bestmove line.
    // True when the bestmove came.
    bool collect(double seconds) {
        const double deadline = seconds_now() + seconds;
        std::string line;
        for (;;) {
            const double left = deadline - seconds_now();
            if (left <= 0 || !process_read_line(&engine, &line, left)) return false;
            out.push_back(line);
            if (is_bestmove(line)) {
                answered = seconds_now() - go_sent;
                return true;
            }
        }
    }

    // A search that ends by itself: its lines, checked.
    report_t search(const position_t& position, const std::string& go_line, double timeout = 20.0) {
        send(position.command());
        go(go_line);
        EXPECT_TRUE(collect(timeout)) << go_line << ": no bestmove within " << timeout << " s";
        return check_report(position, out);
    }

    // Whatever the engine wrote before answering "isready" (a best move owed would show here).
    std::vector<std::string> lines_before_readyok() {
        send("isready");
        std::vector<std::string> lines;
        EXPECT_TRUE(process_read_until(&engine, "readyok", &lines));
        return lines;
    }

    std::string option_line(const std::string& name) {
        send("uci");
        std::vector<std::string> lines;
        EXPECT_TRUE(process_read_until(&engine, "uciok", &lines));
        for (const std::string& l : lines) {
            if (l.rfind("option name " + name + " type", 0) == 0) return l;
        }
        return "";
    }
};

const position_t StartPosition{};

}  // namespace

// ---------------------------------------------------------------------------------
// Formats and limits

// Every line of a depth-limited search has one of the report formats, iterations run
// 1 .. N in order, and every pv, bestmove and ponder move is legal where it is played.
TEST_F(GoProtocol, ReportLinesHaveTheirFormatsAndNameOnlyLegalMoves) {
    const position_t positions[] = {
        StartPosition,
        {Kiwipete, {}},                                                         // castling both ways
        {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", {}},  // en passant e5f6
        {"8/P6k/8/8/8/8/1p4K1/8 w - - 0 1", {}},                                // both sides promote
        {"", {"e2e4", "e7e5", "g1f3"}},                                         // Black to move
    };
    for (const position_t& position : positions) {
        SCOPED_TRACE(position.command());
        report_t report = search(position, "go depth 5");
        EXPECT_EQ(report.started, (std::vector<int>{1, 2, 3, 4, 5}));
        EXPECT_EQ(report.finished, (std::vector<int>{1, 2, 3, 4, 5}));
        ASSERT_FALSE(report.lines.empty());
        EXPECT_EQ(report.max_multipv(), 1);
        for (const auto& iteration : report.lines_by_iteration) EXPECT_FALSE(iteration.empty());
        // The best move is the first move of the last best line, and the ponder move its second.
        const best_line_t& last = report.lines.back();
        EXPECT_EQ(report.bestmove, last.pv[0]);
        if (last.pv.size() >= 2) {
            EXPECT_EQ(report.ponder, last.pv[1]);
        }
    }
}

// "go depth N" ends after iteration N; "go mate N" after iteration 2N-1 when no mate is
// found; with the defaults and with the switch's history steps (bits 7, 8 and 9).
TEST_F(GoProtocol, DepthAndMateLimitsEndAfterTheirIteration) {
    const struct {
        const char* go;
        int last_depth;
    } cases[] = {
        {"go depth 1", 1}, {"go depth 4", 4}, {"go depth 7", 7},        {"go mate 1", 1},
        {"go mate 2", 3},  {"go mate 3", 5},  {"go depth 3 mate 4", 3},  // the depth wins over the mate limit
    };
    for (bool steps : {false, true}) {
        if (steps) {
            send("setoption name Varn Extended History Pruning value true");
            send("setoption name Varn Switch Steps value 896");
        }
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(steps ? "history steps, " : "") + c.go);
            send("ucinewgame");
            report_t report = search(StartPosition, c.go);
            EXPECT_EQ(report.last_started(), c.last_depth);
            EXPECT_EQ(report.last_finished(), c.last_depth);
            ASSERT_FALSE(report.lines.empty());
            EXPECT_EQ(report.lines.back().depth, c.last_depth);
        }
    }
}

// "go movetime 300" answers after about 0.3 s, whatever depth that reaches.
TEST_F(GoProtocol, MovetimeAnswersInAboutThatTime) {
    for (const position_t& position : {StartPosition, position_t{Kiwipete, {}}}) {
        SCOPED_TRACE(position.command());
        report_t report = search(position, "go movetime 300", 5.0);
        EXPECT_GE(answered, 0.25);
        EXPECT_LT(answered, 2.0);
        EXPECT_GE(report.last_finished(), 1);
    }
}

// With half a second on the clock (less than the second kept back) one iteration is all.
TEST_F(GoProtocol, TinyClockAnswersAfterOneIteration) {
    const position_t positions[] = {StartPosition, {"", {"d2d4"}}};
    for (const position_t& position : positions) {
        SCOPED_TRACE(position.command());
        report_t report = search(position, "go wtime 500 btime 500", 5.0);
        EXPECT_EQ(report.started, std::vector<int>{1});
        EXPECT_EQ(report.finished, std::vector<int>{1});
        EXPECT_LT(answered, 0.5);
    }
}

// Clock limits answer well within the clock of the side to move (a huge clock for the
// other side must not lend it time).
TEST_F(GoProtocol, ClockLimitsAnswerWellWithinTheClockOfTheSideToMove) {
    const struct {
        position_t position;
        const char* go;
        double clock;  // seconds on the mover's clock
    } cases[] = {
        {StartPosition, "go wtime 1500 btime 600000", 1.5},
        {{"", {"e2e4"}}, "go wtime 600000 btime 1500", 1.5},
        {StartPosition, "go wtime 2000 btime 2000 winc 100 binc 100", 2.0},
        {{"", {"e2e4"}}, "go btime 2000 wtime 2000 binc 100 winc 100 movestogo 20", 2.0},
        {StartPosition, "go wtime 1800 btime 1800 movestogo 1", 1.8},
        // The increment comes only after the move: it must not be spent before.
        {StartPosition, "go wtime 3000 btime 3000 winc 2000 binc 2000", 3.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.go);
        send("ucinewgame");
        search(c.position, c.go, 10.0);
        EXPECT_LT(answered, c.clock - 0.5) << "less than half a second left on the clock";
    }
}

// Odd "go" lines (unknown words, bad numbers, ignored keywords) are answered with one
// legal best move; a search that would run on is ended by "stop".
TEST_F(GoProtocol, OddGoLinesAreAnsweredWithALegalBestMove) {
    const struct {
        const char* go;
        int last_depth;  // the last iteration, 0 where the clock decides
    } cases[] = {
        {"go depth 3 foo bar", 3},
        {"go foo depth 3", 3},
        {"go   depth    3   ", 3},
        {"go depth abc", 1},  // no number reads as depth 0: the first iteration still runs
        {"go depth -3 movetime 200", 0},
        {"go wtime abc btime abc", 1},            // an empty clock
        {"go wtime -500 btime -500", 1},          // a clock that has run out: answer at once
        {"go wtime -500 btime -500 depth 3", 1},  // the empty clock ends it before the depth
        {"go nodes 1000 depth 3", 3},
        {"go depth 3 nodes 99999999999999999999999", 3},
        {"go searchmoves e2e4 d2d4 depth 3", 3},
        {"go movestogo 0 wtime 300 btime 300", 1},
        {"go movestogo -4 wtime 300 btime 300", 1},
        {"go winc -100 binc -100 wtime 300 btime 300", 1},
        {"go movetime 0", 1},
        {"go movetime 2147483647 depth 2", 2},
        {"go wtime 99999999999 btime 99999999999 depth 2", 2},
        {"go mate 0", 1},
        {"go mate -2 depth 2", 2},
        {"go ponderhit depth 2", 2},
        {"go depth 2 depth 3", 3},  // the last word wins
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.go);
        send(StartPosition.command());
        go(c.go);
        if (!collect(1.5)) {
            send("stop");
            EXPECT_TRUE(collect(5.0)) << "no bestmove after stop";
        }
        report_t report = check_report(StartPosition, out);
        if (c.last_depth > 0) {
            EXPECT_EQ(report.last_finished(), c.last_depth);
        }
        EXPECT_TRUE(lines_before_readyok().empty());
    }
}

// A huge "mate" count must not overflow the depth it is turned into (2N-1 plies): a mate
// that far away limits nothing, so the search goes past its first iteration, and the
// sanitizer build finds no signed overflow (its report would be on standard error).
TEST_F(GoProtocol, HugeMateCountDoesNotOverflowIntoAOnePlySearch) {
    for (const char* line : {"go mate 2000000000", "go mate 1073741824", "go mate 2147483647"}) {
        SCOPED_TRACE(line);
        restart();
        send(StartPosition.command());
        go(line);
        if (!collect(0.5)) {
            process_send(&engine, "stop");
            collect(5.0);
        }
        process_send(&engine, "quit");
        const int status = process_wait(&engine, 5.0);
        const std::string err = process_read_stderr(&engine, 1.0);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(err, "");
        ASSERT_TRUE(!out.empty() && is_bestmove(out.back())) << "no bestmove";
        report_t report = check_report(StartPosition, out);
        EXPECT_GE(report.last_finished(), 2) << "the mate count wrapped round to a negative depth";
    }
}

// A keyword that needs a number as the last word of the line is fatal: the message on
// standard error and exit status 1, and nothing after it is read.
TEST_F(GoProtocol, MissingArgumentAtTheEndOfTheLineIsFatal) {
    const char* lines[] = {
        "go depth", "go depth ", "go wtime 1000 btime", "go winc",  "go binc",         "go movestogo", "go movetime",
        "go mate",  "go nodes",  "go infinite wtime",   "go btime", "go ponder\twinc",
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        process_result_t result =
            process_run(VARN_ENGINE_BINARY, {}, std::string("position startpos\n") + line + "\nisready\n", 20.0);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "parse_go(): missing argument\n");
        EXPECT_EQ(result.out.find("bestmove"), std::string::npos) << result.out;
        EXPECT_EQ(result.out.find("readyok"), std::string::npos) << result.out;
    }
}

// "go" without its blank is no command; "go " with nothing after it searches until "stop".
TEST_F(GoProtocol, BareGoIsIgnoredAndGoWithABlankSearchesUntilStop) {
    send(StartPosition.command());
    send("go");
    EXPECT_TRUE(lines_before_readyok().empty());

    go("go ");
    EXPECT_FALSE(collect(0.6)) << "an unlimited search answered by itself";
    EXPECT_FALSE(out.empty()) << "the search reports while it runs";
    send("stop");
    EXPECT_TRUE(collect(2.0));
    check_report(StartPosition, out);
}

// Searches without an end of their own ("infinite", "ponder", no limit at all, or only
// ignored limits) run until "stop", which brings exactly one best move.
TEST_F(GoProtocol, UnlimitedSearchesEndOnlyOnStopWithOneBestMove) {
    const char* lines[] = {"go infinite",         "go ponder",           "go ",
                           "go searchmoves e2e4", "go infinite depth 2", "go infinite movetime 100"};
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        send("ucinewgame");
        send(StartPosition.command());
        go(line);
        EXPECT_FALSE(collect(0.5)) << "answered before stop";
        send("stop");
        EXPECT_TRUE(collect(2.0)) << "no bestmove after stop";
        EXPECT_LT(answered, 2.0);
        report_t report = check_report(StartPosition, out);
        EXPECT_GE(report.last_finished(), 1);
        send("stop");  // nothing more is owed
        EXPECT_TRUE(lines_before_readyok().empty());
    }
}

// "stop" in the same write as the "go" (read before the first iteration is complete, or
// after a search that ended at once) still brings exactly one best move.
TEST_F(GoProtocol, StopRightAfterGoBringsOneBestMove) {
    const position_t positions[] = {StartPosition, {OneLegalMove, {}}, {BlackStalemated, {}}, {BareKings, {}}};
    for (const position_t& position : positions) {
        for (const char* line : {"go infinite", "go ponder", "go depth 30", "go "}) {
            SCOPED_TRACE(position.command() + " / " + line);
            send(position.command());
            out.clear();
            go_sent = seconds_now();
            ASSERT_TRUE(process_write(&engine, std::string(line) + "\nstop\n"));
            EXPECT_TRUE(collect(2.0));
            check_report(position, out);
            EXPECT_TRUE(lines_before_readyok().empty()) << "a second best move";
        }
    }
}

// Once a search is a second old it names the root move it is on, and writes a status line
// with the table fill once a second; the last status line closes the search.
TEST_F(GoProtocol, CurrmoveAndStatusLinesComeOnceTheSearchIsASecondOld) {
    send(StartPosition.command());
    go("go infinite");
    // Three seconds: a root move starts after the first second even on a loaded machine.
    EXPECT_FALSE(collect(3.0));
    const size_t lines_in_first_second = out.size();
    send("stop");
    ASSERT_TRUE(collect(2.0));
    report_t report = check_report(StartPosition, out);
    EXPECT_FALSE(report.currmoves.empty()) << "no currmove after more than a second";
    ASSERT_GE(report.status_times.size(), 2u) << "a status line during the search and one at its end";
    for (size_t i = 0; i + 1 < report.status_times.size(); i++) {
        EXPECT_GE(report.status_times[i], 1000) << "status line before the first second";
        if (i > 0) {
            EXPECT_GE(report.status_times[i], report.status_times[i - 1] + 900);
        }
    }
    EXPECT_GE(report.status_times.back(), 1300);
    EXPECT_GT(lines_in_first_second, 0u);
}

// Nothing is written before the first second: no currmove, no status line.
TEST_F(GoProtocol, NoCurrmoveOrStatusLineInTheFirstSecond) {
    send(StartPosition.command());
    go("go infinite");
    EXPECT_FALSE(collect(0.7));
    for (const std::string& line : out) {
        EXPECT_FALSE(CurrMoveLine.match(line)) << line;
        EXPECT_FALSE(StatusLine.match(line)) << line;
        EXPECT_FALSE(HashFullLine.match(line)) << line;
    }
    send("stop");
    EXPECT_TRUE(collect(2.0));
    check_report(StartPosition, out);
}

// "stop" and "ponderhit" with no search write nothing, before any search and after one.
TEST_F(GoProtocol, StopAndPonderhitWithNoSearchWriteNothing) {
    send("stop");
    send("ponderhit");
    EXPECT_TRUE(lines_before_readyok().empty());
    search(StartPosition, "go depth 2");
    send("stop");
    send("ponderhit");
    send("stop");
    EXPECT_TRUE(lines_before_readyok().empty());
}

// A ponder search holds its best move until "ponderhit"; then it goes on under its own
// limits, counted from the "go", and the best move comes once they are reached.
TEST_F(GoProtocol, PonderhitLetsThePonderSearchFinishUnderItsLimits) {
    const struct {
        const char* go;
        double hit_after;   // seconds from "go" to "ponderhit"
        double not_before;  // no bestmove before this many seconds from "go"
        double by;          // bestmove by this many seconds from "go"
    } cases[] = {
        {"go ponder wtime 1000 btime 1000", 0.4, 0.4, 1.5},  // the limit is long past: at once
        {"go ponder depth 3", 0.4, 0.4, 1.5},
        {"go ponder movetime 1200", 0.1, 0.6, 3.0},  // still 1.1 s to go after ponderhit
        {"go ponder wtime 10000 btime 10000", 0.3, 0.3, 5.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.go);
        send("ucinewgame");
        send(StartPosition.command());
        go(c.go);
        EXPECT_FALSE(collect(c.hit_after)) << "a ponder search answered before ponderhit";
        send("ponderhit");
        const double wait_quiet = c.not_before - (seconds_now() - go_sent);
        if (wait_quiet > 0) {
            EXPECT_FALSE(collect(wait_quiet)) << "answered before its limit";
        }
        EXPECT_TRUE(collect(c.by - (seconds_now() - go_sent))) << "no bestmove in time after ponderhit";
        check_report(StartPosition, out);
        EXPECT_TRUE(lines_before_readyok().empty());
    }
}

// A search that ends by itself while pondering or analysing (bare kings are searched to
// the last depth at once; no legal move ends at once) owes its best move until "stop" or
// "ponderhit", then writes exactly one.
TEST_F(GoProtocol, PonderOrInfiniteSearchThatEndsByItselfHoldsItsBestMove) {
    const struct {
        const char* fen;
        const char* go;
        const char* release;
    } cases[] = {
        {BareKings, "go ponder depth 2", "ponderhit"},
        {BareKings, "go ponder depth 2", "stop"},
        {BareKings, "go infinite", "stop"},
        {BlackStalemated, "go ponder", "ponderhit"},
        {WhiteMated, "go infinite", "stop"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " / " + c.go + " / " + c.release);
        const position_t position{c.fen, {}};
        send(position.command());
        go(c.go);
        EXPECT_FALSE(collect(0.5)) << "the best move came before " << c.release;
        // The search is over: it closed an iteration and began no other (or, with no legal
        // move, wrote nothing); "isready" is answered and does not release the best move.
        if (std::string(c.fen) == BareKings) {
            ASSERT_FALSE(out.empty());
            EXPECT_TRUE(DepthEndLine.match(out.back())) << out.back();
        } else {
            EXPECT_TRUE(out.empty());
        }
        EXPECT_TRUE(lines_before_readyok().empty());
        send(c.release);
        EXPECT_TRUE(collect(1.0)) << "no bestmove after " << c.release;
        report_t report = check_report(position, out);
        // Bare kings without a depth limit end only at the deepest iteration.
        if (std::string(c.fen) == BareKings && std::string(c.go) == "go infinite") {
            EXPECT_EQ(report.last_finished(), 63);
        } else if (std::string(c.fen) == BareKings) {
            EXPECT_GE(report.last_finished(), 2);
        }
        send("stop");
        send("ponderhit");
        EXPECT_TRUE(lines_before_readyok().empty()) << "a second best move";
    }
}

// ---------------------------------------------------------------------------------
// Commands during a search

// "isready" during a search is answered at once, and the search goes on.
TEST_F(GoProtocol, IsreadyDuringASearchIsAnsweredAtOnce) {
    send(StartPosition.command());
    go("go infinite");
    EXPECT_FALSE(collect(0.3));
    send("isready");
    const double asked = seconds_now();
    std::vector<std::string> before;
    ASSERT_TRUE(process_read_until(&engine, "readyok", &before, 2.0));
    EXPECT_LT(seconds_now() - asked, 0.5);
    out.insert(out.end(), before.begin(), before.end());
    out.push_back("readyok");
    EXPECT_FALSE(collect(0.3)) << "isready ended the search";
    send("stop");
    ASSERT_TRUE(collect(2.0));
    check_report(StartPosition, out, true);
}

// A GUI that analyses moves on sends "stop", the new position and the next "go" together:
// the stop ends the running search and the two lines after it start the next one.
TEST_F(GoProtocol, StopWithTheNextPositionAndGoInOneWriteRunsBothSearches) {
    const struct {
        const char* go;
        const char* release;  // what ends the first search
    } cases[] = {{"go infinite", "stop"}, {"go ponder", "ponderhit\nstop"}, {"go ", "stop"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.go);
        send(StartPosition.command());
        go(c.go);
        EXPECT_FALSE(collect(0.3));
        const position_t next{"", {"e2e4"}};
        ASSERT_TRUE(process_write(&engine, std::string(c.release) + "\n" + next.command() + "\ngo depth 3\n"));
        ASSERT_TRUE(collect(2.0)) << "the first search did not stop";
        check_report(StartPosition, out);
        out.clear();
        ASSERT_TRUE(collect(20.0)) << "the second search did not run";
        report_t report = check_report(next, out);
        EXPECT_EQ(report.last_finished(), 3);
        EXPECT_TRUE(lines_before_readyok().empty());
    }
}

// "quit" during a search ends the process with status 0 and no best move.
TEST_F(GoProtocol, QuitDuringASearchEndsWithoutABestMove) {
    send(StartPosition.command());
    go("go infinite");
    EXPECT_FALSE(collect(0.3));
    send("quit");
    EXPECT_EQ(process_wait(&engine, 2.0), 0);
    const std::string rest = process_read_all(&engine, 2.0);
    EXPECT_EQ(rest.find("bestmove"), std::string::npos) << rest;
}

// The end of standard input during a search ends the process at once with status 0.
TEST_F(GoProtocol, EndOfInputDuringASearchEndsAtOnce) {
    send(StartPosition.command());
    go("go infinite");
    EXPECT_FALSE(collect(0.3));
    process_close_input(&engine);
    const double closed = seconds_now();
    EXPECT_EQ(process_wait(&engine, 2.0), 0);
    EXPECT_LT(seconds_now() - closed, 1.0);
    const std::string rest = process_read_all(&engine, 2.0);
    EXPECT_EQ(rest.find("bestmove"), std::string::npos) << rest;
}

// "position", "setoption", "ucinewgame" and "go" during a search are ignored: the search
// goes on in its own position with its own settings, and the next search uses the last
// position sent while no search ran, with the options as they were (one line, the
// table size and the single thread it had).
TEST_F(GoProtocol, PositionAndSetoptionDuringASearchAreIgnored) {
    const position_t before{"", {"e2e4"}};  // Black to move
    send(before.command());
    go("go infinite");
    EXPECT_FALSE(collect(0.2));
    // White to move with a king and queen only: none of Black's answers after 1.e4 is legal
    // there, nor after 1.d4 d5 (White to move) or from the start position.
    send("position fen k7/8/8/8/8/8/8/K6Q w - - 0 1");
    send("position startpos");
    send("position startpos moves d2d4 d7d5");
    send("setoption name MultiPV value 3");
    send("setoption name OwnBook value false");
    send("setoption name Hash value 64");
    send("setoption name Number of Threads value 4");
    send("ucinewgame");
    send("go depth 1");
    EXPECT_FALSE(collect(0.3)) << "a command during the search ended it";
    EXPECT_EQ(process_thread_count(&engine), 1) << "worker threads started during the search";
    send("stop");
    ASSERT_TRUE(collect(2.0));
    report_t report = check_report(before, out);
    EXPECT_EQ(report.max_multipv(), 1);
    EXPECT_TRUE(lines_before_readyok().empty());

    // Next search: the same position, one line, one thread.
    go("go depth 4");
    ASSERT_TRUE(collect(20.0));
    report = check_report(before, out);
    EXPECT_EQ(report.max_multipv(), 1);
    EXPECT_EQ(report.last_finished(), 4);
    EXPECT_EQ(process_thread_count(&engine), 1);
    EXPECT_EQ(option_line("MultiPV"), "option name MultiPV type spin default 1 min 1 max 10");
    EXPECT_EQ(option_line("OwnBook"), "option name OwnBook type check default true");
    EXPECT_EQ(option_line("Hash"), "option name Hash type spin default 16 min 4 max 1024");
    EXPECT_EQ(option_line("Number of Threads"), "option name Number of Threads type spin default 1 min 1 max 16");
}

// ---------------------------------------------------------------------------------
// MultiPV

// MultiPV 3 reports lines 1, 2 and 3 at every depth from 2 on, with three different first
// moves once an iteration is complete; the best move is one of them.
TEST_F(GoProtocol, MultiPVThreeShowsThreeDistinctFirstMovesAtEveryDepth) {
    send("setoption name MultiPV value 3");
    const position_t positions[] = {StartPosition, {Kiwipete, {}}, {"", {"e2e4", "e7e5"}}};
    for (const position_t& position : positions) {
        SCOPED_TRACE(position.command());
        send("ucinewgame");
        report_t report = search(position, "go depth 5");
        EXPECT_EQ(report.max_multipv(), 3);
        ASSERT_EQ(report.lines_by_iteration.size(), 5u);
        for (int d = 2; d <= 5; d++) {
            SCOPED_TRACE("depth " + std::to_string(d));
            const std::vector<best_line_t> group = final_group(report.lines_by_iteration[d - 1], 3);
            ASSERT_EQ(group.size(), 3u);
            std::set<std::string> first_moves;
            for (int n = 0; n < 3; n++) {
                EXPECT_EQ(group[n].multipv, n + 1);
                EXPECT_EQ(group[n].depth, d);
                first_moves.insert(group[n].pv[0]);
            }
            EXPECT_EQ(first_moves.size(), 3u);
            if (d == 5) {
                EXPECT_EQ(first_moves.count(report.bestmove), 1u);
            }
            // Lines are ranked: a later line never shows a better exact score.
            for (int n = 1; n < 3; n++) {
                if (!group[n].mate && !group[n - 1].mate) {
                    EXPECT_LE(group[n].score, group[n - 1].score);
                }
            }
        }
    }
}

// With two legal moves MultiPV 3 shows two lines only.
TEST_F(GoProtocol, MultiPVWithTwoLegalMovesShowsTwoLines) {
    const position_t position{TwoLegalMoves, {}};
    ASSERT_EQ(legal_count(position), 2);
    send("setoption name MultiPV value 3");
    report_t report = search(position, "go depth 4");
    EXPECT_EQ(report.max_multipv(), 2);
    ASSERT_EQ(report.lines_by_iteration.size(), 4u);
    for (int d = 1; d <= 4; d++) {
        const std::vector<best_line_t> group = final_group(report.lines_by_iteration[d - 1], 2);
        ASSERT_EQ(group.size(), 2u) << "depth " << d;
        EXPECT_NE(group[0].pv[0], group[1].pv[0]) << "depth " << d;
    }
}

// The best move is the first move of the last "multipv 1" line, and the ponder move its
// second: a GUI shows that line at the top. Line 2 or 3 of an iteration can score above
// line 1's move (its search meets the table line 1 filled), which then ranks first; in
// these searches that happens and a node limit ends the search before line 1 of the next
// iteration is printed. Each case runs in a fresh engine, so that it is repeatable.
TEST_F(GoProtocol, BestMoveIsTheMoveOfTheLastLineShownFirst) {
    const struct {
        position_t position;
        int multipv;
        long long nodes;
    } cases[] = {
        {StartPosition, 3, 200000},
        {StartPosition, 3, 1200000},
        {{"", {"d2d4", "g8f6", "c2c4", "e7e6"}}, 2, 50000},
        {{"", {"d2d4", "g8f6", "c2c4", "e7e6"}}, 3, 50000},
        {{"", {"d2d4", "g8f6", "c2c4", "e7e6"}}, 2, 1200000},
        {{"", {"e2e4", "c7c5"}}, 2, 1200000},
        {{Kiwipete, {}}, 3, 500000},
        {{Kiwipete, {}}, 2, 40000},
        {StartPosition, 1, 300000},
        {{"", {"e2e4", "e7e5", "g1f3", "b8c6", "f1b5", "a7a6"}}, 3, 800000},
    };
    for (const auto& c : cases) {
        const std::string go_line = "go nodes " + std::to_string(c.nodes);
        SCOPED_TRACE(c.position.command() + ", MultiPV " + std::to_string(c.multipv) + ", " + go_line);
        restart();
        send("setoption name MultiPV value " + std::to_string(c.multipv));
        const report_t report = search(c.position, go_line, 120.0);
        const best_line_t* top = nullptr;
        for (const best_line_t& line : report.lines) {
            if (line.multipv == 1) top = &line;
        }
        ASSERT_NE(top, nullptr) << "no line was shown first";
        EXPECT_EQ(report.bestmove, top->pv[0]);
        if (top->pv.size() >= 2) {
            EXPECT_EQ(report.ponder, top->pv[1]);
        }
    }
}

// Out-of-range MultiPV values never crash: 0, negative and text give one line, 20 gives
// ten; the option keeps the text as sent.
TEST_F(GoProtocol, OutOfRangeMultiPVIsHeldToOneToTen) {
    const struct {
        const char* value;
        int lines;
    } cases[] = {{"0", 1}, {"-3", 1}, {"abc", 1}, {"20", 10}, {"10", 10}, {"2147483648", 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        send(std::string("setoption name MultiPV value ") + c.value);
        EXPECT_EQ(option_line("MultiPV"),
                  std::string("option name MultiPV type spin default ") + c.value + " min 1 max 10");
        send("ucinewgame");
        report_t report = search(StartPosition, "go depth 3");
        EXPECT_EQ(report.max_multipv(), c.lines);
        ASSERT_EQ(report.lines_by_iteration.size(), 3u);
        const std::vector<best_line_t> group = final_group(report.lines_by_iteration[2], c.lines);
        ASSERT_EQ(int(group.size()), c.lines);
        std::set<std::string> first_moves;
        for (int n = 0; n < c.lines; n++) {
            EXPECT_EQ(group[n].multipv, n + 1);
            EXPECT_EQ(group[n].depth, 3);
            first_moves.insert(group[n].pv[0]);
        }
        EXPECT_EQ(int(first_moves.size()), c.lines);
    }
}

// ---------------------------------------------------------------------------------
// The switch's aspiration windows (step bit 5) and time management (bit 6)

// Positions whose score moves by more than the aspiration window between iterations, so
// that line 0 fails high or low: Kiwipete's tactics; White's rook lift Rg3 winning
// material; a quiet middlegame whose best move changes.
const position_t SharpPositions[] = {
    {Kiwipete, {}},
    {"5rk1/1ppb3p/p1pb4/6q1/3P1p1r/2P1R2P/PP1BQ1P1/5RKN w - - 0 1", {}},
    {"2r3k1/1q1nbppp/r3p3/3pP3/pPpP4/P1Q2N2/2RN1PPP/2R4K b - - 0 1", {}},
    {"r1b1k2r/ppppnppp/2n2q2/2b5/3NP3/2P1B3/PP3PPP/RN1QKB1R w KQkq - 0 1", {}},
};
constexpr long long SharpNodes = 600000;

// With aspiration windows a line 0 that fails its window is shown as a bound of its depth:
// "upperbound" below the last exact score, with the move that was best (kept as the
// answer), "lowerbound" above it. Each iteration that showed a bound ends
// with an exact line of its depth, whatever its score; the best move is always the move
// of the last line shown. Node limits on one thread make every search repeatable.
TEST_F(GoProtocol, AspirationBoundsAreFollowedByTheExactLineOfTheirDepth) {
    int upper = 0, lower = 0;
    for (const position_t& position : SharpPositions) {
        SCOPED_TRACE(position.command());
        restart_with_steps(32);
        const report_t report = search(position, "go nodes " + std::to_string(SharpNodes), 120.0);
        ASSERT_FALSE(report.lines.empty());
        const best_line_t* exact = nullptr;  // the last exact line before the current one
        const best_line_t* shown = nullptr;  // the last line before the current one
        for (const best_line_t& line : report.lines) {
            SCOPED_TRACE("depth " + std::to_string(line.depth) + " " + line.bound);
            EXPECT_EQ(line.multipv, 1);
            if (!line.bound.empty()) {
                ASSERT_NE(exact, nullptr) << "a bound before any exact score";
                EXPECT_GE(line.depth, 5) << "a window before its first depth";
                // The window is set by the iteration before; a move after an exact score
                // of the depth can still fail high, and the wider window then low.
                EXPECT_TRUE(line.depth == exact->depth + 1 || line.depth == exact->depth);
                EXPECT_FALSE(exact->mate) << "a window around a mate score";
                if (line.bound == "upperbound") {
                    upper++;
                    EXPECT_LT(line.score, exact->score);
                    EXPECT_EQ(line.pv[0], shown->pv[0]) << "a fail low keeps the move shown last";
                } else {
                    lower++;
                    EXPECT_GT(line.score, exact->score);
                }
            } else {
                exact = &line;
            }
            shown = &line;
        }
        for (const std::vector<best_line_t>& iteration : report.lines_by_iteration) {
            ASSERT_FALSE(iteration.empty());
            EXPECT_EQ(iteration.back().bound, "") << "depth " << iteration.back().depth << " ended on a bound";
        }
        EXPECT_EQ(report.bestmove, report.lines.back().pv[0]);
    }
    EXPECT_GT(upper, 0) << "no position failed low: the table no longer tests the windows";
    EXPECT_GT(lower, 0) << "no position failed high: the table no longer tests the windows";
}

// A search that ends just after a bound (the node limit one node past it) answers that
// line's move: on a fail high the move that failed high, on a fail low the move kept.
// The search up to the limit is the one of the longer search, node for node.
TEST_F(GoProtocol, SearchEndedAfterABoundAnswersTheMoveOfTheBound) {
    int checked = 0;
    for (const position_t& position : SharpPositions) {
        SCOPED_TRACE(position.command());
        restart_with_steps(32);
        const report_t full = search(position, "go nodes " + std::to_string(SharpNodes), 120.0);
        std::set<std::string> kinds;  // the first bound of each kind in the position
        for (const best_line_t& bound : full.lines) {
            if (bound.bound.empty() || !kinds.insert(bound.bound).second) continue;
            SCOPED_TRACE(bound.bound + " at depth " + std::to_string(bound.depth));
            restart_with_steps(32);
            const report_t cut = search(position, "go nodes " + std::to_string(bound.nodes + 1), 120.0);
            ASSERT_FALSE(cut.lines.empty());
            const best_line_t& last = cut.lines.back();
            EXPECT_EQ(last.depth, bound.depth);
            EXPECT_EQ(last.bound, bound.bound);
            EXPECT_EQ(last.score, bound.score);
            EXPECT_EQ(last.pv, bound.pv);
            EXPECT_EQ(cut.bestmove, bound.pv[0]);
            checked++;
        }
    }
    EXPECT_GE(checked, 2) << "too few bounds in the table";
}

// With the time step a clock search answers within its share of the clock and takes more
// than a token look; a move time keeps its meaning. The hard limit is at most half of
// the clock after "Move Overhead".
TEST_F(GoProtocol, TimeStepAnswersWithinItsShareOfTheClock) {
    const struct {
        position_t position;
        const char* go;
        double at_least, below;  // seconds
    } cases[] = {
        {StartPosition, "go wtime 10000 btime 10000 winc 100 binc 100", 0.02, 5.0},
        {{Kiwipete, {}}, "go wtime 10000 btime 10000", 0.02, 5.0},
        {{"", {"e2e4"}}, "go wtime 100 btime 10000 winc 100 binc 100", 0.02, 5.0},
        {StartPosition, "go wtime 4000 btime 4000 movestogo 1", 0.02, 2.0},
        {StartPosition, "go wtime 6000 btime 6000 movestogo 3", 0.02, 3.0},
        // Very low clocks answer within them (the depth-1 iteration is always searched).
        {StartPosition, "go wtime 300 btime 300", 0.0, 0.3},
        {{Kiwipete, {}}, "go wtime 150 btime 150 winc 0 binc 0", 0.0, 0.15},
        {StartPosition, "go movetime 300", 0.25, 2.0},
    };
    for (int steps : {64, 96}) {
        restart_with_steps(steps);
        send("setoption name Move Overhead value 50");
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.go) + ", steps " + std::to_string(steps));
            send("ucinewgame");
            const report_t report = search(c.position, c.go, 10.0);
            EXPECT_GE(answered, c.at_least);
            EXPECT_LT(answered, c.below);
            EXPECT_GE(report.last_finished(), 1);
        }
    }
}

// ---------------------------------------------------------------------------------
// The book

// A book position is answered from the book without a search: one best line at depth 1
// with the book move, the closing lines, and the book move as the best move.
TEST_F(GoProtocol, BookMoveIsPlayedWithoutASearch) {
    send("setoption name BookFile value " + book_path());
    const position_t positions[] = {StartPosition, {"", {"e2e4"}}, {"", {"d2d4", "d7d5"}}};
    for (const position_t& position : positions) {
        SCOPED_TRACE(position.command());
        const std::vector<std::string> in_book = book_moves(position);
        ASSERT_FALSE(in_book.empty());
        report_t report = search(position, "go depth 5", 5.0);
        ASSERT_EQ(out.size(), 4u);
        std::vector<std::string> m;
        ASSERT_TRUE(BookLine.match(out[0], &m)) << out[0];
        const std::string move = m[3];
        EXPECT_NE(std::find(in_book.begin(), in_book.end(), move), in_book.end()) << move << " is not a book move";
        EXPECT_EQ(out[3], "bestmove " + move);
        EXPECT_TRUE(report.started.empty());
    }
}

// With MultiPV 3 the book answer writes no best line: only the closing lines and the move.
TEST_F(GoProtocol, BookAnswerWithMultiPVPrintsNoBestLine) {
    send("setoption name BookFile value " + book_path());
    send("setoption name MultiPV value 3");
    const std::vector<std::string> in_book = book_moves(StartPosition);
    search(StartPosition, "go depth 5", 5.0);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_TRUE(StatusLine.match(out[0])) << out[0];
    std::vector<std::string> m;
    ASSERT_TRUE(BestMoveLine.match(out[2], &m)) << out[2];
    EXPECT_EQ(m[2], "") << "a book move has no ponder move";
    EXPECT_NE(std::find(in_book.begin(), in_book.end(), m[1]), in_book.end()) << m[1];
}

// Pondering and analysing search even in a book position.
TEST_F(GoProtocol, InfiniteAndPonderSearchesDoNotUseTheBook) {
    send("setoption name BookFile value " + book_path());
    for (const char* line : {"go infinite", "go ponder", "go ponder wtime 1000 btime 1000"}) {
        SCOPED_TRACE(line);
        send(StartPosition.command());
        go(line);
        EXPECT_FALSE(collect(0.4)) << "answered from the book";
        send("stop");
        ASSERT_TRUE(collect(2.0));
        report_t report = check_report(StartPosition, out);
        EXPECT_GE(report.last_finished(), 2) << "no search ran";
        for (const best_line_t& l : report.lines) EXPECT_NE(l.seldepth, 0) << "a book line";
    }
}

// ---------------------------------------------------------------------------------
// Positions with no choice

// With one legal move the search goes to depth 4 and stops by itself, whatever the limits.
TEST_F(GoProtocol, SingleLegalMoveSearchesToDepthFourAndStops) {
    const position_t position{OneLegalMove, {}};
    ASSERT_EQ(legal_count(position), 1);
    for (const char* line : {"go depth 10", "go ", "go movetime 10000", "go wtime 100000 btime 100000", "go mate 5"}) {
        SCOPED_TRACE(line);
        send("ucinewgame");
        report_t report = search(position, line, 5.0);
        EXPECT_EQ(report.last_started(), 4);
        EXPECT_EQ(report.last_finished(), 4);
        EXPECT_EQ(report.bestmove, "a1b2");
        EXPECT_LT(answered, 2.0);
    }
}

// Mated or stalemated, the side to move has no best move: "bestmove 0000" after the
// closing lines, and nothing else.
TEST_F(GoProtocol, NoLegalMoveAnswersTheNullMove) {
    const struct {
        const char* fen;
        const char* setup;  // an option set first, or nullptr
        const char* go;
    } cases[] = {
        {WhiteMated, nullptr, "go depth 5"},
        {BlackStalemated, nullptr, "go depth 5"},
        {WhiteMated, nullptr, "go movetime 200"},
        {BlackStalemated, nullptr, "go wtime 1000 btime 1000"},
        {BlackStalemated, nullptr, "go "},
        {WhiteMated, "setoption name MultiPV value 3", "go depth 5"},
        {BlackStalemated, "setoption name Number of Threads value 2", "go depth 5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " / " + c.go);
        // A fresh engine for each case: the options above must not carry over.
        restart();
        if (c.setup != nullptr) send(c.setup);
        const position_t position{c.fen, {}};
        ASSERT_EQ(legal_count(position), 0);
        report_t report = search(position, c.go, 5.0);
        ASSERT_EQ(out.size(), 3u);
        EXPECT_EQ(out[2], "bestmove 0000");
        EXPECT_TRUE(report.lines.empty());
        EXPECT_TRUE(lines_before_readyok().empty());
    }
}

// ---------------------------------------------------------------------------------
// Mates

// Mates in one and two are found: "score mate N" in the last best line, its pv ends in
// mate, and the mating move is the best move; a side that is mated counts negative moves.
TEST_F(GoProtocol, MateInOneAndTwoAreFound) {
    const struct {
        const char* fen;
        int mate;
        const char* move;
    } cases[] = {
        // Back-rank mates: the king is shut in by its own pawns.
        {"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", 1, "a1a8"},
        {"r5k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1", 1, "a8a1"},
        // The front rook is given up on the back rank; the rook behind it recaptures with mate.
        {"r5k1/5ppp/8/8/8/8/3R1PPP/3R2K1 w - - 0 1", 2, "d2d8"},
        {"3r2k1/3r1ppp/8/8/8/8/5PPP/R5K1 b - - 0 1", 2, "d7d1"},
        // Black's only move Kg8 walks into Rb8 mate: mated in one, a negative count.
        {"7k/8/6K1/8/8/8/8/1R6 b - - 0 1", -1, "h8g8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        const position_t position{c.fen, {}};
        for (const char* line : {"go depth 5", "go mate 2"}) {
            SCOPED_TRACE(line);
            send("ucinewgame");
            report_t report = search(position, line);
            ASSERT_FALSE(report.lines.empty());
            const best_line_t& last = report.lines.back();
            EXPECT_TRUE(last.mate);
            EXPECT_EQ(last.score, c.mate);
            EXPECT_EQ(last.bound, "");
            EXPECT_EQ(report.bestmove, c.move);
            EXPECT_EQ(int(last.pv.size()), c.mate > 0 ? 2 * c.mate - 1 : -2 * c.mate);
            EXPECT_TRUE(sequence_mates(position, last.pv)) << "the pv does not end in mate";
        }
    }
}

// ---------------------------------------------------------------------------------
// Threads and a game

// Two and four search threads answer legal moves, by time and by depth, and with MultiPV 3
// every best line they print is a whole line of the format (a depth and a pv), also
// while the main thread has not completed its first iteration's lines.
TEST_F(GoProtocol, SeveralThreadsAnswerLegalMovesAndPrintWholeBestLines) {
    for (const char* threads : {"2", "4"}) {
        SCOPED_TRACE(std::string("threads ") + threads);
        restart();
        send(std::string("setoption name Number of Threads value ") + threads);
        send(StartPosition.command());
        go("go movetime 200");
        ASSERT_TRUE(collect(5.0));
        check_report(StartPosition, out, false, true);
        EXPECT_LT(answered, 2.0);

        send("setoption name MultiPV value 3");
        const position_t positions[] = {StartPosition, {Kiwipete, {}}, {"", {"e2e4", "e7e5"}}};
        for (const position_t& position : positions) {
            SCOPED_TRACE(position.command());
            send("ucinewgame");
            send(position.command());
            go("go depth 5");
            ASSERT_TRUE(collect(20.0));
            report_t report = check_report(position, out, false, true);
            EXPECT_EQ(report.last_finished(), 5);
            EXPECT_EQ(report.max_multipv(), 3);
            for (const std::string& line : out) {
                EXPECT_EQ(line.find(" depth 0 "), std::string::npos) << line;
                EXPECT_NE(line.back(), ' ') << "a line ends in an empty pv: " << line;
            }
        }
    }
}

// A new game of ten moves (twenty answers) the engine plays against itself on a clock of
// two seconds and 50 ms a move: every answer is legal and comes before the clock runs out,
// with the defaults and with the switch's aspiration and time steps.
TEST_F(GoProtocol, SelfPlayedGameStaysLegalOnTheClock) {
    for (int steps : {0, 96}) {
        SCOPED_TRACE("steps " + std::to_string(steps));
        if (steps == 0) {
            restart();
        } else {
            restart_with_steps(steps);
        }
        send("ucinewgame");
        position_t game;
        double clock[2] = {2.0, 2.0};  // White, Black (seconds)
        const double increment = 0.05;
        for (int ply = 0; ply < 20; ply++) {
            SCOPED_TRACE("ply " + std::to_string(ply));
            const int side = ply % 2;
            char line[128];
            snprintf(line, sizeof line, "go wtime %d btime %d winc %d binc %d", int(clock[0] * 1000),
                     int(clock[1] * 1000), int(increment * 1000), int(increment * 1000));
            report_t report = search(game, line, 10.0);
            ASSERT_EQ(report.bestmoves, 1);
            ASSERT_NE(report.bestmove, "0000") << "the game ended early";
            EXPECT_LT(answered, clock[side]) << "lost on time";
            clock[side] += increment - answered;
            ASSERT_TRUE(sequence_is_legal(game, {report.bestmove}));
            game.moves.push_back(report.bestmove);
        }
        EXPECT_EQ(game.moves.size(), 20u);
    }
}
