// Appending whole games to the positions file, and reading one back.

#include "output_file.h"

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

// Keeps the positions file a whole number of fixed-size records. Opening measures the file and
// cuts a partial tail, appending writes and flushes in one call, and reading stops at the first
// short record. The running count starts from the size at opening and grows by what fwrite
// reports, so output_open has to succeed before output_append is called.
bool output_open(output_file_t* output, const std::string& path, std::string* error) {
    output->path = path;
    struct stat info;
    int64_t size = 0;
    if (stat(path.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) {
            *error = path + " is not a regular file";
            return false;
        }
        size = int64_t(info.st_size);
    } else if (errno != ENOENT) {
        *error = "cannot read " + path + ": " + strerror(errno);
        return false;
    }
    // With 32-byte records, a file of 100 bytes has 4 left over, is cut to 96 and counts as 3
    // records. The cut comes before the append, or new records would start in mid-record.
    output->cut_bytes = size % int64_t(PackedSize);
    if (output->cut_bytes != 0 && truncate(path.c_str(), off_t(size - output->cut_bytes)) != 0) {
        *error = "cannot cut the partial record at the end of " + path + ": " + strerror(errno);
        return false;
    }
    output->records_at_open = size / int64_t(PackedSize);
    output->records = output->records_at_open;
    output->file = fopen(path.c_str(), "ab");
    if (output->file == nullptr) {
        *error = "cannot write " + path + ": " + strerror(errno);
        return false;
    }
    return true;
}

bool output_append(output_file_t* output, const std::vector<packed_position_t>& records) {
    // A game may keep no positions; that counts as success and leaves the file untouched.
    if (records.empty()) return true;
    const size_t written = fwrite(records.data(), PackedSize, records.size(), output->file);
    const bool flushed = fflush(output->file) == 0;
    output->records += int64_t(written);
    return written == records.size() && flushed;
}

void output_close(output_file_t* output) {
    if (output->file != nullptr) fclose(output->file);
    output->file = nullptr;
}

bool output_read(const std::string& path, int64_t limit, std::vector<packed_position_t>* records,
                 int64_t* partial_bytes, std::string* error) {
    records->clear();
    *partial_bytes = 0;
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr) {
        *error = "cannot read " + path + ": " + strerror(errno);
        return false;
    }
    packed_position_t record;
    while (limit < 0 || int64_t(records->size()) < limit) {
        // An element size of 1 makes fread return bytes, so a tail shows its length: 0 at a clean
        // end, 1 to 31 for a partial record.
        const size_t got = fread(&record, 1, PackedSize, file);
        if (got == PackedSize) {
            records->push_back(record);
            continue;
        }
        *partial_bytes = int64_t(got);
        break;
    }
    // End of file and a read error both give a short read; ferror tells them apart and must be
    // asked before fclose.
    const bool failed = ferror(file) != 0;
    fclose(file);
    if (failed) {
        *error = "cannot read " + path + ": read error";
        return false;
    }
    return true;
}
