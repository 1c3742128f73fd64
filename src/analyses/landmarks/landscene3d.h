#pragma once
// The scene of the three-dimensional landmark windows: a sphere per landmark at its target
// position, a blue rod with an arrowhead from its reference position to its target, the
// landmark links as red rods between the targets, and three black axis rods along edges of a
// box around the reference configuration. A build replaces the scene's objects (camera and light
// stay); a move re-places them for new targets without building again.
//
// Configurations are interleaved coordinate vectors x1, y1, z1, x2, ... used from index 1.
// Data (x, y, z) stand at ((x - cx) / r, (cz - z) / r, (y - cy) / r): z up, y into the depth.

#include "analyses/landmarks/landlink3d.h"
#include "analyses/shared/pca.h"
#include "graphics/scene3d/scene3d.h"
#include "numerics/types.h"

namespace landscene3d {

// Tags: sphere p = p, vector rod and arrowhead of p = -p, axis rods 0, the link rod from a to b
// linkbase + 10000 a + b (landmark numbers up to maxlinked).
inline constexpr int linkbase = 100000;
inline constexpr int maxlinked = 9999;

// What a build leaves for the moves: the reference, its box and the scale.
struct View {
  int n = 0;
  TarrayD vecx, vecy, vecz;  // reference landmarks, 1..n
  double cx = 0, cy = 0, cz = 0;
  double minx2 = 0, maxx2 = 0, miny2 = 0, maxy2 = 0, minz2 = 0, maxz2 = 0;  // the box widened by 10 %
  double boundsphere_radius = 1;
  double def_size = 0.04;
  QVector3D toscene(double x, double y, double z) const;
};

struct Look {
  bool vectors = true, links = true;
  bool bluespheres = false;  // the regression window's spheres wear the vectors' blue
};

// The scale divisor of a reference box: the widened half range of x, replaced by an unwidened
// half range of y or z by five tests in turn; a box without extent gives 1.
double scaledivisor(double xmin, double xmax, double ymin, double ymax, double zmin, double zmax);

// Builds the scene for n landmarks (reference and target from index 1, 3n values each); links
// naming a landmark above n (or above maxlinked) are skipped. Returns the view for the moves.
View plotpoints(Scene3D& scene, int n, const TarrayD& reference, const TarrayD& target, const landlink3d::Links& links,
                const Look& look);

// Moves spheres, vector rods, arrowheads and link rods to a new target; the axis rods, the box
// and the scale stay. Rods of zero length are hidden.
void setsticksize(Scene3D& scene, const View& view, const TarrayD& target, const Look& look);

// The configuration at a score along component c of a principal components result: mean +
// score x column c of V, times the root of c's eigenvalue when eigscale (0 for a zero one).
TarrayD componenttarget(const TarrayD& mean, const pca::Result& pc, int c, double score, bool eigscale);

// Every sphere 0.05 across.
void setspheresize(Scene3D& scene);

// Camera from "Azimuth:", "Elevation:" and "Zoom:" (degrees, degrees, 1..10: distance 11 - zoom),
// aimed at the origin; the light turned by "Light elevation:" + 90 degrees about x.
void setcamera(Scene3D& scene, double azimuth, double elevation, double zoom);
void setlight(Scene3D& scene, double elevation);

} // namespace landscene3d
