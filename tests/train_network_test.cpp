// The trainer's network file and arithmetic: the checksum, the header and payload as laid
// out for the engine, a file read back as written, every malformed or overflowing file
// refused with its reason, the inputs of a man, the packed records, the integer forward
// pass against the float model and a hand-worked case, the mirror symmetry, the targets
// of the loss, and the AVX2 loops against the plain ones. The real positions are those of
// the tuner's sample and the data generator's.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "network_file.h"
#include "packed_position.h"
#include "support/train_fixture.h"
#include "train_kernel.h"
#include "train_model.h"
#include "train_record.h"

namespace {

uint32_t read_u32(const std::vector<uint8_t>& bytes, size_t at) {
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}
int16_t read_i16(const std::vector<uint8_t>& bytes, size_t at) {
    return int16_t(uint16_t(bytes[at] | bytes[at + 1] << 8));
}
void write_u32(std::vector<uint8_t>* bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; i++) (*bytes)[at + size_t(i)] = uint8_t(value >> (8 * i));
}
// The header's checksum made right again after a change to the payload.
void reseal(std::vector<uint8_t>* bytes) {
    write_u32(bytes, 36, net_crc32(bytes->data() + NetHeaderSize, bytes->size() - NetHeaderSize));
}

bool same_network(const net_quantised_t& a, const net_quantised_t& b) {
    return a.hidden == b.hidden && a.qa == b.qa && a.qb == b.qb && a.scale == b.scale && a.w1 == b.w1 && a.b1 == b.b1 &&
           a.w2 == b.w2 && a.b2 == b.b2;
}

TEST(TrainNetwork, TheChecksumIsZlibsCrc32) {
    // The check values of the IEEE 802.3 CRC-32 (zlib's crc32 of the same bytes).
    const struct {
        const char* text;
        uint32_t crc;
    } Cases[] = {
        {"", 0x00000000u},
        {"123456789", 0xCBF43926u},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
    };
    for (const auto& c : Cases) {
        EXPECT_EQ(net_crc32(reinterpret_cast<const uint8_t*>(c.text), strlen(c.text)), c.crc) << c.text;
    }
}

TEST(TrainNetwork, TheHeaderAndPayloadAreLaidOutForTheEngine) {
    const int hidden = 64;
    net_quantised_t net = train_fixture_random_net(hidden, 7);
    net.w1[0] = -2;           // feature 0, unit 0: the payload's first int16
    net.w1[hidden + 1] = 37;  // feature 1, unit 1: feature-major
    net.b1[0] = 99;
    net.w2[0] = -5;      // side to move's first output weight
    net.w2[hidden] = 6;  // the other side's first
    net.b2 = -123456;
    std::vector<uint8_t> bytes;
    net_to_bytes(net, &bytes);
    const size_t payload = size_t(768 * hidden * 2 + hidden * 2 + 2 * hidden * 2 + 4);
    ASSERT_EQ(bytes.size(), 48 + payload);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), "VARNNET1");
    EXPECT_EQ(read_u32(bytes, 8), 1u);     // format version
    EXPECT_EQ(read_u32(bytes, 12), 768u);  // inputs
    EXPECT_EQ(read_u32(bytes, 16), uint32_t(hidden));
    EXPECT_EQ(read_u32(bytes, 20), 1u);  // SCReLU
    EXPECT_EQ(read_u32(bytes, 24), 255u);
    EXPECT_EQ(read_u32(bytes, 28), 64u);
    EXPECT_EQ(read_u32(bytes, 32), 400u);
    EXPECT_EQ(read_u32(bytes, 36), net_crc32(bytes.data() + 48, payload));
    EXPECT_EQ(read_u32(bytes, 40), uint32_t(payload));
    EXPECT_EQ(read_u32(bytes, 44), 0u);  // the size's high word
    const size_t b1_at = 48 + size_t(768 * hidden * 2), w2_at = b1_at + size_t(hidden * 2);
    EXPECT_EQ(read_i16(bytes, 48), -2);
    EXPECT_EQ(read_i16(bytes, 48 + size_t(hidden + 1) * 2), 37);
    EXPECT_EQ(read_i16(bytes, b1_at), 99);
    EXPECT_EQ(read_i16(bytes, w2_at), -5);
    EXPECT_EQ(read_i16(bytes, w2_at + size_t(hidden) * 2), 6);
    EXPECT_EQ(int32_t(read_u32(bytes, bytes.size() - 4)), -123456);
}

