#include <gtest/gtest.h>

#include <cmath>

#include "ScriptedDialogs.h"
#include "distancetestdata.h"
#include "numerics/distances.h"

#include "numerics/distances.inc"

namespace {

using Six = void (*)(const TarrayDD&, TarrayDD&, int, int, int&, bool, const Keepgoing&);

struct Result {
  TarrayDD d;
  int err = 0;
  QStringList messages;
};

Result run(Six f, const std::vector<std::vector<double>>& rows, bool quiet = false)
{
  scripted().clear();
  Result r;
  f(rows1(rows), r.d, static_cast<int>(rows.size()), columnsOf(rows), r.err, quiet, {});
  r.messages = scripted().messageTexts();
  return r;
}

constexpr double A = 1, T = 2, C = 3, G = 4;

TEST(SequenceDistances, TamuraAgreesWithApeT92ForEachPair)
{
  // ape was run on one pair at a time. It takes the G+C content over all bases of the two
  // sequences; ours is over the pair's common sites, so pairs with an unknown site (sequences 3
  // and 4 hold one each) knowingly differ.
  const ExpectedMatrix* e = nullptr;
  for (const auto& x : kExpected)
    if (std::string(x.name) == "tamura") e = &x;
  ASSERT_NE(e, nullptr);
  const Result r = run(dist_tamura, *e->data);
  ASSERT_EQ(r.err, 0);
  auto gapped = [](int i) { return i == 3 || i == 4; };
  for (int i = 1; i <= 5; ++i)
    for (int j = 1; j <= 5; ++j) {
      if (gapped(i) || gapped(j)) {
        if (i != j) {
          EXPECT_GT(std::fabs(r.d[i][j] - e->d[i - 1][j - 1]), 1e-7) << i << "," << j;
        }
      } else {
        EXPECT_NEAR(r.d[i][j], e->d[i - 1][j - 1], 1e-10) << i << "," << j;
      }
    }
}

TEST(SequenceDistances, TajimaNeiOfAWorkedExample)
{
  // x = ACGTACGT, y = ACGTACGA: one A-T difference in 8 sites; base frequencies 5/16 (A),
  // 3/16 (T), 4/16 (C, G); h = (1/8)^2 / (2 5/16 3/16) = 2/15; b = (1 - 66/256 + (1/64)/h) / 2.
  const Result r = run(dist_tajimanei, {{A, C, G, T, A, C, G, T}, {A, C, G, T, A, C, G, A}});
  ASSERT_EQ(r.err, 0);
  const double b = 0.5 * (1 - 66.0 / 256 + (1.0 / 64) / (2.0 / 15));
  EXPECT_NEAR(r.d[1][2], -b * std::log(1 - 0.125 / b), 1e-14);
  EXPECT_EQ(r.d[1][1], 0);
  EXPECT_EQ(r.d[2][1], r.d[1][2]);
}

TEST(SequenceDistances, IdenticalSequencesAreAtDistanceZero)
{
  const std::vector<std::vector<double>> same = {{A, C, G, T, A}, {A, C, G, T, A}};
  for (Six f : {dist_hamming, dist_jukescantor, dist_kimura, dist_tajimanei, dist_tamura}) {
    const Result r = run(f, same);
    EXPECT_EQ(r.err, 0);
    EXPECT_NEAR(r.d[1][2], 0, 1e-15);
  }
}

TEST(SequenceDistances, FailuresAndTheirMessages)
{
  const std::vector<std::vector<double>> threeOfFour = {{A, C, G, T}, {A, G, T, C}};
  const std::vector<std::vector<double>> saturatedTransitions = {{A, C, A, C}, {G, T, A, C}};   // P = 0.5
  const std::vector<std::vector<double>> noG = {{A, C, T, A}, {A, C, C, T}};
  const std::vector<std::vector<double>> onlyAT = {{A, T, T, A}, {A, T, A, A}};
  const std::vector<std::vector<double>> code5 = {{A, C, G, 5}, {A, C, G, T}};
  const std::vector<std::vector<double>> disjoint = {{A, M}, {M, C}};
  struct Case {
    const char* what;
    Six f;
    std::vector<std::vector<double>> rows;
    const char* message;
  } cases[] = {
      {"hamming no common", dist_hamming, disjoint, "Matrix contains pairs of rows with no common known values"},
      {"jukes-cantor no common", dist_jukescantor, disjoint, "Matrix contains pairs of rows with no common known values"},
      {"jukes-cantor p = 0.75", dist_jukescantor, threeOfFour, "Undefined Jukes-Cantor distance (p>0.75)"},
      {"kimura saturated", dist_kimura, saturatedTransitions, "Undefined Kimura distance (sequences too divergent)"},
      {"tajima-nei missing G", dist_tajimanei, noG, "Matrix contains row with missing nucleotides"},
      {"tajima-nei code 5", dist_tajimanei, code5, "Matrix contains unknown sequence codes"},
      {"tamura code 5", dist_tamura, code5, "Matrix contains unknown sequence codes"},
      {"tamura only A and T", dist_tamura, onlyAT, "No C or G in data - Tamura can not be computed"},
      {"tamura saturated", dist_tamura, threeOfFour, "Undefined Tamura distance (sequences too divergent)"},
  };
  for (const auto& c : cases) {
    const Result loud = run(c.f, c.rows, false);
    EXPECT_EQ(loud.err, 1) << c.what;
    EXPECT_EQ(loud.messages, QStringList{QString::fromLatin1(c.message)}) << c.what;
    // Quiet suppresses every message, the Jukes-Cantor limit included; the flag stays.
    const Result quiet = run(c.f, c.rows, true);
    EXPECT_EQ(quiet.err, 1) << c.what;
    EXPECT_TRUE(quiet.messages.isEmpty()) << c.what;
  }
  // Hamming and Jukes-Cantor take 5 as one more state; p-distance 0.75 is fine for Hamming.
  EXPECT_EQ(run(dist_hamming, code5).d[1][2], 0.25);
  EXPECT_EQ(run(dist_hamming, threeOfFour).d[1][2], 0.75);
  EXPECT_NEAR(run(dist_jukescantor, code5).d[1][2], -0.75 * std::log(1 - 4 * 0.25 / 3), 1e-15);
}

TEST(SequenceDistances, KimuraClassifiesBySiteOfTheFirstRow)
{
  // A first code outside 1..4 counts as a site but as no substitution, so the two orders differ.
  const Result r = run(dist_kimura, {{5, A, A, A, C, C, G, G}, {A, A, A, A, C, C, G, G}});
  ASSERT_EQ(r.err, 0);
  EXPECT_EQ(r.d[1][2], 0);
  const double Q = 1.0 / 8;
  EXPECT_NEAR(r.d[2][1], -0.5 * std::log(1 - Q) - 0.25 * std::log(1 - 2 * Q), 1e-15);
}

} // namespace
