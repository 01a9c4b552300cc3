// The network's arithmetic: the portable loops and their AVX2 twins, and the choice
// between them.

#include "eval/network_kernel.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// Adds and subtracts weight rows to build accumulators, and turns a pair of accumulators into a
// score. network_kernel_apply and network_kernel_output branch on KernelAvx2, which
// network_kernel_init sets from the processor, to an AVX2 or a portable routine, and both output
// routines end in output_from_sum. For a network that passed the load's bounds the two paths give
// equal results, so the choice affects speed only. The hidden size must be a multiple of 32, as
// the AVX2 loops have no tail for leftover units.
#define VARN_NETWORK_X86 1
#else
#define VARN_NETWORK_X86 0
#endif

namespace {

// While false, as before network_kernel_init, the portable loops run, which need no special
// processor support.
bool KernelAvx2 = false;

// The final division of the output (network.h), from the exact integer sum.
int output_from_sum(const network_t* net, sint64 sum) {
    // With QA 255, QB 64, SCALE 400, b2 100 and a sum of 1000000: 1000000 / 255 = 3921, plus 100
    // is 4021, times 400 is 1608400, and divided by 16320 gives 98.
    sint64 out = sum / net->qa + net->b2;
    // The quotient and b2 each fit in 32 bits, so their sum stays within 2^32 and the product with
    // scale within int64.
    out = out * net->scale / (sint64(net->qa) * net->qb);
    // Keeps the result in the range of int when a large SCALE meets a small QA * QB.
    const sint64 limit = sint64(1) << 30;
    if (out > limit) out = limit;
    if (out < -limit) out = -limit;
    return int(out);
}

// Portable: the additions wrap modulo 2^16 exactly as the SIMD ones do (GCC and clang
// narrow to int16 modulo 2^16).
void apply_portable(sint16* dst, const sint16* src, const network_t* net, const int adds[], int add_count,
                    const int subs[], int sub_count) {
    const int hidden = net->hidden;
    // dst may be src itself for an update in place; otherwise the two must not overlap, as memcpy
    // requires.
    if (dst != src) memcpy(dst, src, sizeof(sint16) * size_t(hidden));
    // With a count of 0 the list is not read, so network_acc_refresh can pass null for it.
    for (int i = 0; i < sub_count; i++) {
        const sint16* row = net->w1 + size_t(subs[i]) * hidden;
        for (int j = 0; j < hidden; j++) dst[j] = sint16(dst[j] - row[j]);
    }
    for (int i = 0; i < add_count; i++) {
        const sint16* row = net->w1 + size_t(adds[i]) * hidden;
        for (int j = 0; j < hidden; j++) dst[j] = sint16(dst[j] + row[j]);
    }
}

// The product v * w is formed first, as the SIMD path forms it in int16 (it fits: the
// load checks QA * max|w2| <= 32767).
sint64 output_sum_portable(const sint16* acc, const sint16* w2, int hidden, int qa) {
    sint64 sum = 0;
    for (int j = 0; j < hidden; j++) {
        int v = acc[j];
        v = v < 0 ? 0 : v > qa ? qa : v;
        // For v = 255 and a weight of 127 the inner product is 32385 and the term 8258175.
        sum += sint64(v) * (v * w2[j]);
    }
    return sum;
}

#if VARN_NETWORK_X86

// Tiles of Regs registers of 16 lanes: a tile is loaded once, every row of the change
// is added to it, and it is stored once.
template <int Regs>
__attribute__((target("avx2"))) void apply_avx2_tiles(sint16* dst, const sint16* src, const network_t* net,
                                                      const int adds[], int add_count, const int subs[],
                                                      int sub_count) {
    const int hidden = net->hidden;
    // The hidden size must be a multiple of 16 * Regs, or the last tile would run past the row. A
    // tile is fully loaded before it is stored, so dst may equal src here too.
    for (int base = 0; base < hidden; base += 16 * Regs) {
        __m256i a[Regs];
        // base counts int16 units but r counts whole registers, hence the addition of r outside
        // the cast.
        for (int r = 0; r < Regs; r++) a[r] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + base) + r);
        for (int i = 0; i < sub_count; i++) {
            const __m256i* row = reinterpret_cast<const __m256i*>(net->w1 + size_t(subs[i]) * hidden + base);
            for (int r = 0; r < Regs; r++) a[r] = _mm256_sub_epi16(a[r], _mm256_loadu_si256(row + r));
        }
        for (int i = 0; i < add_count; i++) {
            const __m256i* row = reinterpret_cast<const __m256i*>(net->w1 + size_t(adds[i]) * hidden + base);
            for (int r = 0; r < Regs; r++) a[r] = _mm256_add_epi16(a[r], _mm256_loadu_si256(row + r));
        }
        for (int r = 0; r < Regs; r++) _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + base) + r, a[r]);
    }
}

