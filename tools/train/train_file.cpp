// Whole files as bytes.

#include "train_file.h"

#include <cstdio>

bool train_file_write(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
    const std::string temporary = path + ".part";
    FILE* out = fopen(temporary.c_str(), "wb");
    if (out == nullptr) {
        *error = "cannot write " + temporary;
        return false;
    }
    const bool written = fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // fclose stands first so that the stream is closed even after a short write, and because
    // buffered data may fail only then. The rename is reached only if both succeeded.
    if (fclose(out) != 0 || !written || rename(temporary.c_str(), path.c_str()) != 0) {
        remove(temporary.c_str());
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

bool train_file_read(const std::string& path, size_t limit, std::vector<uint8_t>* bytes, std::string* error) {
    FILE* in = fopen(path.c_str(), "rb");
    if (in == nullptr) {
        *error = "cannot open " + path;
        return false;
    }
    bytes->clear();
    uint8_t buffer[65536];
    size_t got;
    // The size is tested before each block, so a file above the limit ends up longer than limit
    // without being read to its end.
    while (bytes->size() <= limit && (got = fread(buffer, 1, sizeof buffer, in)) > 0) {
        bytes->insert(bytes->end(), buffer, buffer + got);
    }
    // fread returns 0 both at the end and on an error; ferror tells them apart and must be asked
    // before fclose.
    const bool failed = ferror(in) != 0;
    fclose(in);
    if (failed) {
        *error = "read error in " + path;
        return false;
    }
    return true;
}
