// Attack tables and attack tests.

#include "board/attack.h"

#include "board/piece.h"

int DeltaIncLine[DeltaNb];
int DeltaIncAll[DeltaNb];
int DeltaMask[DeltaNb];
int IncMask[35];
uint64 LineRay[64][8];
int LineDir[35];
uint64 KnightReach[64];
uint64 KingReach[64];

// King-area test tables: per kind (knight 0, bishop 1, rook 2, queen 3) and delta
// index king - piece + 119, up to two vectors ended by 0.
static int KingZoneKind[PieceNb];
static int KingZoneCount[4][256];
static int KingZoneVector[4][256][4];
// For the sliders, the queen direction (QueenInc index) of each vector, ended by -1; and
// the squares within two king steps of each square.
static int KingZoneDir[4][256][3];
uint64 KingNear2[64];
uint64 KingZoneLines[4][DeltaNb];

static void king_zone_add(int kind, int index, int vector) {
    int* list = KingZoneVector[kind][index];
    int count = KingZoneCount[kind][index];
    for (int i = 0; i < count; i++) {
        if (list[i] == vector) return;
    }
    if (count >= 2) return;
    list[count] = vector;
    KingZoneCount[kind][index] = count + 1;
}

static void king_zone_init() {
    static const int* const KindInc[4] = {KnightInc, BishopInc, RookInc, QueenInc};
    for (int p = 0; p < PieceNb; p++) KingZoneKind[p] = -1;
    KingZoneKind[WhiteKnight] = KingZoneKind[BlackKnight] = 0;
    KingZoneKind[WhiteBishop] = KingZoneKind[BlackBishop] = 1;
    KingZoneKind[WhiteRook] = KingZoneKind[BlackRook] = 2;
    KingZoneKind[WhiteQueen] = KingZoneKind[BlackQueen] = 3;
    for (int kind = 0; kind < 4; kind++) {
        for (int i = 0; i < 256; i++) {
            KingZoneCount[kind][i] = 0;
            for (int j = 0; j < 4; j++) KingZoneVector[kind][i][j] = 0;
        }
    }
    for (int a64 = 0; a64 < 64; a64++) {
        int king = SquareFrom64[a64];
        for (int b64 = 0; b64 < 64; b64++) {
            int from = SquareFrom64[b64];
            int index = king - from + DeltaOffset;
            for (int kind = 0; kind < 4; kind++) {
                for (const int* inc = KindInc[kind]; *inc != 0; inc++) {
                    int d = *inc;
                    if (kind == 0) {
                        if (square_is_ok(from + d) && distance(king, from + d) == 1) king_zone_add(kind, index, d);
                        continue;
                    }
                    for (int sq = from + d; square_is_ok(sq); sq += d) {
                        if (distance(king, sq) == 1) {
                            king_zone_add(kind, index, sq - from);
                            break;
                        }
                    }
                }
            }
        }
    }
    for (int kind = 0; kind < 4; kind++) {
        for (int i = 0; i < 256; i++) {
            int n = 0;
            for (const int* v = KingZoneVector[kind][i]; *v != 0; v++) {
                if (kind != 0) KingZoneDir[kind][i][n++] = LineDir[DeltaIncLine[*v + DeltaOffset] + 17];
            }
            KingZoneDir[kind][i][n] = -1;
        }
    }
    for (int a64 = 0; a64 < 64; a64++) {
        KingNear2[a64] = 0;
        for (int b64 = 0; b64 < 64; b64++) {
            if (distance(SquareFrom64[a64], SquareFrom64[b64]) <= 2) KingNear2[a64] |= uint64(1) << b64;
        }
    }
    // The listed directions as squares (KingZoneLines), drawn around a king on d4: from a
    // slider standing where the delta puts it, each listed direction's empty-board line cut
    // to the squares within two steps of the king. The drawing works with file and rank
    // differences, not with the board, so it also holds the squares of lines that would
    // leave the board with the king on d4 (the slider itself may then be off it); moved to
    // a real king, such squares are on the board exactly where the real line runs. The
    // queen's lines go in two drawings, the diagonal and the straight ones, so that a queen
    // needs the reach of only the lines it has there.
    for (int table = 0; table < 4; table++) {
        for (int i = 0; i < DeltaNb; i++) KingZoneLines[table][i] = 0;
    }
    for (int a64 = 0; a64 < 64; a64++) {
        for (int b64 = 0; b64 < 64; b64++) {
            const int index = SquareFrom64[a64] - SquareFrom64[b64] + DeltaOffset;
            // The slider's file and rank relative to the king.
            const int fx = (b64 & 7) - (a64 & 7), fy = (b64 >> 3) - (a64 >> 3);
            for (int kind = 1; kind < 4; kind++) {
                for (const int* d = KingZoneDir[kind][index]; *d >= 0; d++) {
                    const int inc = QueenInc[*d];
                    const int ux = ((inc + 17) & 15) - 1, uy = ((inc + 17) >> 4) - 1;
                    const bool diagonal = ux != 0 && uy != 0;
                    const int table = kind == 1   ? KingZoneBishop
                                      : kind == 2 ? KingZoneRook
                                      : diagonal  ? KingZoneQueenDiagonal
                                                  : KingZoneQueenStraight;
                    for (int k = 1; k < 8; k++) {
                        const int x = fx + k * ux, y = fy + k * uy;
                        if (x >= -2 && x <= 2 && y >= -2 && y <= 2) {
                            KingZoneLines[table][index] |= uint64(1) << (KingZoneCentre64 + x + 8 * y);
                        }
                    }
                }
            }
        }
    }
}

