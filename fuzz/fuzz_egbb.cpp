// Fuzz target: the bitbase library's probe entry with any arguments. The library this
// build makes (egbb/egbbso.so) is opened the engine's way, with the tables of
// VARN_FUZZ_BITBASES when that names a directory (with its trailing slash) that holds
// 4-men tables, else with its built-in 3-men answers.
//
// The input is a list of probes. Each begins with a tag byte: an even tag is followed by
// nine signed bytes (mostly sensible values: side, squares and piece codes), an odd tag by
// nine 32-bit integers (anything at all). Each answer must be the no-answer mark or a
// score on the engine's scale, and for arguments in range it must not change when the
// men change slots, when the board is mirrored left to right, or when the colours are
// exchanged (board mirrored top to bottom, side to move exchanged): there is no castling
// and no en passant in the library's positions.

#include <dlfcn.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "harness.h"

#ifndef VARN_FUZZ_EGBB_DIR
#error "VARN_FUZZ_EGBB_DIR: the directory of the egbbso.so this build makes"
#endif

namespace {

typedef int (*load_function_t)(const char* path, int cache_size, int load_options);
typedef int (*probe_function_t)(int side, int white_king, int black_king, int piece1, int square1, int piece2,
                                int square2, int piece3, int square3);

constexpr int NoResult = 99999;
constexpr int MateScore = 30000;

probe_function_t Probe = nullptr;

struct probe_t {
    int side, white_king, black_king;
    int piece[3], square[3];
};

int answer(const probe_t& p) {
    return Probe(p.side, p.white_king, p.black_king, p.piece[0], p.square[0], p.piece[1], p.square[1], p.piece[2],
                 p.square[2]);
}

bool in_range(const probe_t& p) {
    if (p.side != 0 && p.side != 1) return false;
    if (p.white_king < 0 || p.white_king > 63 || p.black_king < 0 || p.black_king > 63) return false;
    for (int i = 0; i < 3; i++) {
        if (p.piece[i] < 0 || p.piece[i] > 12) return false;
        if (p.piece[i] != 0 && (p.square[i] < 0 || p.square[i] > 63)) return false;
    }
    return true;
}

probe_t mirrored_files(const probe_t& p) {
    probe_t q = p;
    q.white_king ^= 7;
    q.black_king ^= 7;
    for (int i = 0; i < 3; i++) {
        if (q.piece[i] != 0) q.square[i] ^= 7;
    }
    return q;
}

probe_t colours_exchanged(const probe_t& p) {
    probe_t q = p;
    q.side ^= 1;
    q.white_king = p.black_king ^ 56;
    q.black_king = p.white_king ^ 56;
    for (int i = 0; i < 3; i++) {
        if (p.piece[i] == 0) continue;
        q.piece[i] = p.piece[i] <= 6 ? p.piece[i] + 6 : p.piece[i] - 6;
        q.square[i] = p.square[i] ^ 56;
    }
    return q;
}

probe_t slots_rotated(const probe_t& p) {
    probe_t q = p;
    for (int i = 0; i < 3; i++) {
        q.piece[i] = p.piece[(i + 1) % 3];
        q.square[i] = p.square[(i + 1) % 3];
    }
    return q;
}

void describe_and_fail(const char what[], const probe_t& p, int first, int second) {
    harness_fail("%s: probe(%d, %d, %d, %d, %d, %d, %d, %d, %d) = %d, transformed %d", what, p.side, p.white_king,
                 p.black_king, p.piece[0], p.square[0], p.piece[1], p.square[1], p.piece[2], p.square[2], first,
                 second);
}

void check(const probe_t& p) {
    const int value = answer(p);
    if (value != NoResult && (value < -MateScore || value > MateScore))
        describe_and_fail("out of range", p, value, value);
    if (!in_range(p)) return;
    const int files = answer(mirrored_files(p));
    if (files != value) describe_and_fail("left-right mirror", p, value, files);
    const int colours = answer(colours_exchanged(p));
    if (colours != value) describe_and_fail("colours exchanged", p, value, colours);
    const int slots = answer(slots_rotated(p));
    if (slots != value) describe_and_fail("men in other slots", p, value, slots);
}

int32_t read_int32(const uint8_t* bytes) {
    uint32_t value = 0;
    for (int i = 0; i < 4; i++) value |= uint32_t(bytes[i]) << (8 * i);
    int32_t result;
    memcpy(&result, &value, sizeof result);
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    harness_set_main_thread();
    void* library = dlopen(VARN_FUZZ_EGBB_DIR "egbbso.so", RTLD_LAZY);
    if (library == nullptr) harness_fail("cannot open %segbbso.so: %s", VARN_FUZZ_EGBB_DIR, dlerror());
    void* load_symbol = dlsym(library, "load_egbb_5men");
    void* probe_symbol = dlsym(library, "probe_egbb_5men");
    if (load_symbol == nullptr || probe_symbol == nullptr) harness_fail("egbbso.so lacks its entry points");
    load_function_t load;
    memcpy(&load, &load_symbol, sizeof load);
    memcpy(&Probe, &probe_symbol, sizeof Probe);
    const char* tables = getenv("VARN_FUZZ_BITBASES");
    load(tables != nullptr ? tables : VARN_FUZZ_EGBB_DIR, 16 << 20, 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    size_t pos = 0;
    while (pos < size) {
        const uint8_t tag = data[pos++];
        int args[9] = {0};
        if ((tag & 1) == 0) {
            if (size - pos < 9) break;
            for (int i = 0; i < 9; i++) args[i] = int8_t(data[pos + i]);
            pos += 9;
        } else {
            if (size - pos < 36) break;
            for (int i = 0; i < 9; i++) args[i] = read_int32(data + pos + 4 * i);
            pos += 36;
        }
        const probe_t p = {args[0], args[1], args[2], {args[3], args[5], args[7]}, {args[4], args[6], args[8]}};
        check(p);
    }
    return 0;
}