__attribute__((target("avx2"))) void apply_avx2(sint16* dst, const sint16* src, const network_t* net, const int adds[],
                                                int add_count, const int subs[], int sub_count) {
    // H = 256 takes two tiles of 128 units; H = 96 takes three of 32, a width that divides every
    // permitted size.
    if (net->hidden % 128 == 0) {
        apply_avx2_tiles<8>(dst, src, net, adds, add_count, subs, sub_count);
    } else {
        apply_avx2_tiles<2>(dst, src, net, adds, add_count, subs, sub_count);
    }
}

// sum_j v_j * (v_j * w_j): the int16 product, then the 16 x 16 -> 32 multiply-add.
__attribute__((target("avx2"))) __m256i output_sum_avx2(__m256i sum, const sint16* acc, const sint16* w2, int hidden,
                                                        __m256i top) {
    const __m256i zero = _mm256_setzero_si256();
    for (int j = 0; j < hidden; j += 16) {
        __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(acc + j));
        v = _mm256_min_epi16(_mm256_max_epi16(v, zero), top);
        // mullo keeps the low 16 bits, which are the whole product under the load's bound on QA *
        // |w2|.
        const __m256i vw = _mm256_mullo_epi16(v, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w2 + j)));
        // Neighbouring products are added in pairs into eight int32 lanes. No lane overflows: the
        // load bounds the sum of all absolute terms, and a lane holds only some of them.
        sum = _mm256_add_epi32(sum, _mm256_madd_epi16(vw, v));
    }
    return sum;
}

__attribute__((target("avx2"))) int output_avx2(const network_t* net, const sint16* us, const sint16* them) {
    const __m256i top = _mm256_set1_epi16(sint16(net->qa));
    __m256i sum = _mm256_setzero_si256();
    sum = output_sum_avx2(sum, us, net->w2, net->hidden, top);
    sum = output_sum_avx2(sum, them, net->w2 + net->hidden, net->hidden, top);
    __m128i s = _mm_add_epi32(_mm256_castsi256_si128(sum), _mm256_extracti128_si256(sum, 1));
    // Swaps the 64-bit halves, then the next line swaps neighbours, so lane 0 ends with the total:
    // 1 2 3 4 becomes 4 6 4 6, then 10 in each lane.
    s = _mm_add_epi32(s, _mm_shuffle_epi32(s, 0x4E));
    s = _mm_add_epi32(s, _mm_shuffle_epi32(s, 0xB1));
    return output_from_sum(net, _mm_cvtsi128_si32(s));
}

bool cpu_has_avx2() { return __builtin_cpu_supports("avx2") != 0; }

#else

bool cpu_has_avx2() { return false; }

#endif

}  // namespace

void network_kernel_init() {
#if VARN_NETWORK_X86
    __builtin_cpu_init();
#endif
    KernelAvx2 = cpu_has_avx2();
}

// Asking for AVX2 on a processor without it leaves the portable loops on; the result is the choice
// in effect, not the one asked for.
bool network_kernel_select(bool avx2) {
    KernelAvx2 = avx2 && cpu_has_avx2();
    return KernelAvx2;
}

bool network_kernel_avx2() { return KernelAvx2; }

// src is either an earlier accumulator half or, for sums made afresh, the biases b1.
void network_kernel_apply(sint16* dst, const sint16* src, const network_t* net, const int adds[], int add_count,
                          const int subs[], int sub_count) {
#if VARN_NETWORK_X86
    if (KernelAvx2) {
        apply_avx2(dst, src, net, adds, add_count, subs, sub_count);
        return;
    }
#endif
    apply_portable(dst, src, net, adds, add_count, subs, sub_count);
}

// The order of the arguments matters: us meets the first half of w2 and them the second, so
// swapping them changes the score.
int network_kernel_output(const network_t* net, const sint16* us, const sint16* them) {
#if VARN_NETWORK_X86
    if (KernelAvx2) return output_avx2(net, us, them);
#endif
    const sint64 sum = output_sum_portable(us, net->w2, net->hidden, net->qa) +
                       output_sum_portable(them, net->w2 + net->hidden, net->hidden, net->qa);
    return output_from_sum(net, sum);
}
