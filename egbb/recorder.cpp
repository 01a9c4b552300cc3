// A stand-in bitbase library for the loader's tests: it answers no chess question but
// writes every call it receives as one line on standard output, so a test can see exactly
// what the engine passes. Built twice: as recorder/egbbso.so, and with RECORDER_NO_PROBE
// as no_probe/egbbso.so, a library that lacks "probe_egbb_5men".

#include <unistd.h>

#include <cstdio>

#define RECORDER_EXPORT extern "C" __attribute__((visibility("default")))

// The recorder's answer to every probe: anything but 99999, so the engine takes it.
static const int RecorderAnswer = 1234;

// One whole line in one write, as the engine's own output is written.
static void recorder_write(const char line[], int length) {
    if (length <= 0) return;
    ssize_t written = write(1, line, (size_t)length);
    (void)written;
}

RECORDER_EXPORT int load_egbb_5men(const char* path, int cache_size, int load_options) {
    char line[1024];
    int length = snprintf(line, sizeof(line), "load_egbb_5men %s %d %d\n", path != nullptr ? path : "(null)",
                          cache_size, load_options);
    recorder_write(line, length < (int)sizeof(line) ? length : (int)sizeof(line) - 1);
    return 1;
}

#ifndef RECORDER_NO_PROBE
RECORDER_EXPORT int probe_egbb_5men(int side, int white_king, int black_king, int piece1, int square1, int piece2,
                                    int square2, int piece3, int square3) {
    char line[256];
    int length = snprintf(line, sizeof(line), "probe_egbb_5men %d %d %d %d %d %d %d %d %d\n", side, white_king,
                          black_king, piece1, square1, piece2, square2, piece3, square3);
    recorder_write(line, length);
    return RecorderAnswer;
}
#endif
