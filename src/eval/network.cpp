// The network file: checks, parsing, the network in use and its options.

#include "eval/network.h"

#include <cerrno>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board_change.h"
#include "eval/network_acc.h"
#include "eval/network_builtin.h"
#include "eval/network_kernel.h"
#include "system/option.h"

// Turns the bytes of a network file into a record the evaluation can use, and decides which of two
// records, the built-in one or the file's, Network points at. Bytes go from network_read_file or
// the built-in blob through network_parse, which refuses or copies them; network_install then
// publishes the result. network_init has to run first, since network_reset falls back on the
// record it fills. A refusal travels back as false plus a reason, which is fatal for the built-in
// network and only a message for "EvalFile". Each change of Network here goes through
// network_install, because the accumulators must be emptied with it.
const network_t* Network = nullptr;
bool NetworkEvalOn = false;
bool NetworkScaleOn = true;

namespace {

// Stays filled after network_init, so network_reset can return to it without parsing again.
network_t BuiltinNetwork;
network_t FileNetwork;                    // the file network in use, when Network points here
const char* NetworkFileTried = nullptr;   // the "EvalFile" text of the last load (owned copy)
const char* NetworkFileLoaded = nullptr;  // the file of the network in use, empty for the built-in one

uint32 CrcTable[256];

void crc_table_init() {
    for (uint32 n = 0; n < 256; n++) {
        uint32 c = n;
        // Each of the eight steps shifts one bit out on the right and, if it was 1, folds the
        // polynomial in. Entry n is thus the effect of byte n on the checksum; entry 1 becomes
        // 0x77073096.
        for (int k = 0; k < 8; k++) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        CrcTable[n] = c;
    }
}

// Little-endian reads of the header's fields.
uint32 read_u32(const uint8* p) { return uint32(p[0]) | uint32(p[1]) << 8 | uint32(p[2]) << 16 | uint32(p[3]) << 24; }
uint64 read_u64(const uint8* p) { return uint64(read_u32(p)) | uint64(read_u32(p + 4)) << 32; }
// Going through uint16 keeps the bit pattern: bytes FE FF give 0xFFFE, which becomes -2.
sint16 read_s16(const uint8* p) { return sint16(uint16(p[0] | p[1] << 8)); }

// The result is false in every case, so a check can store its reason and leave in one return
// statement.
bool refuse(char reason[], const char format[], ...) __attribute__((format(printf, 2, 3)));
bool refuse(char reason[], const char format[], ...) {
    va_list args;
    va_start(args, format);
    // A longer reason is cut to fit, terminator included, so the caller's buffer must hold
    // NetworkReasonSize bytes.
    vsnprintf(reason, NetworkReasonSize, format, args);
    va_end(args);
    return false;
}

// The three arithmetic bounds of network.h, on the payload as it stands in the file.
bool check_bounds(const uint8* payload, int hidden, int qa, char reason[]) {
    const uint8* w1 = payload;
    const uint8* b1 = w1 + size_t(NetworkInputs) * hidden * 2;
    const uint8* w2 = b1 + size_t(hidden) * 2;
    int w2_max = 0;
    sint64 w2_sum = 0;
    for (int j = 0; j < 2 * hidden; j++) {
        // The value is an int by now, so -32768 gives 32768 and is refused instead of wrapping.
        const int w = abs(read_s16(w2 + 2 * j));
        if (w > 127) return refuse(reason, "output weight %d is %d, beyond +-127", j, read_s16(w2 + 2 * j));
        if (w > w2_max) w2_max = w;
        w2_sum += w;
    }
    // With QA 255 the largest weight allowed gives 255 * 127 = 32385, which fits. This test also
    // keeps the 64-bit product below from overflowing.
    if (sint64(qa) * w2_max > 32767) {
        return refuse(reason, "QA %d times the largest output weight %d overflows int16", qa, w2_max);
    }
    // The worst case: every unit clamped at QA and all weights of one sign. For QA 255 a weight
    // sum of 33025 gives 65025 * 33025 = 2147450625 and passes; 33026 does not.
    const sint64 output_bound = sint64(qa) * qa * w2_sum;
    if (output_bound > 2147483647) {
        return refuse(reason, "the output sum can reach %" PRId64 ", beyond int32", output_bound);
    }
    int w1_max[NetworkHiddenMax] = {};
    for (int f = 0; f < NetworkInputs; f++) {
        for (int j = 0; j < hidden; j++) {
            const int w = abs(read_s16(w1 + (size_t(f) * hidden + j) * 2));
            if (w > w1_max[j]) w1_max[j] = w;
        }
    }
    for (int j = 0; j < hidden; j++) {
        // At most 32 men each add one row. A bias of 700 with a largest weight of 1000 gives 700 +
        // 32000 = 32700, accepted; a largest weight of 1100 gives 35900, refused.
        const int bound = abs(read_s16(b1 + 2 * j)) + 32 * w1_max[j];
        if (bound > 32767)
            return refuse(reason, "hidden unit %d can reach %d in its accumulator, beyond int16", j, bound);
    }
    return true;
}

// Installs a parsed network as the one in use and empties every accumulator.
void network_install(const network_t* network) {
    Network = network;
    // Accumulators are tagged by position key, not by network, so sums made with the old weights
    // would still match if they were kept.
    network_acc_resize(network->hidden);
}

void file_name_set(const char** variable, const char text[]) { my_string_set(variable, text); }

}  // namespace

