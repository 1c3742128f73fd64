#pragma once
// A set of 4096 bits: bit k is element k mod 256 of set k div 256.

#include <array>
#include <bitset>
#include <string>
#include <vector>

struct setofbyte16 {
  std::array<std::bitset<256>, 16> sets;
};

inline void clearset16(setofbyte16& s)
{
  for (auto& b : s.sets) b.reset();
}
inline bool inset16(int k, setofbyte16 s) { return s.sets[k / 256].test(k % 256); }
inline void includeset16(setofbyte16& s, int k) { s.sets[k / 256].set(k % 256); }

// One contradiction between two maximal cliques of the unitary-associations method: evidence
// that clique `cliq1` lies below `cliq2` and evidence the other way.
struct contraArc {
  int x = 0;   // a taxon of cliq1
  int y = 0;   // a taxon of cliq2
  int v = 0;   // x below y in v sections when positive, y below x in -v when negative
};

struct contraT {
  std::string levelabel1, levelabel2;
  int ibelowj = 0, jbelowi = 0;
  int cliq1 = 0, cliq2 = 0;
  double ratio = 0.0;
  std::vector<contraArc> arcs;
};
using contraP = contraT*;
