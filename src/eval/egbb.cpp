// Endgame bitbases: loading the outside library and translating a board into its probe call.

#include "eval/egbb.h"

#include <dlfcn.h>

#include <climits>
#include <cstdio>
#include <cstring>

#include "system/option.h"
#include "system/util.h"

// The library's two entry points, as it exports them.
typedef int (*egbb_load_function_t)(const char* path, int cache_size, int load_options);
typedef int (*egbb_probe_function_t)(int side, int white_king, int black_king, int piece1, int square1, int piece2,
                                     int square2, int piece3, int square3);

// The combined file name path + "egbbso.so" must fit here, terminator included.
static const int LibraryNameSize = 256;
static const char LibraryFile[] = "egbbso.so";

bool egbb_is_loaded = false;

// Written by loads on the main thread between searches, read by every search thread; the
// threads' start-up semaphores order the two.
static void* LibraryHandle = nullptr;
static egbb_probe_function_t ProbeFunction = nullptr;

// Closes the open library, if any; afterwards nothing can be probed.
static void egbb_close() {
    ProbeFunction = nullptr;
    if (LibraryHandle != nullptr) {
        dlclose(LibraryHandle);
        LibraryHandle = nullptr;
    }
}

int LoadEgbbLibrary(const char path[], unsigned int cache_size) {
    egbb_close();

    char name[LibraryNameSize];
    int length = snprintf(name, sizeof(name), "%s%s", path, LibraryFile);
    if (length < 0 || length >= LibraryNameSize) return 0;  // refused: nothing is opened

    LibraryHandle = dlopen(name, RTLD_LAZY);
    if (LibraryHandle == nullptr) return 0;

    // POSIX lets a symbol's address travel as void*; the cast goes through memcpy to stay
    // clear of the object-to-function pointer conversion.
    void* load_symbol = dlsym(LibraryHandle, "load_egbb_5men");
    void* probe_symbol = dlsym(LibraryHandle, "probe_egbb_5men");
    if (load_symbol == nullptr || probe_symbol == nullptr) {
        egbb_close();
        return 0;
    }
    egbb_load_function_t load_function;
    egbb_probe_function_t probe_function;
    memcpy(&load_function, &load_symbol, sizeof(load_function));
    memcpy(&probe_function, &probe_symbol, sizeof(probe_function));

    // The library takes the cache size as an int; the options keep it within 1 GiB.
    load_function(path, cache_size > (unsigned)INT_MAX ? INT_MAX : (int)cache_size, 1);
    ProbeFunction = probe_function;
    return 1;
}

void egbb_load(const char path[], unsigned int cache_size) {
    egbb_is_loaded = LoadEgbbLibrary(path, cache_size) != 0;
    if (!egbb_is_loaded) fputs("EgbbProbe not Loaded!\n", stdout);
}

// The value is passed as sent (MiB * 1048576 bytes), also below the advertised 16; only
// what the byte count cannot carry is bounded: above 1024 MiB the product would leave the
// library's int (and wrap the unsigned count beyond 4095), and a negative count is 0 bytes.
void egbb_parameter() {
    int megabytes = option_get_int("Bitbases Cache Size");
    if (megabytes < 0) megabytes = 0;
    if (megabytes > 1024) megabytes = 1024;
    egbb_load(option_get_string("Bitbases Path"), (unsigned)megabytes * 1048576u);
}

bool probe_bitbases(const board_t* board, int* score) {
    *score = ProbeNoResult;
    egbb_probe_function_t probe = ProbeFunction;
    if (probe == nullptr) return false;

    // Three (piece, square) slots, filled in this order: White's pieces after the king,
    // White's pawns, Black's pieces after the king, Black's pawns. Library codes are
    // 6 - kind for White and 12 - kind for Black (kind: pawn 0 .. king 5).
    int piece[3] = {0, 0, 0};
    int square[3] = {0, 0, 0};
    int slots = 0;
    for (int colour = 0; colour < 2; colour++) {
        int base = colour == 0 ? 6 : 12;
        int men = board->piece_count[colour] - 1 + board->pawn_count[colour];
        if (slots + men > 3) return false;  // more than five men: no library answers that
        for (int i = 1; i < board->piece_count[colour]; i++, slots++) {
            int sq = board->piece_list[colour][i];
            piece[slots] = base - PieceOrder[board->squares[sq]];
            square[slots] = square_to_64(sq);
        }
        for (int i = 0; i < board->pawn_count[colour]; i++, slots++) {
            int sq = board->pawn_list[colour][i];
            piece[slots] = base - PieceOrder[board->squares[sq]];
            square[slots] = square_to_64(sq);
        }
    }

    int result =
        probe(board->side_to_move, square_to_64(board->piece_list[0][0]), square_to_64(board->piece_list[1][0]),
              piece[0], square[0], piece[1], square[1], piece[2], square[2]);
    *score = result;
    return result != ProbeNoResult;
}
