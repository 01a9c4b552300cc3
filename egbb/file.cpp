// Writing and mapping table files.

#include "file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>

#include "index.h"

// Turns a finished array of codes into a file and such a file back into a read-only mapping.
// table_write has header_make build the header, writes header and codes under a temporary name,
// then syncs and renames. table_open goes the other way: it compares the file size, maps the file,
// checks header and checksum, and fills the caller's mapped_table_t only when everything matches.
// Both take their sizes from table_shape, and table_checksum serves both directions. The caller
// owns a successful mapping until table_close.
static const char TableMagic[8] = {'V', 'A', 'R', 'N', 'E', 'G', 'B', 'B'};
static const uint64_t FnvOffset = 14695981039346656037ull;
static const uint64_t FnvPrime = 1099511628211ull;
static const int ChecksumOffset = 48;

// Little-endian stores and loads, whatever the host's byte order.
static void put32(uint8_t* p, uint32_t v) {
    // Lowest byte first: 64 is stored as 64, 0, 0, 0.
    for (int i = 0; i < 4; i++) p[i] = (uint8_t)(v >> (8 * i));
}
static void put64(uint8_t* p, uint64_t v) {
    for (int i = 0; i < 8; i++) p[i] = (uint8_t)(v >> (8 * i));
}
static uint32_t get32(const uint8_t* p) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; i--) v = (v << 8) | p[i];
    return v;
}
static uint64_t get64(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; i--) v = (v << 8) | p[i];
    return v;
}

// FNV-1a steps over the bytes taken as little-endian 64-bit words, the last one padded.
static uint64_t fnv_words(uint64_t hash, const uint8_t* bytes, size_t size) {
    // Rounds down to a multiple of 8: 13 bytes give one whole word and leave 5 for the padded one.
    size_t whole = size & ~(size_t)7;
    for (size_t i = 0; i < whole; i += 8) {
        uint64_t word;
        // Copying lets the word start at any address, since the payload need not be aligned.
        memcpy(&word, bytes + i, 8);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
        word = __builtin_bswap64(word);
#endif
        hash = (hash ^ word) * FnvPrime;
    }
    if (whole < size) {
        uint8_t last[8] = {0, 0, 0, 0, 0, 0, 0, 0};
        memcpy(last, bytes + whole, size - whole);
        hash = (hash ^ get64(last)) * FnvPrime;
    }
    return hash;
}

uint64_t table_checksum(const uint8_t header[TableHeaderSize], const uint8_t payload[], size_t bytes) {
    uint8_t copy[TableHeaderSize];
    memcpy(copy, header, TableHeaderSize);
    // The field is blanked in a copy because table_open passes a read-only mapping. With it
    // zeroed, the result is the same before and after the checksum is stored.
    put64(copy + ChecksumOffset, 0);
    // The header's hash seeds the payload's, so one value covers both, in this order.
    return fnv_words(fnv_words(FnvOffset, copy, TableHeaderSize), payload, bytes);
}

bool table_path(const char dir[], int table, char path[], size_t size) {
    const table_shape_t* shape = table_shape(table);
    if (dir == nullptr || shape == nullptr) return false;
    size_t length = strlen(dir);
    // An empty dir gets no separator, which would otherwise make the path start at the root.
    const char* separator = (length > 0 && dir[length - 1] != '/') ? "/" : "";
    int n = snprintf(path, size, "%s%s%s.vbb", dir, separator, shape->name);
    // snprintf returns the length it needed without the terminator, so n equal to size already
    // means a truncated name.
    return n > 0 && (size_t)n < size;
}

// The header of table id with the checksum filled in.
static void header_make(int table, const uint8_t values[], int longest, uint8_t header[TableHeaderSize]) {
    const table_shape_t* shape = table_shape(table);
    // The padding after a short name and the reserved bytes rely on this clearing.
    memset(header, 0, TableHeaderSize);
    memcpy(header, TableMagic, 8);
    put32(header + 8, TableVersion);
    put32(header + 12, TableHeaderSize);
    memcpy(header + 16, shape->name, strlen(shape->name));
    put32(header + 24, (uint32_t)shape->king_pairs);
    put32(header + 28, (uint32_t)shape->range[0]);
    put32(header + 32, (uint32_t)shape->range[1]);
    put32(header + 36, (uint32_t)longest);
    put64(header + 40, shape->per_side);
    // Must come last, because the checksum covers every field set above.
    put64(header + ChecksumOffset, table_checksum(header, values, 2 * shape->per_side));
}

// Writes all bytes, retrying short writes and interruptions.
static bool write_all(int fd, const uint8_t* bytes, size_t size) {
    while (size > 0) {
        ssize_t n = write(fd, bytes, size > ((size_t)1 << 30) ? (size_t)1 << 30 : size);
        // An interrupted call wrote nothing, so the same bytes are tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= (size_t)n;
    }
    return true;
}

