// Fuzz target: move text against a position. The first line of the input is a FEN (the
// input is dropped when it does not set up), the rest is a list of move texts as a
// "position ... moves ..." line carries them.
//
// Every blank-separated word is read with move_from_string; a move word it yields must
// be judged alike by the legal move list and by the pseudo-legality tests the search
// uses on moves from the transposition table and the killers (move_is_pseudo,
// quiet_is_pseudo, pseudo_is_legal); legal moves are played, with the keys checked after
// each. Every legal move's own text must read back to the same move. Then the whole line
// goes through the position command itself. Every input is played twice: by the rules
// of the standard game and by Chess960 rules (with the option UCI_Chess960 on for the
// position command).

#include <cstdint>
#include <cstring>
#include <string>

#include "board/board.h"
#include "board/board_check.h"
#include "board/fen.h"
#include "board/hash.h"
#include "engine_setup.h"
#include "harness.h"
#include "interface/position_command.h"
#include "moves/list.h"
#include "moves/move.h"
#include "moves/move_do.h"
#include "moves/move_legal.h"
#include "search/search.h"
#include "system/option.h"

namespace {

board_t Board;

void check_texts_of_legal_moves(board_t* board, const list_t* legal) {
    for (int i = 0; i < legal->count; i++) {
        const int move = legal->moves[i];
        char text[MoveStringSize];
        if (!move_to_string(move, text, sizeof text)) harness_fail("move_to_string refused a legal move");
        if (move_from_string(text, board) != move) harness_fail("legal move %s does not read back", text);
    }
}

// The tests the search applies to a move word from elsewhere must agree with the list.
void check_move_word(int move, board_t* board, const list_t* legal, const char word[]) {
    const bool listed = list_contain(legal, move);
    if (!move_is_ok(move)) {
        if (listed) harness_fail("\"%s\": a listed move is not a valid move word", word);
        return;
    }
    if (board_is_check(board)) return;  // the pseudo tests assume the side is not in check
    const bool pseudo = move_is_pseudo(move, board);
    const bool legal_by_tests = pseudo && pseudo_is_legal(move, board);
    if (legal_by_tests != listed)
        harness_fail("\"%s\": pseudo-legality tests say %d, legal move list says %d", word, legal_by_tests, listed);
    if (quiet_is_pseudo(move, board) && (!pseudo || move_is_capture(move, board)))
        harness_fail("\"%s\": quiet_is_pseudo accepts what is not a quiet pseudo-legal move", word);
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

void play_words(board_t* board, const std::string& moves) {
    size_t pos = 0;
    while (pos < moves.size()) {
        while (pos < moves.size() && is_blank(moves[pos])) pos++;
        size_t end = pos;
        while (end < moves.size() && !is_blank(moves[end])) end++;
        if (end == pos) break;
        const std::string word = moves.substr(pos, end - pos);
        pos = end;

        list_t legal;
        gen_legal_moves(&legal, board);
        const int move = move_from_string(word.c_str(), board);
        if (move == NoMove) continue;
        check_move_word(move, board, &legal, word.c_str());
        if (!list_contain(&legal, move) || board_key_stack_full(board)) continue;

        undo_t undo;
        move_do(board, move, &undo);
        char message[256];
        if (!board_verify(board, message, sizeof message)) harness_fail("after %s: %s", word.c_str(), message);
        gen_legal_moves(&legal, board);
        check_texts_of_legal_moves(board, &legal);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_engine_init();
    harness_allow_fatal(SetUpFatal);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string text = input.substr(0, input.find('\0'));
    const size_t line_end = text.find('\n');
    const std::string fen = text.substr(0, line_end);
    std::string moves = line_end == std::string::npos ? "" : text.substr(line_end + 1);
    for (char& c : moves) {
        if (c == '\n') c = ' ';
    }
    for (bool chess960 : {false, true}) {
        if (!HARNESS_RUN(board_from_fen(&Board, fen.c_str(), chess960))) continue;

        list_t legal;
        gen_legal_moves(&legal, &Board);
        check_texts_of_legal_moves(&Board, &legal);
        play_words(&Board, moves);

        // The same text through the position command. The FEN has been read once already, but
        // the command finds it by the words "fen " and "moves ", which the text may hold too.
        option_set("UCI_Chess960", chess960 ? "true" : "false");
        const std::string line = "position fen " + fen + " moves " + moves;
        if (!HARNESS_RUN(parse_position(line.c_str()))) continue;
        char message[256];
        if (!board_verify(&SearchInput.position, message, sizeof message)) {
            harness_fail("position command: %s", message);
        }
    }
    return 0;
}
