#pragma once
// The contradictions of the unitary-associations method between its maximal cliques.

#include <string>
#include <vector>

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
