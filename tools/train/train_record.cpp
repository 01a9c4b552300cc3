// Packed positions: fields, men, FEN, files and the synthetic sets.

#include "train_record.h"

#include <cstdio>
#include <cstring>

#include "train_random.h"

namespace {

// The index is colour * 6 + type with white as colour 0, while a packed nibble is colour * 8 +
// type: 'n' is index 7 and nibble 9.
const char PieceLetters[] = "PNBRQKpnbrqk";

// A nibble is a man when its type is 0 .. 5 (colour is bit 3).
bool nibble_is_man(uint8_t code) { return (code & 7) <= 5; }

}  // namespace

// Bytes are written by shifting, so a file is the same on any host. Men are stored in ascending
// square order without their squares, which only the occupancy bits tell.
void train_record_pack(const train_fields_t& fields, train_record_t* record) {
    uint8_t* b = record->bytes;
    memset(b, 0, TrainRecordSize);
    for (int i = 0; i < 8; i++) b[i] = uint8_t(fields.occupied >> (8 * i));
    int count = __builtin_popcountll(fields.occupied);
    // The men have 16 bytes, two to a byte. A 33rd would run into the score at byte 24.
    if (count > 32) count = 32;
    // Even men take the low nibble and odd men the high one, so man 5 is the high half of byte 10.
    // The OR relies on the memset above.
    for (int i = 0; i < count; i++) b[8 + i / 2] |= uint8_t((fields.men[i] & 15) << (4 * (i & 1)));
    const uint16_t score = uint16_t(fields.score);
    b[24] = uint8_t(score);
    b[25] = uint8_t(score >> 8);
    b[26] = fields.result;
    b[27] = fields.side_to_move;
    b[28] = uint8_t(fields.ply);
    b[29] = uint8_t(fields.ply >> 8);
    b[30] = fields.halfmove;
    b[31] = 0;
}

// Copies the fields without checking them; train_record_men is the test for a valid record.
// Nibbles beyond the number of occupied squares read as 0, which is also the code of a white pawn,
// so only the popcount says how many men are real.
void train_record_unpack(const train_record_t& record, train_fields_t* fields) {
    const uint8_t* b = record.bytes;
    fields->occupied = 0;
    for (int i = 0; i < 8; i++) fields->occupied |= uint64_t(b[i]) << (8 * i);
    for (int i = 0; i < 32; i++) fields->men[i] = uint8_t((b[8 + i / 2] >> (4 * (i & 1))) & 15);
    // Going through uint16 and then int16 restores the sign: bytes 9C FF make FF9C, which is -100.
    fields->score = int16_t(uint16_t(b[24] | b[25] << 8));
    fields->result = b[26];
    fields->side_to_move = b[27];
    fields->ply = uint16_t(b[28] | b[29] << 8);
    fields->halfmove = b[30];
}

// Returns the number of men, or -1 for a record that is not a position, and so doubles as the
// loader's validity test. On -1 the men array may be partly filled.
int train_record_men(const train_record_t& record, net_man_t men[32]) {
    const uint8_t* b = record.bytes;
    uint64_t occupied = 0;
    for (int i = 0; i < 8; i++) occupied |= uint64_t(b[i]) << (8 * i);
    if (__builtin_popcountll(occupied) > NetMaxMen || b[26] > 2 || b[27] > 1) return -1;
    int count = 0;
    while (occupied != 0) {
        // Taking the lowest set bit first visits squares in the order train_record_pack stored
        // them, which is what pairs each nibble with its square.
        const int square = __builtin_ctzll(occupied);
        occupied &= occupied - 1;
        const uint8_t code = uint8_t((b[8 + count / 2] >> (4 * (count & 1))) & 15);
        if (!nibble_is_man(code)) return -1;
        men[count].colour = uint8_t(code >> 3);
        men[count].type = uint8_t(code & 7);
        men[count].square = uint8_t(square);
        count++;
    }
    return count;
}

// The stored score is white's, so it is negated when black is to move: +50 becomes -50. The
// negation is done in int, where even -32768 has a positive counterpart.
int train_record_score_stm(const train_record_t& record) {
    const int score = int16_t(uint16_t(record.bytes[24] | record.bytes[25] << 8));
    return record.bytes[27] == 0 ? score : -score;
}

double train_record_result_stm(const train_record_t& record) {
    // The stored 0, 1, 2 are white's loss, draw and win, giving 0, 0.5 and 1. With black to move a
    // 2 becomes 0.
    const double white = record.bytes[26] * 0.5;
    return record.bytes[27] == 0 ? white : 1.0 - white;
}

