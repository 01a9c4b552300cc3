// Making one candidate opening line with an engine and scoring it.

#include "walk.h"

#include <cmath>

#include "board/fen.h"
#include "moves/move.h"

double walk_weight(int behind_cp, int window_cp, double halving_cp) {
    if (behind_cp <= 0) return 1.0;
    if (behind_cp > window_cp) return 0.0;
    return std::pow(2.0, -double(behind_cp) / halving_cp);
}

// A move may stand on two indices when a search cut short by its node count left the
// lines of two depths: only its first index counts.
int walk_choose(const std::vector<uci_pv_line_t>& lines, int window_cp, double halving_cp, rng_t* rng) {
    std::vector<double> weights(lines.size(), 0.0);
    int best = 0;
    bool any = false;
    for (const uci_pv_line_t& line : lines) {
        if (line.move.empty()) continue;
        if (!any || line.score > best) best = line.score;
        any = true;
    }
    if (!any) return -1;
    double total = 0.0;
    for (size_t i = 0; i < lines.size(); i++) {
        if (lines[i].move.empty()) continue;
        bool repeated = false;
        for (size_t j = 0; j < i; j++) repeated = repeated || lines[j].move == lines[i].move;
        if (repeated) continue;
        weights[i] = walk_weight(best - lines[i].score, window_cp, halving_cp);
        total += weights[i];
    }
    double draw = rng_unit(rng) * total;
    int last = -1;
    for (size_t i = 0; i < lines.size(); i++) {
        if (weights[i] <= 0.0) continue;
        last = int(i);
        if (draw < weights[i]) return last;
        draw -= weights[i];
    }
    return last;  // rounding left the draw past the end: the last weighted line
}

rng_t walk_rng(uint64_t seed, walk_kind_t kind, int index) {
    // Two rounds of the generator spread seed, kind and index over the whole state.
    rng_t mix = rng_make(seed * 0x100000001B3ull + uint64_t(kind));
    mix.state ^= rng_next(&mix) + uint64_t(index) * 0xD6E8FEB86659FD93ull;
    return rng_make(rng_next(&mix));
}

bool walk_random_moves(referee_position_t* position, int plies, rng_t* rng, std::vector<std::string>* moves) {
    for (int ply = 0; ply < plies; ply++) {
        const std::vector<std::string> legal = rules_legal_moves(position);
        if (legal.empty()) return false;
        const std::string& text = legal[size_t(rng_below(rng, int(legal.size())))];
        const int move = rules_find_move(position, text);
        if (move == NoMove || !rules_play(position, move)) return false;
        moves->push_back(text);
        if (rules_game_end(position) != EndNone) return false;
    }
    return true;
}

std::string walk_position_key(const referee_position_t* position) {
    const std::string fen = rules_fen(position);
    size_t from = 0;
    for (int field = 0; field < 4; field++) {
        const size_t space = fen.find(' ', from);
        if (space == std::string::npos) return fen;
        from = space + 1;
    }
    return fen.substr(0, from - 1);
}

std::string walk_position_line(const std::vector<std::string>& moves) {
    std::string line = "position startpos";
    if (!moves.empty()) line += " moves";
    for (const std::string& move : moves) line += " " + move;
    return line;
}

namespace {

// A number in low .. high, both included.
int draw_between(rng_t* rng, int low, int high) { return low + rng_below(rng, high - low + 1); }

// Sends the lines and waits until the engine has read them all (isready, readyok), so that
// no setoption is still unread when the next "go" comes.
bool send_settled(child_t* engine, const std::vector<std::string>& lines, double wait_seconds) {
    for (const std::string& line : lines) {
        if (!child_send(engine, line)) return false;
    }
    if (!child_send(engine, "isready")) return false;
    const double deadline = monotonic_now() + wait_seconds;
    std::string answer;
    while (child_read_line(engine, &answer, deadline) == ReadLine) {
        if (answer.compare(0, 7, "readyok") == 0) return true;
    }
    return false;
}

// The engine's part of a walk: at each ply a MultiPV search and a drawn move. False when
// the engine failed; *playable false when the walk cannot go on (no move, a game end, a
// move that is not legal).
bool walk_engine_moves(child_t* engine, const walk_settings_t& settings, referee_position_t* position, int plies,
                       rng_t* rng, std::vector<std::string>* moves, bool* playable) {
    const std::string go = "go nodes " + std::to_string(settings.walk_nodes);
    std::vector<uci_pv_line_t> lines;
    for (int ply = 0; ply < plies; ply++) {
        const int multipv = draw_between(rng, settings.multipv_min, settings.multipv_max);
        if (!send_settled(engine, {"setoption name MultiPV value " + std::to_string(multipv)}, settings.wait_seconds)) {
            return false;
        }
        const uci_answer_t answer =
            uci_think_lines(engine, walk_position_line(*moves), go, settings.wait_seconds, &lines);
        if (answer.status != ReadLine) return false;
        const int chosen = walk_choose(lines, settings.window_cp, settings.halving_cp, rng);
        const int move = chosen < 0 ? NoMove : rules_find_move(position, lines[size_t(chosen)].move);
        if (move == NoMove || !rules_play(position, move)) {
            *playable = false;
            return true;
        }
        moves->push_back(lines[size_t(chosen)].move);
        if (rules_game_end(position) != EndNone) {
            *playable = false;
            return true;
        }
    }
    return true;
}

}  // namespace

bool walk_make(child_t* engine, const walk_settings_t& settings, uint64_t seed, walk_kind_t kind, int index,
               walk_line_t* line) {
    *line = walk_line_t();
    line->kind = kind;
    rng_t rng = walk_rng(seed, kind, index);
    referee_position_t position;
    rules_set_fen(&position, StartFen);
    bool playable = true;
    if (kind == WalkRandom) {
        const int plies = draw_between(&rng, settings.random_plies_min, settings.random_plies_max);
        playable = walk_random_moves(&position, plies, &rng, &line->moves);
    } else {
        const int plies = draw_between(&rng, settings.walk_plies_min, settings.walk_plies_max);
        if (!send_settled(engine, {"setoption name Clear Hash"}, settings.wait_seconds)) return false;
        if (!walk_engine_moves(engine, settings, &position, plies, &rng, &line->moves, &playable)) return false;
    }
    if (!playable) return true;
    line->key = walk_position_key(&position);

    // The check: one line, a fresh table, the longer node count.
    if (!send_settled(engine, {"setoption name MultiPV value 1", "setoption name Clear Hash"}, settings.wait_seconds)) {
        return false;
    }
    std::vector<uci_pv_line_t> lines;
    const uci_answer_t answer =
        uci_think_lines(engine, walk_position_line(line->moves), "go nodes " + std::to_string(settings.check_nodes),
                        settings.wait_seconds, &lines);
    if (answer.status != ReadLine) return false;
    if (!lines.empty() && !lines[0].move.empty()) {
        line->score = lines[0].score;
    } else if (answer.has_score) {
        line->score = answer.score;
    } else {
        return true;  // no score: not kept
    }
    line->scored = true;
    line->white_score = rules_side_to_move(&position) == 0 ? line->score : -line->score;
    const int limit = kind == WalkRandom ? settings.keep_random_cp : settings.keep_walk_cp;
    line->kept = line->score <= limit && line->score >= -limit;
    return true;
}
