// The referee's view of the rules: a game position on the engine library's board
// (its perft-exact legal move generator, never its search) with the keys of every
// position of the game, so that repetitions can be counted exactly.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "board/board.h"

// How a position ends the game, if it does.
enum game_end_t {
    EndNone,
    EndCheckmate,
    EndStalemate,
    EndInsufficient,
    EndFiftyMoves,
    EndThreefold,
};

// A game in progress: the board, the FEN it started from and the keys of all its positions.
struct referee_position_t {
    std::unique_ptr<board_t> board;  // about 33 KB, so kept off the stack
    std::string start_fen;           // the FEN the game (or opening) started from
    std::vector<uint64_t> keys;      // position key after every ply, the start included
};

// Builds the library's constant tables once; must run before any other function here.
void rules_init();

// Chess960: every FEN is read, and every move checked and written, by Chess960 castling
// rules (castling as the king taking its own rook). Set once before the openings are read.
void rules_set_chess960(bool on);
bool rules_chess960();

// True when the FEN is one the library accepts. It is tried in a child process, because
// the library ends the process on a malformed FEN; on failure *message holds the
// library's own message (its standard error, line feeds removed).
bool rules_fen_is_valid(const std::string& fen, std::string* message);

// Sets the position from a FEN that rules_fen_is_valid accepted.
void rules_set_fen(referee_position_t* position, const std::string& fen);

// Canonical FEN of the current position (full-move number written as 1 by the library;
// in Chess960 the castling field in Shredder-FEN, file letters).
std::string rules_fen(const referee_position_t* position);

// Coordinate texts of every legal move, in generation order.
std::vector<std::string> rules_legal_moves(const referee_position_t* position);

// The legal move word for an exact coordinate text, 0 (NoMove) when the text is not one.
int rules_find_move(const referee_position_t* position, const std::string& text);

// Plays a legal move word; false (nothing played) when the key stack has no room left.
bool rules_play(referee_position_t* position, int move);

// The way the current position ends the game, EndNone when play goes on. Threefold
// repetition is counted over the game's own keys once the library reports a repetition.
game_end_t rules_game_end(const referee_position_t* position);

// K v K, K+minor v K and kings with bishops all on squares of one colour: no mate possible.
bool rules_insufficient_material(const board_t* board);

// The side to move, 0 White, 1 Black.
int rules_side_to_move(const referee_position_t* position);