TEST(TrainNetwork, AWrittenFileReadsBackAsWritten) {
    const std::string dir = train_fixture_directory("file");
    ASSERT_FALSE(dir.empty());
    for (const int hidden : {32, 256}) {
        const net_quantised_t net = train_fixture_random_net(hidden, uint64_t(hidden));
        const std::string path = dir + "/net" + std::to_string(hidden) + ".nnue";
        std::string error;
        ASSERT_TRUE(net_write_file(net, path, &error)) << error;
        net_quantised_t read;
        ASSERT_TRUE(net_read_file(path, &read, &error)) << error;
        EXPECT_TRUE(same_network(net, read)) << hidden;
        std::vector<uint8_t> bytes;
        net_to_bytes(read, &bytes);
        EXPECT_EQ(train_fixture_file_bytes(path), std::string(bytes.begin(), bytes.end())) << hidden;
        remove(path.c_str());
    }
    rmdir(dir.c_str());
}

TEST(TrainNetwork, EveryMalformedOrOverflowingFileIsRefusedWithItsReason) {
    const int hidden = 32;
    const net_quantised_t net = train_fixture_random_net(hidden, 11);
    std::vector<uint8_t> good;
    net_to_bytes(net, &good);
    const size_t w2_at = 48 + size_t(768 * hidden * 2 + hidden * 2);
    const struct {
        const char* name;
        void (*change)(std::vector<uint8_t>* bytes, size_t w2_at);
        const char* reason;  // a word the reason must hold
    } Cases[] = {
        {"short header", [](std::vector<uint8_t>* b, size_t) { b->resize(40); }, "header"},
        {"truncated payload", [](std::vector<uint8_t>* b, size_t) { b->pop_back(); }, "remaining"},
        {"trailing byte", [](std::vector<uint8_t>* b, size_t) { b->push_back(0); }, "remaining"},
        {"magic", [](std::vector<uint8_t>* b, size_t) { (*b)[7] = '2'; }, "magic"},
        {"version", [](std::vector<uint8_t>* b, size_t) { write_u32(b, 8, 2); }, "version"},
        {"inputs", [](std::vector<uint8_t>* b, size_t) { write_u32(b, 12, 769); }, "input"},
        {"hidden not a multiple of 32", [](std::vector<uint8_t>* b, size_t) { write_u32(b, 16, 48); }, "hidden"},
        {"hidden of another file", [](std::vector<uint8_t>* b, size_t) { write_u32(b, 16, 64); }, "payload size"},
        {"activation", [](std::vector<uint8_t>* b, size_t) { write_u32(b, 20, 2); }, "activation"},
        {"QA 0", [](std::vector<uint8_t>* b, size_t) { write_u32(b, 24, 0); }, "positive"},
        {"SCALE negative", [](std::vector<uint8_t>* b, size_t) { write_u32(b, 32, uint32_t(-400)); }, "positive"},
        {"payload size field", [](std::vector<uint8_t>* b, size_t) { write_u32(b, 40, read_u32(*b, 40) + 2); },
         "payload size"},
        {"corrupt payload", [](std::vector<uint8_t>* b, size_t) { (*b)[1000] ^= 0x10; }, "checksum"},
        {"output weight 128",
         [](std::vector<uint8_t>* b, size_t at) {
             (*b)[at] = 128;
             (*b)[at + 1] = 0;
             reseal(b);
         },
         "output weight"},
        {"QA times an output weight beyond int16",
         [](std::vector<uint8_t>* b, size_t at) {
             (*b)[at] = 127;  // 300 * 127 = 38100
             (*b)[at + 1] = 0;
             reseal(b);
             write_u32(b, 24, 300);
         },
         "int16 product"},
        {"accumulator overflow",
         [](std::vector<uint8_t>* b, size_t) {
             (*b)[48] = 0x00;  // W1q[0][0] = 1024: 32 men of it would pass 32767
             (*b)[49] = 0x04;
             reseal(b);
         },
         "accumulator"},
    };
    for (const auto& c : Cases) {
        std::vector<uint8_t> bytes = good;
        c.change(&bytes, w2_at);
        net_quantised_t read = net;
        read.b2 = 42;  // a refused file leaves the network alone
        std::string reason;
        EXPECT_FALSE(net_from_bytes(bytes.data(), bytes.size(), &read, &reason)) << c.name;
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.name << ": " << reason;
        EXPECT_EQ(read.b2, 42) << c.name;
    }
    net_quantised_t read;
    std::string reason;
    EXPECT_TRUE(net_from_bytes(good.data(), good.size(), &read, &reason)) << reason;
}

