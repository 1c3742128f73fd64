#pragma once
// Kernels compiled in several copies, one per vector unit, the best one the processor has picked
// once when the program loads (GCC's target_clones, resolved through an ifunc; with other
// compilers or systems the baseline copy alone). The libraries are compiled with
// -ffp-contract=off (set on their targets in CMakeLists.txt), so no copy fuses a multiply with an
// add: every copy rounds each operation as the baseline does, and the results are the same to the
// bit on every machine. Fused multiply-adds come only from explicit FMA intrinsics, and the code
// that uses them says so.

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__linux__)
// Copies for AVX-512, AVX2 and the baseline: plain loops that the compiler vectorises itself.
#define QARN_VECTOR_CLONES __attribute__((target_clones("avx512f", "avx2", "default")))
// Copies for AVX2 and the baseline: kernels written for vectors of four doubles, which wider
// registers do not speed up.
#define QARN_AVX2_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define QARN_VECTOR_CLONES
#define QARN_AVX2_CLONES
#endif
