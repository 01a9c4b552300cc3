// Openings, the quiet-position filter and the positions file of the tuner.

#include "tune_data.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <unordered_set>

#include "board/fen.h"
#include "moves/list.h"
#include "moves/move.h"
#include "moves/move_do.h"
#include "moves/move_gen.h"
#include "moves/move_legal.h"
#include "moves/see.h"
#include "tune.h"

// Prepares the tuner's data: it makes varied opening lines for training games and reduces recorded
// positions to quiet, distinct ones. Position lines have one format, "FEN | RESULT", and
// tune_parse_line is the one place that decodes it, for both the reader and the filter. The two
// commands check their arguments and open the input before working, and start the engine before
// they touch a board. Openings go to standard output, filtered lines to the named file.
bool tune_parse_line(const std::string& line, tune_position_t* position) {
    const size_t bar = line.find(" | ");
    if (bar == std::string::npos || bar == 0) return false;
    // For "4k3/8/8/8/8/8/8/4K3 w - - 0 1 | 0.5" bar is 29, so the result starts at 32. The match
    // is exact: "1.0" or a trailing space makes the line malformed. Nothing is written to position
    // on failure.
    const std::string result = line.substr(bar + 3);
    if (result == "1") {
        position->result = 1.0f;
    } else if (result == "0") {
        position->result = 0.0f;
    } else if (result == "0.5") {
        position->result = 0.5f;
    } else {
        return false;
    }
    position->fen = line.substr(0, bar);
    return true;
}

// Stops at the first malformed line. Positions from earlier lines are already appended by then, so
// the vector is not restored on false.
bool tune_read_positions(const std::string& path, std::vector<tune_position_t>* positions, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        *error = "cannot read " + path;
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Counted before empty lines are skipped, so the number in the error is the real line in
        // the file.
        number++;
        if (line.empty()) continue;
        tune_position_t position;
        if (!tune_parse_line(line, &position)) {
            *error = path + ":" + std::to_string(number) + ": not \"FEN | RESULT\"";
            return false;
        }
        positions->push_back(position);
    }
    return true;
}

// Quiet means not in check and with no legal capture that wins material by static exchange. An
// even trade (see_move of 0) still counts as quiet; a winning capture that would be illegal, such
// as by a pinned piece, does not count against it.
bool tune_position_is_quiet(board_t* board) {
    if (board_is_check(board)) return false;
    list_t captures;
    gen_captures(&captures, board);
    for (int i = 0; i < list_size(&captures); i++) {
        const int move = list_move(&captures, i);
        if (!pseudo_is_legal(move, board)) continue;
        if (move_is_promote(move) || see_move(move, board) > 0) return false;
    }
    return true;
}

std::vector<std::string> tune_random_openings(const std::vector<std::string>& base, int count, int plies,
                                              unsigned seed) {
    // The generator's sequence is fixed by the C++ standard and the draw below is a plain
    // remainder, so the same seed, base lines and move order give the same openings.
    std::mt19937 random(seed);
    std::vector<std::string> lines;
    static board_t board;  // large (the key stack): kept off the stack
    while (int(lines.size()) < count) {
        // Indexed by lines finished, not attempts: with three base lines, results 0 to 5 use 0, 1,
        // 2, 0, 1, 2. A random walk that runs into mate or stalemate is retried from the same base
        // line with later random numbers. base must not be empty.
        const std::string& start = base[lines.size() % base.size()];
        board_from_fen(&board, StartFen);
        std::istringstream words(start);
        std::string word, line = "startpos moves";
        bool ok = true;
        while (words >> word) {
            // The prefix is already in line, so "startpos moves e2e4" and "e2e4" give the same
            // opening.
            if (word == "startpos" || word == "moves") continue;
            const int move = move_from_string(word.c_str(), &board);
            list_t legal;
            gen_legal_moves(&legal, &board);
            if (move == 0 || !list_contain(&legal, move)) {
                ok = false;
                break;
            }
            undo_t undo;
            move_do(&board, move, &undo);
            line += " " + word;
        }
        if (!ok) continue;
        for (int ply = 0; ply < plies && ok; ply++) {
            list_t legal;
            gen_legal_moves(&legal, &board);
            if (list_size(&legal) == 0) {
                ok = false;
                break;
            }
            const int move = list_move(&legal, int(random() % unsigned(list_size(&legal))));
            char text[8];
            move_to_string(move, text, sizeof(text));
            undo_t undo;
            move_do(&board, move, &undo);
            line += std::string(" ") + text;
        }
        list_t legal;
        gen_legal_moves(&legal, &board);
        // The loop tests for legal moves before each random ply, not after the last, so this
        // catches a line that ends in mate or stalemate.
        if (ok && list_size(&legal) > 0) lines.push_back(line);
    }
    return lines;
}

// varn-tune openings COUNT PLIES SEED FILE: FILE's move lines (FEN lines and comments
// skipped) each followed by random plies.
int tune_openings_command(int argc, char* argv[]) {
    if (argc != 4) return tune_usage_error("openings needs COUNT PLIES SEED FILE");
    const int count = atoi(argv[0]), plies = atoi(argv[1]);
    const unsigned seed = unsigned(strtoul(argv[2], nullptr, 10));
    if (count < 1 || plies < 0 || plies > 40) return tune_usage_error("openings: bad COUNT or PLIES");
    std::ifstream in(argv[3]);
    if (!in) return tune_usage_error((std::string("cannot read ") + argv[3]).c_str());
    std::vector<std::string> base;
    std::string line;
    while (std::getline(in, line)) {
        const size_t hash = line.find('#');
        // Comments go first, so a slash inside one, as in "e2e4 # 1/2", does not make the next
        // test take the line for a FEN.
        if (hash != std::string::npos) line = line.substr(0, hash);
        if (line.find_first_not_of(" \t\r") == std::string::npos || line.find('/') != std::string::npos) continue;
        base.push_back(line);
    }
    if (base.empty()) return tune_usage_error("openings: no move lines in the file");
    tune_engine_init(1);
    for (const std::string& opening : tune_random_openings(base, count, plies, seed)) printf("%s\n", opening.c_str());
    return 0;
}

// varn-tune filter IN OUT: the quiet positions of IN, each position once (its first line).
int tune_filter_command(int argc, char* argv[]) {
    if (argc != 2) return tune_usage_error("filter needs IN OUT");
    tune_engine_init(1);
    std::ifstream in(argv[0]);
    if (!in) return tune_usage_error((std::string("cannot read ") + argv[0]).c_str());
    // Opened only once IN is readable, because "w" empties an existing file.
    FILE* out = fopen(argv[1], "w");
    if (out == nullptr) return tune_usage_error((std::string("cannot write ") + argv[1]).c_str());
    static board_t board;
    std::unordered_set<uint64> seen;
    std::string line;
    long read = 0, kept = 0, malformed = 0;
    while (std::getline(in, line)) {
        read++;
        tune_position_t position;
        // An empty line counts as malformed here, whereas tune_read_positions skips it.
        if (!tune_parse_line(line, &position)) {
            malformed++;
            continue;
        }
        board_from_fen(&board, position.fen.c_str());
        if (!tune_position_is_quiet(&board)) continue;
        // insert reports false for a key already seen. The first line's result stands, even if a
        // later duplicate has a different one.
        if (!seen.insert(board.position_key).second) continue;
        fprintf(out, "%s\n", line.c_str());
        kept++;
    }
    fclose(out);
    fprintf(stderr, "varn-tune filter: %ld lines read, %ld quiet positions kept, %ld malformed\n", read, kept,
            malformed);
    return 0;
}
