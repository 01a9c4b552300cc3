// Reading and checking the openings file.

#include "openings.h"

#include <cstdio>
#include <sstream>
#include <utility>

#include "board/fen.h"
#include "moves/move.h"
#include "rng.h"
#include "rules.h"

// Coordinate move text: a1..h8 twice and an optional promotion letter.
static bool looks_like_move(const std::string& word) {
    // Checks only the shape; a fifth character is accepted unseen. Whether the move exists is left
    // to rules_find_move.
    if (word.size() != 4 && word.size() != 5) return false;
    return word[0] >= 'a' && word[0] <= 'h' && word[1] >= '1' && word[1] <= '8' && word[2] >= 'a' && word[2] <= 'h' &&
           word[3] >= '1' && word[3] <= '8';
}

// Words of the text up to a "#" comment.
static std::vector<std::string> split_words(const std::string& text) {
    // Without a hash sign find returns npos, and substr then takes the whole text.
    std::istringstream stream(text.substr(0, text.find('#')));
    std::vector<std::string> words;
    std::string word;
    while (stream >> word) words.push_back(word);
    return words;
}

// Plays the moves on the position, each looked up in the legal list first.
static bool play_opening_moves(referee_position_t* position, const opening_t* opening, std::string* error) {
    for (size_t i = 0; i < opening->moves.size(); i++) {
        // The text is matched against the position reached so far, so each move must be played
        // before the next is looked up.
        int move = rules_find_move(position, opening->moves[i]);
        if (move == NoMove) {
            *error = "illegal move \"" + opening->moves[i] + "\" at ply " + std::to_string(i + 1);
            return false;
        }
        if (!rules_play(position, move)) {
            *error = "too many moves";
            return false;
        }
    }
    // The game must still have a move to play, or the engines would never be asked for one.
    if (rules_game_end(position) != EndNone) {
        *error = "the game is already over after the opening";
        return false;
    }
    return true;
}

bool opening_parse(const std::string& text, opening_t* opening, std::string* error) {
    std::vector<std::string> words = split_words(text);
    size_t next = 0;
    // Stays in force when the line names no start, so "e2e4 e7e5" alone is a valid opening.
    std::string fen = StartFen;
    if (!words.empty() && words[0] == "startpos") {
        next = 1;
    } else if (!words.empty() && words[0].find('/') != std::string::npos) {
        // A FEN: its placement and up to five more fields that are not moves.
        fen = words[0];
        next = 1;
        // Stops early at "moves" or at the first move-shaped word, so a FEN may leave out its last
        // fields. "KQkq" has four letters but fails the a to h test, so it is kept as a field.
        for (int field = 0; field < 5 && next < words.size() && words[next] != "moves" && !looks_like_move(words[next]);
             field++) {
            fen += " " + words[next++];
        }
        std::string message;
        if (!rules_fen_is_valid(fen, &message)) {
            *error = "bad FEN \"" + fen + "\"" + (message.empty() ? "" : " (" + message + ")");
            return false;
        }
    }
    if (next < words.size() && words[next] == "moves") next++;
    opening->moves.assign(words.begin() + long(next), words.end());
    // Shapes are checked for the whole line first, so a stray word is reported as such and not as
    // an illegal move.
    for (const std::string& move : opening->moves) {
        if (!looks_like_move(move)) {
            *error = "not a coordinate move: \"" + move + "\"";
            return false;
        }
    }
    referee_position_t position;
    rules_set_fen(&position, fen);
    // Taken from the position, not from the words of the line; a FEN line that yields StartFen is
    // thus treated like "startpos".
    opening->fen = position.start_fen;
    // Chess960 games always name their start position, also the standard one.
    opening->from_startpos = opening->fen == StartFen && !rules_chess960();
    return play_opening_moves(&position, opening, error);
}

bool openings_read(const std::string& path, std::vector<opening_t>* openings, std::string* error) {
    FILE* file = fopen(path.c_str(), "r");
    if (file == nullptr) {
        *error = path + ": cannot open";
        return false;
    }
    // Happens only after the file opened. If a later line is bad, the openings before it remain in
    // the list although the result is false.
    openings->clear();
    std::string text;
    int line = 0;
    int c = 0;
    bool ok = true;
    while (ok && c != EOF) {
        text.clear();
        while ((c = fgetc(file)) != EOF && c != '\n') text += char(c);
        // Text that ends in a newline leaves an empty rest here, which is no line. A last line
        // without a newline still has text and is parsed before the loop ends.
        if (c == EOF && text.empty()) break;
        // Blank and comment lines count too, so the number in an error message matches the file.
        line++;
        if (split_words(text).empty()) continue;
        opening_t opening;
        opening.line = line;
        std::string message;
        if (!opening_parse(text, &opening, &message)) {
            *error = path + ":" + std::to_string(line) + ": " + message;
            ok = false;
        } else {
            openings->push_back(opening);
        }
    }
    fclose(file);
    // An empty list must fail: main and match_schedule take remainders by the number of openings.
    if (ok && openings->empty()) {
        *error = path + ": no openings";
        ok = false;
    }
    return ok;
}

std::vector<int> openings_order(int count, bool random, uint64_t seed) {
    std::vector<int> order(size_t(count > 0 ? count : 0));
    for (int i = 0; i < count; i++) order[size_t(i)] = i;
    if (!random) return order;
    rng_t rng = rng_make(seed);
    // Swaps each place, from the last down, with one drawn from those up to and including it. Only
    // swaps happen, so each opening stays in the order exactly once, and the same seed repeats the
    // order.
    for (int i = count - 1; i > 0; i--) std::swap(order[size_t(i)], order[size_t(rng_below(&rng, i + 1))]);
    return order;
}
