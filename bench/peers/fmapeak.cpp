// One core's AVX2 peak in double precision: twelve independent chains of fused multiply-adds
// (16 flops per cycle on two FMA units), enough to cover the FMA latency. Prints GFLOP/s over
// wall time and over the thread's CPU time, after about `seconds` (default 0.5) of work.
// Build: g++ -O2 fmapeak.cpp -o fmapeak
#include <immintrin.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

constexpr int kChains = 12;

__attribute__((target("avx2,fma"), noinline)) double fmaloop(long iters, double seed)
{
  __m256d a[kChains];
  for (int r = 0; r < kChains; ++r) a[r] = _mm256_set1_pd(seed + r);
  const __m256d x = _mm256_set1_pd(0.999999), y = _mm256_set1_pd(1e-9);
  for (long i = 0; i < iters; ++i) {
#pragma GCC unroll 12
    for (int r = 0; r < kChains; ++r) a[r] = _mm256_fmadd_pd(a[r], x, y);
  }
  __m256d s = a[0];
  for (int r = 1; r < kChains; ++r) s = _mm256_add_pd(s, a[r]);
  double o[4];
  _mm256_storeu_pd(o, s);
  return o[0] + o[1] + o[2] + o[3];
}

double cputime()
{
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

} // namespace

int main(int argc, char** argv)
{
  if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("fma")) {
    std::puts("no AVX2 with FMA");
    return 1;
  }
  const double seconds = argc > 1 ? std::atof(argv[1]) : 0.5;
  long iters = 100000;
  for (;;) {
    const auto w0 = std::chrono::steady_clock::now();
    const double c0 = cputime();
    volatile double sink = fmaloop(iters, 1.0);
    (void)sink;
    const double cpu = cputime() - c0;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
    if (cpu >= seconds) {
      const double flops = 2.0 * 4 * kChains * static_cast<double>(iters);
      std::printf("%.2f %.2f\n", flops / wall / 1e9, flops / cpu / 1e9);
      return 0;
    }
    iters = static_cast<long>(static_cast<double>(iters) * (cpu > seconds / 20 ? 1.1 * seconds / cpu : 20));
  }
}
