// UCI handshake and the exchange of one move with an engine.

#include "uci.h"

#include <cstdlib>
#include <sstream>

// Reads lines until one equals the wanted word (blanks at the end ignored).
static engine_fault_t wait_for(child_t* child, const std::string& wanted, double deadline) {
    // One deadline covers the whole wait, so an engine that keeps printing other lines gains no
    // extra time.
    std::string line;
    while (true) {
        read_status_t status = child_read_line(child, &line, deadline);
        if (status == ReadClosed) return FaultCrash;
        // A stop request shares FaultHang with a late answer; the caller tells them apart with
        // process_stop_signal().
        if (status == ReadTimeout || status == ReadStopped) return FaultHang;
        // Only trailing blanks are trimmed: "uciok  " matches, " uciok" does not. A blank line
        // gives npos and is passed over.
        size_t end = line.find_last_not_of(" \t");
        if (end != std::string::npos && line.compare(0, end + 1, wanted) == 0) return FaultNone;
    }
}

// Sends a line and then waits for the answer word.
static engine_fault_t ask(child_t* child, const std::string& line, const std::string& wanted, double timeout) {
    if (!child_send(child, line)) return FaultCrash;
    return wait_for(child, wanted, monotonic_now() + timeout);
}

// Each of the three ask calls gets a fresh timeout, so the handshake can take about three times
// that long. On a fault the child is left as it is, for the caller to stop.
engine_fault_t uci_start(child_t* child, const engine_config_t& engine, double timeout, bool keep_stderr) {
    if (!child_start(child, engine.command, keep_stderr)) return FaultCrash;
    engine_fault_t fault = ask(child, "uci", "uciok", timeout);
    if (fault != FaultNone) return fault;
    for (const std::string& option : engine.options) {
        if (!child_send(child, uci_option_line(option))) return FaultCrash;
    }
    // setoption has no reply in UCI, so readyok is the sign that the engine has worked through the
    // options; the second isready does the same for ucinewgame.
    fault = ask(child, "isready", "readyok", timeout);
    if (fault != FaultNone) return fault;
    if (!child_send(child, "ucinewgame")) return FaultCrash;
    return ask(child, "isready", "readyok", timeout);
}

std::string uci_option_line(const std::string& option) {
    // Splits at the first '=' only, so a value may hold more of them: "Path=a=b" gives name "Path"
    // and value "a=b".
    size_t equals = option.find('=');
    if (equals == std::string::npos) return "setoption name " + option;
    return "setoption name " + option.substr(0, equals) + " value " + option.substr(equals + 1);
}

// *score is written only when the result is true.
bool uci_parse_score(const std::string& line, int* score) {
    std::istringstream words(line);
    std::string word;
    if (!(words >> word) || word != "info") return false;
    while (words >> word) {
        if (word != "score") continue;
        std::string kind;
        long value = 0;
        if (!(words >> kind >> value)) return false;
        if (kind == "cp") {
            // Clamped while still a long, so the narrowing to int loses nothing and no centipawn
            // score outranks a mate.
            if (value > UciMateScore) value = UciMateScore;
            if (value < -UciMateScore) value = -UciMateScore;
            *score = int(value);
            return true;
        }
        // The distance to mate is dropped: "mate 3" gives 30000, "mate -2" gives -30000. "mate 0"
        // means the mover is already mated, hence the negative side.
        if (kind == "mate") {
            *score = value > 0 ? UciMateScore : -UciMateScore;
            return true;
        }
        return false;
    }
    return false;
}

bool uci_parse_pv_line(const std::string& line, int* index, uci_pv_line_t* pv_line) {
    std::istringstream words(line);
    std::string word;
    if (!(words >> word) || word != "info") return false;
    // A line without a multipv word counts as index 1.
    int multipv = 1, depth = 0, score = 0;
    bool has_score = false;
    std::string move;
    while (words >> word) {
        if (word == "string") {
            return false;  // free text to the end of the line
        } else if (word == "multipv") {
            if (!(words >> multipv)) return false;
        } else if (word == "depth") {
            if (!(words >> depth)) return false;
        } else if (word == "score") {
            std::string kind;
            long value = 0;
            if (!(words >> kind >> value)) return false;
            if (kind == "cp") {
                score = int(value > UciMateScore ? UciMateScore : value < -UciMateScore ? -UciMateScore : value);
            } else if (kind == "mate") {
                score = value > 0 ? UciMateScore : -UciMateScore;
            } else {
                return false;
            }
            has_score = true;
        } else if (word == "lowerbound" || word == "upperbound") {
            return false;  // a bound of an unfinished window, not the line's score
        } else if (word == "pv") {
            // The first move is enough, and the moves after it must not be read as keywords. Score
            // and bound words therefore count only when they stand before "pv".
            if (!(words >> move)) return false;
            break;
        }
    }
    // Indices start at 1; a lower one would make the caller's index - 1 wrap. The outputs are
    // untouched until this check has passed.
    if (!has_score || move.empty() || multipv < 1) return false;
    *index = multipv;
    pv_line->move = move;
    pv_line->score = score;
    pv_line->depth = depth;
    return true;
}

uci_answer_t uci_think(child_t* child, const std::string& position_line, const std::string& go_line,
                       double wait_seconds) {
    return uci_think_lines(child, position_line, go_line, wait_seconds, nullptr);
}

// The clock starts just before "go" is written and stops when the bestmove line is read.
uci_answer_t uci_think_lines(child_t* child, const std::string& position_line, const std::string& go_line,
                             double wait_seconds, std::vector<uci_pv_line_t>* lines) {
    uci_answer_t answer;
    if (lines != nullptr) lines->clear();
    if (!child_send(child, position_line)) {
        answer.status = ReadClosed;
        return answer;
    }
    double start = monotonic_now();
    if (!child_send(child, go_line)) {
        answer.status = ReadClosed;
        return answer;
    }
    // Fixed once, so info lines do not prolong the search's allowance.
    double deadline = start + wait_seconds;
    std::string line;
    while (true) {
        read_status_t status = child_read_line(child, &line, deadline);
        // Updated on every pass, so a timeout or a closed pipe also reports the time spent.
        answer.seconds = monotonic_now() - start;
        if (status != ReadLine) {
            answer.status = status;
            return answer;
        }
        int score = 0;
        if (uci_parse_score(line, &score)) {
            answer.has_score = true;
            answer.score = score;
            int index = 0;
            uci_pv_line_t pv_line;
            // The index comes from the engine's text, so the cap bounds how far the vector can
            // grow.
            if (lines != nullptr && uci_parse_pv_line(line, &index, &pv_line) && index <= 256) {
                // Skipped indices become default entries: if "multipv 3" comes first, the size is
                // 3 and the first two moves are "".
                if (size_t(index) > lines->size()) lines->resize(size_t(index));
                (*lines)[size_t(index - 1)] = pv_line;
            }
            continue;
        }
        std::istringstream words(line);
        std::string word;
        if (words >> word && word == "bestmove") {
            // A bare "bestmove" leaves move empty while status is still ReadLine, so callers must
            // check the move too.
            words >> answer.move;
            answer.status = ReadLine;
            return answer;
        }
    }
}
