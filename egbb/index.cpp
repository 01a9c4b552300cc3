// Materials, symmetries and the index of a position.

#include "index.h"

#include <cstring>

// Everything index_place and index_position look up, built once.
struct index_tables_t {
    table_shape_t shape[TableCount];
    int8_t table_of[6][6][2];    // slot kinds and second colour -> table id, -1 none
    int16_t pair_plain[64][64];  // king squares -> king pair without pawns, -1 none
    int16_t pair_pawns[64][64];  // king squares -> king pair with pawns, -1 none
    int8_t plain_king[KingPairsPlain][2];
    int8_t pawns_king[KingPairsPawns][2];
    uint8_t image[8][64];   // square under each mirror: bit 1 files, bit 2 ranks, bit 4 diagonal
    uint8_t to_corner[64];  // mirror taking a White king into a1-d1-d4 (files, ranks, diagonal)
};

static const char KindLetter[6] = {'k', 'q', 'r', 'b', 'n', 'p'};

// Adds the table with these slots to the list.
static void add_shape(index_tables_t* t, int* count, int kind1, int kind2, int colour2) {
    table_shape_t* s = &t->shape[*count];
    memset(s, 0, sizeof(*s));
    s->kind[0] = kind1;
    s->kind[1] = kind2;
    s->colour2 = colour2;
    s->pawns = (kind1 == KindPawn) + (kind2 == KindPawn);
    s->king_pairs = s->pawns > 0 ? KingPairsPawns : KingPairsPlain;
    s->range[0] = kind1 == KindPawn ? 48 : 64;
    s->range[1] = kind2 == KindPawn ? 48 : 64;
    s->per_side = (uint64_t)s->king_pairs * s->range[0] * s->range[1];
    int n = 0;
    s->name[n++] = 'k';
    s->name[n++] = KindLetter[kind1];
    if (colour2 == ColourBlack) s->name[n++] = 'k';
    s->name[n++] = KindLetter[kind2];
    if (colour2 == ColourWhite) s->name[n++] = 'k';
    s->name[n] = '\0';
    t->table_of[kind1][kind2][colour2] = (int8_t)*count;
    (*count)++;
}

// The tables in build order: no pawns, then one pawn, then two (a promotion removes a pawn).
static void build_shapes(index_tables_t* t) {
    memset(t->table_of, -1, sizeof(t->table_of));
    int count = 0;
    for (int pawns = 0; pawns <= 2; pawns++) {
        for (int colour2 = ColourWhite; colour2 <= ColourBlack; colour2++) {
            for (int a = KindQueen; a <= KindPawn; a++) {
                for (int b = a; b <= KindPawn; b++) {
                    if ((a == KindPawn) + (b == KindPawn) == pawns) add_shape(t, &count, a, b, colour2);
                }
            }
        }
    }
}

// King pairs: apart by two squares or more; without pawns the White king in a1-d1-d4 and,
// on the diagonal, the Black king on or below it; with pawns the White king on files a-d.
static void build_king_pairs(index_tables_t* t) {
    int plain = 0, pawns = 0;
    for (int wk = 0; wk < 64; wk++) {
        for (int bk = 0; bk < 64; bk++) {
            t->pair_plain[wk][bk] = -1;
            t->pair_pawns[wk][bk] = -1;
            if (square_distance(wk, bk) < 2) continue;
            int wf = wk & 7, wr = wk >> 3, bf = bk & 7, br = bk >> 3;
            if (wf <= 3) {
                t->pawns_king[pawns][0] = (int8_t)wk;
                t->pawns_king[pawns][1] = (int8_t)bk;
                t->pair_pawns[wk][bk] = (int16_t)pawns++;
            }
            if (wf <= 3 && wr <= wf && (wr != wf || br <= bf)) {
                t->plain_king[plain][0] = (int8_t)wk;
                t->plain_king[plain][1] = (int8_t)bk;
                t->pair_plain[wk][bk] = (int16_t)plain++;
            }
        }
    }
}

// Mirrors of a square: files (a <-> h), ranks (1 <-> 8), and the a1-h8 diagonal.
static inline int flip_file(int square) { return square ^ 7; }
static inline int flip_rank(int square) { return square ^ 56; }
static inline int flip_diagonal(int square) { return ((square & 7) << 3) | (square >> 3); }
// Rank above file: the square is above the a1-h8 diagonal.
static inline bool above_diagonal(int square) { return (square >> 3) > (square & 7); }
static inline bool on_diagonal(int square) { return (square >> 3) == (square & 7); }

// The eight mirror images of every square, and the mirror that brings a king to a1-d1-d4.
static void build_mirrors(index_tables_t* t) {
    for (int m = 0; m < 8; m++) {
        for (int square = 0; square < 64; square++) {
            int s = square;
            if (m & 1) s = flip_file(s);
            if (m & 2) s = flip_rank(s);
            if (m & 4) s = flip_diagonal(s);
            t->image[m][square] = (uint8_t)s;
        }
    }
    for (int square = 0; square < 64; square++) {
        int m = ((square & 7) > 3 ? 1 : 0) | ((square >> 3) > 3 ? 2 : 0);
        if (above_diagonal(t->image[m][square])) m |= 4;
        t->to_corner[square] = (uint8_t)m;
    }
}

// Builds every table of the record, once.
static const index_tables_t* build_index_tables() {
    static index_tables_t t;
    build_shapes(&t);
    build_king_pairs(&t);
    build_mirrors(&t);
    return &t;
}
// The tables, built on first use (thread-safe: a function-local static).
static const index_tables_t* index_tables() {
    static const index_tables_t* built = build_index_tables();
    return built;
}
// Also built while the program or library starts, so hot loops need no first-use check.
static const index_tables_t* const IndexTables = index_tables();

