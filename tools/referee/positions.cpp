// Replaying a finished game on the library's board to write its positions.

#include "positions.h"

#include "moves/move.h"
#include "rules.h"

const char* positions_result_text(game_result_t result) {
    if (result == ResultWhiteWins) return "1";
    if (result == ResultBlackWins) return "0";
    // An unfinished game would also end up here; positions_of_game returns before asking for its
    // text.
    return "0.5";
}

std::string positions_of_game(const game_record_t& record) {
    if (record.faults[0] != FaultNone || record.faults[1] != FaultNone) return "";
    if (record.result == ResultUnfinished) return "";
    referee_position_t position;
    // The start lies before the opening, so the opening moves are replayed too, though not
    // written.
    rules_set_fen(&position, record.start_fen);
    const std::string result = positions_result_text(record.result);
    std::string text;
    for (size_t ply = 0; ply < record.moves.size(); ply++) {
        const int move = rules_find_move(&position, record.moves[ply]);
        if (move == NoMove || !rules_play(&position, move)) break;
        // With opening_plies 4, plies 0 to 3 are skipped and the first line shows the position
        // after the fifth move.
        if (int(ply) + 1 <= record.opening_plies) continue;
        text += rules_fen(&position) + " | " + result + "\n";
    }
    return text;
}

void positions_write(FILE* file, const game_record_t& record) {
    const std::string text = positions_of_game(record);
    fputs(text.c_str(), file);
    fflush(file);
}