TEST(TrainNetwork, ANetworkWhoseOutputSumCouldOverflowIsNeitherWrittenNorRead) {
    const std::string dir = train_fixture_directory("refuse");
    ASSERT_FALSE(dir.empty());
    net_quantised_t net = train_fixture_random_net(256, 3);
    for (int16_t& w : net.w2) w = 127;  // 255 * 255 * 127 * 512 > 2^31 - 1
    std::string error;
    EXPECT_FALSE(net_write_file(net, dir + "/big.nnue", &error));
    EXPECT_NE(error.find("int32"), std::string::npos) << error;
    // And such a file, made by hand, is refused by the reader for the same reason.
    std::vector<uint8_t> bytes;
    net_to_bytes(net, &bytes);
    net_quantised_t read;
    EXPECT_FALSE(net_from_bytes(bytes.data(), bytes.size(), &read, &error));
    EXPECT_NE(error.find("int32"), std::string::npos) << error;
    EXPECT_EQ(fopen((dir + "/big.nnue").c_str(), "rb"), nullptr);
    rmdir(dir.c_str());
}

TEST(TrainNetwork, AnInputIsSeenFromTheViewersOwnSide) {
    const struct {
        int persp, colour, type, square, index;
    } Cases[] = {
        {0, 0, 0, 12, 12},                 // White's pawn on e2, seen by White
        {1, 0, 0, 12, 384 + 52},           // and by Black: the other side's, e2 turned to e7
        {1, 1, 0, 52, 12},                 // Black's pawn on e7, seen by Black: its own on "e2"
        {0, 1, 0, 52, 384 + 52},           // and by White
        {0, 0, 5, 4, 5 * 64 + 4},          // White's king on e1
        {1, 1, 5, 60, 5 * 64 + 4},         // Black's king on e8, seen by Black
        {0, 1, 4, 59, 384 + 4 * 64 + 59},  // Black's queen on d8, seen by White
        {1, 0, 3, 0, 384 + 3 * 64 + 56},   // White's rook on a1, seen by Black
        {0, 0, 2, 63, 2 * 64 + 63},        // White's bishop on h8
    };
    for (const auto& c : Cases) {
        EXPECT_EQ(net_feature_index(c.persp, c.colour, c.type, c.square), c.index)
            << c.persp << " " << c.colour << " " << c.type << " " << c.square;
    }
}

