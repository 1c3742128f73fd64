#pragma once
// Landmark links: the lines (two landmark numbers) and closed polygons (three or more) that join
// landmarks in every landmark view, one list for the whole run held by the workbook and saved in
// the own data file.

#include <vector>

#include "graphics/grcontext.h"
#include "numerics/types.h"

struct Workbook;

namespace landlink3d {

using Links = std::vector<std::vector<int>>;

// A link a view can draw on n landmarks: at least two numbers, each within 1..n. Others (a data
// file can bring them) are skipped rather than read past the landmarks.
bool drawable(const std::vector<int>& link, int n);

// Adds the drawable links on the landmarks (x[p], y[p]), p = 1..n: a black segment for a link of
// two, an unfilled black polygon for a longer one, both in layer 1.
void drawlinks(grcontextP grc, const TarrayD& x, const TarrayD& y, int n, const Links& links);

// The editor's result: the lists of at least two numbers, in order; shorter ones are dropped.
Links keptlinks(const Links& panels);

// Replaces the workbook's links; a change marks the data as unsaved, since the links travel in
// the data file.
void storelinks(Workbook& book, const Links& links);

} // namespace landlink3d
