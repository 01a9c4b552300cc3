// The self-play game loop: random opening, its check, the moves, the end, the positions.

#include "selfplay.h"

#include <cstdlib>

#include "board/board.h"
#include "board/fen.h"
#include "moves/move.h"
#include "rules.h"
#include "uci.h"

namespace {

// Sends a line and reads until the answer word; false on a crash or a late answer.
bool ask(child_t* child, const std::string& line, const std::string& wanted, double timeout) {
    if (!child_send(child, line)) return false;
    const double deadline = monotonic_now() + timeout;
    std::string answer;
    while (child_read_line(child, &answer, deadline) == ReadLine) {
        if (answer == wanted) return true;
    }
    return false;
}

bool is_mate_score(int score) { return score >= UciMateScore || score <= -UciMateScore; }

// Plays random legal moves from the start position, each uniform among the legal moves.
// False when a move ends the game (mate, stalemate, a repetition ...): no opening.
bool random_opening(referee_position_t* position, std::vector<std::string>* moves, int plies, std::mt19937_64* rng) {
    rules_set_fen(position, StartFen);
    moves->clear();
    for (int ply = 0; ply < plies; ply++) {
        const std::vector<std::string> legal = rules_legal_moves(position);
        if (legal.empty()) return false;
        std::uniform_int_distribution<size_t> pick(0, legal.size() - 1);
        const std::string& text = legal[pick(*rng)];
        if (!rules_play(position, rules_find_move(position, text))) return false;
        moves->push_back(text);
        if (rules_game_end(position) != EndNone) return false;
    }
    return true;
}

// Ends the game by the engine's fault: the positions go, the engine is killed.
void fault(selfplay_engine_t* engine, selfplay_game_t* game, const std::string& reason) {
    game->status = SelfplayFault;
    game->reason = reason;
    game->positions.clear();
    selfplay_engine_stop(engine, true);
}

// One search of the game's current position. False when the game is over because of it:
// a stop signal, or the engine's crash or hang (then reported in game).
bool think(selfplay_engine_t* engine, const settings_t& settings, const std::vector<std::string>& moves, int nodes,
           uci_answer_t* answer, selfplay_game_t* game) {
    *answer =
        uci_think(&engine->child, selfplay_position_line(moves), "go nodes " + std::to_string(nodes), settings.timeout);
    // An engine that died or fell silent around the stop is not blamed for it.
    if (answer->status == ReadStopped || (answer->status != ReadLine && process_stop_signal() != 0)) {
        game->status = SelfplayStopped;
        game->reason = std::string("stopped by ") + process_signal_name(process_stop_signal());
        game->positions.clear();
        return false;
    }
    if (answer->status == ReadClosed) {
        fault(engine, game, "the engine crashed at ply " + std::to_string(moves.size()));
        return false;
    }
    if (answer->status == ReadTimeout) {
        fault(engine, game, "the engine hung at ply " + std::to_string(moves.size()) + " (no bestmove)");
        return false;
    }
    return true;
}

// An engine that scores this many random openings in a row beyond the bound is not
// scoring positions as an engine should.
const int OpeningTries = 1000;

// Draws openings until one passes: random plies that leave the game going, and a short
// search that scores the position within +-opening_cp (no mate). False when the game
// ended meanwhile (fault or stop).
bool choose_opening(selfplay_engine_t* engine, const settings_t& settings, std::mt19937_64* rng,
                    referee_position_t* position, std::vector<std::string>* moves, selfplay_game_t* game) {
    std::uniform_int_distribution<int> plies(settings.random_plies_min, settings.random_plies_max);
    for (int tries = 0; tries < OpeningTries; tries++) {
        if (!random_opening(position, moves, plies(*rng), rng)) {
            game->rejected_openings++;
            continue;
        }
        uci_answer_t answer;
        if (!think(engine, settings, *moves, settings.opening_nodes, &answer, game)) return false;
        if (answer.has_score && abs(answer.score) <= settings.opening_cp) return true;
        game->rejected_openings++;
    }
    fault(engine, game, "no opening passed the check in " + std::to_string(OpeningTries) + " tries");
    return false;
}

// The result of a position where the rules end the game, the mover being `mover`.
int result_of_end(game_end_t end, int mover) {
    if (end != EndCheckmate) return PackedDraw;
    return mover == 0 ? PackedBlackWins : PackedWhiteWins;
}

const char* end_reason(game_end_t end, int mover) {
    switch (end) {
    case EndCheckmate: return mover == 0 ? "Black mates" : "White mates";
    case EndStalemate: return "stalemate";
    case EndInsufficient: return "insufficient material";
    case EndFiftyMoves: return "fifty-move rule";
    case EndThreefold: return "threefold repetition";
    case EndNone: break;
    }
    return "";
}

int result_of_adjudged(adjudged_t adjudged) {
    if (adjudged == AdjudgedWhiteWins) return PackedWhiteWins;
    if (adjudged == AdjudgedBlackWins) return PackedBlackWins;
    return PackedDraw;
}

}  // namespace

