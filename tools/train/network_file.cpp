// The ".nnue" file: bytes, checks and the integer forward pass.

#include "network_file.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "train_file.h"

namespace {

// Little-endian stores and loads, independent of the machine's byte order.
void put_u32(std::vector<uint8_t>* out, uint32_t value) {
    // The lowest byte goes first: 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; i++) out->push_back(uint8_t(value >> (8 * i)));
}
void put_u64(std::vector<uint8_t>* out, uint64_t value) {
    for (int i = 0; i < 8; i++) out->push_back(uint8_t(value >> (8 * i)));
}
void put_i16(std::vector<uint8_t>* out, int16_t value) {
    // Going through uint16_t keeps the two's-complement bits of a negative value: -2 becomes
    // 0xFFFE and is stored as FE FF, which get_i16 turns back into -2.
    const uint16_t bits = uint16_t(value);
    out->push_back(uint8_t(bits));
    out->push_back(uint8_t(bits >> 8));
}
uint32_t get_u32(const uint8_t* p) {
    // Each byte is widened to uint32_t before its shift. As a plain int, a top byte of 0x80 or
    // more would be shifted into the sign bit.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint64_t get_u64(const uint8_t* p) { return uint64_t(get_u32(p)) | uint64_t(get_u32(p + 4)) << 32; }
int16_t get_i16(const uint8_t* p) { return int16_t(uint16_t(p[0] | p[1] << 8)); }

// The table of the reflected polynomial, built on first use.
struct crc_table_t {
    uint32_t entry[256];
    crc_table_t() {
        for (uint32_t n = 0; n < 256; n++) {
            uint32_t c = n;
            // Each round shifts out the lowest bit and folds in the polynomial when that bit was
            // 1. For n = 128, seven shifts bring c to 1 and the eighth leaves 0xEDB88320.
            for (int k = 0; k < 8; k++) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entry[n] = c;
        }
    }
};

}  // namespace

uint32_t net_crc32(const uint8_t* data, size_t size) {
    static const crc_table_t Table;
    uint32_t crc = ~0u;
    // The low byte of the running value, mixed with the next data byte, picks the entry that
    // stands for eight single-bit steps. With size 0 the loop does not run and the result is ~~0,
    // that is 0.
    for (size_t i = 0; i < size; i++) crc = Table.entry[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

bool net_hidden_supported(int hidden) { return hidden >= 32 && hidden <= 1024 && hidden % 32 == 0; }

// Two bytes for each weight of w1, b1 and w2, then four for b2. For H = 32 that is 49152 + 64 +
// 128 + 4 = 49348. It must change together with the layout in net_to_bytes, because net_from_bytes
// compares the stored size with it.
uint64_t net_payload_size(int hidden) {
    const uint64_t h = uint64_t(hidden);
    return uint64_t(NetInputs) * h * 2 + h * 2 + 2 * h * 2 + 4;
}

bool net_check(const net_quantised_t& net, std::string* reason) {
    const size_t h = size_t(net.hidden);
    if (!net_hidden_supported(net.hidden)) {
        *reason = "hidden size " + std::to_string(net.hidden) + " is not a multiple of 32 from 32 to 1024";
        return false;
    }
    // This has to precede the loops below, which index the three arrays by h without looking at
    // their sizes.
    if (net.w1.size() != size_t(NetInputs) * h || net.b1.size() != h || net.w2.size() != 2 * h) {
        *reason = "weight arrays do not match the hidden size";
        return false;
    }
    if (net.qa <= 0 || net.qb <= 0 || net.scale <= 0) {
        *reason = "QA, QB and SCALE must be positive";
        return false;
    }
    int64_t output_sum = 0;
    int largest_output = 0;
    for (size_t j = 0; j < 2 * h; j++) {
        // The negation is done in int, so even -32768 gives a correct 32768 and is refused.
        const int w = net.w2[j] < 0 ? -net.w2[j] : net.w2[j];
        if (w > 127) {
            *reason = "output weight " + std::to_string(j) + " is " + std::to_string(net.w2[j]) +
                      ", beyond +-127 (its product with an activation would overflow int16)";
            return false;
        }
        output_sum += w;
        if (w > largest_output) largest_output = w;
    }
    // The SIMD form multiplies an activation (up to QA) by an output weight in int16.
    if (int64_t(net.qa) * largest_output > 32767) {
        *reason = "QA * the largest |w2q| = " + std::to_string(int64_t(net.qa) * largest_output) +
                  " exceeds 32767 (the int16 product of an activation and an output weight)";
        return false;
    }
    // The worst case for unit j is 32 men that each add its largest weight with the sign of the
    // bias. With a bias of 1000, a largest weight of 992 gives 32744 and passes, while 993 gives
    // 32776 and is refused. Unit j's weights lie h apart in w1, one in each feature's row.
    for (size_t j = 0; j < h; j++) {
        int largest = 0;
        for (size_t f = 0; f < size_t(NetInputs); f++) {
            const int w = std::abs(int(net.w1[f * h + j]));
            if (w > largest) largest = w;
        }
        if (std::abs(int(net.b1[j])) + 32 * largest > 32767) {
            *reason = "hidden unit " + std::to_string(j) + " could overflow its int16 accumulator (bias " +
                      std::to_string(net.b1[j]) + ", largest weight " + std::to_string(largest) + ")";
            return false;
        }
    }
    // With QA 255 the factor is 65025, so the absolute output weights may add up to at most 33025.
    // The product is formed in int64 so that the test itself does not wrap.
    if (int64_t(net.qa) * net.qa * output_sum > int64_t(2147483647)) {
        *reason = "QA * QA * sum |w2q| = " + std::to_string(int64_t(net.qa) * net.qa * output_sum) +
                  " exceeds 2^31 - 1 (the output sum would overflow int32)";
        return false;
    }
    return true;
}

// The payload is built first because the header, which precedes it in the file, holds its checksum
// and length. Nothing is checked here: net_write_file runs net_check beforehand.
void net_to_bytes(const net_quantised_t& net, std::vector<uint8_t>* bytes) {
    std::vector<uint8_t> payload;
    payload.reserve(size_t(net_payload_size(net.hidden)));
    for (int16_t w : net.w1) put_i16(&payload, w);
    for (int16_t b : net.b1) put_i16(&payload, b);
    for (int16_t w : net.w2) put_i16(&payload, w);
    put_u32(&payload, uint32_t(net.b2));

    bytes->clear();
    // Eight characters without a terminating zero, then eight 32-bit fields and one 64-bit size,
    // make up the 48 bytes of NetHeaderSize. net_from_bytes reads these fields at fixed offsets,
    // so their order and widths must not change on one side alone.
    for (const char c : std::string("VARNNET1")) bytes->push_back(uint8_t(c));
    put_u32(bytes, NetFormatVersion);
    put_u32(bytes, uint32_t(NetInputs));
    put_u32(bytes, uint32_t(net.hidden));
    put_u32(bytes, NetActivationScrelu);
    put_u32(bytes, uint32_t(net.qa));
    put_u32(bytes, uint32_t(net.qb));
    put_u32(bytes, uint32_t(net.scale));
    put_u32(bytes, net_crc32(payload.data(), payload.size()));
    put_u64(bytes, uint64_t(payload.size()));
    bytes->insert(bytes->end(), payload.begin(), payload.end());
}

bool net_from_bytes(const uint8_t* data, size_t size, net_quantised_t* net, std::string* reason) {
    // This comes first because the header reads below reach up to byte 47, and because size -
    // NetHeaderSize would wrap for a shorter input.
    if (size < NetHeaderSize) {
        *reason = "file too short for the header (" + std::to_string(size) + " bytes)";
        return false;
    }
    if (memcmp(data, "VARNNET1", 8) != 0) {
        *reason = "not a network file (magic is not VARNNET1)";
        return false;
    }
    const uint32_t version = get_u32(data + 8), inputs = get_u32(data + 12), hidden = get_u32(data + 16);
    const uint32_t activation = get_u32(data + 20);
    const int32_t qa = int32_t(get_u32(data + 24)), qb = int32_t(get_u32(data + 28)),
                  scale = int32_t(get_u32(data + 32));
    const uint32_t crc = get_u32(data + 36);
    const uint64_t payload_size = get_u64(data + 40);
    if (version != NetFormatVersion) {
        *reason = "format version " + std::to_string(version) + " is not 1";
        return false;
    }
    if (inputs != uint32_t(NetInputs)) {
        *reason = "input count " + std::to_string(inputs) + " is not 768";
        return false;
    }
    // The comparison on the unsigned value comes first, so that the cast to int only sees small
    // numbers.
    if (hidden > 1024 || !net_hidden_supported(int(hidden))) {
        *reason = "hidden size " + std::to_string(hidden) + " is not a multiple of 32 from 32 to 1024";
        return false;
    }
    if (activation != NetActivationScrelu) {
        *reason = "activation " + std::to_string(activation) + " is not 1 (SCReLU)";
        return false;
    }
    if (qa <= 0 || qb <= 0 || scale <= 0) {
        *reason = "QA, QB and SCALE must be positive";
        return false;
    }
    // The stored size must agree with H here and with the bytes at hand in the next test. Together
    // they ensure that the checksum and the load loops stay inside data.
    if (payload_size != net_payload_size(int(hidden))) {
        *reason = "payload size " + std::to_string(payload_size) + " does not match the shape (" +
                  std::to_string(net_payload_size(int(hidden))) + ")";
        return false;
    }
    if (payload_size != uint64_t(size - NetHeaderSize)) {
        *reason = "payload size " + std::to_string(payload_size) + " is not the file's remaining " +
                  std::to_string(size - NetHeaderSize) + " bytes";
        return false;
    }
    const uint8_t* payload = data + NetHeaderSize;
    if (net_crc32(payload, size_t(payload_size)) != crc) {
        *reason = "checksum mismatch (the payload is corrupt)";
        return false;
    }
    net_quantised_t read;
    read.hidden = int(hidden);
    read.qa = qa;
    read.qb = qb;
    read.scale = scale;
    const size_t h = hidden;
    read.w1.resize(size_t(NetInputs) * h);
    read.b1.resize(h);
    read.w2.resize(2 * h);
    const uint8_t* p = payload;
    // Each load moves p on by two bytes, so after the three loops it stands at b2.
    for (int16_t& w : read.w1) w = get_i16(p), p += 2;
    for (int16_t& b : read.b1) b = get_i16(p), p += 2;
    for (int16_t& w : read.w2) w = get_i16(p), p += 2;
    read.b2 = int32_t(get_u32(p));
    // A matching checksum shows only that the bytes are those written, not that the weights keep
    // the overflow bounds. The caller's network is replaced only after this test, so a refused
    // file leaves it as it was.
    if (!net_check(read, reason)) return false;
    *net = std::move(read);
    return true;
}

bool net_write_file(const net_quantised_t& net, const std::string& path, std::string* error) {
    std::string reason;
    if (!net_check(net, &reason)) {
        *error = "refusing to write " + path + ": " + reason;
        return false;
    }
    std::vector<uint8_t> bytes;
    net_to_bytes(net, &bytes);
    return train_file_write(path, bytes, error);
}

bool net_read_file(const std::string& path, net_quantised_t* net, std::string* error) {
    // A file larger than the largest network is refused without reading it all.
    std::vector<uint8_t> bytes;
    // For H = 1024 the limit is 48 + 1579012 = 1579060 bytes. A longer file comes back with more
    // bytes than that, and net_from_bytes then refuses it on its size.
    if (!train_file_read(path, NetHeaderSize + size_t(net_payload_size(1024)), &bytes, error)) return false;
    std::string reason;
    if (!net_from_bytes(bytes.data(), bytes.size(), net, &reason)) {
        *error = path + ": " + reason;
        return false;
    }
    return true;
}

// acc needs room for net.hidden values. The same man selects different rows in the two views: a
// white pawn on e2 (square 12) is input 12 for White and 384 + 52 = 436 for Black.
void net_refresh(const net_quantised_t& net, const net_man_t* men, int count, int persp, int16_t* acc) {
    const size_t h = size_t(net.hidden);
    for (size_t j = 0; j < h; j++) acc[j] = net.b1[j];
    for (int i = 0; i < count; i++) {
        const int16_t* row = &net.w1[size_t(net_feature_index(persp, men[i].colour, men[i].type, men[i].square)) * h];
        // The sum is formed in int and narrowed. The bound in net_check keeps it within int16
        // after every man, for up to 32 of them.
        for (size_t j = 0; j < h; j++) acc[j] = int16_t(acc[j] + row[j]);
    }
}

// The squared activation carries QA twice, so one division by QA brings the sum to the QA * QB
// scale at which b2 is added. With the default constants, one activation clamped to 255 and a
// weight of 64 give 4161600, then 16320 after that division, and finally 16320 * 400 / 16320 =
// 400.
int net_output(const net_quantised_t& net, const int16_t* acc_us, const int16_t* acc_them) {
    const int h = net.hidden;
    int32_t sum = 0;
    for (int j = 0; j < h; j++) {
        const int32_t v = acc_us[j] < 0 ? 0 : (acc_us[j] > net.qa ? net.qa : acc_us[j]);
        sum += v * v * net.w2[size_t(j)];
    }
    for (int j = 0; j < h; j++) {
        const int32_t v = acc_them[j] < 0 ? 0 : (acc_them[j] > net.qa ? net.qa : acc_them[j]);
        sum += v * v * net.w2[size_t(h + j)];
    }
    // Dividing the sum by QA is a truncating step of its own. Merging it with the final division
    // could change the result by a unit.
    const int64_t out = (int64_t(sum / net.qa) + net.b2) * net.scale / (int64_t(net.qa) * net.qb);
    return int(out);
}

// One buffer holds both views, the side to move's first. side_to_move must be 0 or 1, since 1 -
// side_to_move names the other side.
int net_evaluate(const net_quantised_t& net, const net_man_t* men, int count, int side_to_move) {
    std::vector<int16_t> acc(2 * size_t(net.hidden));
    net_refresh(net, men, count, side_to_move, acc.data());
    net_refresh(net, men, count, 1 - side_to_move, acc.data() + net.hidden);
    return net_output(net, acc.data(), acc.data() + net.hidden);
}
