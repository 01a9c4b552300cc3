// Move and un-move generation on the small board.
//
// Legality is decided without playing most moves: the king may go to a square the enemy
// does not attack (with the king itself off the board, so it cannot hide behind its own
// square); any other man may move freely when its king is not in check and the man shields
// no line from an enemy slider to it. Only evasions and those shielding men are played and
// tested in full.

#include "moves.h"

// Built while the program or library starts, so hot loops need no first-use check.
static const geometry_t* const Geometry = geometry();

// The squares a man attacks on the board occupied as `occupied` (sliders stop at the first
// man in each direction, which they attack).
static uint64_t attack_set(const man_t& m, uint64_t occupied) {
    const geometry_t* g = Geometry;
    switch (m.kind) {
    case KindKing: return g->king[m.square];
    case KindKnight: return g->knight[m.square];
    case KindPawn: return g->pawn_attack[m.colour][m.square];
    default: break;
    }
    uint64_t set = 0;
    int first = m.kind == KindBishop ? 4 : 0;
    int last = m.kind == KindRook ? 4 : 8;
    for (int d = first; d < last; d++) {
        uint64_t ray = g->ray_mask[m.square][d];
        uint64_t blockers = ray & occupied;
        if (blockers != 0) {
            // The nearest man: the lowest square on a rising ray, the highest on a falling one.
            int nearest = (d & 1) == 0 ? __builtin_ctzll(blockers) : 63 - __builtin_clzll(blockers);
            ray &= ~g->ray_mask[nearest][d];
        }
        set |= ray;
    }
    return set;
}

// The men of `colour` that stand alone between the king of `colour` and an enemy queen,
// rook or bishop on its line (for the moves: the mover's pinned men; for the un-moves,
// seen from the other side: the men whose leaving opens a line of theirs to the king).
static uint64_t alone_between(const men_t* men, int king_colour, int slider_colour, uint64_t occupied) {
    const geometry_t* g = Geometry;
    int king = men->man[king_colour].square;
    uint64_t found = 0;
    for (int i = 2; i < men->count; i++) {
        const man_t& m = men->man[i];
        if (m.colour != slider_colour) continue;
        int line = g->line[king][m.square];
        bool slides = (line == 1 && (m.kind == KindQueen || m.kind == KindRook)) ||
                      (line == 2 && (m.kind == KindQueen || m.kind == KindBishop));
        if (!slides) continue;
        uint64_t between = g->between[king][m.square] & occupied;
        if (between != 0 && (between & (between - 1)) == 0) found |= between;  // exactly one man
    }
    return found;
}

// Where the moves go while they are generated, and what decides their legality.
struct move_list_t {
    const men_t* men;
    move_t* moves;
    int n;
    bool in_check;    // the side to move is in check
    uint64_t pinned;  // the mover's men that alone shield its king from an enemy slider
    uint64_t danger;  // squares the enemy attacks with the mover's king off the board
    uint64_t occupied;
};

// Appends a move if it leaves the mover's king unattacked.
static inline __attribute__((always_inline)) void add_move(move_list_t* list, int man, int to, int promote,
                                                           int captured) {
    const men_t* men = list->men;
    const man_t& m = men->man[man];
    move_t move = {(int8_t)man, (int8_t)to, (int8_t)promote, (int8_t)captured};
    if (m.kind == KindKing) {
        if ((list->danger >> to) & 1) return;
    } else if (list->in_check || ((list->pinned >> m.square) & 1) != 0) {
        // The enemy's men other than its king (which cannot reach this king) and the one
        // captured, on the board after the move.
        const geometry_t* g = Geometry;
        int king = men->man[men->side].square;
        uint64_t occupied = (list->occupied & ~((uint64_t)1 << m.square)) | ((uint64_t)1 << to);
        for (int j = 2; j < men->count; j++) {
            const man_t& e = men->man[j];
            if (e.colour == men->side || j == captured) continue;
            if (man_attacks(g, e.kind, e.colour, e.square, king, occupied)) return;
        }
    }
    list->moves[list->n++] = move;
}

// Appends a pawn move, as four promotions when it reaches the last rank.
static void add_pawn_move(move_list_t* list, int man, int to, int captured) {
    if (to < 8 || to >= 56) {
        for (int kind = KindQueen; kind <= KindKnight; kind++) add_move(list, man, to, kind, captured);
    } else {
        add_move(list, man, to, 0, captured);
    }
}

