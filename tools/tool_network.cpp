// varn-tool network: writes network files of the engine's format (networks/README.md)
// that need no training, and checks files the way "EvalFile" does.
//
//   varn-tool network material [--hidden H] OUT
//       The hand-set network the engine carried before its first trained one: its
//       output approximates the hand-set material values and piece-square tables (the
//       averages of their opening and endgame numbers) plus a tempo bonus. Deterministic.
//   varn-tool network random [--hidden H] [--seed N] OUT
//       Random weights from a fixed seed, within the load checks (the tests' networks).
//   varn-tool network check FILE
//       Loads FILE as the engine would: "ok: H hidden units, QA .. QB .. SCALE .." or the
//       reason it is refused (exit status 1).
//
// How the placeholder computes material: hidden units come in pairs A, B with equal
// biases c and opposite weights, so that for the side to move acc_A = c + d and
// acc_B = c - d, where d sums the values (in units of U centipawns) of its own men minus
// the enemy's, each man valued from its own side of the board. With output weights +w on
// A and -w on B, the pair adds w((c + d)^2 - (c - d)^2) = 4cdw: linear in d while
// 0 <= c - |d| and c + |d| <= QA. The other side's half of the output, with the weights
// negated, adds the same again. One pair per kind of man keeps each d small.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "board/pst.h"
#include "board/square.h"
#include "eval/eval_param.h"
#include "eval/network.h"
#include "eval/network_acc.h"
#include "tool.h"
#include "tool_position.h"

