#pragma once
// The radar chart: one spoke per variable evenly around the centre, and for each row a closed
// polygon with its vertices on the spokes at the row's values, over a web or ring grid.

#include <QString>
#include <functional>

#include "graphics/grcontext.h"
#include "workbench/selectionreaders.h"

enum class RadarGrid { None, Radar, Polar };

struct RadarOptions {
  RadarGrid grid = RadarGrid::Radar;
  bool fine = false, points = false;
};

// Past this many polygons they are drawn as outlines only: their quarter-opaque fills merge into
// one solid area long before, and each fill costs about a millisecond (ten thousand held the window
// for a minute).
inline constexpr int radarfilledmost = 200;

// "Either one, or at least three, columns must be given" for two columns or none, else empty.
QString radarcheck(const Tmyarray& arr);

// Builds the chart into the context (cleared first; its settings stay) with a fixed viewport. With
// three or more columns each column is a spoke and each row a polygon; with one column each row is
// a spoke and the column one polygon. Without a positive value there is nothing to scale the chart
// by: the graph stays empty over the viewport of a chart of radius 1. More than radarfilledmost
// polygons are left unfilled. `going`, when given, is asked every thousand polygons (a row each);
// once it answers false the chart ends there, unfinished.
void radarplot(grcontextP grc, const Tmyarray& arr, const RadarOptions& o, const std::function<bool()>& going = {});