int men_moves(const men_t* men, move_t moves[]) {
    const geometry_t* g = Geometry;
    int side = men->side;
    uint64_t occupied = men_occupied(men);
    move_list_t list = {men, moves, 0, false, 0, 0, occupied};
    uint64_t own = 0, enemy = 0;
    int king = men->man[side].square;
    uint64_t kingless = occupied & ~((uint64_t)1 << king);
    for (int i = 0; i < men->count; i++) {
        const man_t& m = men->man[i];
        if (m.colour == side) {
            own |= (uint64_t)1 << m.square;
            continue;
        }
        enemy |= (uint64_t)1 << m.square;
        uint64_t attacks = attack_set(m, kingless);
        list.danger |= attacks;
        if ((attacks >> king) & 1) list.in_check = true;
    }
    list.pinned = alone_between(men, side, side ^ 1, occupied);

    for (int i = 0; i < men->count; i++) {
        const man_t& m = men->man[i];
        if (m.colour != side) continue;
        int from = m.square;
        if (m.kind == KindPawn) {
            int forward = side == ColourWhite ? 8 : -8;
            int push = from + forward;
            if (((occupied >> push) & 1) == 0) {
                add_pawn_move(&list, i, push, -1);
                int start_rank = side == ColourWhite ? 1 : 6;
                if ((from >> 3) == start_rank && ((occupied >> (push + forward)) & 1) == 0) {
                    add_move(&list, i, push + forward, 0, -1);
                }
            }
            uint64_t targets = g->pawn_attack[side][from] & enemy;
            while (targets != 0) {
                int to = __builtin_ctzll(targets);
                targets &= targets - 1;
                int victim = men_on(men, to);
                if (victim >= 2) add_pawn_move(&list, i, to, victim);  // never the king
            }
            continue;
        }
        uint64_t targets;
        if (m.kind == KindKing || m.kind == KindKnight) {
            targets = (m.kind == KindKing ? g->king[from] : g->knight[from]) & ~own;
        } else {
            targets = attack_set(m, occupied) & ~own;
        }
        while (targets != 0) {
            int to = __builtin_ctzll(targets);
            targets &= targets - 1;
            if (((enemy >> to) & 1) == 0) {
                add_move(&list, i, to, 0, -1);
                continue;
            }
            int victim = men_on(men, to);
            if (victim >= 2) add_move(&list, i, to, 0, victim);  // never the king
        }
    }
    return list.n;
}

int men_count_quiet(const men_t* men, move_t exits[], int* exit_count) {
    const geometry_t* g = Geometry;
    int side = men->side;
    uint64_t occupied = men_occupied(men);
    int king = men->man[side].square;
    uint64_t kingless = occupied & ~((uint64_t)1 << king);
    uint64_t own = 0, enemy = 0, danger = 0;
    for (int i = 0; i < men->count; i++) {
        const man_t& m = men->man[i];
        if (m.colour == side) {
            own |= (uint64_t)1 << m.square;
            continue;
        }
        enemy |= (uint64_t)1 << m.square;
        danger |= attack_set(m, kingless);
    }
    if ((danger >> king) & 1) return -1;                                // in check
    if (alone_between(men, side, side ^ 1, occupied) & own) return -1;  // a pinned man
    int quiet = 0, n = 0;
    for (int i = 0; i < men->count; i++) {
        const man_t& m = men->man[i];
        if (m.colour != side) continue;
        int from = m.square;
        uint64_t captures;
        if (m.kind == KindPawn) {
            int forward = side == ColourWhite ? 8 : -8;
            int push = from + forward;
            bool promotes = push < 8 || push >= 56;
            if (((occupied >> push) & 1) == 0) {
                if (promotes) {
                    for (int kind = KindQueen; kind <= KindKnight; kind++)
                        exits[n++] = {(int8_t)i, (int8_t)push, (int8_t)kind, -1};
                } else {
                    quiet++;
                    int start_rank = side == ColourWhite ? 1 : 6;
                    if ((from >> 3) == start_rank && ((occupied >> (push + forward)) & 1) == 0) quiet++;
                }
            }
            captures = g->pawn_attack[side][from] & enemy;
            while (captures != 0) {
                int to = __builtin_ctzll(captures);
                captures &= captures - 1;
                int victim = men_on(men, to);
                if (victim < 2) continue;  // never the king
                if (promotes) {
                    for (int kind = KindQueen; kind <= KindKnight; kind++)
                        exits[n++] = {(int8_t)i, (int8_t)to, (int8_t)kind, (int8_t)victim};
                } else {
                    exits[n++] = {(int8_t)i, (int8_t)to, 0, (int8_t)victim};
                }
            }
            continue;
        }
        uint64_t targets;
        if (m.kind == KindKing) {
            targets = g->king[from] & ~own & ~danger;
        } else if (m.kind == KindKnight) {
            targets = g->knight[from] & ~own;
        } else {
            targets = attack_set(m, occupied) & ~own;
        }
        quiet += __builtin_popcountll(targets & ~enemy);
        captures = targets & enemy;
        while (captures != 0) {
            int to = __builtin_ctzll(captures);
            captures &= captures - 1;
            int victim = men_on(men, to);
            if (victim >= 2) exits[n++] = {(int8_t)i, (int8_t)to, 0, (int8_t)victim};
        }
    }
    *exit_count = n;
    return quiet;
}

