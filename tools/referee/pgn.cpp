// PGN text of a game.

#include "pgn.h"

#include <cstdlib>
#include <ctime>

// A header value with its backslashes and quotes escaped as PGN asks.
static std::string tag(const std::string& name, const std::string& value) {
    std::string escaped;
    for (char c : value) {
        if (c == '\\' || c == '"') escaped += '\\';
        escaped += c;
    }
    return "[" + name + " \"" + escaped + "\"]\n";
}

// The full-move number and side to move of the start FEN (the library writes 1).
static void fen_move_number(const std::string& fen, int* number, bool* black) {
    *number = 1;
    *black = fen.find(" b ") != std::string::npos;
    // The full-move number is the last field. atoi gives 0 for text such as "-", and then the
    // number stays 1.
    size_t last = fen.find_last_of(' ');
    if (last != std::string::npos) {
        int value = atoi(fen.c_str() + last + 1);
        if (value > 0) *number = value;
    }
}

// Adds a word to the movetext, starting a new line before it passes 79 columns.
static void add_word(std::string* text, int* column, const std::string& word) {
    // The extra 1 is the separating space: at column 70 a word of 8 ends at 79 and fits, one of 9
    // moves to a new line. A word is never split, so one longer than 79 gets an overlong line of
    // its own.
    if (*column > 0 && *column + 1 + int(word.size()) > 79) {
        *text += "\n";
        *column = 0;
    }
    if (*column > 0) {
        *text += " ";
        (*column)++;
    }
    *text += word;
    *column += int(word.size());
}

std::string pgn_game(const game_record_t& record, const referee_config_t& config, const std::string& date) {
    std::string result = game_result_text(record.result);
    std::string text;
    text += tag("Event", config.event);
    text += tag("Site", "?");
    text += tag("Date", date);
    text += tag("Round", std::to_string(record.number));
    text += tag("White", record.names[0]);
    text += tag("Black", record.names[1]);
    text += tag("Result", result);
    if (config.chess960) text += tag("Variant", "Chess960");
    // Chess960 openings are never marked from_startpos, so their games carry these tags even from
    // the standard position.
    if (!record.from_startpos) {
        text += tag("FEN", record.start_fen);
        text += tag("SetUp", "1");
    }
    text += tag("TimeControl", tc_pgn(config.tc));
    text += tag("Termination", record.termination);
    text += tag("PlyCount", std::to_string(record.san.size()));
    text += "\n";

    int number = 1;
    bool black = false;
    fen_move_number(record.start_fen, &number, &black);
    std::string moves;
    int column = 0;
    // White's moves get a number, Black's only when Black moves first. From a FEN with Black to
    // move at 12 this gives "12... Nf6 13. Nf3": the number rises after each Black move.
    for (size_t i = 0; i < record.san.size(); i++) {
        if (!black) add_word(&moves, &column, std::to_string(number) + ".");
        if (black && i == 0) add_word(&moves, &column, std::to_string(number) + "...");
        add_word(&moves, &column, record.san[i]);
        // Marks the last opening move. With opening_plies 0 it never matches, since i + 1 starts
        // at 1.
        if (int(i) + 1 == record.opening_plies) add_word(&moves, &column, "{opening}");
        if (black) number++;
        black = !black;
    }
    // Added as one word, so the spaces inside the reason are never used for a line break.
    add_word(&moves, &column, "{" + record.reason + "}");
    add_word(&moves, &column, result);
    return text + moves + "\n\n";
}

std::string pgn_date_today() {
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    // The date takes 10 characters and the terminating null, so 16 are enough.
    char text[16];
    strftime(text, sizeof(text), "%Y.%m.%d", &local);
    return text;
}
