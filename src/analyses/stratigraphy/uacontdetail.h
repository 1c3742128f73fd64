#pragma once
// One contradiction between two maximal cliques in detail: its arcs drawn between the taxa of
// the two cliques (the first clique along the bottom, the second along the top; dotted then
// dashed from a taxon below, dashed then dotted from a taxon above), and as a table.

#include <QStringList>

#include "graphics/grcontext.h"
#include "analyses/stratigraphy/uacontradiction.h"

class CellGrid;

namespace unitary {

// The distinct taxa at the two ends of the arcs, ascending.
void contradetailtaxa(const contraT& c, std::vector<int>& taxlist1, std::vector<int>& taxlist2);
// The graph of the arcs: taxon names (labels) or numbers, and the counts in red (repro).
void contradetailplot(grcontextP grc, const contraT& c, const QStringList& names, bool labels, bool repro);
void contradetailgrid(CellGrid& g, const contraT& c, const QStringList& names);

} // namespace unitary