void men_play(const men_t* men, const move_t* move, men_t* after) {
    *after = *men;
    after->man[move->man].square = move->to;
    if (move->promote != 0) after->man[move->man].kind = move->promote;
    if (move->captured >= 0) men_remove(after, move->captured);
    after->side = men->side ^ 1;
}

// Where the un-moves go, and what decides their legality: the position before is legal
// when the king of this position's side to move is not attacked there. With that king out
// of check here, only the man that moved back can attack it (from its old square), or a
// line the man opens by leaving its square here.
struct unmove_list_t {
    const men_t* men;
    unmove_t* unmoves;
    int n;
    bool in_check;     // the side to move here is in check
    uint64_t shields;  // the mover's men that alone block one of its lines to that king
    uint64_t occupied;
};

// Appends man i's move back to `from` if the position before is legal.
static inline __attribute__((always_inline)) void add_unmove(unmove_list_t* list, int i, int from) {
    const men_t* men = list->men;
    const man_t& m = men->man[i];
    int king = men->man[men->side].square;
    if (m.kind == KindKing && square_distance(from, men->man[m.colour ^ 1].square) < 2) return;
    const geometry_t* g = Geometry;
    uint64_t occupied = (list->occupied ^ ((uint64_t)1 << m.square)) | ((uint64_t)1 << from);
    if (man_attacks(g, m.kind, m.colour, from, king, occupied)) return;
    if (list->in_check || ((list->shields >> m.square) & 1) != 0) {
        // The mover's other men (its king cannot reach the enemy king) on the board before.
        for (int j = 2; j < men->count; j++) {
            const man_t& o = men->man[j];
            if (o.colour != m.colour || j == i) continue;
            if (man_attacks(g, o.kind, o.colour, o.square, king, occupied)) return;
        }
    }
    list->unmoves[list->n++] = {(int8_t)i, (int8_t)from};
}

int men_unmoves(const men_t* men, unmove_t unmoves[]) {
    const geometry_t* g = Geometry;
    int mover = men->side ^ 1;
    uint64_t occupied = men_occupied(men);
    unmove_list_t list = {men, unmoves, 0, men_in_check(men), alone_between(men, men->side, mover, occupied), occupied};
    for (int i = 0; i < men->count; i++) {
        const man_t& m = men->man[i];
        if (m.colour != mover) continue;
        int to = m.square;
        if (m.kind == KindPawn) {
            // A pawn came one square back, or two from its start when both were empty;
            // never from rank 1 / 8 (no pawn stands there) and never by promotion.
            int back = mover == ColourWhite ? -8 : 8;
            int from = to + back;
            if (from < 8 || from >= 56 || (occupied >> from) & 1) continue;
            add_unmove(&list, i, from);
            int rank = to >> 3;
            if (rank == (mover == ColourWhite ? 3 : 4) && ((occupied >> (from + back)) & 1) == 0) {
                add_unmove(&list, i, from + back);
            }
            continue;
        }
        uint64_t origins;
        if (m.kind == KindKing || m.kind == KindKnight) {
            origins = (m.kind == KindKing ? g->king[to] : g->knight[to]) & ~occupied;
        } else {
            origins = attack_set(m, occupied) & ~occupied;
        }
        while (origins != 0) {
            int from = __builtin_ctzll(origins);
            origins &= origins - 1;
            add_unmove(&list, i, from);
        }
    }
    return list.n;
}

void men_unplay(const men_t* men, const unmove_t* unmove, men_t* before) {
    *before = *men;
    before->man[unmove->man].square = unmove->from;
    before->side = men->side ^ 1;
}
