#pragma once
// The scenes of "Surface plot" (a block of heights on a regular grid, before three grid walls)
// and "Parametric surface" (rows of x, y, z column triples spanning a grid of points in space):
// a colour-mapped, optionally shaded mesh in a black viewport.

#include "graphics/scene3d/scene3d.h"
#include "numerics/types.h"
#include "workbench/selectionreaders.h"

// "Cold-hot": blue, cyan, green, yellow, red over 0..1; opaque white outside.
TAlphaColor color_map(double t);
// The colour texture: 1 pixel wide, 360 high, row r coloured color_map(r / 360).
QImage colorramp();

// The refusal of a selection, or an empty string.
QString surfacecheck(const Tmyarray& arr);
QString paramsurfacecheck(const Tmyarray& arr);

// The mesh of a height grid: rows along X, columns along Z, the smallest value at height 10 and
// the largest at -10 (Y points down), four vertices and two triangles per quad, flat normals.
// Cells with a missing value neither enter the range nor give quads; equal values give a flat
// surface at height 0. `scale` gets the mesh's scale at vertical exaggeration 1.
Mesh3DP GenerateMesh(const Tmyarray& arr, QVector3D& scale);
// The mesh of a grid of points, centred, with z up and y into the depth, coloured by z; quads
// with a missing point are left out. `scale` gets the proportions of the data, the longest 1.
Mesh3DP generateParamMesh(const Tmyarray& arr, QVector3D& scale);

// Tags of the surface scenes' objects: the mesh and the three grid planes (walls at Z -20 and
// X -20, the floor).
namespace surfacetags {
inline constexpr int mesh = 1, wallz = 1, wallx = 2, floor = 3;
}

// The scene around a mesh: black background, the mesh (two-sided, coloured by `ramp`), the three
// grid planes (hidden for the parametric surface) and the light at elevation 30.
void buildsurfacescene(Scene3D& scene, Mesh3DP mesh, QVector3D scale, std::shared_ptr<const QImage> ramp, bool walls);
// "Colored" (0), "Lighted" (1), "Colored+lighted" (2).
void setsurfacestyle(Scene3D& scene, int style, std::shared_ptr<const QImage> ramp);
// Stretches the mesh and the walls vertically and keeps the floor under the surface.
void setexaggeration(Scene3D& scene, double exag);

QVector3D surfacecamera(double azimuth, double elevation, double distance);
