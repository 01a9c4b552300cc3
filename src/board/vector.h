// Square differences ("deltas") and unit steps. Two playing squares differ by
// -119 .. +119; tables indexed by a delta use the index delta + 119.
#pragma once

const int DeltaOffset = 119;
const int DeltaNb = 240;

extern int Distance[DeltaNb];  // king distance per delta; -1 where no two playing squares differ so

void vector_init();

// -119 <= d <= 119 and (d & 15) != 8: exactly the differences of two playing squares.
bool delta_is_ok(int delta);
// One of the eight king steps.
bool inc_is_ok(int inc);

inline int distance(int from, int to) { return Distance[to - from + DeltaOffset]; }
