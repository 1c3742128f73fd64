#pragma once
// Elliptic Fourier coefficients of closed outlines: one data row is one outline of x y pairs (x in
// the odd, y in the even data columns), closed by the segment from the last point to the first.

#include <QString>
#include <functional>

#include "numerics/types.h"
#include "workbench/selectionreaders.h"

class CellGrid;
struct grcontext;

namespace efacoeff {

inline constexpr int harmonics = 30;   // harmonics listed by the coefficients window

// The normalised coefficients of one outline.
struct Outline {
  double size = 0;          // E, the semi-major axis of the first harmonic's ellipse
  double A0 = 0, C0 = 0;    // centre of the harmonic series in the normalised frame
  TarrayD a, b, c, d;       // harmonics 1..H, divided by E
};

// The first reason why the selection cannot be read as outlines, or an empty string: at least 20
// columns, an even number of them, and no missing cell (a missing cell would enter the outline as
// a huge coordinate).
QString checkoutlines(const Tmyarray& arr);

// The coefficients of outline `specimen` (a 1-based row of arr) with npic points and H harmonics,
// normalised for size and, with rotinv, for rotation and starting point. False when two
// consecutive points coincide (after the library's own message).
bool computefourier(int specimen, int npic, const TarrayDD& arr, bool rotinv, int H, Outline& out);

// Every row of the selection; false at the first outline that fails (nothing is returned then).
// `keepgoing`, when given, hears the share of the rows done every few dozen rows; false stops
// (false returned, nothing returned).
bool computeall(const Tmyarray& arr, bool rotinv, int H, std::vector<Outline>& out,
                const std::function<bool(double)>& keepgoing = {});

// The coefficient table: header row, row names in column 0, "Size" in column 1 and the four
// terms of each harmonic in columns 4j-2 .. 4j+1, in the general format with 6 digits. False when
// `keepgoing` (the share laid out and written, asked every few hundred rows) stopped it.
bool fillgrid(CellGrid& grid, const Tmyarray& arr, const std::vector<Outline>& outlines,
              const std::function<bool(double)>& keepgoing = {});

// The outline rebuilt from its first k harmonics as the displayed (6-digit) values give them, as
// one blue filled polygon of 100 points, the two axes spanning data ranges of equal width.
void drawshape(grcontext* grc, const Outline& outline, int k);

} // namespace efacoeff
