// Turning and mirroring landmark rows by hand on a table of cases, and the filling of missing
// cells before the transformation.
#include <gtest/gtest.h>

#include "ScriptedDialogs.h"
#include "analyses/landmarks/landtrans.h"
#include "workbench/selectionreaders.h"

namespace {

using landtrans::Flip;
using landtrans::Rotation;

TEST(Landtrans, RotationsAndFlipsOfTheCentredLandmarks)
{
  // Two rows of two landmarks; the grand mean is (1, 2), so row 1's first landmark is (1, 0)
  // after centring and its second (0, 1).
  const int M = 2, N = 4;
  TarrayDD a = newmatrix(M, N);
  const double v[2][4] = {{2, 2, 1, 3}, {0, 1, 1, 2}};
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= N; ++j) a[i][j] = v[i - 1][j - 1];
  struct Case {
    const char* name;
    Rotation rot;
    double degrees;
    Flip flip;
    double x1, y1, x2, y2; // row 1 after the transformation
  } cases[] = {
      {"0, none: only centred", landtrans::Rot0, 0, landtrans::FlipNone, 1, 0, 0, 1},
      {"-90", landtrans::RotMinus90, 0, landtrans::FlipNone, 0, 1, -1, 0},
      {"90", landtrans::Rot90, 0, landtrans::FlipNone, 0, -1, 1, 0},
      {"180", landtrans::Rot180, 0, landtrans::FlipNone, -1, 0, 0, -1},
      {"180 then top-bottom = left-right", landtrans::Rot180, 0, landtrans::FlipTopBottom, -1, 0, 0, 1},
      {"left-right", landtrans::Rot0, 0, landtrans::FlipLeftRight, -1, 0, 0, 1},
      {"arbitrary 90 = -90 preset", landtrans::RotArbitrary, 90, landtrans::FlipNone, 0, 1, -1, 0},
      {"arbitrary -90 = 90 preset", landtrans::RotArbitrary, -90, landtrans::FlipNone, 0, -1, 1, 0},
      {"arbitrary 360", landtrans::RotArbitrary, 360, landtrans::FlipNone, 1, 0, 0, 1},
      {"arbitrary 45", landtrans::RotArbitrary, 45, landtrans::FlipNone, std::sqrt(0.5), std::sqrt(0.5), -std::sqrt(0.5), std::sqrt(0.5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TarrayDD t = landtrans::transform(a, M, N, c.rot, c.degrees, c.flip);
    EXPECT_NEAR(t[1][1], c.x1, 1e-14);
    EXPECT_NEAR(t[1][2], c.y1, 1e-14);
    EXPECT_NEAR(t[1][3], c.x2, 1e-14);
    EXPECT_NEAR(t[1][4], c.y2, 1e-14);
  }
}

// A coordinate computed from a missing cell is missing: its own cell unturned, the other one turned
// by 90 degrees either way, both turned by another angle.
TEST(Landtrans, WhatComesFromAMissingCellIsMissing)
{
  Tmyarray sel;
  sel.numrows = 1;
  sel.numcolumns = 4;
  sel.arr = newmatrix(1, 4);
  sel.arr[1] = {0, MISSING_VALUE, 1, 2, 3}; // landmark 1 lacks its x
  const struct {
    landtrans::Rotation rot;
    bool x1, y1;
  } cases[] = {{landtrans::Rot0, true, false},
               {landtrans::Rot180, true, false},
               {landtrans::Rot90, false, true},
               {landtrans::RotMinus90, false, true},
               {landtrans::RotArbitrary, true, true}};
  for (const auto& c : cases) {
    TarrayDD out = newmatrix(1, 4);
    landtrans::leavemissing(sel, out, 4, c.rot);
    EXPECT_EQ(ismissing(out[1][1]), c.x1) << c.rot;
    EXPECT_EQ(ismissing(out[1][2]), c.y1) << c.rot;
    EXPECT_FALSE(ismissing(out[1][3]) || ismissing(out[1][4])) << c.rot << ": landmark 2 is whole";
  }
}

TEST(Landtrans, OddLastColumnIsLeftOutAndMissingCellsTakeTheColumnMean)
{
  Tmyarray sel;
  sel.numrows = 3;
  sel.numcolumns = 5;
  sel.arr = newmatrix(3, 5);
  const double v[3][5] = {{0, 0, 2, 0, 100}, {MISSING_VALUE, 2, 2, 2, 200}, {2, 1, 2, 1, 300}};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 5; ++j) sel.arr[i][j] = v[i - 1][j - 1];
  TarrayDD a;
  ASSERT_TRUE(landtrans::fillmeans(sel, a));
  EXPECT_EQ(a[2][1], 1);
  const TarrayDD t = landtrans::transform(a, 3, 5, landtrans::Rot0, 0, landtrans::FlipNone);
  // Grand mean of the two landmarks: x (0 + 1 + 2 + 2 + 2 + 2) / 6, y 1; column 5 untouched.
  EXPECT_NEAR(t[2][1], 1 - 1.5, 1e-14);
  EXPECT_NEAR(t[1][2], -1, 1e-14);
  EXPECT_EQ(t[3][5], 300);

  sel.arr[1][4] = sel.arr[2][4] = sel.arr[3][4] = MISSING_VALUE;
  sel.colnames = QStringList{"x1", "y1", "x2", "y2", "z"};
  scripted().clear();
  EXPECT_FALSE(landtrans::fillmeans(sel, a));
  EXPECT_EQ(scripted().messageTexts(), QStringList{QStringLiteral("No values for variable y2")});
  scripted().clear();
}

} // namespace