TEST(TrainNetwork, ARecordFromAFenIsLaidOutAsTheGeneratorWritesIt) {
    train_record_t record;
    ASSERT_TRUE(train_record_from_fen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", -35, 2, &record));
    const uint8_t* b = record.bytes;
    uint64_t occupied = 0;
    for (int i = 0; i < 8; i++) occupied |= uint64_t(b[i]) << (8 * i);
    EXPECT_EQ(occupied, 0xFFFF00001000EFFFull);
    // a1 rook (3) low, b1 knight (1) high; c1 bishop, d1 queen; e1 king, f1 bishop; g1, h1.
    EXPECT_EQ(b[8], 0x13);
    EXPECT_EQ(b[9], 0x42);
    EXPECT_EQ(b[10], 0x25);
    EXPECT_EQ(b[11], 0x31);
    EXPECT_EQ(b[12], 0x00);  // white pawns a2 .. d2
    EXPECT_EQ(b[15], 0x00);  // the pawn of h2, then the one of e4
    EXPECT_EQ(b[16], 0x88);  // black pawns (colour 1, type 0) a7, b7
    EXPECT_EQ(b[20], 0x9B);  // a8 rook (11), b8 knight (9)
    EXPECT_EQ(b[21], 0xCA);  // c8 bishop (10), d8 queen (12)
    EXPECT_EQ(b[22], 0xAD);  // e8 king (13), f8 bishop
    EXPECT_EQ(b[23], 0xB9);  // g8 knight, h8 rook: 32 men fill the 16 bytes
    EXPECT_EQ(int16_t(uint16_t(b[24] | b[25] << 8)), -35);
    EXPECT_EQ(b[26], 2);
    EXPECT_EQ(b[27], 1);
    EXPECT_EQ(b[30], 0);
    EXPECT_EQ(b[31], 0);
    EXPECT_EQ(train_record_score_stm(record), 35);
    EXPECT_EQ(train_record_result_stm(record), 0.0);
    EXPECT_EQ(train_record_fen(record), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b - - 0 1");

    const char* Bad[] = {"",
                         "8/8/8 w - - 0 1",
                         "rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w",
                         "8/8/8/8/8/8/8/7x w",
                         "8/8/8/8/8/8/8/8 x - - 0 1",
                         "8/8/8/8/8/8/8/8/8 w - - 0 1"};
    for (const char* fen : Bad) EXPECT_FALSE(train_record_from_fen(fen, 0, 1, &record)) << fen;
}

TEST(TrainNetwork, RealPositionsGoThroughARecordUnchanged) {
    const std::vector<train_record_t> records = train_fixture_real_positions();
    ASSERT_GT(records.size(), 2000u);
    std::ifstream in(std::string(VARN_TEST_DATA) + "/tune/positions.txt");
    std::string line;
    size_t n = 0;
    while (std::getline(in, line) && n < records.size()) {
        // The placement, the side to move and the halfmove clock come back; castling and
        // en passant are not kept ("- -").
        std::istringstream fields(line), back_fields(train_record_fen(records[n]));
        std::string placement, side, castling, passing, halfmove, back[5];
        fields >> placement >> side >> castling >> passing >> halfmove;
        for (std::string& field : back) back_fields >> field;
        EXPECT_EQ(back[0], placement) << n;
        EXPECT_EQ(back[1], side) << n;
        EXPECT_EQ(back[4], halfmove) << n;
        n++;
    }
    EXPECT_EQ(n, records.size());
}

// The generator's own reading of its records (tools/datagen/packed_position.h) beside the
// trainer's, on every record of the generator's sample.
TEST(TrainNetwork, TheTrainerReadsTheGeneratorsRecordsAsTheGeneratorDoes) {
    const std::vector<train_record_t> records = train_fixture_generated_positions();
    ASSERT_GT(records.size(), 1000u);
    int black_to_move = 0, results[3] = {0, 0, 0};
    for (size_t i = 0; i < records.size(); i++) {
        packed_position_t packed;
        memcpy(&packed, records[i].bytes, sizeof packed);
        std::string reason;
        ASSERT_TRUE(packed_check(&packed, &reason)) << i << ": " << reason;
        int codes[64], expected[64];
        packed_men(&packed, codes);
        net_man_t men[NetMaxMen];
        const int count = train_record_men(records[i], men);
        ASSERT_GT(count, 2) << i;
        for (int& code : expected) code = -1;
        for (int m = 0; m < count; m++) expected[men[m].square] = men[m].colour * 8 + men[m].type;
        EXPECT_EQ(memcmp(codes, expected, sizeof codes), 0) << i;
        EXPECT_EQ(train_record_score_stm(records[i]), packed.side == 0 ? packed.score : -packed.score) << i;
        EXPECT_EQ(train_record_result_stm(records[i]), packed.side == 0 ? packed.result / 2.0 : 1 - packed.result / 2.0)
            << i;
        EXPECT_EQ(train_record_ply(records[i]), packed.ply) << i;
        // The FENs agree but for the move number (the generator's comes from the ply).
        const std::string ours = train_record_fen(records[i]), theirs = packed_to_fen(&packed);
        EXPECT_EQ(ours.substr(0, ours.rfind(' ')), theirs.substr(0, theirs.rfind(' '))) << i;
        black_to_move += packed.side;
        results[packed.result]++;
    }
    // The sample has both sides to move and every result, so the turns above are tried.
    EXPECT_GT(black_to_move, 0);
    EXPECT_LT(black_to_move, int(records.size()));
    for (int r : results) EXPECT_GT(r, 0);
}

TEST(TrainNetwork, TheLoaderKeepsWhatTheFilterAllows) {
    const std::string dir = train_fixture_directory("load");
    ASSERT_FALSE(dir.empty());
    const struct {
        int score;
        int ply;
        bool bad;
        bool kept;
    } Cases[] = {
        {2999, 30, false, true}, {3000, 30, false, false}, {-2999, 30, false, true}, {-3000, 30, false, false},
        {0, 9, false, false},    {0, 10, false, true},     {0, 30, true, false},
    };
    std::vector<train_record_t> records;
    for (const auto& c : Cases) {
        train_fields_t fields;
        fields.occupied = (uint64_t(1) << 4) | (uint64_t(1) << 60);
        fields.men[0] = 5;
        fields.men[1] = c.bad ? 7 : 13;  // 7 is no man's nibble
        fields.score = int16_t(c.score);
        fields.ply = uint16_t(c.ply);
        fields.side_to_move = 1;  // the filter reads the size of the score, not its side
        train_record_t record;
        train_record_pack(fields, &record);
        records.push_back(record);
    }
    std::string error;
    ASSERT_TRUE(train_write_records(dir + "/set.bin", records, &error)) << error;
    train_filter_t filter;
    filter.min_ply = 10;
    std::vector<train_record_t> kept;
    train_load_stats_t stats;
    ASSERT_TRUE(train_load_records({dir + "/set.bin"}, filter, &kept, &stats, &error)) << error;
    EXPECT_EQ(stats.read, records.size());
    EXPECT_EQ(stats.bad, 1u);
    EXPECT_EQ(stats.filtered, 3u);
    size_t at = 0;
    for (size_t i = 0; i < records.size(); i++) {
        if (!Cases[i].kept) continue;
        ASSERT_LT(at, kept.size());
        EXPECT_EQ(memcmp(kept[at].bytes, records[i].bytes, 32), 0) << i;
        at++;
    }
    EXPECT_EQ(at, kept.size());
    // A file whose size is not a multiple of 32 is refused.
    FILE* out = fopen((dir + "/odd.bin").c_str(), "wb");
    ASSERT_NE(out, nullptr);
    fputs("not a record", out);
    fclose(out);
    EXPECT_FALSE(train_load_records({dir + "/odd.bin"}, filter, &kept, &stats, &error));
    remove((dir + "/set.bin").c_str());
    remove((dir + "/odd.bin").c_str());
    rmdir(dir.c_str());
}

// The engine's integer formula on a network where only unit 0 is live, worked in the test.
TEST(TrainNetwork, TheIntegerOutputClampsSquaresAndTruncatesTowardZero) {
    const struct {
        int bias;      // b1q[0]
        int row;       // W1q[input of White's king on e1 for White][0]
        int us, them;  // w2q[0], w2q[H]
        int b2;
    } Cases[] = {
        {100, 0, 10, 0, 0},  {100, 0, -10, 0, 0},    {300, 0, 3, 0, 0},   {-50, 0, 100, 0, 0},
        {10, 200, 7, -3, 0}, {10, 200, 7, -3, 5000}, {0, 0, 0, 0, -1000}, {120, -150, 50, 50, 17},
    };
    for (const auto& c : Cases) {
        net_quantised_t net;
        net.hidden = 32;
        net.w1.assign(768 * 32, 0);
        net.b1.assign(32, 0);
        net.w2.assign(64, 0);
        net.b1[0] = int16_t(c.bias);
        net.w1[size_t(net_feature_index(0, 0, 5, 4)) * 32] = int16_t(c.row);
        net.w2[0] = int16_t(c.us);
        net.w2[32] = int16_t(c.them);
        net.b2 = c.b2;
        const net_man_t men[2] = {{0, 5, 4}, {1, 5, 60}};  // the two kings on their squares
        // White to move: White's accumulator has the row, Black's sees its own king on
        // "e1" too (the same input), so both hold bias + row.
        const int acc = c.bias + c.row;
        const int v = acc < 0 ? 0 : (acc > 255 ? 255 : acc);
        const int64_t sum = int64_t(v) * v * c.us + int64_t(v) * v * c.them;
        const int64_t expected = (sum / 255 + c.b2) * 400 / (255 * 64);
        EXPECT_EQ(net_evaluate(net, men, 2, 0), int(expected)) << c.bias << " " << c.row << " " << c.us;
    }
}

TEST(TrainNetwork, TheIntegerPassAgreesWithTheFloatModelOfTheSameWeights) {
    const std::vector<train_record_t> records = train_fixture_all_real_positions();
    for (const int hidden : {32, 256}) {
        const net_quantised_t net = train_fixture_random_net(hidden, 1000 + uint64_t(hidden));
        train_model_t model;
        train_model_from_net(net, &model);
        int clamped_low = 0, clamped_high = 0;
        for (const train_record_t& record : records) {
            net_man_t men[NetMaxMen];
            const int count = train_record_men(record, men);
            ASSERT_GT(count, 0);
            const int stm = record.bytes[27];
            const int integer = net_evaluate(net, men, count, stm);
            const double real = train_model_evaluate(model, men, count, stm);
            // The integer pass truncates twice: sum / QA (under 400 / (255 * 64) = 0.025
            // centipawns) and the final scaling (under 1).
            ASSERT_LT(std::fabs(integer - real), 1.05) << hidden << " " << train_record_fen(record);
            std::vector<int16_t> acc(static_cast<size_t>(hidden));
            net_refresh(net, men, count, stm, acc.data());
            for (int16_t a : acc) {
                if (a < 0) clamped_low++;
                if (a > 255) clamped_high++;
            }
        }
        // The weights reach both clamps, so the agreement covers them.
        EXPECT_GT(clamped_low, 0) << hidden;
        EXPECT_GT(clamped_high, 0) << hidden;
    }
}

TEST(TrainNetwork, AMirroredPositionScoresTheSame) {
    const std::vector<train_record_t> records = train_fixture_all_real_positions();
    const net_quantised_t net = train_fixture_random_net(64, 5);
    int differ_by_side = 0;
    for (const train_record_t& record : records) {
        net_man_t men[NetMaxMen], mirrored[NetMaxMen];
        const int count = train_record_men(record, men);
        for (int i = 0; i < count; i++) {
            mirrored[i] = {uint8_t(1 - men[i].colour), men[i].type, uint8_t(men[i].square ^ 56)};
        }
        const int stm = record.bytes[27];
        const int score = net_evaluate(net, men, count, stm);
        ASSERT_EQ(net_evaluate(net, mirrored, count, 1 - stm), score) << train_record_fen(record);
        differ_by_side += net_evaluate(net, men, count, 1 - stm) != score;
    }
    // The side to move matters (so the equality above is not that of a blind net).
    EXPECT_GT(differ_by_side, int(records.size()) / 2);
}

TEST(TrainNetwork, TheTargetBlendsResultAndScoreForTheSideToMove) {
    const struct {
        const char* fen;
        int score_white;
        int result_white;
        double lambda;
        double score_stm;
        double result_stm;
    } Cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 200, 2, 0.4, 200, 1.0},
        {"4k3/8/8/8/8/8/8/4K3 b - - 0 1", 200, 2, 0.4, -200, 0.0},
        {"4k3/8/8/8/8/8/8/4K3 b - - 0 1", -80, 1, 0.3, 80, 0.5},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", -80, 0, 1.0, -80, 0.0},
        {"4k3/8/8/8/8/8/8/4K3 b - - 0 1", 500, 0, 0.0, -500, 1.0},
    };
    for (const auto& c : Cases) {
        train_record_t record;
        ASSERT_TRUE(train_record_from_fen(c.fen, c.score_white, c.result_white, &record));
        train_loss_settings_t settings;
        settings.lambda = c.lambda;
        train_sample_t sample;
        ASSERT_TRUE(train_sample_from_record(record, settings, &sample));
        const double expected = c.lambda * c.result_stm + (1 - c.lambda) / (1 + std::exp(-c.score_stm / 400));
        EXPECT_NEAR(sample.target, expected, 1e-6) << c.fen << " " << c.score_white;
    }
}