void attack_init() {
    for (int i = 0; i < DeltaNb; i++) DeltaIncLine[i] = DeltaIncAll[i] = DeltaMask[i] = 0;
    for (int i = 0; i < 35; i++) IncMask[i] = 0;

    DeltaMask[DeltaOffset - 17] |= BlackPawnBit;
    DeltaMask[DeltaOffset - 15] |= BlackPawnBit;
    DeltaMask[DeltaOffset + 15] |= WhitePawnBit;
    DeltaMask[DeltaOffset + 17] |= WhitePawnBit;

    for (const int* inc = KnightInc; *inc != 0; inc++) {
        DeltaIncAll[DeltaOffset + *inc] = *inc;
        DeltaMask[DeltaOffset + *inc] |= KnightBit;
    }
    for (const int* inc = BishopInc; *inc != 0; inc++) {
        IncMask[*inc + 17] |= BishopBit;
        for (int k = 1; k <= 7; k++) {
            DeltaIncLine[DeltaOffset + k * *inc] = *inc;
            DeltaIncAll[DeltaOffset + k * *inc] = *inc;
            DeltaMask[DeltaOffset + k * *inc] |= BishopBit;
        }
    }
    for (const int* inc = RookInc; *inc != 0; inc++) {
        IncMask[*inc + 17] |= RookBit;
        for (int k = 1; k <= 7; k++) {
            DeltaIncLine[DeltaOffset + k * *inc] = *inc;
            DeltaIncAll[DeltaOffset + k * *inc] = *inc;
            DeltaMask[DeltaOffset + k * *inc] |= RookBit;
        }
    }
    for (const int* inc = KingInc; *inc != 0; inc++) DeltaMask[DeltaOffset + *inc] |= KingBit;

    for (int i = 0; i < 35; i++) LineDir[i] = 0;
    for (int d = 0; d < 8; d++) {
        LineDir[QueenInc[d] + 17] = d;
        for (int s64 = 0; s64 < 64; s64++) {
            uint64 ray = 0;
            for (int sq = SquareFrom64[s64] + QueenInc[d]; square_is_ok(sq); sq += QueenInc[d]) {
                ray |= uint64(1) << square_to_64(sq);
            }
            LineRay[s64][d] = ray;
        }
    }

    for (int s64 = 0; s64 < 64; s64++) {
        uint64 knight = 0, king = 0;
        for (const int* inc = KnightInc; *inc != 0; inc++) {
            const int to = SquareFrom64[s64] + *inc;
            if (square_is_ok(to)) knight |= uint64(1) << square_to_64(to);
        }
        for (const int* inc = KingInc; *inc != 0; inc++) {
            const int to = SquareFrom64[s64] + *inc;
            if (square_is_ok(to)) king |= uint64(1) << square_to_64(to);
        }
        KnightReach[s64] = knight;
        KingReach[s64] = king;
    }

    king_zone_init();
    reach_init();
}

