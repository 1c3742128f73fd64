#pragma once
// One sample of three-dimensional orientations given as two angles in degrees (trend and plunge of
// lines, dip azimuth and dip or strike and dip of planes): the vector mean direction, the
// orientation tensor with Bingham's test of uniformity, and their lower-hemisphere net.

#include <QString>
#include <QStringList>
#include <functional>

#include "analyses/spatial/stereonet.h"
#include "graphics/grcontext.h"
#include "numerics/types.h"

namespace spherical {

enum Format { TrendPlunge = 0, DipAzimDip = 1, StrikeDip = 2 };

// The vector mean direction of a[1..k] (colatitude, longitude in radians, weight) into p[2]
// (colatitude) and p[3] (longitude), and the orientation tensor's six distinct elements into
// t[1..6] (xx, xy, xz, yy, yz, zz). ifault 1: no resultant (mean left at 0, 0); 2: no weight.
void sphstat(const TarrayDD& a, int k, bool cond, TarrayD& p, TarrayD& t, int& ifault);

struct Result {
  int n = 0;
  std::vector<stereonet::Direction> data; // east, north, up
  TarrayD planedip, planestrike;          // 1-based: 90 - v and the circle's turn (degrees)
  double meancolat = 0, meanlong = 0;     // radians
  int ifault = 0;
  double trend = 0, plunge = 0;           // the mean in the data format (degrees)
  double eig[3] = {0, 0, 0};              // descending
  double S = 0, Sstar = 0, p = 1;
};

Result compute(const TarrayD& vec1, const TarrayD& vec2, int n, Format format);
// "123.0; 45.7": each number rounded to 3 significant digits, shown with one decimal.
QString meantext(const Result& r);
QString num4(double x);

struct DrawOptions {
  int proj = stereonet::EqualArea;
  int smooth = stereonet::InverseArea;
  bool labels = false, contours = false, map = false, mean = false, planes = false;
};

inline constexpr double netradius = 90, kambsigma = 3, contourminimum = 2, contourinterval = 2;
inline constexpr int gridnodes = 70;

// The Kamb density of r's directions behind the contours and the density map, for one smoothing
// and projection. It takes a pass over the data for each of gridnodes^2 nodes; keepgoing (the
// share done; false to stop) is asked before every row of nodes, and false is returned when it
// said stop.
struct Density {
  stereonet::Grid grid;
  double zmin = 0, zmax = 0;
  int smooth = 0, proj = 0;
};
bool density(const Result& r, int smooth, int proj, Density& d, const std::function<bool(double)>& keepgoing = {});

// The whole net of r into the cleared graph g, viewport included. Row attributes are indexed by
// the datum's position k (1-based): names[k - 1], symbols[k - 1], colors[k]. Contours and the map
// come from d when it is given (of o's smoothing and projection), else from a density made here.
void draw(grcontextP g, const Result& r, const DrawOptions& o, const QStringList& names, const QStringList& symbols,
          const TarrayCol& colors, const Density* d = nullptr);

} // namespace spherical