bool table_write(const char dir[], int table, const uint8_t values[], int longest, char why[], size_t why_size) {
    char path[4096], temporary[4200];
    if (!table_path(dir, table, path, sizeof(path))) {
        snprintf(why, why_size, "path too long");
        return false;
    }
    // The temporary name is unique per process and thread, so parallel writers never meet.
    size_t thread_tag = std::hash<std::thread::id>()(std::this_thread::get_id()) & 0xffffff;
    // Extending the final path keeps the temporary file in the same directory, hence on one file
    // system, as an atomic rename requires.
    snprintf(temporary, sizeof(temporary), "%s.tmp.%d.%zx", path, (int)getpid(), thread_tag);
    uint8_t header[TableHeaderSize];
    header_make(table, values, longest, header);
    int fd = open(temporary, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        snprintf(why, why_size, "cannot create %s: %s", temporary, strerror(errno));
        return false;
    }
    bool ok = write_all(fd, header, TableHeaderSize) && write_all(fd, values, 2 * table_shape(table)->per_side);
    // The data must be on disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    ok = ok && fsync(fd) == 0;
    // close stands first so that the descriptor is released even after a failed write; its own
    // error also counts.
    ok = close(fd) == 0 && ok;
    if (!ok || rename(temporary, path) != 0) {
        snprintf(why, why_size, "cannot write %s: %s", path, strerror(errno));
        unlink(temporary);
        return false;
    }
    // The rename itself reaches the disk with the directory.
    size_t length = strlen(path) - strlen(table_shape(table)->name) - 4;
    char parent[4096];
    // Cuts the name and the four characters of ".vbb": "t/kqkr.vbb" has 10 characters, and 10 - 4
    // - 4 leaves "t/".
    snprintf(parent, sizeof(parent), "%.*s", (int)length, path);
    int dir_fd = open(length > 0 ? parent : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A failed directory sync is not reported, as the complete file already has its final name.
    if (dir_fd >= 0) {
        fsync(dir_fd);
        close(dir_fd);
    }
    return true;
}

bool table_open(const char path[], int table, mapped_table_t* mapped, char why[], size_t why_size) {
    // Cleared first, so after any failure the caller holds a closed table.
    memset(mapped, 0, sizeof(*mapped));
    const table_shape_t* shape = table_shape(table);
    if (shape == nullptr) {
        snprintf(why, why_size, "no such table");
        return false;
    }
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        snprintf(why, why_size, "missing");
        return false;
    }
    struct stat info;
    size_t expected = TableHeaderSize + 2 * shape->per_side;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        snprintf(why, why_size, "not a regular file");
        return false;
    }
    // An exact match is needed before mapping: reading mapped pages past the end of a file raises
    // SIGBUS.
    if ((uint64_t)info.st_size != expected) {
        close(fd);
        snprintf(why, why_size, "wrong size (%lld bytes, %zu expected)", (long long)info.st_size, expected);
        return false;
    }
    void* map = mmap(nullptr, expected, PROT_READ, MAP_SHARED, fd, 0);
    // The mapping outlives the descriptor.
    close(fd);
    if (map == MAP_FAILED) {
        snprintf(why, why_size, "cannot map: %s", strerror(errno));
        return false;
    }
    madvise(map, expected, MADV_WILLNEED);
    const uint8_t* header = (const uint8_t*)map;
    // The ninth byte ends the string even if all eight name bytes are used.
    char name[9];
    memcpy(name, header + 16, 8);
    name[8] = '\0';
    const char* problem = nullptr;
    // The checks run from cheap to costly; the checksum, which reads the whole payload, comes
    // last.
    if (memcmp(header, TableMagic, 8) != 0) {
        problem = "not a table file";
    } else if (get32(header + 8) != (uint32_t)TableVersion || get32(header + 12) != (uint32_t)TableHeaderSize) {
        problem = "other format version";
    } else if (strcmp(name, shape->name) != 0 || get32(header + 24) != (uint32_t)shape->king_pairs ||
               get32(header + 28) != (uint32_t)shape->range[0] || get32(header + 32) != (uint32_t)shape->range[1] ||
               get64(header + 40) != shape->per_side || get32(header + 36) > (uint32_t)253) {
        problem = "header does not match the material";
    } else if (get64(header + ChecksumOffset) !=
               table_checksum(header, header + TableHeaderSize, 2 * shape->per_side)) {
        problem = "checksum mismatch";
    }
    if (problem != nullptr) {
        munmap(map, expected);
        snprintf(why, why_size, "%s", problem);
        return false;
    }
    // values points into the mapping, so it must not be used after table_close.
    mapped->values = header + TableHeaderSize;
    mapped->per_side = shape->per_side;
    mapped->longest = (int)get32(header + 36);
    mapped->map = map;
    mapped->map_bytes = expected;
    return true;
}

void table_close(mapped_table_t* mapped) {
    if (mapped->map != nullptr) munmap(mapped->map, mapped->map_bytes);
    // Clearing map makes a second close do nothing.
    memset(mapped, 0, sizeof(*mapped));
}