TEST(TrainNetwork, TheAvx2LoopsGiveThePlainLoopsGradient) {
    const char* fast = train_kernel_init();
    if (std::string(fast) != "avx2") GTEST_SKIP() << "this processor has no AVX2";
    const std::vector<train_record_t> records = train_fixture_generated_positions();
    ASSERT_GT(records.size(), 1000u);
    train_loss_settings_t settings;
    std::vector<train_sample_t> samples(records.size());
    for (size_t i = 0; i < records.size(); i++)
        ASSERT_TRUE(train_sample_from_record(records[i], settings, &samples[i]));
    train_model_t model;
    train_model_init(&model, 64, 4);
    const size_t params = model.params.size();
    std::vector<float> scratch(4 * 64);
    std::vector<float> grads[2] = {std::vector<float>(params, 0.0f), std::vector<float>(params, 0.0f)};
    double losses[2], forward[2];
    for (int path = 0; path < 2; path++) {
        train_kernel_init(path == 1);
        const float weight = 1.0f / float(samples.size());
        losses[path] = train_kernel_gradient(model.params.data(), 64, samples.data(), samples.size(), 400.0f, weight,
                                             grads[path].data(), scratch.data());
        forward[path] =
            train_kernel_loss(model.params.data(), 64, samples.data(), samples.size(), 400.0f, scratch.data());
    }
    train_kernel_init();
    EXPECT_NEAR(losses[0], losses[1], 1e-6 * losses[1]);
    EXPECT_NEAR(forward[0], forward[1], 1e-6 * forward[1]);
    EXPECT_NEAR(losses[0], forward[0], 1e-6 * forward[0]);
    double largest = 0.0;
    for (float g : grads[1]) largest = std::max(largest, double(std::fabs(g)));
    ASSERT_GT(largest, 0.0);
    int nonzero = 0;
    for (size_t i = 0; i < params; i++) {
        ASSERT_NEAR(grads[0][i], grads[1][i], 1e-4 * largest) << i;
        nonzero += grads[1][i] != 0.0f;
    }
    EXPECT_GT(nonzero, int(params) / 4);
}

}  // namespace
