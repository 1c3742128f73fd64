#pragma once
// Contour lines of a rectangular grid: a tracer that walks round every boundary between the cells
// above a level and those at or below it (kept as rings of crossings), and the contour plot that
// turns the crossings into polylines of a graph.
//
// The tracer samples the grid twice in each direction inside a frame of two low cells; its walker
// keeps the high cells on its right. Cells above the level that touch only at a corner lie inside
// one ring; a missing cell counts as low and, like the frame, yields no drawn crossing, so lines
// stop at missing cells as they do at the grid's edge.

#include <memory>
#include <string>
#include <vector>

#include "graphics/grcontext.h"

// Columns x of values over y (y counted upwards), both from 0; all columns equally long.
using TDataMatrix = std::vector<std::vector<double>>;

enum class TMoveLocation { tmlInner, tmlBorder };

// One crossing of the level between the walker's grid cell and a neighbour above the level.
class TMoveRecord {
public:
  TMoveLocation Location = TMoveLocation::tmlInner;
  // Towards the neighbour: 0 smaller x, 1 larger y, 2 larger x, 3 smaller y.
  unsigned char MoveDir = 0;
  double FloatPosX = 0, FloatPosY = 0; // the walker's mask position in grid units
  int MovePosX = 0, MovePosY = 0;      // the walker's grid cell (-1 or n in the frame)
  int DestPosX = 0, DestPosY = 0;      // the neighbour, always inside the grid
  double MoveHeight = 0;               // the walker's value; the level itself in the frame
  double DestHeight = 0;

  // The crossing point in grid units (border crossings sit on the walker's cell).
  double CorrectX(double IsectHeight) const;
  double CorrectY(double IsectHeight) const;
  void Assign(const TMoveRecord& aMove) { *this = aMove; }
  std::string myToString(double IsectHeight) const;
};

// One traced boundary, closed implicitly (its last crossing is followed by its first).
class TContourRing {
public:
  void Add(const TMoveRecord& aMove) { fList.push_back(aMove); }
  // 1-based.
  TMoveRecord& Get(int Index) { return fList[static_cast<std::size_t>(Index - 1)]; }
  const TMoveRecord& Get(int Index) const { return fList[static_cast<std::size_t>(Index - 1)]; }
  void Put(int Index, const TMoveRecord& aMove) { Get(Index).Assign(aMove); }
  int NumOf() const { return static_cast<int>(fList.size()); }
  int NumOfMoves() const { return NumOf(); }
  void Clear() { fList.clear(); }
  void Assign(const TContourRing& aRing) { fList = aRing.fList; }

private:
  std::vector<TMoveRecord> fList;
};

// Every ring of one level.
class TContour {
public:
  double Height = 0;
  void Add(std::unique_ptr<TContourRing> aRing) { fList.push_back(std::move(aRing)); }
  // 1-based.
  TContourRing& Get(int Index) { return *fList[static_cast<std::size_t>(Index - 1)]; }
  const TContourRing& Get(int Index) const { return *fList[static_cast<std::size_t>(Index - 1)]; }
  void Put(int Index, std::unique_ptr<TContourRing> aRing) { fList[static_cast<std::size_t>(Index - 1)] = std::move(aRing); }
  int NumOf() const { return static_cast<int>(fList.size()); }
  int NumOfRings() const { return NumOf(); }
  void Clear() { fList.clear(); }
  // Every ring with its crossings, to the diagnostics log.
  void DebugSTDIO() const;

private:
  std::vector<std::unique_ptr<TContourRing>> fList;
};

// Appends one ring per boundary of level in data to contour (created when null), whose Height
// becomes level. data needs at least two columns. debug logs the grid, the mask and the rings.
void tracecontour(bool debug, double level, const TDataMatrix& data, std::unique_ptr<TContour>& contour);

// Adds the contour lines of grid (1-based, M rows by N columns, row 1 at the top) laid over the
// rectangle xmin..xmax by ymin..ymax as Polyline objects of layer 2. levelmin = MISSING_VALUE takes
// the levels from the present cells of the grid; nlevels levels split min..max evenly. With usemask
// only points inside the convex polygon maskx, masky (1-based, counter-clockwise) are drawn.
void grcontourplot(grcontextP grc, const TarrayDD& grid, double xmin, double ymin, double xmax, double ymax,
                   bool usemask, const TarrayD& maskx, const TarrayD& masky, int nlevels, double levelmin,
                   double levelmax, TAlphaColor color);
