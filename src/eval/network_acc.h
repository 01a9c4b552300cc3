// The network's accumulators: for each search thread a ring of accumulators indexed by
// the board's ply counter (key_stack_size), each tagged with the position key it was
// computed for. Each holds the first layer's sums of both perspectives, White's first.
//
// Updates are lazy. Make only records which men a move changed (board/board_change.h);
// the evaluation of a position looks for its own accumulator, and otherwise walks back
// over the board's change records to the nearest ancestor whose accumulator it has,
// then replays the moves from there, writing one accumulator per ply that changed a
// man (a null move writes none and reuses its parent's). With no such ancestor within
// the ring (the root after a set-up, a cache hit chain too long, a stale record) it
// computes the accumulator afresh from the men.
//
// Invariants and hazards:
// - Thread `thread` owns ring `thread`: no locks. A board is copied whole between
//   threads, so the change records travel with it; the accumulators stay with their thread.
// - An accumulator is trusted only when its tag equals the key of its ply on the board's
//   own line, and a change record only when both its keys do, so nothing stale is used.
// - network_acc_resize empties every ring; it runs between searches whenever the network
//   in use changes. network_acc_clear empties them too (with the evaluation's other
//   per-thread caches, eval_cache_clear_all); no answer depends on it, as every
//   accumulator is checked against its position's key.
// - There is a ring for each of the ThreadMax threads that may exist.
#pragma once

#include "board/board.h"
#include "board/colour.h"
#include "eval/network.h"
#include "system/thread_count.h"

// The feature of a man (12-index piece12 = 2 * type + colour, 64-index square) for one
// perspective (network.h).
inline int network_feature(int persp, int piece12, int square64) {
    return ((piece12 & 1) == persp ? 0 : 384) + 64 * (piece12 >> 1) + (persp == White ? square64 : square64 ^ 56);
}

// (Re)allocates the rings for H hidden units and empties them.
void network_acc_resize(int hidden);
// Empties every ring: no accumulator is known.
void network_acc_clear();

// The accumulator of the board's position ([2][H], White's perspective first), brought up
// to date in the ring of `thread`.
const sint16* network_acc_current(const board_t* board, int thread);

// Computes the accumulator of the board's position from its men into acc[2][H].
void network_acc_refresh(const board_t* board, sint16* acc);

// The network's score of the board's position for the side to move, in centipawns,
// through the thread's ring.
int network_evaluate(const board_t* board, int thread);
