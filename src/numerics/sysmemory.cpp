/*
 * Estimates how many bytes can still be allocated. A figure set by setavailablememory wins;
 * otherwise the system's free memory is read, from /proc/meminfo first and sysconf second, and
 * then lowered to the room left under the address-space limit. Each source that fails yields 0,
 * which lets the next one step in.
 */
#include "numerics/sysmemory.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#if defined(__unix__) || defined(__APPLE__)
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

// 0 means no figure is set; atomic, so it may be set while other threads ask.
std::atomic<double> fixedfigure{0};

// MemAvailable of /proc/meminfo in bytes, or 0 where the file or the line is missing.
double meminfoavailable()
{
  std::FILE* f = std::fopen("/proc/meminfo", "r");
  if (!f) return 0;
  char line[256];
  double bytes = 0;
  while (std::fgets(line, sizeof line, f)) {
    unsigned long long kb = 0;
    // 13 is the length of the label; the number after it is in units of 1024 bytes.
    if (std::strncmp(line, "MemAvailable:", 13) == 0 && std::sscanf(line + 13, "%llu", &kb) == 1) {
      bytes = static_cast<double>(kb) * 1024.0;
      break;
    }
  }
  std::fclose(f);
  return bytes;
}

} // namespace

double addressspaceinuse()
{
  double bytes = 0;
#if defined(__unix__) || defined(__APPLE__)
  if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
    // The first field of statm is the total program size in pages.
    long long pages = 0;
    if (std::fscanf(statm, "%lld", &pages) == 1) bytes = static_cast<double>(pages) * static_cast<double>(sysconf(_SC_PAGESIZE));
    std::fclose(statm);
  }
#endif
  return bytes;
}

double availablememory()
{
  const double fixed = fixedfigure.load();
  if (fixed > 0) return fixed;
  double bytes = meminfoavailable();
#if defined(_SC_AVPHYS_PAGES) && defined(_SC_PAGESIZE)
  if (bytes <= 0) {
    const long pages = sysconf(_SC_AVPHYS_PAGES), pagesize = sysconf(_SC_PAGESIZE);
    if (pages > 0 && pagesize > 0) bytes = static_cast<double>(pages) * static_cast<double>(pagesize);
  }
#endif
#if defined(__unix__) || defined(__APPLE__)
  // An address-space limit (ulimit -v, a test harness) ends allocations before the memory does.
  rlimit lim{};
  if (getrlimit(RLIMIT_AS, &lim) == 0 && lim.rlim_cur != RLIM_INFINITY) {
    const double left = static_cast<double>(lim.rlim_cur) - addressspaceinuse();
    // An exhausted limit gives 1, because 0 would read as unknown.
    if (bytes <= 0 || left < bytes) bytes = left > 0 ? left : 1;
  }
#endif
  return bytes;
}

// Negative values and NaN fail the comparison and also clear the figure.
void setavailablememory(double bytes) { fixedfigure.store(bytes > 0 ? bytes : 0); }
