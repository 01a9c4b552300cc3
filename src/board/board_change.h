// What a move did to the men on the board, kept per ply for the network evaluation:
// which men were lifted, put down or moved. Make writes one record per move (null moves
// included) while BoardChangeOn is set, and nothing else reads the board's records, so
// with the network off make pays one predictable branch.
//
// The evaluation brings its accumulators up to date from the nearest ancestor it has
// computed by replaying these records (eval/network_acc.h). It trusts a record only when
// both of its keys match the board's own history: key_before is the position key before
// the move (the key make pushes on key_stack) and key_after the key after it. A record is
// therefore never mistaken for another move's even when it is stale (written on another
// line of the search, or not written at all because the network was off when that move
// was made): a stale record with both keys right describes a move from the same
// position to the same position, and so the same changes of men.
//
// The records are a ring indexed by the ply counter key_stack_size (the ply a move
// leads to), so a walk back from ply n reaches at most BoardChangeRing - 1 plies.
//
// Hazards: the ring sits at the end of board_t, after the key stack, so that
// board_equal (which compares up to the key stack) ignores it; make writes it, unmake
// leaves it (a record above the current ply is simply stale).
#pragma once

#include "system/util.h"

const int BoardChangeRing = 128;  // plies kept; a power of two
const int BoardChangeMax = 3;     // men changed by one move: a capturing promotion changes three
const int BoardChangeNone = 64;   // no square: a man put down (from) or lifted for good (to)

struct board_change_t {
    uint64 key_before;
    uint64 key_after;
    uint8 count;                  // changes in the arrays below (0 for a null move)
    uint8 piece[BoardChangeMax];  // the man's 12-index (2 * type + colour)
    uint8 from[BoardChangeMax];   // 64-index it left, BoardChangeNone when put down
    uint8 to[BoardChangeMax];     // 64-index it reached, BoardChangeNone when lifted
    uint8 unused[16 - 1 - 3 * BoardChangeMax];
};
static_assert(sizeof(board_change_t) == 32, "a change record is half a cache line");

// Make writes the records only while this is set: the network evaluation sets it between
// searches when it is on, and clears it when it is off.
extern bool BoardChangeOn;

// The record of one changed man.
inline void board_change_add(board_change_t* change, int piece12, int from64, int to64) {
    const int i = change->count++;
    change->piece[i] = uint8(piece12);
    change->from[i] = uint8(from64);
    change->to[i] = uint8(to64);
}
