// 3-men answers: the guarded Gaviota probe (tables.h) behind a lock-free memo of every
// answer it gave. The library answers 3-men probes with it, and the generator scores the
// captures of a 4-men table with it, so the two agree with Gaviota to the ply.
#pragma once

// The engine's score for a checked 3-men position (kings apart, one man of library code
// 2..6 or 8..12 on a free square, a pawn off ranks 1 and 8): 0, 30000 - n, n - 30000, or
// 99999 when the tables refuse the position or have no table for it.
int three_score(int side, int white_king, int black_king, int code, int square);
// Forgets every memoised answer (after the tables were loaded again).
void three_forget();