int train_record_ply(const train_record_t& record) { return record.bytes[28] | record.bytes[29] << 8; }

// Returns false without touching record when the board or side field is malformed. score_white
// must fit in int16 and result_white is 0, 1 or 2. Castling and en passant are skipped, as the
// record has no place for them.
bool train_record_from_fen(const std::string& fen, int score_white, int result_white, train_record_t* record) {
    uint8_t board[64];
    memset(board, 0xFF, sizeof board);
    size_t i = 0;
    int rank = 7, file = 0;
    for (; i < fen.size() && fen[i] != ' '; i++) {
        const char c = fen[i];
        if (c == '/') {
            // Each rank must add up to exactly 8 files, and a ninth rank is refused before the
            // rank index goes below 0.
            if (file != 8 || rank == 0) return false;
            rank--;
            file = 0;
        } else if (c >= '1' && c <= '8') {
            file += c - '0';
            if (file > 8) return false;
        } else {
            const char* letter = strchr(PieceLetters, c);
            // strchr also finds the string's terminator, so a zero byte in the FEN has to be
            // excluded separately.
            if (letter == nullptr || c == '\0' || file > 7) return false;
            const int index = int(letter - PieceLetters);
            // Turns the letter's index into the nibble code: 'q' is index 10, giving 1 * 8 + 4 =
            // 12.
            board[rank * 8 + file] = uint8_t((index / 6) * 8 + index % 6);
            file++;
        }
    }
    if (rank != 0 || file != 8 || i + 2 > fen.size() || (fen[i + 1] != 'w' && fen[i + 1] != 'b')) return false;
    train_fields_t fields;
    int count = 0;
    for (int square = 0; square < 64; square++) {
        if (board[square] == 0xFF) continue;
        if (count == 32) return false;
        fields.occupied |= uint64_t(1) << square;
        fields.men[count++] = board[square];
    }
    fields.side_to_move = fen[i + 1] == 'w' ? 0 : 1;
    fields.score = int16_t(score_white);
    fields.result = uint8_t(result_white);
    // The halfmove clock is the fifth field, when there is one.
    int field = 2, halfmove = 0;
    // Starts just after the side letter, in field 2, and every space moves to the next, so fields
    // must be parted by single spaces.
    for (size_t k = i + 2; k < fen.size(); k++) {
        if (fen[k] == ' ') {
            field++;
            continue;
        }
        if (field == 5 && fen[k] >= '0' && fen[k] <= '9') halfmove = halfmove * 10 + (fen[k] - '0');
        // Capped at every digit, so a long run of digits cannot overflow: "300" goes 3, 30, 300
        // and then 255, the most a byte holds.
        if (halfmove > 255) halfmove = 255;
    }
    fields.halfmove = uint8_t(halfmove);
    train_record_pack(fields, record);
    return true;
}

std::string train_record_fen(const train_record_t& record) {
    net_man_t men[32];
    const int count = train_record_men(record, men);
    char board[64];
    memset(board, 0, sizeof board);
    for (int i = 0; i < count; i++) board[men[i].square] = PieceLetters[men[i].colour * 6 + men[i].type];
    std::string fen;
    for (int rank = 7; rank >= 0; rank--) {
        int empty = 0;
        for (int file = 0; file < 8; file++) {
            const char c = board[rank * 8 + file];
            if (c == 0) {
                empty++;
                continue;
            }
            if (empty > 0) fen += char('0' + empty);
            empty = 0;
            fen += c;
        }
        if (empty > 0) fen += char('0' + empty);
        if (rank > 0) fen += '/';
    }
    // The record keeps no castling rights, en passant square or move number, so fixed text stands
    // in for them. A FEN that is packed and written back can differ there.
    fen += record.bytes[27] == 0 ? " w - - " : " b - - ";
    fen += std::to_string(record.bytes[30]) + " 1";
    return fen;
}