const table_shape_t* table_shape(int id) {
    if (id < 0 || id >= TableCount) return nullptr;
    return &index_tables()->shape[id];
}

int table_find(const char name[]) {
    for (int id = 0; id < TableCount; id++) {
        if (strcmp(index_tables()->shape[id].name, name) == 0) return id;
    }
    return -1;
}

uint64_t index_inside(int table, const int squares[4]) {
    const index_tables_t* t = IndexTables;
    const table_shape_t* shape = &t->shape[table];
    int pair, mirror;
    if (shape->pawns == 0) {
        mirror = t->to_corner[squares[0]];
        if (on_diagonal(t->image[mirror][squares[0]])) {
            // The king stays on the diagonal either way: the first man off it decides.
            for (int i = 1; i < 4; i++) {
                int s = t->image[mirror][squares[i]];
                if (on_diagonal(s)) continue;
                if (above_diagonal(s)) mirror ^= 4;
                break;
            }
        }
        pair = t->pair_plain[t->image[mirror][squares[0]]][t->image[mirror][squares[1]]];
    } else {
        mirror = (squares[0] & 7) > 3 ? 1 : 0;
        pair = t->pair_pawns[t->image[mirror][squares[0]]][t->image[mirror][squares[1]]];
    }
    if (pair < 0) return IndexNone;
    int man1 = t->image[mirror][squares[2]];
    int man2 = t->image[mirror][squares[3]];
    if (shape->kind[0] == KindPawn) man1 -= 8;
    if (shape->kind[1] == KindPawn) man2 -= 8;
    if (man1 < 0 || man1 >= shape->range[0] || man2 < 0 || man2 >= shape->range[1]) return IndexNone;
    return ((uint64_t)pair * shape->range[0] + man1) * shape->range[1] + man2;
}

place_t index_place(const men_t* men) {
    const index_tables_t* t = IndexTables;
    place_t place = {-1, 0, 0};
    if (men->count != 4) return place;
    const man_t* a = &men->man[2];
    const man_t* b = &men->man[3];
    int white_men = (a->colour == ColourWhite) + (b->colour == ColourWhite);
    bool swap = white_men == 0;
    if (white_men == 1) {
        const man_t* white = a->colour == ColourWhite ? a : b;
        const man_t* black = a->colour == ColourWhite ? b : a;
        swap = white->kind > black->kind;
    }
    // After a colour swap the kings trade places and every square mirrors top to bottom.
    int sq[4], kind[2], colour[2];
    int side = men->side;
    if (swap) {
        sq[0] = flip_rank(men->man[1].square);
        sq[1] = flip_rank(men->man[0].square);
        side ^= 1;
    } else {
        sq[0] = men->man[0].square;
        sq[1] = men->man[1].square;
    }
    for (int i = 0; i < 2; i++) {
        const man_t* m = &men->man[2 + i];
        sq[2 + i] = swap ? flip_rank(m->square) : m->square;
        kind[i] = m->kind;
        colour[i] = swap ? m->colour ^ 1 : m->colour;
    }
    // Slot 1 is White's man; of two White men the stronger kind (the first when equal).
    bool exchange = colour[0] != ColourWhite || (colour[1] == ColourWhite && kind[1] < kind[0]);
    if (exchange) {
        int s = sq[2], k = kind[0], c = colour[0];
        sq[2] = sq[3];
        kind[0] = kind[1];
        colour[0] = colour[1];
        sq[3] = s;
        kind[1] = k;
        colour[1] = c;
    }
    if (kind[0] < KindQueen || kind[0] > KindPawn || kind[1] < KindQueen || kind[1] > KindPawn) return place;
    int table = t->table_of[kind[0]][kind[1]][colour[1]];
    if (table < 0) return place;

    uint64_t index = index_inside(table, sq);
    if (index == IndexNone) return place;
    place.table = table;
    place.side = side;
    place.index = index;
    return place;
}

// Takes the last digit of an index in base `range` (64 or 48) off the index; the two
// constant divisors let the compiler avoid a division instruction.
static inline int take_digit(uint64_t* index, int range) {
    int digit;
    if (range == 64) {
        digit = (int)(*index & 63);
        *index >>= 6;
    } else {
        digit = (int)(*index % 48);
        *index /= 48;
    }
    return digit;
}

bool index_position(int table, int side, uint64_t index, men_t* men) {
    const index_tables_t* t = IndexTables;
    const table_shape_t* shape = &t->shape[table];
    int man2 = take_digit(&index, shape->range[1]);
    int man1 = take_digit(&index, shape->range[0]);
    bool in_range = index < (uint64_t)shape->king_pairs;
    int pair = in_range ? (int)index : 0;
    const int8_t* kings = shape->pawns > 0 ? t->pawns_king[pair] : t->plain_king[pair];
    men->count = 4;
    men->side = side;
    men->man[0] = {kings[0], KindKing, ColourWhite};
    men->man[1] = {kings[1], KindKing, ColourBlack};
    men->man[2] = {(int8_t)(shape->kind[0] == KindPawn ? man1 + 8 : man1), (int8_t)shape->kind[0], ColourWhite};
    men->man[3] = {(int8_t)(shape->kind[1] == KindPawn ? man2 + 8 : man2), (int8_t)shape->kind[1],
                   (int8_t)shape->colour2};
    return in_range && men_is_placed(men);
}

bool index_is_canonical(int table, int side, uint64_t index) {
    men_t men;
    if (!index_position(table, side, index, &men)) return true;  // no position: nothing mirrored
    place_t place = index_place(&men);
    return place.table == table && place.side == side && place.index == index;
}
