// The --dump mode: records as FEN, score and result.

#include "dump.h"

#include <vector>

#include "output_file.h"
#include "packed_position.h"

// Loads the requested records into memory first, then checks and prints them one at a time, so a
// bad record ends the dump after the lines before it are out.
int dump_file(const std::string& path, int64_t limit, FILE* out) {
    std::vector<packed_position_t> records;
    int64_t partial = 0;
    std::string error;
    if (!output_read(path, limit, &records, &partial, &error)) {
        fprintf(stderr, "varn-datagen: %s\n", error.c_str());
        return 1;
    }
    for (size_t i = 0; i < records.size(); i++) {
        std::string reason;
        if (!packed_check(&records[i], &reason)) {
            fprintf(stderr, "varn-datagen: %s: record %zu is no position: %s\n", path.c_str(), i, reason.c_str());
            return 1;
        }
        fprintf(out, "%s | %d | %s\n", packed_to_fen(&records[i]).c_str(), records[i].score,
                packed_result_text(records[i].result));
    }
    // A partial tail is only reported and the status stays 0. When the limit stops the reading
    // first, the tail is never reached and partial stays 0.
    if (partial != 0) {
        fprintf(stderr, "varn-datagen: %s: %lld bytes of a partial record at its end\n", path.c_str(),
                (long long)partial);
    }
    return 0;
}
