// One byte per position and side to move: the distance to mate in plies, or a draw.
//
//   0          draw (also: not decided yet, while a table is being built)
//   1 .. 254   plies + 1: the side to move mates in that many plies when the count is odd
//              (the mating side makes the last move), is mated when it is even (1: mated now)
//   255        no position: men on one square, or the side not to move in check
//
// The parity trick makes one step back a plain increment: when a move leads to a position
// with code c (its side to move is the mover's opponent), the move is worth c + 1 to the
// mover, a win when the opponent is lost there and a loss when the opponent wins.
#pragma once

#include <cstdint>

const int CodeDraw = 0;
const int CodeMatedNow = 1;
const int CodeLongest = 254;
const int CodeNone = 255;

const int ScoreMate = 30000;  // the engine's scale: mate in n plies is 30000 - n
const int ScoreNone = 99999;  // the probe's "no answer"

// True when the code is a win for the side to move.
inline bool code_is_win(int code) { return code >= 2 && code <= CodeLongest && (code & 1) == 0; }
// True when the code is a loss for the side to move.
inline bool code_is_loss(int code) { return code >= 1 && code <= CodeLongest && (code & 1) == 1; }

// How good a code is for the side to move: quick wins first, then slower ones, the draw,
// slow losses and, last, quick ones.
inline int code_rank(int code) {
    if (code_is_win(code)) return 512 - code;
    if (code_is_loss(code)) return code - 512;
    return 0;
}

// The engine's score of a code (ScoreNone for CodeNone).
inline int code_to_score(int code) {
    if (code == CodeDraw) return 0;
    if (code == CodeNone || code < 0 || code > CodeNone) return ScoreNone;
    int plies = code - 1;
    return (plies & 1) ? ScoreMate - plies : plies - ScoreMate;
}

// The code of an engine score, CodeNone for ScoreNone or anything off the scale.
inline int code_from_score(int score) {
    if (score == 0) return CodeDraw;
    int plies = score > 0 ? ScoreMate - score : score + ScoreMate;
    if (plies < 0 || plies + 1 > CodeLongest) return CodeNone;
    if ((score > 0) != ((plies & 1) == 1)) return CodeNone;  // a win takes an odd count of plies
    return plies + 1;
}