std::string selfplay_position_line(const std::vector<std::string>& moves) {
    std::string line = "position startpos";
    if (moves.empty()) return line;
    line += " moves";
    for (const std::string& move : moves) line += " " + move;
    return line;
}

bool selfplay_engine_ready(selfplay_engine_t* engine, const settings_t& settings, std::string* error) {
    child_t* child = &engine->child;
    if (engine->running) {
        if (child_send(child, "ucinewgame") && ask(child, "isready", "readyok", settings.start_timeout)) return true;
        *error = "the engine did not answer isready after ucinewgame";
        selfplay_engine_stop(engine, true);
        return false;
    }
    child->label = engine->label;
    child->log = settings.log;
    engine_config_t config;
    config.command = settings.engine;
    config.options = settings.options;
    const engine_fault_t fault = uci_start(child, config, settings.start_timeout, settings.log);
    if (fault == FaultNone) {
        engine->running = true;
        return true;
    }
    *error = fault == FaultHang ? "the engine did not answer at start-up" : "the engine crashed at start-up";
    child_kill(child);
    return false;
}

void selfplay_engine_stop(selfplay_engine_t* engine, bool kill_now) {
    if (kill_now) {
        child_kill(&engine->child);
    } else {
        child_stop(&engine->child, 1.0);
    }
    engine->running = false;
}

// Every position the engine moves in is searched once. Before its move is played the
// position is kept when it is quiet enough to train an evaluation on: past the opening,
// the side to move not in check, the move neither a capture nor a promotion, the score
// no mate. After the move the rules, then the adjudication, may end the game.
selfplay_game_t selfplay_play(selfplay_engine_t* engine, const settings_t& settings, std::mt19937_64* rng) {
    selfplay_game_t game;
    referee_position_t position;
    std::vector<std::string> moves;
    if (!choose_opening(engine, settings, rng, &position, &moves, &game)) return game;

    adjudication_t adjudication;
    while (true) {
        const int ply = int(moves.size());
        uci_answer_t answer;
        if (!think(engine, settings, moves, settings.nodes, &answer, &game)) return game;
        const board_t* board = position.board.get();
        const int move = rules_find_move(&position, answer.move);
        if (move == NoMove) {
            fault(engine, &game, "the engine made an illegal move (" + answer.move + ") at ply " + std::to_string(ply));
            return game;
        }
        game.searched++;
        const int mover = board->side_to_move;
        const int score_white = mover == 0 ? answer.score : -answer.score;
        if (ply >= settings.min_ply && answer.has_score && !is_mate_score(answer.score) && !board_is_check(board) &&
            !move_is_capture(move, board) && !move_is_promote(move)) {
            packed_position_t record;
            packed_from_board(&record, board, score_white, PackedDraw, ply);
            game.positions.push_back(record);
        }
        const bool played = rules_play(&position, move);
        if (played) moves.push_back(answer.move);
        game.plies = int(moves.size());
        const game_end_t end = rules_game_end(&position);
        if (end != EndNone) {
            game.result = result_of_end(end, mover ^ 1);
            game.reason = end_reason(end, mover ^ 1);
            break;
        }
        const adjudged_t adjudged = adjudicate_ply(&adjudication, settings.rules, ply, answer.has_score, score_white);
        if (adjudged != AdjudgedNone || !played) {
            game.result = result_of_adjudged(adjudged);
            game.reason = played ? adjudicate_reason(adjudged) : adjudicate_reason(AdjudgedLength);
            break;
        }
    }
    for (packed_position_t& record : game.positions) record.result = uint8_t(game.result);
    return game;
}
