// Damaged network files: each a copy of a good file with one field changed, the
// checksum put right again where the fault lies behind it.

#include "support/network_files.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "eval/network.h"

namespace {

void put_u32(std::string* bytes, size_t offset, uint32 v) {
    for (int i = 0; i < 4; i++) (*bytes)[offset + size_t(i)] = char(uint8(v >> (8 * i)));
}

void put_s16(std::string* bytes, size_t offset, int v) {
    (*bytes)[offset] = char(uint8(uint16(v) & 0xFF));
    (*bytes)[offset + 1] = char(uint8(uint16(v) >> 8));
}

// The checksum of the payload as it now stands.
std::string with_crc(std::string bytes) {
    const uint8* payload = reinterpret_cast<const uint8*>(bytes.data()) + NetworkHeaderSize;
    put_u32(&bytes, 36, network_crc32(payload, bytes.size() - size_t(NetworkHeaderSize)));
    return bytes;
}

std::string small() { return network_read_bytes(network_small_path()); }

// Offsets in the small network (H = 32).
const int SmallHidden = 32;
const size_t SmallB1 = size_t(NetworkHeaderSize) + size_t(NetworkInputs) * SmallHidden * 2;
const size_t SmallW2 = SmallB1 + SmallHidden * 2;

std::string header_only() { return small().substr(0, 20); }
std::string short_payload() {
    const std::string b = small();
    return b.substr(0, b.size() - 100);
}
std::string long_payload() { return small() + '\0'; }
std::string bad_magic() {
    std::string b = small();
    b[0] = 'X';
    return b;
}
// The small network with one header field changed.
std::string small_with_u32(size_t offset, uint32 v) {
    std::string b = small();
    put_u32(&b, offset, v);
    return b;
}
std::string hidden_64_sized() {  // shape and header agree, the file is too short for them
    const uint64 size = network_payload_size(64);
    std::string b = small_with_u32(16, 64);
    put_u32(&b, 40, uint32(size));
    put_u32(&b, 44, uint32(size >> 32));
    return b;
}
std::string bad_crc() {
    std::string b = small();
    b[size_t(NetworkHeaderSize) + 1000] ^= 0x10;
    return b;
}
// The small network with one weight changed, its checksum put right.
std::string small_with_weight(size_t offset, int v) {
    std::string b = small();
    put_s16(&b, offset, v);
    return with_crc(b);
}
std::string qa_300() {  // 300 * 127 overflows the int16 product
    std::string b = small_with_u32(24, 300);
    put_s16(&b, SmallW2 + 6, 127);
    return with_crc(b);
}
std::string output_sum_overflow() {  // 512 weights of 127 at QA 255: beyond int32
    std::string b = network_read_bytes(network_default_path());
    const size_t w2 = size_t(NetworkHeaderSize) + size_t(NetworkInputs) * 256 * 2 + 256 * 2;
    for (int j = 0; j < 512; j++) put_s16(&b, w2 + 2 * size_t(j), j % 2 == 0 ? 127 : -127);
    return with_crc(b);
}

}  // namespace

std::string network_small_path() { return std::string(VARN_TEST_DATA) + "/network/small.nnue"; }
std::string network_default_path() { return std::string(VARN_TEST_DATA) + "/../../networks/default.nnue"; }

std::string network_read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool network_write_bytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out);
}

const std::vector<network_fault_t>& network_faults() {
    static const std::vector<network_fault_t> Faults = {
        {"missing", "cannot open it", nullptr, true},
        {"header-cut", "truncated: 20 bytes", header_only, false},
        {"payload-cut", "truncated: 49248 payload bytes", short_payload, false},
        {"too-long", "too long: 49349 payload bytes", long_payload, false},
        {"bad-magic", "bad magic", bad_magic, false},
        {"version", "format version 2", [] { return small_with_u32(8, 2); }, false},
        {"inputs", "769 inputs", [] { return small_with_u32(12, 769); }, false},
        {"hidden-size", "hidden size 48", [] { return small_with_u32(16, 48); }, false},
        // A shape the payload size in the header does not match.
        {"shape", "payload size 49348 in the header, the shape needs 98692", [] { return small_with_u32(16, 64); },
         false},
        {"shape-sized", "truncated: 49348 payload bytes, the header says 98692", hidden_64_sized, false},
        {"activation", "activation 2", [] { return small_with_u32(20, 2); }, false},
        {"quantisation", "QA 0", [] { return small_with_u32(24, 0); }, false},
        {"checksum", "checksum mismatch", bad_crc, false},
        {"output-weight", "output weight 0 is 128", [] { return small_with_weight(SmallW2, 128); }, false},
        {"product", "QA 300 times the largest output weight 127 overflows int16", qa_300, false},
        {"accumulator", "hidden unit 5 can reach",  // 32 * 1100 > 32767 for hidden unit 5
         [] { return small_with_weight(size_t(NetworkHeaderSize) + 2 * 5, 1100); }, false},
        {"output-sum", "beyond int32", output_sum_overflow, false},
    };
    return Faults;
}

std::string network_temp_dir() {
    char pattern[] = "/tmp/varn-network-XXXXXX";
    const char* dir = mkdtemp(pattern);
    return dir == nullptr ? std::string() : std::string(dir);
}
