// CABFAC factor analysis and its quadratic calibration against R (varimax, lm), the factor-count
// rules, the refusals, the cross-validation folds and the transfer-function file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>

#include "analyses/shared/cabfac.h"
#include "analyses/shared/cabfacfile.h"
#include "numerics/hooks.h"
#include "numerics/numbers.h"
#include "numerics/random.h"
#include "makeselection.h"
#include "workbench/cellgrid.h"

#include "discriminant/cabfac.inc"

namespace {

// The environment in column 1, the abundances after it.
Tmyarray envselection()
{
  const int M = static_cast<int>(kCabEnv.size()), N = static_cast<int>(kCabAbund.size()) / M;
  std::vector<double> d;
  for (int i = 0; i < M; ++i) {
    d.push_back(kCabEnv[static_cast<std::size_t>(i)]);
    for (int p = 0; p < N; ++p) d.push_back(kCabAbund[static_cast<std::size_t>(i * N + p)]);
  }
  return makeselection(d, N + 1, {});
}

cabfac::Analysis prepared(const Tmyarray& sel, bool hasenv)
{
  cabfac::Analysis a;
  QString error;
  EXPECT_TRUE(cabfac::refusal(sel, hasenv).isEmpty());
  EXPECT_TRUE(cabfac::prepare(sel, hasenv, a, error)) << error.toStdString();
  return a;
}

// Column j of ours that matches R's column c up to sign: the largest absolute inner product.
int matchcolumn(const TarrayDD& ours, int M, int f, const std::vector<double>& theirs, int c, double& sign)
{
  int best = 1;
  double top = -1;
  for (int k = 1; k <= f; ++k) {
    double s = 0;
    for (int i = 1; i <= M; ++i) s += ours[i][k] * theirs[static_cast<std::size_t>((i - 1) * f + c - 1)];
    if (std::fabs(s) > top) {
      top = std::fabs(s);
      best = k;
      sign = s < 0 ? -1 : 1;
    }
  }
  return best;
}

TEST(Cabfac, EigenvaluesSumToRowsAndAgreeWithR)
{
  const cabfac::Analysis a = prepared(envselection(), true);
  ASSERT_EQ(a.N, 5);
  EXPECT_NEAR(a.eigtotal, a.M, 1e-10 * a.M);
  for (int k = 1; k <= a.N; ++k) EXPECT_NEAR(a.lambda[k], kCabEigen[static_cast<std::size_t>(k - 1)], 1e-10 * a.M);
  EXPECT_EQ(a.eigensretain, 5);
  CellGrid g;
  cabfac::fillsummary(g, a);
  EXPECT_EQ(g.rows(), 6);
  EXPECT_EQ(g.cell(0, 2), "% variance");
  EXPECT_EQ(g.cell(1, 2), QString::number(100 * kCabEigen[0] / a.M, 'f', 2));
}

TEST(Cabfac, VarimaxLoadingsAgreeWithRUpToOrderAndSign)
{
  const cabfac::Analysis a = prepared(envselection(), true);
  const int f = 3;
  const cabfac::Factors r = cabfac::compute(a, f);
  std::vector<int> used;
  for (int c = 1; c <= f; ++c) {
    double sign = 1;
    const int k = matchcolumn(r.F, a.M, f, kCabVarimax, c, sign);
    EXPECT_EQ(std::count(used.begin(), used.end(), k), 0);
    used.push_back(k);
    // Our sweep stops once every planar rotation is below about a degree; R iterates to 1e-12.
    for (int i = 1; i <= a.M; ++i)
      EXPECT_NEAR(sign * r.F[i][k], kCabVarimax[static_cast<std::size_t>((i - 1) * f + c - 1)], 0.01) << i << " " << c;
  }
  // The loadings are the unit rows times the rotated score vectors, and A is those times sqrt(N).
  for (int p = 1; p <= a.N; ++p) EXPECT_NEAR(r.A[p][2], r.USS[p][2] * std::sqrt(5.0), 1e-14);
}

TEST(Cabfac, CalibrationAndLeaveOneOutAgreeWithLm)
{
  const cabfac::Analysis a = prepared(envselection(), true);
  const cabfac::Factors r = cabfac::compute(a, 3);
  ASSERT_TRUE(r.calibrated);
  ASSERT_EQ(highindex(r.b), 10);
  // lm solves by QR, we through the normal equations.
  for (int i = 1; i <= a.M; ++i) EXPECT_NEAR(r.Yhatct[i], kCabFitted[static_cast<std::size_t>(i - 1)], 1e-7) << i;

  setrandomseed(-2);
  TarrayD loo;
  QString error;
  ASSERT_TRUE(cabfac::predict(a, r, cabfac::CrossValidation::LeaveOneOut, loo, error)) << error.toStdString();
  for (int i = 1; i <= a.M; ++i) EXPECT_NEAR(loo[i], kCabLoo[static_cast<std::size_t>(i - 1)], 1e-7) << i;
  // Leave-one-out draws no random number.
  const double next = randomuniform();
  setrandomseed(-2);
  EXPECT_EQ(randomuniform(), next);

  double r2 = 0, rmse = 0;
  ASSERT_TRUE(cabfac::fitstatistics(a.env, r.Yhatct, a.M, r2, rmse, error));
  EXPECT_NEAR(r2, kCabStatsNone[0], 1e-10);
  EXPECT_NEAR(rmse, kCabStatsNone[1], 1e-8);
  ASSERT_TRUE(cabfac::fitstatistics(a.env, loo, a.M, r2, rmse, error));
  EXPECT_NEAR(r2, kCabStatsLoo[0], 1e-9);
  EXPECT_NEAR(rmse, kCabStatsLoo[1], 1e-7);

  // The residual is reconstructed minus observed.
  CellGrid g;
  cabfac::fillenv(g, a, r, envselection(), QStringLiteral("v1"));
  EXPECT_EQ(g.cell(0, 3), "Residual");
  EXPECT_EQ(g.cell(4, 3), QString::fromStdString(formatgeneral(kCabFitted[3] - kCabEnv[3], 5)));
}

TEST(Cabfac, CoefficientsInTheTermOrderAgreeWithLm)
{
  // R's varimax loadings as the factors: squares, then products x1x2, x1x3, x2x3, then linear.
  const int M = static_cast<int>(kCabEnv.size()), f = 3;
  TarrayDD F = newmatrix(M, f);
  TarrayD y = newvector(M);
  TarrayI rows = newivector(M);
  for (int i = 1; i <= M; ++i) {
    rows[i] = i;
    y[i] = kCabEnv[static_cast<std::size_t>(i - 1)];
    for (int k = 1; k <= f; ++k) F[i][k] = kCabVarimax[static_cast<std::size_t>((i - 1) * f + k - 1)];
  }
  TarrayD b;
  ASSERT_TRUE(cabfac::calibrate(F, rows, f, y, b));
  ASSERT_EQ(highindex(b), static_cast<int>(kCabCoef.size()));
  for (int c = 1; c <= highindex(b); ++c)
    EXPECT_NEAR(b[c], kCabCoef[static_cast<std::size_t>(c - 1)], 1e-7 * std::max(1.0, std::fabs(kCabCoef[static_cast<std::size_t>(c - 1)]))) << c;
  TarrayD t;
  const TarrayD x = {0, 2, 3, 5};
  cabfac::designrow(x, 3, t);
  EXPECT_EQ(t, (TarrayD{0, 1, 4, 9, 25, 6, 10, 15, 2, 3, 5}));
  EXPECT_EQ(cabfac::ncoefficients(2), 6);
  EXPECT_EQ(cabfac::ncoefficients(4), 15);
  EXPECT_EQ(cabfac::ncoefficients(10), 66);
}

// Rows i = 1..M of n variables with distinct directions.
Tmyarray spread(int M, int n, bool env)
{
  std::vector<double> d;
  for (int i = 1; i <= M; ++i) {
    if (env) d.push_back(i);
    for (int p = 1; p <= n; ++p) d.push_back(1 + std::fmod(i * (p + 2) * 0.37 + p * p, 5.0));
  }
  return makeselection(d, n + (env ? 1 : 0), {});
}

TEST(Cabfac, FactorCountsFollowVariablesAndRetainedAxes)
{
  struct Case {
    int M, n;
    bool env;
    int N, f, max;
  } cases[] = {
      {20, 3, false, 3, 3, 3},   // No with 3 columns
      {20, 2, true, 2, 2, 2},    // Yes with 3 columns: the environment leaves 2
      {30, 12, false, 12, 4, 10},
      {3, 6, false, 6, 3, 3},    // 3 rows: only 3 axes carry variation
  };
  for (const Case& c : cases) {
    const cabfac::Analysis a = prepared(spread(c.M, c.n, c.env), c.env);
    EXPECT_EQ(a.N, c.N);
    EXPECT_EQ(cabfac::defaultfactors(a), c.f) << c.M << " " << c.n;
    EXPECT_EQ(cabfac::maxfactors(a), c.max) << c.M << " " << c.n;
    EXPECT_LE(a.eigensretain, 10);
  }
}

TEST(Cabfac, RefusesUnusableSelections)
{
  Tmyarray missing = spread(10, 4, false);
  missing.arr[3][2] = MISSING_VALUE;
  Tmyarray zero = spread(10, 4, true);
  for (int p = 2; p <= 5; ++p) zero.arr[4][p] = 0;   // the environment alone is not enough
  struct Case {
    Tmyarray sel;
    bool env;
    const char* message;
  } cases[] = {
      {missing, false, "Missing values are not allowed in this analysis"},
      {zero, true, "A row contains all zeros"},
      {spread(10, 1, true), true, "At least 2 rows and 2 columns besides the environmental column required"},
      {spread(1, 4, false), false, "At least 2 rows and 2 columns required"},
  };
  for (const Case& c : cases) EXPECT_EQ(cabfac::refusal(c.sel, c.env), QString::fromLatin1(c.message));
  // Rows of one direction leave a single axis: no two factors to rotate.
  Tmyarray same = makeselection({1, 2, 3, 2, 4, 6, 3, 6, 9}, 3, {});
  cabfac::Analysis a;
  QString error;
  EXPECT_TRUE(cabfac::refusal(same, false).isEmpty());
  EXPECT_FALSE(cabfac::prepare(same, false, a, error));
  EXPECT_FALSE(error.isEmpty());
}

TEST(Cabfac, RowScaleDoesNotMatter)
{
  Tmyarray sel = envselection();
  const cabfac::Factors r1 = cabfac::compute(prepared(sel, true), 3);
  for (int p = 2; p <= sel.numcolumns; ++p) sel.arr[5][p] *= 7.5;
  const cabfac::Factors r2 = cabfac::compute(prepared(sel, true), 3);
  for (int i = 1; i <= sel.numrows; ++i)
    for (int k = 1; k <= 3; ++k) EXPECT_NEAR(r1.F[i][k], r2.F[i][k], 1e-9);
  for (int i = 1; i <= sel.numrows; ++i) EXPECT_NEAR(r1.Yhatct[i], r2.Yhatct[i], 1e-8);
}

TEST(Cabfac, SingularCalibrationGivesNoCoefficients)
{
  // 10 rows cannot fix the 15 coefficients of four factors.
  const cabfac::Analysis a = prepared(spread(10, 6, true), true);
  MessageCollector messages;
  const cabfac::Factors r = cabfac::compute(a, 4);
  EXPECT_FALSE(r.calibrated);
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(messages.messages()[0].rfind("Error in Gauss", 0), 0u);
  TarrayD yhat;
  QString error;
  EXPECT_FALSE(cabfac::predict(a, r, cabfac::CrossValidation::None, yhat, error));
  // Two factors fit; two folds leave refits of 5 rows for 6 coefficients, reported once.
  const cabfac::Factors two = cabfac::compute(a, 2);
  ASSERT_TRUE(two.calibrated);
  MessageCollector folds;
  EXPECT_TRUE(cabfac::predict(a, two, cabfac::CrossValidation::LeaveOneOut, yhat, error));
  EXPECT_FALSE(cabfac::predict(a, two, cabfac::CrossValidation::TwoFold, yhat, error));
  EXPECT_TRUE(error.startsWith("Cross validation failed"));
  // The same at every scale of the data: the singular system is refused, the other solved.
  for (const double s : {0x1p-900, 1e-150, 1e150, 0x1p900}) {
    SCOPED_TRACE(s);
    Tmyarray sel = spread(10, 6, true);
    for (int i = 1; i <= sel.numrows; ++i)
      for (int j = 1; j <= sel.numcolumns; ++j) sel.arr[i][j] *= s;
    const cabfac::Analysis scaled = prepared(sel, true);
    MessageCollector quiet;
    EXPECT_FALSE(cabfac::compute(scaled, 4).calibrated);
    const cabfac::Factors fitted = cabfac::compute(scaled, 2);
    ASSERT_TRUE(fitted.calibrated);
    // A power of two scales exactly; a decimal scale rounds the data, which the iterated rotation
    // carries to about 1e-8.
    const double tol = std::ilogb(s) == std::log2(s) ? 1e-9 : 1e-6;
    for (int i = 1; i <= sel.numrows; ++i) EXPECT_NEAR(fitted.Yhatct[i] / s, two.Yhatct[i], tol * (std::fabs(two.Yhatct[i]) + 1));
  }
}

TEST(Cabfac, FoldsPredictEveryRowOnce)
{
  // With 7 rows ten folds hold at most one row each: the same predictions as leaving one out (up
  // to the order of the training rows, which six coefficients fitted to six rows feel).
  const cabfac::Analysis a = prepared(spread(7, 3, true), true);
  const cabfac::Factors r = cabfac::compute(a, 2);
  ASSERT_TRUE(r.calibrated);
  TarrayD loo, ten;
  QString error;
  ASSERT_TRUE(cabfac::predict(a, r, cabfac::CrossValidation::LeaveOneOut, loo, error));
  ASSERT_TRUE(cabfac::predict(a, r, cabfac::CrossValidation::TenFold, ten, error));
  for (int i = 1; i <= 7; ++i) EXPECT_NEAR(ten[i], loo[i], 1e-6 * (1 + std::fabs(loo[i])));
  // Five folds of the 24-row set: every row predicted, new shuffle on each call.
  const cabfac::Analysis b = prepared(envselection(), true);
  const cabfac::Factors rb = cabfac::compute(b, 2);
  TarrayD p1, p2;
  ASSERT_TRUE(cabfac::predict(b, rb, cabfac::CrossValidation::FiveFold, p1, error));
  ASSERT_TRUE(cabfac::predict(b, rb, cabfac::CrossValidation::FiveFold, p2, error));
  int same = 0;
  for (int i = 1; i <= b.M; ++i) {
    EXPECT_NE(p1[i], 0.0) << i;
    same += p1[i] == p2[i];
  }
  EXPECT_LT(same, b.M);
}

TEST(CabfacFile, CoefficientField)
{
  struct Case {
    double x;
    const char* text;
  } cases[] = {
      {1.5, " 1.50000000000000E+0000"},
      {-0.0123, "-1.23000000000000E-0002"},
      {0.0, " 0.00000000000000E+0000"},
      {-0.0, " 0.00000000000000E+0000"},
      {0.12345678901234567, " 1.23456789012346E-0001"},
      {9.9999999999999995, " 1.00000000000000E+0001"},
      {-2.5e-300, "-2.50000000000000E-0300"},
      {1.7976931348623157e308, " 1.79769313486232E+0308"},
      {4.9e-324, " 4.94065645841247E-0324"},
      {HUGE_VAL, "                   +Inf"},
      {-HUGE_VAL, "                   -Inf"},
      {std::nan(""), "                    Nan"},
  };
  for (const Case& c : cases) {
    const QString s = cabfac::coefficientfield(c.x);
    EXPECT_EQ(s, QString::fromLatin1(c.text)) << c.x;
    EXPECT_EQ(s.size(), 23);
  }
}

TEST(CabfacFile, ReadsBackInBothSeparatorsAndRebuildsTheModel)
{
  const cabfac::Analysis a = prepared(envselection(), true);
  const cabfac::Factors r = cabfac::compute(a, 2);
  const cabfac::TransferFunction tf = cabfac::transferfunction(a, r);
  const char saved = numberSettings().decimalSeparator;
  for (char written : {',', '.'}) {
    const QByteArray text = cabfac::transfertext(tf, written);
    const QList<QByteArray> lines = text.split('\n');
    // Counts, N eigenvector lines, M rows, k, k coefficients, and the empty rest after CR LF.
    ASSERT_EQ(lines.size(), 4 + a.N + a.M + 1 + 6 + 1);
    EXPECT_TRUE(text.endsWith("\r\n"));
    EXPECT_EQ(lines[4 + a.N + a.M], "6\r");
    EXPECT_TRUE(lines[5].endsWith("\t\r"));
    EXPECT_EQ(text.contains(','), written == ',');
    EXPECT_EQ(lines[5 + a.N + a.M].size(), 24);   // 23 characters and CR
    EXPECT_FALSE(lines[5 + a.N + a.M].contains(','));
    for (char reading : {',', '.'}) {
      numberSettings().decimalSeparator = reading;
      cabfac::TransferFunction back;
      QString error;
      ASSERT_TRUE(cabfac::parsetransfertext(text, back, error)) << error.toStdString();
      EXPECT_EQ(back.N, tf.N);
      EXPECT_EQ(back.M, tf.M);
      EXPECT_EQ(back.R, tf.R);
      EXPECT_EQ(back.f, 2);
      for (int p = 1; p <= tf.N; ++p)
        for (int k = 1; k <= tf.R; ++k) EXPECT_NEAR(back.Fpca[p][k], tf.Fpca[p][k], 1e-14);
      for (int c = 1; c <= 6; ++c) EXPECT_NEAR(back.b[c], tf.b[c], 1e-13 * std::fabs(tf.b[c]));
      // A reader recovers the reconstructions from the stored ingredients alone.
      TarrayI all = newivector(back.M);
      for (int i = 1; i <= back.M; ++i) all[i] = i;
      const TarrayDD U = cabfac::rotatedscores(back.rows, all, back.N, back.Fpca, back.f);
      TarrayD x;
      for (int i = 1; i <= back.M; ++i) {
        cabfac::rowloadings(back.rows[i], back.N, U, back.f, x);
        EXPECT_NEAR(cabfac::transfer(back.b, x, back.f), r.Yhatct[i], 1e-9);
      }
    }
  }
  numberSettings().decimalSeparator = saved;

  // Broken files name their line.
  QByteArray text = cabfac::transfertext(tf, '.');
  cabfac::TransferFunction back;
  QString error;
  EXPECT_FALSE(cabfac::parsetransfertext(text.left(text.size() / 2), back, error));
  EXPECT_FALSE(error.isEmpty());
  text.replace(QByteArray("\r\n6\r\n"), QByteArray("\r\n7\r\n"));
  EXPECT_FALSE(cabfac::parsetransfertext(text, back, error));
  EXPECT_TRUE(error.contains("coefficients")) << error.toStdString();

  // Writing: the file is created or replaced; an impossible path is reported.
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("tf.txt"));
  ASSERT_TRUE(cabfac::writetransferfile(path, tf, error));
  ASSERT_TRUE(cabfac::writetransferfile(path, tf, error));
  ASSERT_TRUE(cabfac::readtransferfile(path, back, error));
  EXPECT_FALSE(cabfac::writetransferfile(dir.filePath(QStringLiteral("no/such/dir/tf.txt")), tf, error));
  EXPECT_TRUE(error.startsWith("Could not write")) << error.toStdString();
}

} // namespace

