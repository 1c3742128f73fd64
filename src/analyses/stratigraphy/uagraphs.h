#pragma once
// The graphs of the unitary associations: the maximal cliques, the UAs and the taxa as nodes on a
// circle with their relations, and the cumulated first against last appearances UA by UA.

#include "analyses/stratigraphy/unitary.h"
#include "graphics/grcontext.h"

namespace unitary {

struct CliqueGraphOptions {
  bool hard = true, simple = true, contradictory = true, cycles = false;
  int show = 0;   // 0: all cliques, else only the arcs from and to this clique
};
struct BioGraphOptions {
  bool names = false, cooccurrences = true, superpositions = false, cycles = false, s3 = false;
  int show = 0;
};

void graphcliqplot(grcontextP grc, const Computation& c, const CliqueGraphOptions& o);
void graphreproplot(grcontextP grc, const Computation& c, bool superpositions, bool merges);
void graphbioplot(grcontextP grc, const Computation& c, const BioGraphOptions& o);
void cumulplot(grcontextP grc, const Computation& c);
// The cumulated first and last appearances F(u), L(u), u = 1..U.
void cumulated(const Computation& c, TarrayD& F, TarrayD& L);

} // namespace unitary
