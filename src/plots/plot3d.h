#pragma once
// The scene of "3D plot": the selection's points as solids by row symbol and colour in an open
// box with ticks and titles, with sticks, bars and lines that the window shows or hides. Data
// (x, y, z) stand at X = (x - cx) / R, Y = (cz - z) / R, Z = (y - cy) / R: z is up, y runs into
// the depth.

#include <QStringList>

#include "graphics/scene3d/scene3d.h"
#include "workbench/selectionreaders.h"

// Tags of the scene's objects: the solid of point i has tag i (an "Oval" sphere i + ovaltag), its
// stick -i, every line linetag, the frame, ticks and texts 0.
namespace plot3dtags {
inline constexpr int ovaltag = 1000000;
inline constexpr int linetag = 1000000;
}  // namespace plot3dtags

struct Plot3dPoints {
  TarrayD vecx, vecy, vecz, vecbub;  // from 1
  TarrayCol colors;                  // from 1
  QStringList symbols;               // entry i-1 for point i
  QStringList colnames;              // titles of the x, y and z axes
  bool hasbubble = false;
  int num = 0;
};

// The points of a selection: rows of 4 columns (x, y, z, bubble) or of 3k columns (k points per
// row); rows or triples with a missing value give no point. Returns the refusal message, or an
// empty string.
QString plot3dpoints(const Tmyarray& arr, Plot3dPoints& pts);

// The scaling of a built scene.
struct Plot3dFrame {
  double R = 1, cx = 0, cy = 0, cz = 0;
  double minx2 = 0, maxx2 = 0, miny2 = 0, maxy2 = 0, minz2 = 0, maxz2 = 0;
  double minw = 0, maxw = 0;
  static constexpr double def_size = 0.04;
  QVector3D toscene(double x, double y, double z) const;
  double floor() const { return (cz - minz2) / R; }
};

// The number of ticks wanted on an axis of the given range.
int tickmarks(double range, double R);

// Replaces the scene's objects by the points' solids, sticks, lines, frame, ticks and texts, all at
// size factor s (1 = 100 %), solids shown, sticks and lines hidden; returns the scaling.
Plot3dFrame plotpoints(Scene3D& scene, const Plot3dPoints& pts, double s);

// Sizes from the size factor s (1 = 100 %): the base size of point i and its use by the solids
// and sticks (bars: sticks as thick as the base size).
double plot3dbasesize(const Plot3dPoints& pts, const Plot3dFrame& f, int i, double s);
void setspheresize(Scene3D& scene, const Plot3dPoints& pts, const Plot3dFrame& f, double s);
void setsticksize(Scene3D& scene, const Plot3dPoints& pts, const Plot3dFrame& f, double s, bool bars);

// "Bubbles" (0), "Bubbles+sticks" (1), "Bars" (2): which of solids and sticks show.
void setplot3dtype(Scene3D& scene, int type);
void setplot3dlines(Scene3D& scene, bool on);

// The camera from azimuth and elevation in degrees and the zoom (1..10), aimed at the centre.
QVector3D plot3dcamera(double azimuth, double elevation, double zoom);
// The light's rotation from the light elevation in degrees.
QVector3D plot3dlight(double elevation);
