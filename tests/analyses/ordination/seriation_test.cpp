// Seriation: the order and criterion of small matrices, the Monte Carlo comparison with the
// platform generator seeded, and the SVG drawing (well-formed with awkward names, unwritable
// target).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <algorithm>

#include "analyses/ordination/seriation.h"
#include "numerics/random.h"
#include "scratchfiles.h"

namespace {

seriation::Matrix matrix(const std::vector<std::vector<double>>& rows)
{
  seriation::Matrix m;
  m.M = static_cast<int>(rows.size());
  m.N = static_cast<int>(rows[0].size());
  m.data = RowMatrix(m.M, m.N);
  for (int i = 1; i <= m.M; ++i) {
    for (int j = 1; j <= m.N; ++j) m.data[i][j] = rows[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)];
    m.rownames << QStringLiteral("r%1").arg(i);
  }
  for (int j = 1; j <= m.N; ++j) m.colnames << QStringLiteral("c%1").arg(j);
  return m;
}

std::vector<double> values(const seriation::Matrix& m)
{
  std::vector<double> v;
  for (int i = 1; i <= m.M; ++i) v.insert(v.end(), m.data[i] + 1, m.data[i] + 1 + m.N);
  return v;
}

TEST(Seriation, OrderAndCriterion)
{
  struct Case {
    const char* name;
    std::vector<std::vector<double>> rows;
    bool unconstrained;
    QStringList rows_after, cols_after;
    double crit;
  };
  const std::vector<Case> cases = {
      {"already seriated stays", {{1, 1, 0, 0}, {0, 1, 1, 0}, {0, 0, 1, 1}}, false, {"r1", "r2", "r3"}, {"c1", "c2", "c3", "c4"}, 1},
      {"rows sorted by centre", {{0, 0, 1, 1}, {1, 1, 0, 0}, {0, 1, 1, 0}}, false, {"r2", "r3", "r1"}, {"c1", "c2", "c3", "c4"}, 1},
      // Row without presences goes last and leaves the criterion alone: 1 gap in 3 + 3 cells.
      {"empty row last", {{0, 0, 0, 0}, {1, 0, 1, 0}, {0, 1, 1, 1}}, false, {"r2", "r3", "r1"}, {"c1", "c2", "c3", "c4"}, 1 - 1.0 / 6},
      // Values between 0 and 1 are presences for order and criterion.
      {"fractions are presences", {{0, 0, 0.5, 1}, {1, 0.2, 0, 0}}, false, {"r2", "r1"}, {"c1", "c2", "c3", "c4"}, 1},
      // Unconstrained: columns reorder too, and a scrambled band becomes contiguous.
      {"unconstrained band", {{1, 0, 1, 0}, {0, 1, 0, 1}, {1, 0, 1, 0}, {0, 1, 0, 1}}, true, {"r1", "r3", "r2", "r4"}, {"c1", "c3", "c2", "c4"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const seriation::Result r = seriation::compute(matrix(c.rows), c.unconstrained);
    EXPECT_EQ(r.ordered.rownames, c.rows_after);
    EXPECT_EQ(r.ordered.colnames, c.cols_after);
    EXPECT_NEAR(r.dcrit, c.crit, 1e-12);
    EXPECT_EQ(r.montecarlo, !c.unconstrained);
  }
  // Fractions are drawn as absences.
  const seriation::Result r = seriation::compute(matrix({{0, 0, 0.5, 1}, {1, 0.2, 0, 0}}), false);
  EXPECT_EQ(r.serdata[1][1], 1);
  EXPECT_EQ(r.serdata[1][2], 0);
  EXPECT_EQ(r.serdata[2][3], 0);
  EXPECT_EQ(r.serdata[2][4], 1);
}

// Names move with their rows and columns through passes whose orders have long cycles; a list
// shorter than the lines gives the lines without a name an empty one, and the caller's list, which
// the matrix shares, stays as it was.
TEST(Seriation, NamesMoveWithTheirLines)
{
  std::vector<std::vector<double>> rows;
  for (int i = 0; i < 60; ++i) {
    std::vector<double> row(25, 0);
    for (int j = 0; j < 25; ++j) row[static_cast<std::size_t>(j)] = (i * 7 + j * 11) % 13 < 4 ? 1 : 0;
    rows.push_back(row);
  }
  for (const bool unconstrained : {false, true})
    for (const int named : {60, 45}) {
      SCOPED_TRACE(testing::Message() << unconstrained << " " << named);
      seriation::Matrix m = matrix(rows);
      m.rownames = m.rownames.mid(0, named);
      const QStringList given = m.rownames, givencols = m.colnames;
      const seriation::Matrix input = m;
      const seriation::Result r = seriation::compute(std::move(m), unconstrained);
      EXPECT_EQ(input.rownames, given);
      ASSERT_EQ(r.ordered.rownames.size(), 60);
      ASSERT_EQ(r.ordered.colnames.size(), 25);
      QStringList sorted = r.ordered.rownames;
      sorted.sort();
      QStringList expected = given;
      for (int k = named; k < 60; ++k) expected << QString();
      expected.sort();
      EXPECT_EQ(sorted, expected);
      for (int i = 1; i <= 60; ++i)
        for (int j = 1; j <= 25; ++j) {
          const QString rn = r.ordered.rownames[i - 1], cn = r.ordered.colnames[j - 1];
          const int c = givencols.indexOf(cn) + 1;
          ASSERT_GE(c, 1);
          if (rn.isEmpty()) continue;
          const int from = given.indexOf(rn) + 1;
          ASSERT_EQ(r.serdata[i][j], static_cast<int>(input.data[from][c])) << rn.toStdString() << " " << cn.toStdString();
        }
    }
}

TEST(Seriation, ConstrainedCriterionIgnoresRowOrder)
{
  const seriation::Matrix a = matrix({{1, 0, 1, 1, 0}, {0, 1, 1, 0, 0}, {1, 1, 0, 0, 1}, {0, 0, 1, 1, 1}});
  seriation::Matrix b = a;
  std::swap_ranges(b.data[1] + 1, b.data[1] + 1 + b.N, b.data[4] + 1);
  std::swap_ranges(b.data[2] + 1, b.data[2] + 1 + b.N, b.data[3] + 1);
  EXPECT_DOUBLE_EQ(seriation::compute(a, false).dcrit, seriation::compute(b, false).dcrit);
}

TEST(Seriation, MonteCarloRepeatsWithTheSeedAndKeepsRowTotals)
{
  std::vector<std::vector<double>> rows;
  for (int i = 0; i < 12; ++i) {
    std::vector<double> row(15, 0);
    for (int j = i; j < i + 4; ++j) row[static_cast<std::size_t>(j)] = 1;
    rows.push_back(row);
  }
  const seriation::Matrix m = matrix(rows);
  seedPlatformRandom(7);
  const seriation::Result a = seriation::compute(m, false);
  seedPlatformRandom(7);
  const seriation::Result b = seriation::compute(m, false);
  seedPlatformRandom(8);
  const seriation::Result c = seriation::compute(m, false);
  EXPECT_EQ(a.mean, b.mean);
  EXPECT_EQ(a.sd, b.sd);
  EXPECT_NE(a.mean, c.mean);
  EXPECT_EQ(a.dcrit, 1);
  // A perfect band beats random rows of four presences by far.
  EXPECT_LT(a.mean, 0.9);
  EXPECT_GT(a.sd, 0);
  EXPECT_NEAR(a.z, (a.mean - a.dcrit) / a.sd, 1e-12);
  EXPECT_LT(a.z, -3);
  EXPECT_LT(a.p, 0.01);
  seriation::Matrix r = m;
  seedPlatformRandom(3);
  seriation::randomdata(r);
  for (int i = 1; i <= 12; ++i) {
    double s = 0;
    for (int j = 1; j <= 15; ++j) s += r.data[i][j];
    EXPECT_EQ(s, 4);
  }
  // Without variation among the random criteria z is 0 (every row full).
  const seriation::Result full = seriation::compute(matrix({{1, 1}, {1, 1}}), false);
  EXPECT_EQ(full.sd, 0);
  EXPECT_EQ(full.z, 0);
  EXPECT_NEAR(full.p, 1, 1e-6);
}

// Thousands of rows: the passes ask within themselves, with shares of the passes' maximum in
// [0, 1] that never fall; a stop there leaves the matrix and its names as the last whole pass left
// them, in either mode, and the computation says it stopped.
TEST(Seriation, StopWithinAPassKeepsTheLastWholePass)
{
  std::vector<std::vector<double>> rows;
  for (int i = 0; i < 3000; ++i) {
    std::vector<double> row(30, 0);
    for (int j = 0; j < 30; ++j) row[static_cast<std::size_t>(j)] = (i * 7 + j * 13) % 5 == 0 ? 1 : 0;
    rows.push_back(row);
  }
  const seriation::Matrix m = matrix(rows);
  for (const bool unconstrained : {false, true}) {
    std::vector<double> asked;
    seriation::Matrix whole = m;
    seriation::reorder(whole, unconstrained, true, [&](double f) {
      asked.push_back(f);
      return true;
    });
    ASSERT_TRUE(std::is_sorted(asked.begin(), asked.end()));
    ASSERT_GE(asked.front(), 0);
    ASSERT_LE(asked.back(), 1);
    // The first question within the second pass, and the one before that pass.
    const auto second = std::find(asked.begin(), asked.end(), 1.0 / 50);
    ASSERT_NE(second, asked.end()) << "at least two passes";
    ASSERT_LT(second + 1, asked.end());
    ASSERT_LT(second[1], 2.0 / 50) << "questions within the pass";
    const auto stopat = [](std::size_t n) {
      return [n, count = std::size_t{0}](double) mutable { return ++count < n; };
    };
    const std::size_t before = static_cast<std::size_t>(second - asked.begin()) + 1;
    seriation::Matrix a = m, b = m;
    seriation::reorder(a, unconstrained, true, stopat(before + 1));
    seriation::reorder(b, unconstrained, true, stopat(before));
    EXPECT_EQ(values(a), values(b)) << unconstrained;
    EXPECT_EQ(a.rownames, b.rownames) << unconstrained;
    EXPECT_EQ(a.colnames, b.colnames) << unconstrained;
    EXPECT_NE(values(a), values(m)) << "the first pass moved rows";
    EXPECT_TRUE(seriation::compute(m, unconstrained, stopat(before + 1)).stopped) << unconstrained;
  }
}

class SeriationSvg : public ::testing::Test, protected ScratchFiles {};

TEST_F(SeriationSvg, WellFormedWithAwkwardNamesAndFailureReported)
{
  seriation::Matrix m = matrix({{1, 0, 3}, {0, 2, 0}});
  m.rownames = QStringList{QStringLiteral("a<b"), QStringLiteral("R&D")};
  m.colnames = QStringList{QStringLiteral("x>y"), QStringLiteral("\"q\""), QStringLiteral("ä&<")};
  const seriation::Result r = seriation::compute(m, false);
  const QString svg = seriation::svgtext(r);
  const QStringList lines = svg.split(QStringLiteral("\r\n"));
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.2\"")));
  EXPECT_TRUE(lines[0].contains(QStringLiteral("viewBox=\"0 0 280 140\"")));
  EXPECT_EQ(lines[1], QStringLiteral("<line x1=\"220\" y1=\"100\" x2=\"220\" y2=\"140\" stroke-width=\"1\" stroke=\"black\" />"));
  EXPECT_TRUE(svg.contains(QStringLiteral("<rect x=\"212\" y=\"102\" width=\"16\" height=\"16\" fill=\"black\" stroke=\"none\" />")));
  EXPECT_EQ(svg.count(QStringLiteral("<rect")), 3);
  EXPECT_EQ(lines.last(), QString());
  EXPECT_EQ(lines[lines.size() - 2], QStringLiteral("</svg>"));
  const QString file = path(QStringLiteral("seriation.svg"));
  QString error;
  ASSERT_TRUE(seriation::savesvg(file, r, error)) << error.toStdString();
  if (!QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty()) {
    QProcess lint;
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file});
    ASSERT_TRUE(lint.waitForFinished());
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
  }
  // The names read back as they were.
  const QString text = QString::fromUtf8(content(file));
  EXPECT_TRUE(text.contains(QStringLiteral(">a&#60;b</text>")));
  const QString target = path(QStringLiteral("missing/folder/s.svg"));
  error.clear();
  EXPECT_FALSE(seriation::savesvg(target, r, error));
  EXPECT_FALSE(error.isEmpty());
}

} // namespace