uint32 network_crc32(const uint8* data, size_t size) {
    // Entry 0 is zero even in a filled table, so entry 1 tells whether the table has been built.
    if (CrcTable[1] == 0) crc_table_init();
    uint32 crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; i++) crc = CrcTable[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

size_t network_payload_size(int hidden) {
    // For H = 32 this is 49152 + 64 + 128 + 4 = 49348 bytes.
    return size_t(NetworkInputs) * hidden * 2 + size_t(hidden) * 2 + size_t(hidden) * 4 + 4;
}

// Overwrites *network without freeing it, so the caller must pass a record that owns nothing. The
// order of the checks matters: the header's length before its fields are read, the hidden size
// before the payload size is computed from it, and the payload's length before the checksum and
// the bounds walk over it.
bool network_parse(network_t* network, const uint8* bytes, size_t size, char reason[]) {
    *network = network_t();
    if (size < size_t(NetworkHeaderSize)) {
        return refuse(reason, "truncated: %zu bytes, shorter than the %d-byte header", size, NetworkHeaderSize);
    }
    if (memcmp(bytes, "VARNNET1", 8) != 0) return refuse(reason, "not a Varn network (bad magic)");
    const uint32 version = read_u32(bytes + 8);
    if (version != uint32(NetworkFormatVersion)) {
        return refuse(reason, "format version %u, this engine reads version %d", version, NetworkFormatVersion);
    }
    const uint32 inputs = read_u32(bytes + 12);
    if (inputs != uint32(NetworkInputs)) return refuse(reason, "%u inputs, not %d", inputs, NetworkInputs);
    const uint32 hidden = read_u32(bytes + 16);
    if (hidden < uint32(NetworkHiddenMin) || hidden > uint32(NetworkHiddenMax) || hidden % 32 != 0) {
        return refuse(reason, "hidden size %u, not a multiple of 32 from %d to %d", hidden, NetworkHiddenMin,
                      NetworkHiddenMax);
    }
    const uint32 activation = read_u32(bytes + 20);
    if (activation != uint32(NetworkActivationScrelu)) {
        return refuse(reason, "activation %u, version 1 has only 1 (SCReLU)", activation);
    }
    // Values from 2^31 up turn negative in the cast and are refused together with zero.
    const int qa = int(read_u32(bytes + 24)), qb = int(read_u32(bytes + 28)), scale = int(read_u32(bytes + 32));
    if (qa <= 0 || qb <= 0 || scale <= 0) {
        return refuse(reason, "QA %d, QB %d, SCALE %d: each must be positive", qa, qb, scale);
    }
    const uint32 crc = read_u32(bytes + 36);
    const uint64 payload_size = read_u64(bytes + 40);
    const size_t expected = network_payload_size(int(hidden));
    if (payload_size != expected) {
        return refuse(reason, "payload size %" PRIu64 " in the header, the shape needs %zu", payload_size, expected);
    }
    // The subtraction is unsigned; the header-length test above keeps it from wrapping.
    if (size - NetworkHeaderSize != expected) {
        return refuse(reason, "%s: %zu payload bytes, the header says %zu",
                      size - NetworkHeaderSize < expected ? "truncated" : "too long", size - NetworkHeaderSize,
                      expected);
    }
    const uint8* payload = bytes + NetworkHeaderSize;
    const uint32 actual = network_crc32(payload, expected);
    if (actual != crc)
        return refuse(reason, "checksum mismatch: the header says %08x, the payload is %08x", crc, actual);
    if (!check_bounds(payload, int(hidden), qa, reason)) return false;

    // Every check passed: the arrays get their own aligned copy.
    const size_t weights = size_t(NetworkInputs) * hidden + hidden + 2 * size_t(hidden);
    // aligned_alloc wants a size that is a multiple of the alignment, hence the rounding. As H is
    // a multiple of 32, a row fills whole 64-byte blocks, so b1 and w2 start aligned too.
    void* memory = aligned_alloc(64, (weights * 2 + 63) / 64 * 64);
    if (memory == nullptr) return refuse(reason, "out of memory");
    sint16* w = static_cast<sint16*>(memory);
    for (size_t i = 0; i < weights; i++) w[i] = read_s16(payload + 2 * i);
    network->hidden = int(hidden);
    network->qa = qa;
    network->qb = qb;
    network->scale = scale;
    network->w1 = w;
    network->b1 = w + size_t(NetworkInputs) * hidden;
    network->w2 = network->b1 + hidden;
    // The bias follows the 771 * H int16 values, at payload byte 49344 for H = 32.
    network->b2 = sint32(read_u32(payload + weights * 2));
    network->memory = memory;
    return true;
}

bool network_read_file(network_t* network, const char path[], char reason[]) {
    *network = network_t();
    FILE* file = fopen(path, "rb");
    if (file == nullptr) return refuse(reason, "cannot open it: %s", strerror(errno));
    // The largest network the format allows, and one byte more to see a longer file.
    const size_t limit = size_t(NetworkHeaderSize) + network_payload_size(NetworkHiddenMax) + 1;
    uint8* bytes = static_cast<uint8*>(malloc(limit));
    if (bytes == nullptr) {
        fclose(file);
        return refuse(reason, "out of memory");
    }
    const size_t size = fread(bytes, 1, limit, file);
    const bool failed = ferror(file) != 0;
    // Saved before fclose, which may change errno.
    const int error = errno;
    fclose(file);
    bool ok;
    if (failed) {
        ok = refuse(reason, "cannot read it: %s", strerror(error));
    } else if (size == limit) {
        // A full buffer holds 48 + 1579012 + 1 bytes, one more than the largest network, so the
        // rest of the file need not be read.
        ok = refuse(reason, "larger than any network of this format");
    } else {
        ok = network_parse(network, bytes, size, reason);
    }
    free(bytes);
    return ok;
}

void network_free(network_t* network) {
    // free accepts null, so an empty record may be passed. Network is not touched: whoever frees
    // the record in use must install another before the next evaluation.
    free(network->memory);
    *network = network_t();
}

void network_init() {
    network_kernel_init();
    size_t size = 0;
    const uint8* bytes = network_builtin_bytes(&size);
    char reason[NetworkReasonSize];
    // Lets the function run again: network_parse would drop the old arrays without freeing them.
    network_free(&BuiltinNetwork);
    if (!network_parse(&BuiltinNetwork, bytes, size, reason))
        my_fatal("network_init(): built-in network: %s\n", reason);
    network_free(&FileNetwork);
    network_install(&BuiltinNetwork);
    file_name_set(&NetworkFileTried, "");
    file_name_set(&NetworkFileLoaded, "");
}

void network_reset() {
    // Comes before the free below, so that Network does not point at a record whose arrays are
    // gone.
    network_install(&BuiltinNetwork);
    network_free(&FileNetwork);
    file_name_set(&NetworkFileTried, "");
    file_name_set(&NetworkFileLoaded, "");
}

void network_parameter() {
    NetworkEvalOn = option_get_bool("Varn Network Evaluation") && Network != nullptr;
    NetworkScaleOn = option_get_bool("Varn Network Draw Scaling");
    BoardChangeOn = NetworkEvalOn;  // make records its changes only for the network
    // Nothing tried yet counts as the empty text: a program that runs the command loop
    // without the start-up tables (a test) never loads a network it does not ask for.
    const char* tried = NetworkFileTried == nullptr ? "" : NetworkFileTried;
    if (strcmp(option_get_string("EvalFile"), tried) != 0) network_load_option();
}

void network_load_option() {
    const char* name = option_get_string("EvalFile");
    // Recorded before the outcome is known, so network_parameter does not try a refused file again
    // each time it runs.
    file_name_set(&NetworkFileTried, name);
    if (my_string_empty(name) || strcmp(name, "<empty>") == 0) {
        if (Network != nullptr && Network != &BuiltinNetwork) {
            network_reset();
            send("info string EvalFile empty: the built-in network");
        }
        return;
    }
    // Loading into a local record leaves FileNetwork and Network untouched if the file is refused.
    network_t loaded;
    char reason[NetworkReasonSize];
    if (!network_read_file(&loaded, name, reason)) {
        const bool builtin = Network == &BuiltinNetwork;
        send("info string EvalFile %s refused: %s; keeping the %s%s network", name, reason, builtin ? "built-in" : "",
             builtin ? "" : NetworkFileLoaded);
        return;
    }
    // Swap: the new network first, then the old file network (if any) goes.
    network_t old = FileNetwork;
    // Copies the pointers, not the arrays: FileNetwork now owns the new block and old the previous
    // one.
    FileNetwork = loaded;
    // Needed even when Network already points here, since the weights and perhaps the hidden size
    // have changed beneath it.
    network_install(&FileNetwork);
    network_free(&old);
    file_name_set(&NetworkFileLoaded, name);
    send("info string EvalFile %s loaded: %d hidden units", name, loaded.hidden);
}
