// The per-thread accumulator rings and their lazy update from make's change records.

#include "eval/network_acc.h"

#include <cstdlib>
#include <cstring>

#include "board/board_change.h"
#include "board/piece.h"
#include "board/square.h"
#include "eval/network_kernel.h"

namespace {

const int RingMask = BoardChangeRing - 1;

// The tag of each accumulator: the position key it holds the sums of, 0 for none.
uint64 AccKey[ThreadMax][BoardChangeRing];
// The accumulators: [thread][ply & RingMask][perspective][H], 64-byte aligned.
sint16* AccMemory = nullptr;
int AccHidden = 0;

inline sint16* acc_slot(int thread, int ply) {
    return AccMemory + (size_t(thread) * BoardChangeRing + size_t(ply & RingMask)) * 2 * size_t(AccHidden);
}

// The key of the position at `ply` on the board's line: the current key at the current
// ply, the key make pushed for each earlier one.
inline uint64 key_at(const board_t* board, int ply) {
    return ply == board->key_stack_size ? board->position_key : board->key_stack[ply];
}

// dst = src with one move's changes, both perspectives. Lifted men first, then the men
// put down (the order does not matter to the wrapping sums; it keeps every partial sum
// within the men of one position).
void acc_apply(sint16* dst, const sint16* src, const board_change_t* change) {
    const network_t* net = Network;
    const int hidden = net->hidden;
    for (int persp = 0; persp < 2; persp++) {
        int adds[BoardChangeMax], subs[BoardChangeMax];
        int add_count = 0, sub_count = 0;
        for (int i = 0; i < change->count; i++) {
            const int piece = change->piece[i];
            if (change->from[i] != BoardChangeNone) subs[sub_count++] = network_feature(persp, piece, change->from[i]);
            if (change->to[i] != BoardChangeNone) adds[add_count++] = network_feature(persp, piece, change->to[i]);
        }
        network_kernel_apply(dst + persp * hidden, src + persp * hidden, net, adds, add_count, subs, sub_count);
    }
}

}  // namespace

void network_acc_clear() { memset(AccKey, 0, sizeof(AccKey)); }

void network_acc_resize(int hidden) {
    network_acc_clear();
    if (hidden == AccHidden && AccMemory != nullptr) return;
    free(AccMemory);
    const size_t bytes = size_t(ThreadMax) * BoardChangeRing * 2 * size_t(hidden) * sizeof(sint16);
    AccMemory = static_cast<sint16*>(aligned_alloc(64, bytes));
    if (AccMemory == nullptr) my_fatal("network_acc_resize(): out of memory\n");
    AccHidden = hidden;
}

void network_acc_refresh(const board_t* board, sint16* acc) {
    const network_t* net = Network;
    int features[2][32];
    int count = 0;
    for (uint64 men = board->occupied; men != 0; men &= men - 1) {
        const int square64 = __builtin_ctzll(men);
        const int piece12 = PieceTo12[board->squares[square_from_64(square64)]];
        features[White][count] = network_feature(White, piece12, square64);
        features[Black][count] = network_feature(Black, piece12, square64);
        count++;
    }
    for (int persp = 0; persp < 2; persp++) {
        network_kernel_apply(acc + persp * net->hidden, net->b1, net, features[persp], count, nullptr, 0);
    }
}

const sint16* network_acc_current(const board_t* board, int thread) {
    ASSERT(thread >= 0 && thread < ThreadMax);
    uint64* tags = AccKey[thread];
    const int ply = board->key_stack_size;
    if (tags[ply & RingMask] == board->position_key) return acc_slot(thread, ply);

    // 1. Back over the change records to the nearest ply whose accumulator is known.
    int known = -1;
    for (int k = ply; k > 0 && ply - k < BoardChangeRing - 1; k--) {
        const board_change_t* change = &board->changes[k & RingMask];
        const uint64 before = board->key_stack[k - 1];
        if (before == 0 || change->key_before != before || change->key_after != key_at(board, k)) break;
        if (tags[(k - 1) & RingMask] == before) {
            known = k - 1;
            break;
        }
    }

    // 2. None: the sums afresh from the men.
    if (known < 0) {
        sint16* acc = acc_slot(thread, ply);
        network_acc_refresh(board, acc);
        tags[ply & RingMask] = board->position_key;
        return acc;
    }

    // 3. Forward again, one accumulator per ply that changed a man.
    const sint16* src = acc_slot(thread, known);
    for (int k = known + 1; k <= ply; k++) {
        const board_change_t* change = &board->changes[k & RingMask];
        if (change->count == 0) continue;  // a null move: the parent's sums are this ply's
        sint16* dst = acc_slot(thread, k);
        acc_apply(dst, src, change);
        tags[k & RingMask] = change->key_after;
        src = dst;
    }
    return src;
}

int network_evaluate(const board_t* board, int thread) {
    const sint16* acc = network_acc_current(board, thread);
    const int hidden = Network->hidden;
    const int us = board->side_to_move;
    return network_kernel_output(Network, acc + us * hidden, acc + (us ^ 1) * hidden);
}
