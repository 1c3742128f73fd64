#pragma once
// A set of 4096 bits: bit k is element k mod 256 of set k div 256.

#include <array>
#include <bitset>

struct setofbyte16 {
  std::array<std::bitset<256>, 16> sets;
};

inline void clearset16(setofbyte16& s)
{
  for (auto& b : s.sets) b.reset();
}
inline bool inset16(int k, setofbyte16 s) { return s.sets[k / 256].test(k % 256); }
inline void includeset16(setofbyte16& s, int k) { s.sets[k / 256].set(k % 256); }