// Appends to records and adds to stats without clearing either. Sizes are checked for all files
// before any is read, so a truncated file is refused before long loading starts. After a read
// error the records loaded so far stay in the vector.
bool train_load_records(const std::vector<std::string>& paths, const train_filter_t& filter,
                        std::vector<train_record_t>* records, train_load_stats_t* stats, std::string* error) {
    // Every file's size first, so that the set is allocated once (50 million records are
    // 1.6 GB: growing by doubling would need half as much again while copying).
    uint64_t total = 0;
    for (const std::string& path : paths) {
        FILE* in = fopen(path.c_str(), "rb");
        if (in == nullptr || fseek(in, 0, SEEK_END) != 0) {
            if (in != nullptr) fclose(in);
            *error = "cannot read " + path;
            return false;
        }
        const long size = ftell(in);
        fclose(in);
        if (size < 0 || size % long(TrainRecordSize) != 0) {
            *error = path + ": size " + std::to_string(size) + " is not a multiple of 32 bytes";
            return false;
        }
        total += uint64_t(size) / TrainRecordSize;
    }
    records->reserve(records->size() + size_t(total));
    std::vector<train_record_t> buffer(1 << 16);
    for (const std::string& path : paths) {
        FILE* in = fopen(path.c_str(), "rb");
        if (in == nullptr) {
            *error = "cannot read " + path;
            return false;
        }
        size_t got;
        while ((got = fread(buffer.data(), TrainRecordSize, buffer.size(), in)) > 0) {
            for (size_t i = 0; i < got; i++) {
                const train_record_t& record = buffer[i];
                stats->read++;
                net_man_t men[32];
                // Validity comes first, because the score for the side to move means nothing while
                // the side byte is unchecked.
                if (train_record_men(record, men) < 0) {
                    stats->bad++;
                    continue;
                }
                const int score = train_record_score_stm(record);
                // The limit itself is excluded, on both sides: with 3000, a score of -2999 is kept
                // and -3000 is filtered.
                if (score >= filter.max_score || -score >= filter.max_score ||
                    train_record_ply(record) < filter.min_ply) {
                    stats->filtered++;
                    continue;
                }
                records->push_back(record);
                stats->kept++;
            }
        }
        // Must be read before fclose. fread returns 0 both at the end of the file and on an error,
        // and only this tells them apart.
        const bool failed = ferror(in) != 0;
        fclose(in);
        if (failed) {
            *error = "read error in " + path;
            return false;
        }
    }
    return true;
}

bool train_write_records(const std::string& path, const std::vector<train_record_t>& records, std::string* error) {
    FILE* out = fopen(path.c_str(), "wb");
    if (out == nullptr) {
        *error = "cannot write " + path;
        return false;
    }
    const bool written = fwrite(records.data(), TrainRecordSize, records.size(), out) == records.size();
    // fclose flushes what is still buffered, so a full disk may show only here. It stands first in
    // the condition so that the file is closed after a short write too.
    if (fclose(out) != 0 || !written) {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

// Draws all positions from one stream, so with the same seed and limits a smaller count gives the
// first records of a larger set.
void train_synthetic_records(uint64_t count, uint64_t seed, int min_men, int max_men,
                             std::vector<train_record_t>* records) {
    static const int Material[6] = {1, 3, 3, 5, 9, 0};
    train_random_t random = train_random_seeded(seed);
    // Two men are the least because both kings are always placed, and 32 the most a record can
    // hold.
    if (min_men < 2) min_men = 2;
    if (max_men > 32) max_men = 32;
    if (max_men < min_men) max_men = min_men;
    for (uint64_t n = 0; n < count; n++) {
        uint8_t board[64];
        memset(board, 0xFF, sizeof board);
        const int men = min_men + int(train_random_below(&random, uint64_t(max_men - min_men + 1)));
        int balance = 0;
        for (int i = 0; i < men; i++) {
            // The first two men are the kings, white and then black. The rest draw types 0 to 4,
            // so no further king appears.
            const int colour = i < 2 ? i : int(train_random_below(&random, 2));
            const int type = i < 2 ? 5 : int(train_random_below(&random, 5));
            int square;
            do {
                square = int(train_random_below(&random, 64));
            } while (board[square] != 0xFF || (type == 0 && (square < 8 || square >= 56)));
            board[square] = uint8_t(colour * 8 + type);
            balance += colour == 0 ? Material[type] : -Material[type];
        }
        train_fields_t fields;
        int k = 0;
        for (int square = 0; square < 64; square++) {
            if (board[square] == 0xFF) continue;
            fields.occupied |= uint64_t(1) << square;
            fields.men[k++] = board[square];
        }
        // Fits in int16: 30 queens on one side make 270 pawns, or 27000.
        fields.score = int16_t(100 * balance);
        // The result follows from the score: one pawn ahead, 100, is still a draw, and two, 200,
        // is a win.
        fields.result = uint8_t(fields.score > 150 ? 2 : (fields.score < -150 ? 0 : 1));
        fields.side_to_move = uint8_t(train_random_below(&random, 2));
        fields.ply = uint16_t(20 + train_random_below(&random, 100));
        train_record_t record;
        train_record_pack(fields, &record);
        records->push_back(record);
    }
}
