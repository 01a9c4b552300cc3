// The squares a bishop or a rook reaches from a 64-index (a1 = 0 .. h8 = 63) through the
// board's occupied set: along each of its lines, the empty squares up to the first man,
// that man's square included, or every square to the edge. The slider's own square is
// never in the set, and whether it is occupied does not matter.
//   bishop_reach(occupied, from64), rook_reach(occupied, from64): 64-square sets;
//   reach_init(): builds the tables once at start-up (attack_init calls it).
//
// Each line is answered whole by one table look-up instead of a first-man search per
// direction. A multiplication gathers the men on the line into adjacent bits, one per
// place along it (the first place needs none: it is reached or not by what stands
// before it), and those bits with the slider's place index a table of the places
// reached, which go back onto the line's squares by a shift (rank), a multiplication
// and the line's mask (diagonals) or a second look-up (file). No population-count or
// bit-extract instruction is needed (the portable build has neither), and the tables
// come to 4 KB: the evaluation calls these between long stretches of search, and every
// cache line of table it needs is a first-level miss waiting to happen. (A 4 KB table of
// whole file reaches by rank and men, tried, missed more for no fewer instructions.)
#pragma once

#include "board/square.h"
#include "system/util.h"

// LinePlaces[p][m]: the places (bits of a byte) a slider on place p (0 .. 7) of a line of
// eight squares reaches, with the men of m on places 1 .. 7 (bit k for place k + 1; the
// last place never changes the answer, but indexing by it spares a mask). A rank's or a
// diagonal's places are its files, a file's places its ranks.
alignas(64) extern uint8 LinePlaces[8][128];
// The diagonal (a1-h8 direction) and the antidiagonal (h1-a8 direction) through a square,
// the square included; side by side, so that a bishop's two lines come in one cache line.
struct diagonals_t {
    uint64 diagonal;
    uint64 antidiagonal;
};
alignas(64) extern diagonals_t Diagonals[64];
// PlacesOnAFile[b]: the squares of the a-file whose ranks are the bits of b.
alignas(64) extern uint64 PlacesOnAFile[256];

namespace reach_detail {

// Gathers an a-file set's rank r bit (bit 8r) into bit 56 + r: the sum of 2^(56 - 7j)
// for j = 0 .. 7 puts that bit's copies at 8r + 56 - 7j, of which only j = r lands in the
// top byte; and no two copies of a-file bits share a bit (8 dr = 7 dj has no other
// solution in range), so the product has no carries to spoil it.
inline constexpr uint64 file_gather() {
    uint64 gather = 0;
    for (int j = 0; j < 8; j++) gather |= uint64(1) << (56 - 7 * j);
    return gather;
}
inline constexpr uint64 FileGather = file_gather();

// The men on a rank or diagonal as the index of LinePlaces. Multiplying by the a-file
// adds copies of each square 8k bits up; the copy of the square on file f that lands in
// the top byte is at bit 56 + f, and as the line has one square per file no two copies
// share a bit, so there are no carries. The shift drops place 0.
inline int line_index(uint64 men_on_line) { return int((men_on_line * SetFileA) >> 57); }

}  // namespace reach_detail

void reach_init();

inline uint64 bishop_reach(uint64 occupied, int from64) {
    using namespace reach_detail;
    const uint8* places = LinePlaces[from64 & 7];
    const uint64 diagonal = Diagonals[from64].diagonal, antidiagonal = Diagonals[from64].antidiagonal;
    // The places reached, copied into every rank, keep the one square per file on the line.
    return ((places[line_index(occupied & diagonal)] * SetFileA) & diagonal) |
           ((places[line_index(occupied & antidiagonal)] * SetFileA) & antidiagonal);
}

inline uint64 rook_reach(uint64 occupied, int from64) {
    using namespace reach_detail;
    const int file = from64 & 7, rank_shift = from64 & 56;
    // The rank's squares are adjacent bits already: shifted down, the table's byte back up.
    const uint64 rank = uint64(LinePlaces[file][(occupied >> (rank_shift + 1)) & 127]) << rank_shift;
    // The file: moved onto the a-file, its ranks gathered into the top byte, and the ranks
    // reached put back on the a-file and moved over to the slider's file.
    const int file_men = int((((occupied >> file) & SetFileA) * FileGather) >> 57);
    return rank | (PlacesOnAFile[LinePlaces[from64 >> 3][file_men]] << file);
}