bool is_attacked(const board_t* board, int to, int colour) {
    int inc = PawnMoveInc[colour];
    int pawn = PawnMake[colour];
    if (board->squares[to - inc + 1] == pawn || board->squares[to - inc - 1] == pawn) return true;

    for (const int* list = board->piece_list[colour]; *list != NoSquare; list++) {
        int from = *list;
        int delta = to - from;
        if ((board->squares[from] & DeltaMask[delta + DeltaOffset]) == 0) continue;
        // A walk, not line_between_empty: most calls test the squares next to a king,
        // where the few steps cost less than the set lookups (7% of a perft).
        int step = DeltaIncAll[delta + DeltaOffset];
        int sq = from + step;
        while (sq != to && board->squares[sq] == Empty) sq += step;
        if (sq == to) return true;
    }
    return false;
}

bool line_is_empty(const board_t* board, int from, int to) {
    ASSERT(DeltaIncAll[to - from + DeltaOffset] != 0);
    int step = DeltaIncLine[to - from + DeltaOffset];  // 0 for a knight's jump
    return step == 0 || line_between_empty(board->occupied, from, to, step);
}

bool is_pinned(const board_t* board, int square, int colour) {
    int king = king_square(board, colour);
    int inc = DeltaIncLine[king - square + DeltaOffset];
    if (inc == 0) return false;
    int sq = square + inc;
    while (board->squares[sq] == Empty) sq += inc;
    if (sq != king) return false;
    sq = square - inc;
    while (board->squares[sq] == Empty) sq -= inc;
    int piece = board->squares[sq];
    return (piece & colour_flag(colour_opp(colour))) != 0 && (piece & IncMask[inc + 17]) != 0;
}

void attack_set(attack_t* attack, const board_t* board) {
    int me = board->side_to_move;
    int opp = colour_opp(me);
    int king = king_square(board, me);
    int count = 0;

    int inc = PawnMoveInc[opp];
    int pawn = PawnMake[opp];
    if (board->squares[king + 1 - inc] == pawn) {
        attack->checker_square[count] = king + 1 - inc;
        attack->checker_inc[count] = 0;
        count++;
    }
    if (board->squares[king - 1 - inc] == pawn) {
        attack->checker_square[count] = king - 1 - inc;
        attack->checker_inc[count] = 0;
        count++;
    }

    // The opponent's king (index 0) never gives check.
    for (const int* list = board->piece_list[opp] + 1; *list != NoSquare; list++) {
        int from = *list;
        int piece = board->squares[from];
        int delta = king - from;
        if ((piece & DeltaMask[delta + DeltaOffset]) == 0) continue;
        int step = 0;
        if ((piece & QueenFlags) != 0) {
            step = DeltaIncLine[delta + DeltaOffset];
            int sq = from + step;
            while (board->squares[sq] == Empty) sq += step;
            if (sq != king) continue;
        }
        ASSERT(count < 2);
        attack->checker_square[count] = from;
        attack->checker_inc[count] = -step;
        count++;
    }

    attack->checker_count = count;
    attack->checker_square[count] = 0;
    attack->checker_inc[count] = 0;
}

bool attack_is_ok(const attack_t* attack) {
    if (attack == nullptr) return false;
    if (attack->checker_count < 0 || attack->checker_count > 2) return false;
    for (int i = 0; i < attack->checker_count; i++) {
        if (!square_is_ok(attack->checker_square[i])) return false;
        if (attack->checker_inc[i] != 0 && !inc_is_ok(attack->checker_inc[i])) return false;
    }
    return attack->checker_square[attack->checker_count] == 0 && attack->checker_inc[attack->checker_count] == 0;
}

bool piece_attack_king(const board_t* board, int piece, int from, int king_sq) {
    int kind = KingZoneKind[piece];
    ASSERT(kind >= 0);
    const int* vectors = KingZoneVector[kind][king_sq - from + DeltaOffset];
    if (kind == 0) {
        for (; *vectors != 0; vectors++) {
            if (square_is_ok(from + *vectors)) return true;
        }
        return false;
    }
    // A slider bears on the king when a line of its vectors reaches, up to and including
    // the first man, a square within two steps of the king: the walk along the line is
    // one occupied-set look-up (line_reach).
    const uint64 near = KingNear2[square_to_64(king_sq)];
    const int from64 = square_to_64(from);
    for (const int* d = KingZoneDir[kind][king_sq - from + DeltaOffset]; *d >= 0; d++) {
        if ((line_reach(board->occupied, from64, *d) & near) != 0) return true;
    }
    return false;
}
