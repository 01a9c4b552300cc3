// The Gaviota layer: table discovery, set-up and the guarded probe.

#include "tables.h"

#include <gtb-probe.h>
#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

// Everything below is guarded by GaviotaLock.
// Probes hold the lock for about a microsecond, so a waiter spins briefly before it sleeps
// (glibc's adaptive mutex) where the system has one.
#ifdef PTHREAD_ADAPTIVE_MUTEX_INITIALIZER_NP
static pthread_mutex_t GaviotaLock = PTHREAD_ADAPTIVE_MUTEX_INITIALIZER_NP;
#else
static pthread_mutex_t GaviotaLock = PTHREAD_MUTEX_INITIALIZER;
#endif
static bool TablesLoaded = false;
static const char** TablePaths = nullptr;

// File name endings of Gaviota's compression schemes, tb_UNCOMPRESSED .. tb_CP4.
static const char* const SchemeSuffix[5] = {".gtb", ".gtb.cp1", ".gtb.cp2", ".gtb.cp3", ".gtb.cp4"};
// The 3-men tables, the ones whose presence marks a directory as holding tables.
static const char* const ThreeMenTables[5] = {"kqk", "krk", "kbk", "knk", "kpk"};

// True when dir (a prefix, ending in a separator or not) holds a 3-men table of the scheme.
static bool directory_has_scheme(const char dir[], int scheme) {
    size_t length = strlen(dir);
    const char* separator = (length > 0 && dir[length - 1] != '/') ? "/" : "";
    for (const char* table : ThreeMenTables) {
        char file[tb_MAXPATHLEN];
        int n = snprintf(file, sizeof(file), "%s%s%s%s", dir, separator, table, SchemeSuffix[scheme]);
        if (n < 0 || n >= (int)sizeof(file)) return false;  // too long to be a usable path
        if (access(file, R_OK) == 0) return true;
    }
    return false;
}

// Chooses a directory and a scheme: the best compressed scheme present in `path`, or else the
// default tree, which keeps each scheme in its own subdirectory gtb1 .. gtb4.
static bool tables_find(const char path[], char dir[], size_t dir_size, int* scheme) {
    if (path != nullptr && path[0] != '\0' && strlen(path) < dir_size) {
        for (int s = tb_CP4; s >= tb_UNCOMPRESSED; s--) {
            if (directory_has_scheme(path, s)) {
                snprintf(dir, dir_size, "%s", path);
                *scheme = s;
                return true;
            }
        }
    }
    for (int s = tb_CP4; s >= tb_CP1; s--) {
        char candidate[tb_MAXPATHLEN];
        const char* root = EGBB_DEFAULT_TABLES;
        size_t root_length = strlen(root);
        const char* separator = (root_length > 0 && root[root_length - 1] != '/') ? "/" : "";
        snprintf(candidate, sizeof(candidate), "%s%sgtb%d/", root, separator, s);
        if (directory_has_scheme(candidate, s) && strlen(candidate) < dir_size) {
            snprintf(dir, dir_size, "%s", candidate);
            *scheme = s;
            return true;
        }
    }
    return false;
}

// Tears down what tables_load set up. Caller holds GaviotaLock.
static void tables_release() {
    if (TablesLoaded) {
        tbcache_done();
        tb_done();
        TablesLoaded = false;
    }
    if (TablePaths != nullptr) TablePaths = tbpaths_done(TablePaths);
}

bool tables_load(const char path[], size_t cache_bytes) {
    pthread_mutex_lock(&GaviotaLock);
    tables_release();
    char dir[tb_MAXPATHLEN];
    int scheme = tb_CP4;
    if (tables_find(path, dir, sizeof(dir), &scheme)) {
        TablePaths = tbpaths_add(tbpaths_init(), dir);
        tb_init(0, scheme, TablePaths);
        // Only distance-to-mate probes are made, so the whole cache goes to them (a WDL
        // fraction of 0 out of 128).
        tbcache_init(cache_bytes, 0);
        TablesLoaded = tb_is_initialized() && tb_availability() != 0;
        if (!TablesLoaded) {
            tbcache_done();
            tb_done();
            TablePaths = tbpaths_done(TablePaths);
        }
    }
    bool loaded = TablesLoaded;
    pthread_mutex_unlock(&GaviotaLock);
    return loaded;
}

void tables_unload() {
    pthread_mutex_lock(&GaviotaLock);
    tables_release();
    pthread_mutex_unlock(&GaviotaLock);
}

tables_result_t tables_probe(int side_to_move, const tables_man_t white[], int white_count, const tables_man_t black[],
                             int black_count, int* plies) {
    // Gaviota's lists: squares ended by tb_NOSQUARE, kinds ended by tb_NOPIECE.
    unsigned white_squares[6], black_squares[6];
    unsigned char white_kinds[6], black_kinds[6];
    if (white_count < 1 || white_count > 5 || black_count < 1 || black_count > 5) return TablesUnknown;
    for (int i = 0; i < white_count; i++) {
        white_squares[i] = white[i].square;
        white_kinds[i] = (unsigned char)white[i].kind;
    }
    for (int i = 0; i < black_count; i++) {
        black_squares[i] = black[i].square;
        black_kinds[i] = (unsigned char)black[i].kind;
    }
    white_squares[white_count] = tb_NOSQUARE;
    white_kinds[white_count] = tb_NOPIECE;
    black_squares[black_count] = tb_NOSQUARE;
    black_kinds[black_count] = tb_NOPIECE;

    unsigned info = tb_UNKNOWN, distance = 0;
    int found = 0;
    pthread_mutex_lock(&GaviotaLock);
    if (TablesLoaded) {
        found = tb_probe_hard(side_to_move == 0 ? tb_WHITE_TO_MOVE : tb_BLACK_TO_MOVE, tb_NOSQUARE, tb_NOCASTLE,
                              white_squares, black_squares, white_kinds, black_kinds, &info, &distance);
    }
    pthread_mutex_unlock(&GaviotaLock);
    if (!found) return TablesUnknown;
    *plies = (int)distance;
    switch (info) {
    case tb_DRAW: return TablesDraw;
    case tb_WMATE: return TablesWhiteMates;
    case tb_BMATE: return TablesBlackMates;
    case tb_FORBID: return TablesIllegal;
    default: return TablesUnknown;
    }
}
