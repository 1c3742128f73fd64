// Reconstruction from a CABFAC transfer function: a file made from a calibration gives back the
// calibration's fitted values (the peer's, from R), whatever the decimal separator; broken files
// written by a script are refused with one message; rows without unit length are reported.
#include <gtest/gtest.h>

#include <QDir>

#include "analyses/shared/cabfac.h"
#include "analyses/regression/cabrecon.h"
#include "calibrationdata.h"
#include "numerics/numbers.h"
#include "workbench/cellgrid.h"

#include "discriminant/cabfac.inc"

namespace {

// The trailing slash lets a test append a bare file name. QARN_FIXTURES must expand to a string
// literal, because it is joined to the path at compile time.
const QString fixtures = QStringLiteral(QARN_FIXTURES "/regression/cabfac/");

// Changes the shared decimal separator for one scope. The initialiser saves the old value before
// the body overwrites it, and the destructor puts it back even when a failed ASSERT leaves the
// test early, so later tests don't inherit the change.
struct Separator {
  explicit Separator(char sep) : old(numberSettings().decimalSeparator) { numberSettings().decimalSeparator = sep; }
  ~Separator() { numberSettings().decimalSeparator = old; }
  char old;
};

// Flattens the calibration data row by row: five abundances per sample, preceded by the
// environmental value when withenv is set. Row i takes abundances 5i to 5i + 4, so i = 2 reads 10
// to 14. The column count passed on has to match what was pushed, 6 or 5.
Tmyarray species(bool withenv)
{
  std::vector<double> d;
  const int M = static_cast<int>(kCabEnv.size());
  for (int i = 0; i < M; ++i) {
    if (withenv) d.push_back(kCabEnv[static_cast<std::size_t>(i)]);
    for (int p = 0; p < 5; ++p) d.push_back(kCabAbund[static_cast<std::size_t>(i * 5 + p)]);
  }
  return calibrationselection(d, withenv ? 6 : 5);
}

TEST(Cabrecon, AFileOfTheCalibrationGivesItsFittedValuesBack)
{
  const Tmyarray calib = species(true);
  cabfac::Analysis a;
  QString error;
  ASSERT_TRUE(cabfac::prepare(calib, true, a, error));
  const cabfac::Factors fac = cabfac::compute(a, 3);
  ASSERT_TRUE(fac.calibrated);
  const cabfac::TransferFunction tf = cabfac::transferfunction(a, fac);
  Tmyarray samples = species(false);
  for (char written : {'.', ','})
    for (char reading : {'.', ','}) {
      // The writer's mark is an argument while the reader's is the global setting, so the four
      // pairs include files whose mark differs from the current separator.
      Separator s(reading);
      cabfac::TransferFunction back;
      ASSERT_TRUE(cabfac::parsetransfertext(cabfac::transfertext(tf, written), back, error)) << error.toStdString();
      // An empty string means the samples fit the transfer function.
      EXPECT_EQ(cabrecon::check(samples, back), QString());
      QStringList skipped;
      const TarrayD e = cabrecon::estimates(samples, back, skipped);
      EXPECT_TRUE(skipped.isEmpty());
      for (int i = 1; i <= a.M; ++i) {
        // The looser tolerance is for the external reference; the next line holds the round trip
        // through text to the fit still in memory.
        EXPECT_NEAR(e[i], kCabFitted[static_cast<std::size_t>(i - 1)], 1e-7) << i;
        EXPECT_NEAR(e[i], fac.Yhatct[i], 1e-9) << i;
      }
    }
  // Unit length: a row scaled as a whole keeps its estimate.
  QStringList skipped;
  // Must be taken before the loop below, which scales row 2 in place.
  const TarrayD before = cabrecon::estimates(samples, tf, skipped);
  for (int p = 1; p <= 5; ++p) samples.arr[2][p] *= 7;
  EXPECT_NEAR(cabrecon::estimates(samples, tf, skipped)[2], before[2], 1e-10);
}

TEST(Cabrecon, BrokenFilesAreRefusedWithOneMessage)
{
  const char* broken[] = {"empty.txt",           "count_text.txt",     "huge_count.txt",
                          "factors_above_axes.txt", "coefficient_count.txt", "short_value_line.txt",
                          "long_value_line.txt", "not_a_number.txt",   "truncated_rows.txt",
                          "missing_coefficients.txt", "bad_coefficient.txt"};
  for (const char* name : broken) {
    cabfac::TransferFunction tf;
    QString error;
    EXPECT_FALSE(cabfac::readtransferfile(fixtures + QLatin1String(name), tf, error)) << name;
    // Only the prefix is compared, so the line number and the reason may differ from file to file.
    EXPECT_TRUE(error.startsWith(QStringLiteral("Invalid transfer function file, line "))) << name << " " << error.toStdString();
  }
  cabfac::TransferFunction tf;
  QString error;
  EXPECT_FALSE(cabfac::readtransferfile(fixtures + QStringLiteral("absent.txt"), tf, error));
  EXPECT_TRUE(error.startsWith(QStringLiteral("Could not read")));

  // The two good files (either decimal mark) read alike with either separator.
  for (char sep : {'.', ','}) {
    Separator s(sep);
    cabfac::TransferFunction dot, comma;
    ASSERT_TRUE(cabfac::readtransferfile(fixtures + QStringLiteral("good.txt"), dot, error)) << error.toStdString();
    ASSERT_TRUE(cabfac::readtransferfile(fixtures + QStringLiteral("good_comma.txt"), comma, error)) << error.toStdString();
    EXPECT_EQ(dot.rows, comma.rows);
    // Index 0 is filler: the coefficients start at 1, here c1 = 1, c2 = 2, c3 = -0.5.
    EXPECT_EQ(dot.b, (TarrayD{0, 1, 2, -0.5}));
  }
}

TEST(Cabrecon, SpeciesCountAndRowsWithoutUnitLength)
{
  cabfac::TransferFunction tf;
  QString error;
  ASSERT_TRUE(cabfac::readtransferfile(fixtures + QStringLiteral("good.txt"), tf, error));
  EXPECT_EQ(cabrecon::check(calibrationselection({1, 2, 3, 4}, 4), tf),
            "Unequal number of species in spreadsheet and transfer function");
  // f = 1: the estimate is c1 + c2 l^2 + c3 l with l the loading on the one rotated factor.
  const Tmyarray sel = calibrationselection({3, 4, 0, 1, MISSING_VALUE, 2, 0, 0, 0, 6, 8, 0}, 3);
  QStringList skipped;
  const TarrayD e = cabrecon::estimates(sel, tf, skipped);
  // Row 2 holds a missing value and row 3 only zeros, which have no length to divide by.
  EXPECT_EQ(skipped, (QStringList{"r2", "r3"}));
  EXPECT_TRUE(ismissing(e[2]));
  EXPECT_TRUE(ismissing(e[3]));
  // Row 4 (6, 8, 0) is twice row 1 (3, 4, 0), so both become (0.6, 0.8, 0) at unit length.
  EXPECT_NEAR(e[1], e[4], 1e-12);
  TarrayI rows = newivector(3);
  for (int i = 1; i <= 3; ++i) rows[i] = i;
  const TarrayDD U = cabfac::rotatedscores(tf.rows, rows, 3, tf.Fpca, 1);
  // The loading worked by hand: 3/5 and 4/5 are row 1 at unit length, and the third species is 0,
  // so its term is dropped.
  const double l = (0.6 * U[1][1] + 0.8 * U[2][1]);
  EXPECT_NEAR(e[1], 1 + 2 * l * l - 0.5 * l, 1e-12);
  EXPECT_EQ(cabrecon::skippedmessage(skipped), "Rows with missing values or only zeros have no estimate: r2, r3");

  CellGrid grid;
  cabrecon::fillgrid(grid, sel, e);
  EXPECT_EQ(grid.rows(), 4);
  EXPECT_EQ(grid.cols(), 2);
  EXPECT_EQ(grid.cell(0, 0), "r1");
  // The grid counts rows from 0 and has no header row, so its row 0 shows e[1] and its row 1 the
  // skipped r2.
  EXPECT_EQ(grid.cell(0, 1), QString::fromStdString(formatgeneral(e[1], 3)));
  EXPECT_EQ(grid.cell(1, 1), "not computable");
}

} // namespace