namespace {

QString general5(double x) { return QString::fromStdString(formatresult(x, 5)); }

} // namespace

// The record that gives its numbers to the analysis gives the same analysis as the one copied,
// keeps its names, and the large tables, whose texts are made when a cell is read, read as the
// texts written cell by cell: row names, then the numbers in five digits.
TEST(Cabfac, TakenRecordAndTablesReadAsBefore)
{
  for (const bool hasenv : {true, false}) {
    SCOPED_TRACE(hasenv);
    const Tmyarray sel = envselection();
    const cabfac::Analysis a = prepared(sel, hasenv);
    Tmyarray given = envselection();
    cabfac::Analysis b;
    QString error;
    ASSERT_TRUE(cabfac::prepare(std::move(given), hasenv, b, error));
    EXPECT_TRUE(given.arr.empty());
    EXPECT_EQ(given.rownames, sel.rownames);
    ASSERT_EQ(b.N, a.N);
    EXPECT_EQ(b.env, a.env);
    EXPECT_EQ(b.lambda, a.lambda);
    EXPECT_EQ(b.Fpca, a.Fpca);
    EXPECT_EQ(b.varnames, a.varnames);
    for (int i = 1; i <= a.M; ++i) EXPECT_EQ(b.abund[i], a.abund[i]) << i;

    const auto fac = std::make_shared<const cabfac::Factors>(cabfac::compute(a, 3));
    // Without their loadings the factors sum them again, to the same numbers.
    auto dropped = std::make_shared<cabfac::Factors>(*fac);
    cabfac::droploadings(*dropped);
    EXPECT_TRUE(dropped->F.empty());
    const auto analysis = std::make_shared<const cabfac::Analysis>(a);
    for (const std::shared_ptr<const cabfac::Factors>& held : {fac, std::shared_ptr<const cabfac::Factors>(dropped)}) {
      CellGrid factors;
      cabfac::fillfactors(factors, analysis, held, sel);
      ASSERT_EQ(factors.rows(), a.M + 1);
      ASSERT_EQ(factors.cols(), 4);
      EXPECT_EQ(factors.cell(0, 0), "");
      EXPECT_EQ(factors.cell(0, 3), "Factor 3");
      for (int i = 1; i <= a.M; ++i) {
        EXPECT_EQ(factors.cell(i, 0), sel.rownames.value(i - 1));
        for (int k = 1; k <= 3; ++k) {
          EXPECT_EQ(cabfac::loading(a, *held, i, k), fac->F[i][k]) << i << " " << k;
          EXPECT_EQ(factors.cell(i, k), general5(fac->F[i][k])) << i << " " << k;
        }
      }
    }
    if (!hasenv) continue;
    // The environment table with and without a calibration.
    const cabfac::Factors uncalibrated = [&] {
      cabfac::Factors u = *fac;
      u.calibrated = false;
      return u;
    }();
    for (const cabfac::Factors* r : {fac.get(), &uncalibrated}) {
      CellGrid env;
      cabfac::fillenv(env, a, *r, sel, QStringLiteral("v1"));
      ASSERT_EQ(env.rows(), a.M + 1);
      EXPECT_EQ(env.cell(0, 1), "v1");
      EXPECT_EQ(env.cell(0, 2), "Reconstructed");
      for (int i = 1; i <= a.M; ++i) {
        EXPECT_EQ(env.cell(i, 0), sel.rownames.value(i - 1));
        EXPECT_EQ(env.cell(i, 1), general5(a.env[i]));
        EXPECT_EQ(env.cell(i, 2), r->calibrated ? general5(r->Yhatct[i]) : QString());
        EXPECT_EQ(env.cell(i, 3), r->calibrated ? general5(r->Yhatct[i] - a.env[i]) : QString());
      }
    }
  }
}
