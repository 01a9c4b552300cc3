// The trainer's random source: SplitMix64, one 64-bit word of state, so that a checkpoint
// can hold it and a resumed run draws exactly what the uninterrupted one would have, on
// any machine and with any standard library (std::uniform_*_distribution is not the
// same everywhere).
#pragma once

#include <cmath>
#include <cstdint>

struct train_random_t {
    uint64_t state;
};

inline train_random_t train_random_seeded(uint64_t seed) { return train_random_t{seed ^ 0x6A09E667F3BCC909ull}; }

inline uint64_t train_random_next(train_random_t* random) {
    uint64_t z = (random->state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Uniform in [0, bound), bound > 0 (the high word of a 64 x 64 product: bias below
// bound / 2^64, nothing at the sizes here).
inline uint64_t train_random_below(train_random_t* random, uint64_t bound) {
    return uint64_t((unsigned __int128)train_random_next(random) * bound >> 64);
}

// Uniform in [0, 1).
inline double train_random_unit(train_random_t* random) { return double(train_random_next(random) >> 11) * 0x1p-53; }

// Standard normal (Box-Muller).
inline double train_random_normal(train_random_t* random) {
    const double u = 1.0 - train_random_unit(random);  // (0, 1]
    const double v = train_random_unit(random);
    return std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * v);
}
