#pragma once
// The result tables of the unitary associations on the "UAs" tab: the UA table, the correlation
// of the samples with UAs, the reproducibility of the UAs in the sections and the real arcs
// between neighbouring UAs. Presence cells are coloured: black present, grey an unmerged range,
// white absent.

#include <QColor>
#include <QStringList>

#include "analyses/stratigraphy/unitary.h"

class CellGrid;
struct Tmyarray;

namespace unitary {

inline const QColor presentcolor{0xFF000000u};
inline const QColor rangecolor{0xFF808080u};
inline const QColor absentcolor{0xFFFFFFFFu};

// Fills the UA table from uar2 (sorted by first and last UA when `sort`); headers gets the taxon
// names in the table's column order. A discontinuity (code 3) is shown as present unless
// `discontinuities`, when it shows white with the text "1".
void drawUAtable(CellGrid& g, Computation& c, bool sort, bool discontinuities, QStringList& headers);
void fillcorrtable(CellGrid& g, const Computation& c, const Tmyarray& arr);
void uareprofillgrid(CellGrid& g, const Computation& c);
void fillrealarcsgrid(CellGrid& g, const Computation& c);
// The contradictions, most balanced first: the list itself is sorted by `ratio`, so that row r of
// the table shows contralist[r - 1].
void fillcontrasgrid(CellGrid& g, Computation& c);
// The maximal cliques against the taxa (clique 1 the bottom row), and the lists of the cliques
// on the longest path, the dead ends and islands, and the unmerged cliques.
void maxcliqfillgrid(CellGrid& g, const Computation& c, int T);
void longestfillgrid(CellGrid& g, const Computation& c);
void fillcherrygrid(CellGrid& g, const Computation& c);
void fillunmergedgrid(CellGrid& g, const Computation& c);
// Per clique: chordless 4-cycles of co-occurrence (Z), discontinuities (D), pairs found in both
// orders (V) and the weight of its contradictions (C), summed over its taxa and per taxon.
void fillstatsgrid(CellGrid& g, const Computation& c);
// The taxa common to each pair of sections of the whole selection (a section a run of rows with
// one group number), most similar first.
void fillsecsimgrid(CellGrid& g, const Tmyarray& arr);
// Pairs of taxa that co-occur in local maximal horizons, with their superpositions.
void cooccurfillgrid(CellGrid& g, const Computation& c, const Tmyarray& arr);
// Pairs found in both orders.
void fillvirtualedges(CellGrid& g, const Computation& c);
// The number of sections each taxon is found in.
void filltaxfreqgrid(CellGrid& g, const Computation& c);
// The range of UAs of the lowest and highest occurrences of each taxon across the sections.
void filldiachrongrid(CellGrid& g, const Computation& c);

// The distribution of taxon t over UAs (rows, UA 1 at the bottom) and sections: 2 where a
// sample of the section holding t is identified exactly as the UA, 1 where only with a range.
void setupdistribution(CellGrid& g, const Computation& c);
void filldistributiongrid(CellGrid& g, const Computation& c, int t);

// Z(t) of every taxon t = 1..N: the chordless co-occurrence 4-cycles through it.
TarrayI chordlesscycles(const TarrayII& BGD, int N);

} // namespace unitary
