/*
 * Runs one AVX instruction, kept in its own function compiled for AVX, after a processor check
 * made once.
 */
#include "workbench/vectorstate.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>

namespace {
__attribute__((target("avx"))) void zeroupper() { _mm256_zeroupper(); }
} // namespace

void clearvectorstate()
{
  static const bool avx = __builtin_cpu_supports("avx");
  if (avx) zeroupper();
}
#else
void clearvectorstate() {}
#endif
