// A small seeded random generator (splitmix64) for the referee's tools: the same seed
// gives the same numbers on every machine and compiler, unlike the standard library's
// distributions, so that a shuffled order of openings or a generated set can be made again.
#pragma once

#include <cstdint>

struct rng_t {
    uint64_t state = 0;
};

// A generator started from the seed (every seed, 0 included, is a good one).
inline rng_t rng_make(uint64_t seed) {
    rng_t rng;
    rng.state = seed;
    return rng;
}

// The next 64 random bits.
inline uint64_t rng_next(rng_t* rng) {
    uint64_t z = (rng->state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// A number in 0 .. count - 1 (count > 0); the bias of the modulo is below 2^-40 for the
// counts used here.
inline int rng_below(rng_t* rng, int count) { return int(rng_next(rng) % uint64_t(count)); }

// A number in [0, 1), of 53 random bits.
inline double rng_unit(rng_t* rng) { return double(rng_next(rng) >> 11) * (1.0 / 9007199254740992.0); }
