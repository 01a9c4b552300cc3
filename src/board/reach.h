// The squares a bishop or a rook reaches from a 64-index (a1 = 0 .. h8 = 63) through the
// board's occupied set: along each of its lines, the empty squares up to the first man,
// that man's square included, or every square to the edge. The slider's own square is
// never in the set, and whether it is occupied does not matter.
//   bishop_reach(occupied, from64), rook_reach(occupied, from64): 64-square sets;
//   reach_init(): builds the tables once at start-up (attack_init calls it).
//
// Each line is answered whole by one table look-up instead of a first-man search per
// direction. One multiplication gathers the men on the line into adjacent bits (the end
// squares need none: they are reached or not by what stands before them), and those bits
// with the slider's place on the line index a table of the places reached. No
// population-count or bit-extract instruction is needed (the portable build has
// neither), and the tables come to 6 KB, small enough to stay in the first-level cache
// beside the evaluation's own; a table per square and occupancy would cost a hundred
// times that and its misses.
#pragma once

#include "system/util.h"

// LinePlaces[p][m]: the places (bits of a byte) a slider on place p (0 .. 7) of a line
// of eight squares reaches, the men of m standing on places 1 .. 7 (bit k for place
// k + 1; the last one never matters, it only lets a diagonal's index skip a mask).
// Ranks and diagonals meet each file once: their places are the files.
extern uint8 LinePlaces[8][128];
// FileReach[r][m]: the squares of the a-file a slider on its rank r reaches, the men of m
// on ranks 2 .. 7 (bit k for rank k + 2, counting the first rank as 1); shifted by the
// file for the others.
extern uint64 FileReach[8][64];
// The diagonal (a1-h8 direction) and the antidiagonal (h1-a8 direction) through a square,
// the square included.
extern uint64 DiagonalLine[64];
extern uint64 AntidiagonalLine[64];

namespace reach_detail {

inline constexpr uint64 AFileSquares = 0x0101010101010101ULL;
inline constexpr uint64 AFileInnerRanks = 0x0001010101010100ULL;  // a2 .. a7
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
// share a bit, so there are no carries. The shift drops the a-file's place 0.
inline int line_index(uint64 men_on_line) { return int((men_on_line * AFileSquares) >> 57); }

}  // namespace reach_detail

void reach_init();

inline uint64 bishop_reach(uint64 occupied, int from64) {
    using namespace reach_detail;
    const uint8* places = LinePlaces[from64 & 7];
    const uint64 diagonal = DiagonalLine[from64], antidiagonal = AntidiagonalLine[from64];
    // The places reached, copied into every rank, keep the one square per file on the line.
    return ((places[line_index(occupied & diagonal)] * AFileSquares) & diagonal) |
           ((places[line_index(occupied & antidiagonal)] * AFileSquares) & antidiagonal);
}

inline uint64 rook_reach(uint64 occupied, int from64) {
    using namespace reach_detail;
    const int file = from64 & 7, rank_shift = from64 & 56;
    // The rank's squares are adjacent bits already: shifted down, the table's byte back up.
    const uint64 rank = uint64(LinePlaces[file][(occupied >> (rank_shift + 1)) & 127]) << rank_shift;
    // The file: moved onto the a-file, its inner ranks gathered into the top byte.
    const int file_men = int((((occupied >> file) & AFileInnerRanks) * FileGather) >> 57);
    return rank | (FileReach[from64 >> 3][file_men] << file);
}
