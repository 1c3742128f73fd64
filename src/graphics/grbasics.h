#pragma once
// Small pure services of the graph engine: axis transform, viewport tests, clipping and mapping
// to pixels; colour schemes and greys; marker names; the series palette and nice ticks.

#include <QString>

#include <string>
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

// x times 10^k, in steps that stay inside the doubles (10^k itself may not be one): the
// mantissa and exponent of a number at either end of the doubles give it back.
double grtimes10(double x, int k);
// How far x lies from an axis's start, in pixels at scale pixels per unit: also where x - start
// exceeds the largest double (an axis across nearly all the numbers).
double grpixels(double x, double start, double scale);
// The number pixels from the start of an axis from start to end at scale pixels per unit: the
// inverse of grpixels.
double grfrompixels(double pixels, double start, double end, double scale);
// Pixels per unit of an axis `length` pixels long from start to end (end - start may exceed the
// largest double).
double grscalefactor(double length, double start, double end);
// A range lo..hi narrower than the doubles can divide into ticks that tell apart, relative to its
// size (equal ends included), or below 1e-304 across, where a picture's scale may be no number.
bool grnarrowrange(double lo, double hi);

// Tick values for min..max with nticks wished; fail is 1 when none can be made (the other
// outputs are then untouched). decimals and exponent tell how grticklabel writes the ticks in
// min..max so that each reads as the number it stands for.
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
// The significant digits (4 at least, 17 at most) that write every one of ticks, multiples of
// step, as the number it stands for in the general format.
int grtickdigits(const std::vector<double>& ticks, double step);
// The decimals and notation of the labels of ticks (multiples of step) on a linear axis: the
// largest count of decimals among them at grtickdigits, in exponent notation where the general
// format writes them so (all of them but zero), else in fixed notation.
void grlabelformat(const std::vector<double>& ticks, double step, int& decimals, bool& exponent);
// A tick label on a linear axis: fixed with decimals, or in exponent notation with decimals + 1
// significant digits and two exponent digits at least ("1.5E+03").
QString grticklabel(double value, int decimals, bool exponent);
// The labels of the ticks of a logarithmic axis, given as the decimal logarithms of the numbers
// they stand for (a tick of 2.5 on a log axis stands for 316.2...), step decades apart: each
// number in the general format with the digits that place it within a hundredth of a step, all
// its digits where it has no more than four ("1024", "0.125"), in exponent notation beyond
// 1E-5 .. 9999 ("1E+40"), also where the number itself lies beyond the doubles.
std::vector<QString> grlogticklabels(const std::vector<double>& decades, double step);
// Texts of numbers shown side by side (a colour scale's): the general format with mindigits
// significant digits, or as many more as tell neighbours that differ apart.
std::vector<std::string> grdistincttexts(const std::vector<double>& values, int mindigits, char sep);
// A limit of an axis from start to end as an edit shows it: the general format with the least
// digits (4 at least) that give it to a hundred-thousandth of the axis's length, with the
// program's separator; "not computable" for a value that is not a finite number.
std::string grlimittext(double value, double start, double end);
