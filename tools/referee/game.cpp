// The game loop: position and go lines, the clock, the move checks and the game end.

#include "game.h"

#include <csignal>

#include "moves/move.h"
#include "rules.h"
#include "san.h"

const char* game_result_text(game_result_t result) {
    if (result == ResultWhiteWins) return "1-0";
    if (result == ResultBlackWins) return "0-1";
    if (result == ResultUnfinished) return "*";
    return "1/2-1/2";
}

namespace {

const char* const ColourName[2] = {"White", "Black"};

// The state of a game while it is played.
struct game_state_t {
    const referee_config_t* config;
    referee_position_t position;
    game_record_t record;
    child_t children[2];  // White's and Black's engine
    bool killed[2] = {false, false};
    double clock_ms[2] = {0.0, 0.0};
    int resign_count[2] = {0, 0};  // own moves in a row with a losing score
    int draw_count = 0;            // moves in a row with both scores near zero
    bool over = false;
};

// Ends the game with a result, its reason and its PGN termination.
void finish(game_state_t* game, game_result_t result, const std::string& reason, const char* termination) {
    game->record.result = result;
    game->record.reason = reason;
    game->record.termination = termination;
    game->over = true;
}

// The side loses the game because of its fault, which is recorded against it.
void forfeit(game_state_t* game, int side, engine_fault_t fault, const std::string& reason, const char* termination) {
    game->record.faults[side] = fault;
    finish(game, side == 0 ? ResultBlackWins : ResultWhiteWins, reason, termination);
}

// The game is cut off by the referee's stop: no result, no fault for either side.
void leave_unfinished(game_state_t* game) {
    game->record.faults[0] = game->record.faults[1] = FaultNone;
    finish(game, ResultUnfinished,
           std::string("unfinished: the referee was stopped by ") + process_signal_name(process_stop_signal()),
           "unterminated");
}

// How long a game waits for the referee's own stop after an engine died of SIGINT,
// SIGTERM or SIGHUP, before it calls that a crash.
const double StopFollowSeconds = 1.0;

// True when the engine's end is the referee's stop, not the engine's fault: the stop came
// already, or the engine died of a termination signal and the stop follows within
// StopFollowSeconds. A signal to the whole session, or to every process, reaches the
// engines too, and an engine may die of it and close its output before the referee's own
// handler has run: without the wait such a game would count as a crash.
bool stopped_with_referee(child_t* child) {
    if (process_stop_signal() != 0) return true;
    const int sig = child_end_signal(child, 0.5);
    if (sig != SIGINT && sig != SIGTERM && sig != SIGHUP) return false;
    return process_wait_stop(StopFollowSeconds);
}

// " (killed by SIGSEGV)" when a signal ended the engine, else "".
std::string end_signal_text(child_t* child) {
    const int sig = child_end_signal(child, 0.0);
    return sig != 0 ? " (killed by " + process_signal_text(sig) + ")" : "";
}

// The "position" line: the start (startpos or FEN) and every move played so far.
std::string position_line(const game_record_t& record) {
    std::string line = record.from_startpos ? "position startpos" : "position fen " + record.start_fen;
    if (!record.moves.empty()) {
        line += " moves";
        for (const std::string& move : record.moves) line += " " + move;
    }
    return line;
}

// Plays a checked legal move on the board and records both its notations.
bool record_move(game_state_t* game, int move, const std::string& text) {
    std::string san = san_move(&game->position, move);
    if (!rules_play(&game->position, move)) return false;
    game->record.moves.push_back(text);
    game->record.san.push_back(san);
    return true;
}

// Starts both engines; a side that fails loses (both failing: a draw, both faults kept).
void start_engines(game_state_t* game) {
    const referee_config_t& config = *game->config;
    engine_fault_t fault[2];
    for (int side = 0; side < 2; side++) {
        child_t* child = &game->children[side];
        child->label = "game " + std::to_string(game->record.number) + " " + ColourName[side];
        child->log = config.log;
        fault[side] = uci_start(child, config.engines[game->record.engine_of[side]], config.start_timeout, config.log);
    }
    bool stopped = process_stop_signal() != 0;  // whatever went wrong came of the stop
    for (int side = 0; side < 2 && !stopped; side++) {
        if (fault[side] == FaultCrash) stopped = stopped_with_referee(&game->children[side]);
    }
    if (stopped) {
        leave_unfinished(game);
        return;
    }
    for (int side = 0; side < 2; side++) {
        if (fault[side] == FaultHang) {
            child_kill(&game->children[side]);
            game->killed[side] = true;
        }
        game->record.faults[side] = fault[side];
    }
    if (fault[0] == FaultNone && fault[1] == FaultNone) return;
    if (fault[0] != FaultNone && fault[1] != FaultNone) {
        finish(game, ResultDraw, "both engines failed to start", "abandoned");
        return;
    }
    int side = fault[0] != FaultNone ? 0 : 1;
    std::string what = fault[side] == FaultHang ? " did not answer at start-up"
                                                : " crashed at start-up" + end_signal_text(&game->children[side]);
    forfeit(game, side, fault[side], std::string(ColourName[side]) + what, "abandoned");
}

// Resignation and draw adjudication from the scores the engines report (both off by default).
void adjudicate(game_state_t* game, int side, const uci_answer_t& answer) {
    const referee_config_t& config = *game->config;
    if (config.resign_moves > 0) {
        bool losing = answer.has_score && answer.score <= -config.resign_cp;
        game->resign_count[side] = losing ? game->resign_count[side] + 1 : 0;
        if (game->resign_count[side] >= config.resign_moves) {
            finish(game, side == 0 ? ResultBlackWins : ResultWhiteWins,
                   std::string(ColourName[side]) + " resigns (adjudication)", "adjudication");
            return;
        }
    }
    if (config.draw_moves > 0) {
        bool quiet = answer.has_score && answer.score <= config.draw_cp && answer.score >= -config.draw_cp;
        game->draw_count = quiet ? game->draw_count + 1 : 0;
        if (game->draw_count >= 2 * config.draw_moves && int(game->record.moves.size()) >= config.draw_from_ply) {
            finish(game, ResultDraw, "draw by adjudication", "adjudication");
        }
    }
}

// Ends the game when the position does (mate, stalemate, dead material, the
// fifty-move rule, threefold repetition) or when it is too long.
void check_end(game_state_t* game) {
    game_end_t end = rules_game_end(&game->position);
    int mover = rules_side_to_move(&game->position);
    switch (end) {
    case EndCheckmate:
        finish(game, mover == 0 ? ResultBlackWins : ResultWhiteWins, std::string(ColourName[mover ^ 1]) + " mates",
               "normal");
        return;
    case EndStalemate: finish(game, ResultDraw, "stalemate", "normal"); return;
    case EndInsufficient: finish(game, ResultDraw, "insufficient material", "normal"); return;
    case EndFiftyMoves: finish(game, ResultDraw, "fifty-move rule", "normal"); return;
    case EndThreefold: finish(game, ResultDraw, "threefold repetition", "normal"); return;
    case EndNone: break;
    }
    if (int(game->record.moves.size()) >= game->config->max_plies) {
        finish(game, ResultDraw, "maximum game length", "adjudication");
    }
}

// One move of the side to move: ask, charge the clock, check the move, play it.
void play_one_move(game_state_t* game) {
    const referee_config_t& config = *game->config;
    int side = rules_side_to_move(&game->position);
    child_t* child = &game->children[side];
    // With a fixed depth or node count the clocks stand still; a search still gets a minute
    // to answer.
    const bool by_depth = config.depth > 0 || config.nodes > 0;
    std::string go = config.depth > 0   ? "go depth " + std::to_string(config.depth)
                     : config.nodes > 0 ? "go nodes " + std::to_string(config.nodes)
                                        : tc_go_line(config.tc, game->clock_ms[0], game->clock_ms[1]);
    double wait = (by_depth ? 60.0 : game->clock_ms[side] / 1000.0) + config.grace_seconds;
    uci_answer_t answer = uci_think(child, position_line(game->record), go, wait);
    std::string who = ColourName[side];
    // An engine that died or fell silent around the stop (a signal to the whole session
    // reaches it too) is not blamed for it.
    if (answer.status == ReadStopped || (answer.status != ReadLine && process_stop_signal() != 0) ||
        (answer.status == ReadClosed && stopped_with_referee(child))) {
        leave_unfinished(game);
        return;
    }
    if (answer.status == ReadClosed) {
        forfeit(game, side, FaultCrash, who + " crashed" + end_signal_text(child), "abandoned");
        return;
    }
    if (answer.status == ReadTimeout) {
        child_kill(child);
        game->killed[side] = true;
        forfeit(game, side, FaultHang, who + " hung (no bestmove)", "abandoned");
        return;
    }
    if (!by_depth) game->clock_ms[side] -= answer.seconds * 1000.0;
    if (game->clock_ms[side] < -config.time_margin_ms) {
        forfeit(game, side, FaultTime, who + " loses on time", "time forfeit");
        return;
    }
    int move = rules_find_move(&game->position, answer.move);
    if (move == NoMove) {
        forfeit(game, side, FaultIllegal, who + " makes an illegal move (" + answer.move + ")", "rules infraction");
        return;
    }
    if (!record_move(game, move, answer.move)) {
        finish(game, ResultDraw, "maximum game length", "adjudication");
        return;
    }
    if (!by_depth) game->clock_ms[side] += config.tc.inc_ms;
    check_end(game);
    if (!game->over) adjudicate(game, side, answer);
}

}  // namespace

game_record_t game_play(const referee_config_t& config, const opening_t& opening, int number, int white_engine) {
    game_state_t game;
    game.config = &config;
    game_record_t& record = game.record;
    record.number = number;
    record.engine_of[0] = white_engine;
    record.engine_of[1] = white_engine ^ 1;
    for (int side = 0; side < 2; side++) record.names[side] = config.engines[record.engine_of[side]].name;
    record.start_fen = opening.fen;
    record.from_startpos = opening.from_startpos;

    // The opening was checked when the file was read; its moves are played as given.
    rules_set_fen(&game.position, opening.fen);
    for (const std::string& text : opening.moves) {
        int move = rules_find_move(&game.position, text);
        if (move == NoMove || !record_move(&game, move, text)) break;
    }
    record.opening_plies = int(record.moves.size());
    game.clock_ms[0] = game.clock_ms[1] = config.tc.base_ms;

    check_end(&game);
    if (!game.over) start_engines(&game);
    while (!game.over) play_one_move(&game);

    for (int side = 0; side < 2; side++) {
        if (!game.killed[side]) child_stop(&game.children[side], 1.0);
    }
    return record;
}
