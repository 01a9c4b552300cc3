// The network's integer arithmetic, twice: AVX2 code for processors that have it and a
// portable path for every x86-64 (and any other processor), chosen once at start-up by
// network_kernel_init. Both give exactly the same integers: the accumulators wrap
// modulo 2^16 as the SIMD additions do (and the network's checks keep every final
// value within int16, so no wrap survives), and the output sum is the same exact
// integer in any order (the checks keep it within int32).
//
// Hazards: the AVX2 functions are compiled for that instruction set alone (a target
// attribute, not the build's flags), so only the dispatch here may call them, and only
// after network_kernel_init found AVX2. The engine's own arrays are 64-byte aligned (rows
// of H int16 with H a multiple of 32); the loads and stores do not rely on it, so a
// caller's buffer (a test's) may lie anywhere.
#pragma once

#include "eval/network.h"
#include "system/util.h"

// Decides the path from the processor (explicitly, at start-up).
void network_kernel_init();
// Forces the portable path (false) or AVX2 (true, only where the processor has it);
// returns whether AVX2 is in use afterwards. For tests and measurements, between searches.
bool network_kernel_select(bool avx2);
bool network_kernel_avx2();

// dst[j] = src[j] - sum of rows subs + sum of rows adds, j < H, each row w1 + f * H
// (dst may not overlap src unless it is src).
void network_kernel_apply(sint16* dst, const sint16* src, const network_t* net, const int adds[], int add_count,
                          const int subs[], int sub_count);
// The output for the side to move: us and them are its accumulator and the other
// side's. Clamped to +-(2^30) so that it is an int whatever the file's quantisation.
int network_kernel_output(const network_t* net, const sint16* us, const sint16* them);
