#include <gtest/gtest.h>

#include <cmath>

#include "ScriptedDialogs.h"
#include "distancetestdata.h"
#include "numerics/distances.h"
#include "numerics/mixeddistance.h"

namespace {

// A stand-in for the dialog: records each showing and answers with fixed choices.
struct FakeChooser {
  int shown = 0;
  std::vector<std::string> types;
  void* owner = nullptr;
  int choice[4] = {0, 0, 0, 0};
  int present[4] = {0, 0, 0, 0};
};

class MixedDistance : public ::testing::Test {
protected:
  FakeChooser chooser;
  void SetUp() override
  {
    scripted().clear();
    setChooseMixedMeasuresHook([this](const std::vector<std::string>& types, void* owner, int& c, int& o, int& n, int& b) {
      ++chooser.shown;
      chooser.types = types;
      chooser.owner = owner;
      // Like the dialog, only the lists of the types present are read.
      const char* names[4] = {"-", "Ordinal", "Nominal", "Binary"};
      int* out[4] = {&c, &o, &n, &b};
      for (int t = 0; t < 4; ++t)
        for (const auto& s : types)
          if (s == names[t]) {
            *out[t] = chooser.choice[t];
            break;
          }
    });
  }
  void TearDown() override { setChooseMixedMeasuresHook(nullptr); }

