// board_t: the position record. Besides the square contents it keeps, always up to
// date (set up by board_init_list, maintained by move_do / move_undo):
//   - piece_list[c]: king at index 0, then the other non-pawn pieces by falling
//     PieceOrder (queens, rooks, bishops, knights), ended by 0; pawn_list[c] ended by 0
//     (every entry past the end is 0, so equal positions are equal byte for byte);
//     list_index[s] is the index of the man on s in its list, -1 for no man;
//   - occupied: the squares holding a man as a 64-bit set (bit = 64-index), so that
//     the first man along a line is found without stepping over the empty squares;
//     colour_occupied[c]: the squares of c's men, the same way (the two make occupied);
//     pawn_occupied[c]: the squares of c's pawns, the same way;
//   - piece/pawn/total/type counts, material_sum (ValuePiece, king excluded),
//     pawn_file_bits (per colour and file index 4..11, a rank set relative to the colour),
//     the opening and endgame Pst sums (White-relative) and the three keys;
//   - key_stack: the position key before each move made since loading, preceded by
//     up to KeyStackLoadReserve zero keys (see below).
// At most 16 men, 16 pieces and 8 pawns per colour; the side not to move is not in check,
// and at most two men give check to the side to move (attack_t has room for two).
// A board is about 37 KB (the key stack and the change records) and is owned by one thread at a time.
//
// Key-stack guard: set-up reserves min(halfmove_clock, KeyStackLoadReserve) zero
// keys, enough for the repetition test, which only looks back while the clock is
// below 100 and never past the bottom of the stack. move_do pushes one key per move
// and stops the process (my_fatal) rather than write past the stack. A caller that
// plays a sequence of game moves (the position command) tests board_key_stack_full()
// before each move: it is true once fewer than KeyStackSearchRoom entries remain, room
// that the search (at most 256 plies, null moves included) always needs.
#pragma once

#include "board/board_change.h"
#include "board/colour.h"
#include "board/piece.h"
#include "board/square.h"
#include "system/util.h"

const int KeyStackSize = 4096;
const int KeyStackLoadReserve = 100;  // zero keys reserved at most at set-up
const int KeyStackSearchRoom = 512;   // entries kept free for the search

const int CastleWhiteKing = 1;   // "K"
const int CastleWhiteQueen = 2;  // "Q"
const int CastleBlackKing = 4;   // "k"
const int CastleBlackQueen = 8;  // "q"

// Castling by Chess960 rules (board_t::chess960): the king and its rooks may start on
// any files of their first rank. Each right names its rook in castle_rook; castling
// still takes the king to the g- or c-file and the rook to the f- or d-file. The move
// word of such a castle is written as the king taking its own rook (e1h1, b1a1); in the
// standard game it is the king's two-file step (e1g1), as before.
// The flag bit of a right: 0 White king side .. 3 Black queen side.
inline int castle_bit(int colour, bool king_side) { return 2 * colour + (king_side ? 0 : 1); }

struct board_t {
    int material_sum[ColourNb];
    int squares[SquareNb];
    int list_index[SquareNb];
    int piece_list[ColourNb][32];
    int piece_count[ColourNb];
    int pawn_list[ColourNb][16];
    int pawn_count[ColourNb];
    int total_count;
    int type_count[12];
    int pawn_file_bits[ColourNb][16];
    int castle_rook[4];     // square of the rook of each right, by flag bit (H1, A1, H8, A8 in the standard game)
    int chess960;           // 1: castling by Chess960 rules, castles written as king takes rook
    uint8 castle_keep[64];  // by 64-index: the rights kept when a move leaves or reaches the square
    int key_stack_size;
    // From side_to_move to material_key: what make saves and unmake restores by copying,
    // kept together and in this order so that it is one block (undo_t, move_do.h).
    alignas(8) int side_to_move;
    int castle_flags;
    int en_passant_square;
    int halfmove_clock;
    int capture_square;
    int last_mover;
    int pst_opening;
    int pst_endgame;
    uint64 position_key;
    uint64 pawn_key;
    uint64 material_key;
    uint64 occupied;                   // bit square_to_64(s) set for every square s holding a man
    uint64 colour_occupied[ColourNb];  // the same for the men of each colour
    uint64 pawn_occupied[ColourNb];    // the same for the pawns of each colour
    uint64 key_stack[KeyStackSize];
    // What each of the last BoardChangeRing moves did to the men, by ply (board_change.h);
    // written by make only while the network evaluation is on.
    board_change_t changes[BoardChangeRing];
};

// Every square OffBoard, then the playing squares Empty; no side, no rights (the
// standard game's rook squares), no en-passant square, clock 0, standard castling.
// The other fields wait for board_init_list.
void board_clear(board_t* board);
void board_copy(board_t* dst, const board_t* src);
bool board_is_ok(const board_t* board);

// Rebuilds every derived field from squares, side_to_move, castle_flags, castle_rook,
// chess960, en_passant_square and halfmove_clock, and checks the position (fatal if
// illegal). A right whose king or rook is not on its square is dropped.
void board_init_list(board_t* board);

// The occupied set recomputed from the squares (set-up and consistency checks).
uint64 board_occupied(const board_t* board);
// The set of one colour's men recomputed from the squares.
uint64 board_colour_occupied(const board_t* board, int colour);
// The set of one colour's pawns recomputed from the squares.
uint64 board_pawn_occupied(const board_t* board, int colour);

// The two Pst sums recomputed from the lists (consistency checks).
int board_opening(const board_t* board);
int board_endgame(const board_t* board);

// The side to move is in check.
bool board_is_check(const board_t* board);
// The side that just moved did not leave its king attacked.
bool board_is_legal(const board_t* board);

// True once a caller playing game moves must stop (see the key-stack guard above).
inline bool board_key_stack_full(const board_t* board) {
    return board->key_stack_size >= KeyStackSize - KeyStackSearchRoom;
}

inline int king_square(const board_t* board, int colour) { return board->piece_list[colour][0]; }
