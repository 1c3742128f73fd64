#pragma once
// Whole data vectors turned into drawing objects: value series (lines, markers, bars, steps,
// stems, filled areas), curves, point markers and labels, and the group overlays of scatter
// plots (convex hulls, confidence ellipses, group names) and the minimum spanning tree.
// Vectors are used from index 1; missing values are passed over; flip swaps the two axes.

#include <QStringList>

#include "graphics/grcontext.h"

// Value series. grlineseries returns the position of the last value used, or -2147483647.
double grlineseries(grcontextP grc, const TarrayD& v, int start, TAlphaColor color, TStrokeDash style, bool flip);
void grsymbolseries(grcontextP grc, const TarrayD& v, const QStringList& rowsymbols, int start, TAlphaColor color,
                    bool flip);
void grbarseries(grcontextP grc, const TarrayD& v, double x, int k, int n, const TarrayCol& colors, bool flip);
void grstepseries(grcontextP grc, const TarrayD& v, double x, TAlphaColor color, bool flip);
void grstemseries(grcontextP grc, const TarrayD& v, double x, TAlphaColor color, bool flip);
void graddpolyline(grcontextP grc, const TarrayD& x, const TarrayD& y, int tag, TAlphaColor color, TStrokeDash style,
                   bool flip);
void graddfilledarea(grcontextP grc, const TarrayD& x, const TarrayD& y, int tag, TAlphaColor color, bool flip);
void graddfilledseries(grcontextP grc, const TarrayD& v, int tag, TAlphaColor color, bool flip);

// Points and labels.
void grplotsymbols(grcontextP grc, const TarrayD& x, const TarrayD& y, int tag, const QStringList& rowsymbols,
                   const TarrayCol& rowcolors, bool flip);
// As grplotsymbols; where every row 1..high(x) becomes a member of one run, the run takes x and y
// for its anchors (leaving them empty) instead of copying them, 16 MB less on a million rows.
// Returns whether it took them; else x and y are as they were.
bool grplotsymbolstaking(grcontextP grc, TarrayD& x, TarrayD& y, int tag, const QStringList& rowsymbols,
                         const TarrayCol& rowcolors, bool flip);
// The labels graddlabelsfrom would add at the points grplotsymbolstaking just took: a run at the
// same anchors, shared.
void graddlabelsatmarkers(grcontextP grc, TAlphaColor color, const QStringList& names, int offset, bool visible);
void grdotseries(grcontextP grc, const TarrayD& v, int start, TAlphaColor color, bool flip);
void grdotpairs(grcontextP grc, const TarrayD& x, const TarrayD& y, TAlphaColor color, bool flip);
void graddlabels(grcontextP grc, const TarrayD& x, const TarrayD& y, TAlphaColor color, const QStringList& names,
                 bool visible, bool flip);
void graddlabelsfrom(grcontextP grc, const TarrayD& x, const TarrayD& y, TAlphaColor color, const QStringList& names,
                     int offset, bool visible, bool flip);

// Group overlays; groups holds each row's group number from index 1.
void grhulls(grcontextP grc, const TarrayD& x, const TarrayD& y, const TarrayI& groups, int ngroups,
             const TarrayCol& rowcolors, bool flip);
void grgroupellipses(grcontextP grc, const TarrayD& x, const TarrayD& y, const TarrayI& groups,
                     const TarrayCol& rowcolors, bool flip);
void grgrouplabels(grcontextP grc, const TarrayD& x, const TarrayD& y, const TarrayI& groups,
                   const QStringList& groupnames, bool flip);

// Minimum spanning tree. Arrays of grkruskal are 0-based: dist n x n (j < k read), edges and tree
// rows of (j, k, distance); tree rows not filled hold (-1, -1, -1).
void grkruskal(int n, int nedges, std::vector<double>& parent, const TarrayDD& dist, TarrayDD& edges, TarrayDD& tree);
void grspantree(grcontextP grc, const TarrayD& x, const TarrayD& y, int n, bool flip);
