// The "position" command: "position [startpos | fen FEN] [moves M1 M2 ...]" sets the
// root position of the next search, SearchInput.position. The moves are played with
// move_do on that board, so its key stack holds the keys of the game's positions
// and the search sees repetitions of them. Move texts are four characters, or five
// with a promotion letter; blanks around them are skipped.
//
// Bad input never corrupts the board: a move text that cannot be read, or that is
// not a legal move in the position reached, ends the move list there (the moves
// before it stay played, the rest of the line is ignored), and the list also ends
// where the key stack would become full (board_key_stack_full). No character
// beyond the end of the line is read. A malformed FEN or an illegal position is
// fatal (board_from_fen's messages).
#pragma once

void parse_position(const char string[]);
