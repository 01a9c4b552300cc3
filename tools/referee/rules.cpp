// Game positions on the engine library's board and the rules that end a game.

#include "rules.h"

#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "board/fen.h"
#include "board/piece.h"
#include "board/square.h"
#include "interface/startup.h"
#include "moves/list.h"
#include "moves/move.h"
#include "moves/move_do.h"
#include "moves/move_legal.h"
#include "system/option.h"
#include "system/util.h"

// The tables the board and move generator read, in the order startup_tables_init needs.
void rules_init() {
    static bool done = false;
    if (done) return;
    done = true;
    util_init();
    option_init();
    startup_tables_init();
}

static bool Chess960 = false;

void rules_set_chess960(bool on) { Chess960 = on; }
bool rules_chess960() { return Chess960; }

// The library's FEN reader is fatal on bad text, so it is tried in a child of its own
// first, its standard error on a pipe. Only called before any thread is started.
bool rules_fen_is_valid(const std::string& fen, std::string* message) {
    message->clear();
    int err_pipe[2];
    if (pipe(err_pipe) != 0) return false;
    fflush(stdout);
    fflush(stderr);
    pid_t pid = fork();
    if (pid < 0) {
        close(err_pipe[0]);
        close(err_pipe[1]);
        return false;
    }
    if (pid == 0) {
        close(err_pipe[0]);
        dup2(err_pipe[1], 2);
        close(err_pipe[1]);
        static board_t board;  // static: nothing for a leak checker to report at the fatal exit
        board_from_fen(&board, fen.c_str(), Chess960);
        _exit(0);
    }
    close(err_pipe[1]);
    char chunk[512];
    ssize_t n;
    while ((n = read(err_pipe[0], chunk, sizeof(chunk))) != 0) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        message->append(chunk, size_t(n));
    }
    close(err_pipe[0]);
    while (!message->empty() && message->back() == '\n') message->pop_back();
    for (char& c : *message) {
        if (c == '\n') c = ' ';
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Loads the FEN and starts the key history with its position.
void rules_set_fen(referee_position_t* position, const std::string& fen) {
    if (!position->board) position->board.reset(new board_t);
    board_from_fen(position->board.get(), fen.c_str(), Chess960);
    position->start_fen = rules_fen(position);
    position->keys.assign(1, position->board->position_key);
}

// The library's FEN writer, into a string. In Chess960 the castling field is rewritten
// with the rooks' file letters (Shredder-FEN), the one notation every Chess960 engine
// reads: some read the classic letters as rooks on a and h and the king on e.
std::string rules_fen(const referee_position_t* position) {
    char text[FenSize + 16];
    const board_t* board = position->board.get();
    board_to_fen(board, text, sizeof(text));
    std::string fen = text;
    if (!Chess960 || board->castle_flags == 0) return fen;
    size_t start = fen.find(' ', fen.find(' ') + 1) + 1;  // after placement and side
    size_t end = fen.find(' ', start);
    std::string field;
    for (int bit = 0; bit < 4; bit++) {
        if ((board->castle_flags & (1 << bit)) == 0) continue;
        char letter = char('a' + square_file(board->castle_rook[bit]) - FileA);
        field += bit < 2 ? char(letter - 'a' + 'A') : letter;
    }
    return fen.substr(0, start) + field + fen.substr(end);
}

// Every legal move as coordinate text.
std::vector<std::string> rules_legal_moves(const referee_position_t* position) {
    list_t list;
    gen_legal_moves(&list, position->board.get());
    std::vector<std::string> texts;
    for (int i = 0; i < list.count; i++) {
        char text[MoveStringSize];
        move_to_string(list.moves[i], text, sizeof(text));
        texts.push_back(text);
    }
    return texts;
}

// Reads the text with the library and accepts it only if it is in the legal list and
// writes back to exactly the same text (so "e7e8" without its promotion letter is refused).
int rules_find_move(const referee_position_t* position, const std::string& text) {
    if (text.size() != 4 && text.size() != 5) return NoMove;
    int move = move_from_string(text.c_str(), position->board.get());
    if (move == NoMove) return NoMove;
    list_t list;
    gen_legal_moves(&list, position->board.get());
    if (!list_contain(&list, move)) return NoMove;
    char back[MoveStringSize];
    move_to_string(move, back, sizeof(back));
    return text == back ? move : NoMove;
}

// move_do with the key-stack guard the library asks game players to test.
bool rules_play(referee_position_t* position, int move) {
    if (board_key_stack_full(position->board.get())) return false;
    undo_t undo;
    move_do(position->board.get(), move, &undo);
    position->keys.push_back(position->board->position_key);
    return true;
}

// Occurrences of the current position among the reversible plies of the game.
static int repetition_count(const referee_position_t* position) {
    const std::vector<uint64_t>& keys = position->keys;
    int last = int(keys.size()) - 1;
    int count = 1;
    int clock = position->board->halfmove_clock;
    for (int back = 2; back <= clock && last - back >= 0; back += 2) {
        if (keys[size_t(last - back)] == keys[size_t(last)]) count++;
    }
    return count;
}

// Mate and stalemate first (mate beats the fifty-move rule), then dead material, then
// the fifty-move rule, then threefold repetition (the library reports the first
// repetition; the referee draws only on the third occurrence).
game_end_t rules_game_end(const referee_position_t* position) {
    board_t* board = position->board.get();
    if (board_is_mate(board)) return EndCheckmate;
    if (board_is_stalemate(board)) return EndStalemate;
    if (rules_insufficient_material(board)) return EndInsufficient;
    if (board->halfmove_clock >= 100) return EndFiftyMoves;
    if (board_is_repetition(board) && repetition_count(position) >= 3) return EndThreefold;
    return EndNone;
}

// Counts the men other than kings; only minors may remain, and either a single knight
// or bishop in all, or bishops only, all on squares of one colour.
bool rules_insufficient_material(const board_t* board) {
    int knights = 0, bishops = 0, others = 0;
    int bishop_colours = 0;  // bit 0: a bishop on a dark square, bit 1: on a light square
    for (int index = 0; index < 64; index++) {
        int square = square_from_64(index);
        int piece = board->squares[square];
        if (piece == Empty || piece_is_king(piece)) continue;
        if (piece_is_knight(piece)) {
            knights++;
        } else if (piece_is_bishop(piece)) {
            bishops++;
            bool light = ((square_file(square) + square_rank(square)) & 1) != 0;
            bishop_colours |= light ? 2 : 1;
        } else {
            others++;
        }
    }
    if (others != 0) return false;
    if (knights + bishops <= 1) return true;
    return knights == 0 && bishop_colours != 3;
}

int rules_side_to_move(const referee_position_t* position) { return position->board->side_to_move; }