  struct Result {
    TarrayDD d;
    int err = 0;
    int idx[4] = {-1, -1, -1, -1};
    QStringList messages;
  };
  Result run(const std::vector<std::vector<double>>& rows, const std::vector<std::string>& types, bool keep = false,
             bool similarity = false)
  {
    scripted().clear();
    Result r;
    int owner = 0;
    auto f = similarity ? sim_mixed : dist_mixed;
    if (keep)
      for (int t = 0; t < 4; ++t) r.idx[t] = chooser.choice[t];
    f(rows1(rows), r.d, static_cast<int>(rows.size()), columnsOf(rows), types, r.err, keep, r.idx[0], r.idx[1],
      r.idx[2], r.idx[3], &owner, {});
    r.messages = scripted().messageTexts();
    return r;
  }
};

const std::vector<std::vector<double>> kRows = {{1.0, 4.0, 1, 2}, {2.0, 8.0, 0, 2}, {4.0, 5.0, 1, 3}};

TEST_F(MixedDistance, OneTypeGivesThatTypesMeasure)
{
  chooser.choice[0] = 2;   // Bray-Curtis
  const Result r = run(kRows, {"-", "-", "-", "-"});
  ASSERT_EQ(r.err, 0);
  EXPECT_EQ(chooser.shown, 1);
  int err = 0;
  TarrayDD bc;
  dist_braycurtis(rows1(kRows), bc, 3, 4, err, false);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_DOUBLE_EQ(r.d[i][j], bc[i][j]);
  EXPECT_EQ(r.idx[0], 2);
  EXPECT_EQ(r.idx[1], 0);   // absent types keep their first entry
}

TEST_F(MixedDistance, TypesAreWeightedByTheirColumnCounts)
{
  // Two continuous columns with Gower and one binary column with Jaccard: (2 Gower + Jaccard) / 3.
  const std::vector<std::vector<double>> rows = {{1.0, 4.0, 1}, {2.0, 8.0, 0}, {4.0, 5.0, 1}};
  const Result r = run(rows, {"-", "-", "Binary"});
  ASSERT_EQ(r.err, 0);
  int err = 0;
  TarrayDD g, j;
  dist_gower(rows1({{1.0, 4.0}, {2.0, 8.0}, {4.0, 5.0}}), g, 3, 2, err, true);
  dist_jaccard(rows1({{1}, {0}, {1}}), j, 3, 1, err, false);
  for (int a = 1; a <= 3; ++a)
    for (int b = 1; b <= 3; ++b) EXPECT_NEAR(r.d[a][b], (2 * g[a][b] + j[a][b]) / 3, 1e-15);
  // The similarity is 1 - d.
  const Result s = run(rows, {"-", "-", "Binary"}, false, true);
  EXPECT_NEAR(s.d[1][2], 1 - r.d[1][2], 1e-15);
}

TEST_F(MixedDistance, ShowsTheChoiceEveryTimeUnlessAskedToKeepIt)
{
  int owner = 0;
  TarrayDD out;
  int err = 0, c = 5, o = 5, n = 5, b = 5;
  dist_mixed(rows1(kRows), out, 3, 4, {"-", "Ordinal", "Nominal", "Binary", "Binary"}, err, false, c, o, n, b, &owner);
  dist_mixed(rows1(kRows), out, 3, 4, {"-", "Ordinal", "Nominal", "Binary", "Binary"}, err, false, c, o, n, b, &owner);
  EXPECT_EQ(chooser.shown, 2);
  EXPECT_EQ(chooser.owner, &owner);
  // Only the types of the existing columns reach the dialog.
  EXPECT_EQ(chooser.types, (std::vector<std::string>{"-", "Ordinal", "Nominal", "Binary"}));
  EXPECT_EQ(c, 0);   // reset, then the chooser's answer
  chooser.choice[0] = 1;   // Chord, used as passed without showing anything
  const Result kept = run(kRows, {"-", "-", "-", "-"}, true);
  EXPECT_EQ(chooser.shown, 2);
  TarrayDD chord;
  dist_chord(rows1(kRows), chord, 3, 4, err, false);
  EXPECT_DOUBLE_EQ(kept.d[1][3], chord[1][3]);
}

TEST_F(MixedDistance, TooManyUnknowns)
{
  struct Case {
    const char* what;
    std::vector<std::vector<double>> rows;
    std::vector<std::string> types;
    int nominal;
  } cases[] = {
      {"no typed column", {{1, 2}, {3, 4}}, {"x", ""}, 0},
      {"nominal pair without common sites", {{1, M}, {M, 2}}, {"Nominal", "Nominal"}, 0},
      // The Jukes-Cantor limit is quiet here like every other per-type failure.
      {"jukes-cantor limit", {{1, 3, 4, 2}, {1, 4, 2, 3}}, {"Nominal", "Nominal", "Nominal", "Nominal"}, 1},
  };
  for (const auto& c : cases) {
    chooser.choice[2] = c.nominal;
    const Result r = run(c.rows, c.types);
    EXPECT_EQ(r.err, 1) << c.what;
    EXPECT_EQ(r.messages, QStringList{"Matrix contains too many unknowns"}) << c.what;
  }
}

TEST_F(MixedDistance, ATypeThatFailsForOnePairStillCountsForTheOthers)
{
  // Rows 1 and 2 share no nominal column: only that pair goes without Hamming.
  const std::vector<std::vector<double>> rows = {{1.0, 2, M}, {3.0, M, 1}, {2.0, 2, 2}};
  const Result r = run(rows, {"-", "Nominal", "Nominal"});
  ASSERT_EQ(r.err, 0);
  EXPECT_TRUE(r.messages.isEmpty());
  // Gower of column 1 (range 2) alone for the pair (1, 2) ...
  EXPECT_DOUBLE_EQ(r.d[1][2], 1.0);
  // ... and (1 Gower + 2 Hamming) / 3 for the pair (1, 3): Gower 0.5, Hamming 0 over one site.
  EXPECT_DOUBLE_EQ(r.d[1][3], 0.5 / 3);
  // (2, 3): Gower 0.5, Hamming 1 over one site.
  EXPECT_DOUBLE_EQ(r.d[2][3], (0.5 + 2.0) / 3);
  // A failure of the whole matrix (codes Tajima-Nei refuses) drops the type for every pair.
  chooser.choice[2] = 3;
  const Result t = run({{1.0, 1, 5}, {3.0, 2, 1}, {2.0, 3, 4}}, {"-", "Nominal", "Nominal"});
  ASSERT_EQ(t.err, 0);
  EXPECT_DOUBLE_EQ(t.d[1][2], 1.0);
  EXPECT_TRUE(t.messages.isEmpty());
}

} // namespace
