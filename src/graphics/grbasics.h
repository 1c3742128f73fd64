#pragma once
// Small pure services of the graph engine: axis transform, viewport tests, clipping and mapping
// to pixels; colour schemes and greys; marker names; the series palette and nice ticks.

#include <QString>

#include <vector>

#include "graphics/grcontext.h"

// Plot-area margins of every graph bitmap.
inline constexpr int grleftmargin = 60;
inline constexpr int grtopmargin = 70;
// The least bitmap the drawing pass draws on: room for the margins on either side.
inline constexpr int grminimumwidth = 120;
inline constexpr int grminimumheight = 140;

double grlog10(double x);
bool groutsideview(grcontextP grc, double x, double y);
inline bool groutside(grcontextP grc, double x, double y) { return groutsideview(grc, x, y); }
bool grlineoutside(grcontextP grc, double x1, double y1, double x2, double y2);
inline bool grbothoutside(grcontextP grc, double x1, double y1, double x2, double y2)
{
  return grlineoutside(grc, x1, y1, x2, y2);
}
void grclipline(double& x1, double& y1, double& x2, double& y2, double xmin, double xmax, double ymin,
                double ymax);
void grtopixel(grcontextP grc, double& x, double& y);

TAlphaColor grcolormap(grcontextP grc, double value);
TAlphaColor grgray(TAlphaColor color);
QString grsymbolname(int index);

// The 24 colours of the default series palette.
inline constexpr int grpalettesize = 24;
void grpalette(TAlphaColor* colors);

// Tick values for min..max with nticks wished; fail is 1 when none can be made (the other
// outputs are then untouched).
void grticks(double min, double max, int nticks, double& first, double& step, double& last, int& fail,
             int& decimals, bool& exponent);
// A tick value of grticks as its label shows it. Ticks are whole multiples of the step, but
// summing steps lands the one at zero a few rounding errors off ("1.332E-15"): within a millionth
// of a step of zero it is zero.
double grtickvalue(double tick, double step);
// The ticks first, first + step, ... up to last that lie in lo..hi, as grtickvalue gives them. A
// tick within a millionth of a step beyond an end of lo..hi is on it (rounding of the steps), so
// a tick that falls on an end of the axis is labelled there, and no other beyond it.
std::vector<double> grtickrange(double first, double step, double last, double lo, double hi);