namespace {

const int QA = 255, QB = 64, Scale = 400;

struct network_file_t {
    int hidden;
    std::vector<sint16> w1;  // [768][H]
    std::vector<sint16> b1;  // [H]
    std::vector<sint16> w2;  // [2H]
    sint32 b2;
};

void network_file_init(network_file_t* net, int hidden) {
    net->hidden = hidden;
    net->w1.assign(size_t(NetworkInputs) * hidden, 0);
    net->b1.assign(size_t(hidden), 0);
    net->w2.assign(2 * size_t(hidden), 0);
    net->b2 = 0;
}

void put_u32(std::vector<uint8>* out, uint32 v) {
    for (int i = 0; i < 4; i++) out->push_back(uint8(v >> (8 * i)));
}

void put_s16s(std::vector<uint8>* out, const std::vector<sint16>& values) {
    for (sint16 v : values) {
        out->push_back(uint8(uint16(v) & 0xFF));
        out->push_back(uint8(uint16(v) >> 8));
    }
}

bool network_file_write(const network_file_t& net, const char path[]) {
    std::vector<uint8> payload;
    put_s16s(&payload, net.w1);
    put_s16s(&payload, net.b1);
    put_s16s(&payload, net.w2);
    put_u32(&payload, uint32(net.b2));
    std::vector<uint8> file(8);
    memcpy(file.data(), "VARNNET1", 8);
    for (uint32 v : {uint32(NetworkFormatVersion), uint32(NetworkInputs), uint32(net.hidden),
                     uint32(NetworkActivationScrelu), uint32(QA), uint32(QB), uint32(Scale)}) {
        put_u32(&file, v);
    }
    put_u32(&file, network_crc32(payload.data(), payload.size()));
    put_u32(&file, uint32(payload.size()));
    put_u32(&file, uint32(uint64(payload.size()) >> 32));
    file.insert(file.end(), payload.begin(), payload.end());
    FILE* out = fopen(path, "wb");
    if (out == nullptr) return false;
    const bool ok = fwrite(file.data(), 1, file.size(), out) == file.size();
    return fclose(out) == 0 && ok;
}

// A piece's value on a 64-index square seen from its own side (White's table), in
// centipawns: material and piece-square numbers, each the average of its two stages.
int man_value(int type, int square64) {
    const int material[6][2] = {
        {EvalParamDefault.material_pawn_opening, EvalParamDefault.material_pawn_endgame},
        {EvalParamDefault.material_knight_opening, EvalParamDefault.material_knight_endgame},
        {EvalParamDefault.material_bishop_opening, EvalParamDefault.material_bishop_endgame},
        {EvalParamDefault.material_rook_opening, EvalParamDefault.material_rook_endgame},
        {EvalParamDefault.material_queen_opening, EvalParamDefault.material_queen_endgame},
        {0, 0},
    };
    const int piece12 = 2 * type;  // the White piece of the kind
    return (material[type][0] + material[type][1] + Pst[piece12][square64][StageOpening] +
            Pst[piece12][square64][StageEndgame]) /
           2;
}

void network_material(network_file_t* net) {
    // Per kind (pawn .. king): centipawns per unit of d and the pairs that carry it. A pair
    // with w = 102 and c = 127 gives 8 * 127 * 102 / 255 * 400 / (255 * 64) = 9.96 cp per
    // unit; a queen's pairs carry units of 20 cp, a king's of 5 cp.
    struct group_t {
        int unit;
        int pairs;
        int weight;
    };
    const group_t Groups[6] = {{10, 1, 102}, {10, 1, 102}, {10, 1, 102}, {10, 1, 102}, {20, 2, 102}, {5, 1, 51}};
    const int c = 127;
    int unit = 0;
    for (int type = 0; type < 6; type++) {
        for (int pair = 0; pair < Groups[type].pairs; pair++) {
            const int a = unit++, b = unit++;
            net->b1[size_t(a)] = net->b1[size_t(b)] = sint16(c);
            for (int s = 0; s < 64; s++) {
                // Perspective-relative squares: an own man on s stands on its own side's s,
                // an enemy man on s on its own side's s ^ 56.
                const int own = int(lround(double(man_value(type, s)) / Groups[type].unit));
                const int enemy = int(lround(double(man_value(type, s ^ 56)) / Groups[type].unit));
                const size_t own_row = size_t(64 * type + s) * net->hidden;
                const size_t enemy_row = size_t(384 + 64 * type + s) * net->hidden;
                net->w1[own_row + a] = sint16(own);
                net->w1[own_row + b] = sint16(-own);
                net->w1[enemy_row + a] = sint16(-enemy);
                net->w1[enemy_row + b] = sint16(enemy);
            }
            const int w = Groups[type].weight;
            net->w2[size_t(a)] = sint16(w);
            net->w2[size_t(b)] = sint16(-w);
            net->w2[size_t(net->hidden + a)] = sint16(-w);
            net->w2[size_t(net->hidden + b)] = sint16(w);
        }
    }
    // The tempo of the side to move, 15 centipawns: b2 * SCALE / (QA * QB).
    net->b2 = 15 * QA * QB / Scale;
}

// splitmix64: a fixed seed gives the same network on every machine.
uint64 next_random(uint64* state) {
    uint64 z = (*state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

int random_in(uint64* state, int low, int high) { return low + int(next_random(state) % uint64(high - low + 1)); }

void network_random(network_file_t* net, uint64 seed) {
    uint64 state = seed;
    for (sint16& w : net->w1) w = sint16(random_in(&state, -40, 40));
    for (sint16& b : net->b1) b = sint16(random_in(&state, 0, 255));
    for (sint16& w : net->w2) w = sint16(random_in(&state, -127, 127));
    net->b2 = random_in(&state, -20000, 20000);
}

bool parse_number(const char text[], long low, long high, long* value) {
    char* end = nullptr;
    const long v = strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < low || v > high) return false;
    *value = v;
    return true;
}

int network_check(const char path[]) {
    network_t net;
    char reason[NetworkReasonSize];
    if (!network_read_file(&net, path, reason)) {
        printf("refused: %s\n", reason);
        return 1;
    }
    printf("ok: %d hidden units, QA %d, QB %d, SCALE %d\n", net.hidden, net.qa, net.qb, net.scale);
    network_free(&net);
    return 0;
}

}  // namespace

int tool_network(int argc, char* argv[]) {
    static const char Usage[] =
        "usage: varn-tool network material [--hidden H] OUT | random [--hidden H] [--seed N] OUT | check FILE";
    if (argc < 2) return tool_usage_error(Usage);
    tool_engine_init();  // the piece-square table the placeholder reads
    const std::string kind = argv[0];
    if (kind == "check") return argc == 2 ? network_check(argv[1]) : tool_usage_error(Usage);
    if (kind != "material" && kind != "random") return tool_usage_error(Usage);
    long hidden = 256, seed = 1;
    int arg = 1;
    for (; arg + 1 < argc; arg += 2) {
        if (strcmp(argv[arg], "--hidden") == 0) {
            if (!parse_number(argv[arg + 1], NetworkHiddenMin, NetworkHiddenMax, &hidden) || hidden % 32 != 0) {
                return tool_usage_error("--hidden must be a multiple of 32 from 32 to 1024");
            }
        } else if (strcmp(argv[arg], "--seed") == 0) {
            if (!parse_number(argv[arg + 1], 0, 2147483647, &seed)) return tool_usage_error("--seed must be 0 or more");
        } else {
            return tool_usage_error(Usage);
        }
    }
    if (arg != argc - 1) return tool_usage_error(Usage);
    network_file_t net;
    network_file_init(&net, int(hidden));
    if (kind == "material") {
        network_material(&net);
    } else {
        network_random(&net, uint64(seed));
    }
    if (!network_file_write(net, argv[arg])) {
        fprintf(stderr, "varn-tool: network: cannot write %s\n", argv[arg]);
        return 2;
    }
    return network_check(argv[arg]);
}
