// The calibration windows through the menu: the modern analog technique with its semivariogram
// tab, WA-PLS, and the reconstruction from a transfer-function file saved by the CABFAC window,
// with the file dialogs answered by the scripted dialogs.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include "ScriptedDialogs.h"
#include "analyses/discriminant/cabfacForm.h"
#include "analyses/regression/cabreconForm.h"
#include "analyses/regression/matForm.h"
#include "analyses/regression/matcalibration.h"
#include "analyses/regression/waPLSForm.h"
#include "mainwindowtest.h"
#include "numerics/numbers.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "workbench/cellgrid.h"
#include "workbench/selectionreaders.h"

#include "discriminant/cabfac.inc"
#include "regression/calibration_peer.h"
#include "regression/mat_mite.h"

namespace {

// Lays samples on the sheet, opens a calibration window through its menu item, waits for its
// background computation and compares the texts shown with reference arrays put through the same
// number formatting. A row counts as modern when its environment cell holds a value and as
// downcore when it holds "?", so the cases steer the windows by editing sheet cells between runs.
// Messages pile up in the scripted dialogs until cleared, so a stage that counts its messages has
// to start from an empty list, and answers to dialogs have to be queued before the action that
// opens them.
QString g(double x, int digits) { return QString::fromStdString(formatgeneral(x, digits)); }

class CalibrationWindows : public MainWindowTest {
protected:
  void SetUp() override
  {
    MainWindowTest::SetUp();
    // The expected texts, such as "0.2858", and the refusal of "1,5" as a number both depend on
    // the point being the separator.
    numberSettings().decimalSeparator = '.';
  }
  // The fixture in sheet columns 4 (environment, "?" downcore) to 10, rows 3 to 15.
  void putcalibration()
  {
    QStringList env;
    // With 17 significant digits a double survives the trip through the cell text unchanged, so
    // estimates can be compared closely with references computed from the same array.
    for (int i = 0; i < kCalMod + kCalPal; ++i) env << (i < kCalMod ? QString::number(kCalEnv[i], 'g', 17) : QStringLiteral("?"));
    column(4, QStringLiteral("Temp"), env);
    for (int k = 0; k < kCalTax; ++k) {
      QStringList v;
      // The counts are stored row by row: taxon k of sample i sits at i * kCalTax + k.
      for (int i = 0; i < kCalMod + kCalPal; ++i) v << QString::number(kCalCounts[i * kCalTax + k]);
      column(5 + k, QStringLiteral("T%1").arg(k + 1), v);
    }
    // The arguments are top row, left column, bottom row and right column. Ten modern and three
    // downcore samples end at row 2 + 13 = 15, six taxa at column 4 + 6 = 10.
    main->selectrange(3, 4, 2 + kCalMod + kCalPal, 4 + kCalTax);
  }
  // The WA-PLS tables, whose texts are made when read, read as the shared calibration fillers
  // write them from the selection and the results shown.
  void expectcalibrationtables(TwaPLSForm* f)
  {
    // The selection is read again from the sheet here, so the sheet must still hold the data
    // behind the results shown. A failed ASSERT leaves this helper, not the test that called it.
    SelectedArray sel;
    ASSERT_TRUE(main->getarray(sel.arr, false));
    const wapls::Result& r = f->results();
    // The result vectors count from 1 and leave slot 0 unused, hence one less than their size.
    const int nmod = static_cast<int>(r.crossval.size()) - 1, npal = static_cast<int>(r.xpal.size()) - 1;
    CellGrid recon, crossval;
    calibration::fillrecon(recon, *sel, nmod, npal, r.xpal);
    TarrayD x = newvector(nmod);
    // Column 1 of the selection is the environment, and the modern rows come first, so rows 1 to
    // nmod have a value.
    for (int i = 1; i <= nmod; ++i) x[i] = sel->arr[i][1];
    calibration::fillcrossval(crossval, *sel, nmod, x, r.crossval);
    // The pairs hold pointers, so no grid is copied. The sizes are asserted before the cells are
    // visited, which keeps the loops inside both grids.
    for (const auto& [shown, written] : {std::pair{&f->Grid1->grid(), &recon}, std::pair{&f->Grid2->grid(), &crossval}}) {
      ASSERT_EQ(shown->rows(), written->rows());
      ASSERT_EQ(shown->cols(), written->cols());
      for (int i = 0; i < written->rows(); ++i)
        for (int j = 0; j < written->cols(); ++j) EXPECT_EQ(shown->cell(i, j), written->cell(i, j)) << i << ", " << j;
    }
  }
};

// One window is taken through successive stages, and each starts from the settings and results the
// stage before it left behind.
TEST_F(CalibrationWindows, ModernAnalogTechnique)
{
  putcalibration();
  auto* f = menudone<TmatForm>("MenuItemMAT");
  ASSERT_TRUE(f->isVisible());
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_EQ(f->corrCombo->currentText(), "Squared chord");
  EXPECT_EQ(f->distEdit->text(), g(f->threshold(), 4));
  // 45 pairs: the threshold is the fourth smallest squared chord distance, as shown.
  std::vector<double> chord(std::begin(kDistSqrdChord), std::end(kDistSqrdChord));
  std::sort(chord.begin(), chord.end());
  EXPECT_EQ(f->distEdit->text(), g(chord[3], 4));
  EXPECT_EQ(f->Grid1->grid().rows(), kCalPal + 1);
  EXPECT_EQ(f->Grid1->grid().cell(0, 1), "Temp");
  // Row 0 of the grid holds the headings, so the one-based estimate i appears in grid row i.
  EXPECT_EQ(f->Grid1->grid().cell(1, 1), g(f->palreconenv()[1], 4));
  EXPECT_EQ(f->Grid2->grid().rows(), kCalMod + 1);
  EXPECT_EQ(f->Grid2->grid().cell(0, 3), "Residual");
  // The residual is estimate minus given value. Sample 2 is grid row 2 and modreconenv()[2], but
  // kCalEnv[1], because the reference arrays count from 0.
  EXPECT_EQ(f->Grid2->grid().cell(2, 3), g(f->modreconenv()[2] - kCalEnv[1], 5));
  double ss = 0;
  for (int i = 1; i <= kCalMod; ++i) ss += (f->modreconenv()[i] - kCalEnv[i - 1]) * (f->modreconenv()[i] - kCalEnv[i - 1]);
  // The squared leave-one-out errors are divided by the number of modern samples, with no
  // correction for degrees of freedom.
  EXPECT_EQ(f->rmsepLabel->text(), g(std::sqrt(ss / kCalMod), 4));
  EXPECT_FALSE(f->r2Label->text().isEmpty());
  EXPECT_FALSE(f->PaintBox1->graph()->grobjects.empty());
  // Modern samples alone form the pairs: 10 * 9 / 2 = 45.
  EXPECT_EQ(f->semivariogram().pairsN, 45);
  // The starting range of the semivariogram model is 0.8 times the largest distance, which is the
  // last element after sorting.
  EXPECT_EQ(f->rangeEdit->text(), g(0.8 * chord.back(), 5));

  // A new measure renews the threshold at once, the estimates at "Recompute".
  const QString before = f->Grid1->grid().cell(1, 1);
  f->corrCombo->setCurrentIndex(mat::Manhattan);
  f->waitForResults();
  std::vector<double> manhattan(std::begin(kDistManhattan), std::end(kDistManhattan));
  std::sort(manhattan.begin(), manhattan.end());
  EXPECT_EQ(f->distEdit->text(), g(manhattan[3], 4));
  EXPECT_EQ(f->Grid1->grid().cell(1, 1), before);
  f->weightCombo->setCurrentIndex(mat::InverseRank);
  f->computeButton->click();
  f->waitForResults();
  EXPECT_TRUE(scripted().messageTexts().isEmpty());

  // Options refused with one message each; the results stay.
  const QString shown = f->Grid1->grid().cell(1, 1);
  // With 10 modern samples the accepted number of analogs ends at 9. The values 0 and 10 test just
  // outside both ends.
  struct Case {
    QLineEdit* edit;
    QString text, message;
  } cases[] = {{f->NanaEdit, "0", "N analogs must be between 1 and 9"},
               {f->NanaEdit, "10", "N analogs must be between 1 and 9"},
               {f->NanaEdit, "x", "'x' is not a valid integer value"},
               {f->jumpEdit, "1,5", "'1,5' is not a valid floating point value"}};
  for (const Case& c : cases) {
    scripted().clear();
    const QString old = c.edit->text();
    c.edit->setText(c.text);
    f->computeButton->click();
    EXPECT_EQ(scripted().messageTexts(), QStringList{c.message}) << c.text.toStdString();
    EXPECT_EQ(f->Grid1->grid().cell(1, 1), shown);
    // Restoring the old text keeps one bad field from causing the message of the next case, which
    // may concern another field.
    c.edit->setText(old);
  }

  // Semivariogram: Optimize, then two bins refuse it once.
  scripted().clear();
  f->optimButton->click();
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_FALSE(f->r2matLabel->text().isEmpty());
  // Optimize writes the fitted parameters back into the edits, the nugget with six digits.
  EXPECT_EQ(f->nuggetEdit->text(), g(f->semivariogram().nugget, 6));
  // Typed model values act at once; a range of 0 leaves the last one in force.
  for (const char* text : {"1.5", "0", "x"}) {
    f->rangeEdit->setText(QString::fromLatin1(text));
    // Qt sends textEdited for typing but not for setText, so the signal is emitted by hand.
    emit f->rangeEdit->textEdited(f->rangeEdit->text());
  }
  // "1.5" is taken over, then "0" and "x" are both passed by, so 1.5 survives all three entries.
  EXPECT_EQ(f->semivariogram().range, 1.5);
  EXPECT_TRUE(scripted().messageTexts().isEmpty());   // "x" is reported when the edit ends
  // No key press or loss of focus happens in the test, so the end of editing has to be signalled
  // by hand too.
  emit f->rangeEdit->editingFinished();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"'x' is not a valid floating point value"});
  scripted().clear();
  f->countRadio->setChecked(true);
  EXPECT_EQ(f->PaintBox3->graph()->ylabeltext, "Number of point pairs");
  f->binsEdit->setText(QStringLiteral("2"));
  // Here setText is enough for the new value to act, without the signal emitted by hand that the
  // range needs.
  EXPECT_EQ(f->semivariogram().numbins, 2);
  f->optimButton->click();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Optimize needs at least three bins with point pairs"});
  // "Recompute" brings the bins back to 10.
  f->computeButton->click();
  f->waitForResults();
  EXPECT_EQ(f->semivariogram().numbins, 10);
}

// vegan's mite data: the window computes with the threshold it shows, 0.2858 (with the unrounded
// 10 % quantile, 0.285849, an analog at 0.28585 counted that the number shown excludes, and the
// leave-one-out estimate of the first sample read 369.43 for 368.67), and "Recompute" with the
// settings unchanged gives the same estimates.
TEST_F(CalibrationWindows, ModernAnalogTechniqueComputesWithTheThresholdShown)
{
  // The sheet is enlarged before the cells are written, and std::max keeps it from shrinking below
  // its present size.
  main->sheet.setsize(std::max(main->sheet.rowcount(), kMiteMod + kMitePal + 3), std::max(main->sheet.colcount(), kMiteTax + 6));
  QStringList env;
  for (int i = 0; i < kMiteMod + kMitePal; ++i) env << (i < kMiteMod ? QString::number(kMiteEnv[i], 'g', 17) : QStringLiteral("?"));
  column(4, QStringLiteral("WatrCont"), env);
  for (int k = 0; k < kMiteTax; ++k) {
    QStringList v;
    for (int i = 0; i < kMiteMod + kMitePal; ++i) v << QString::number(kMiteCounts[i * kMiteTax + k]);
    column(5 + k, QStringLiteral("T%1").arg(k + 1), v);
  }
  main->selectrange(3, 4, 2 + kMiteMod + kMitePal, 4 + kMiteTax);
  auto* f = menudone<TmatForm>("MenuItemMAT");
  ASSERT_TRUE(f->isVisible());
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_EQ(f->distEdit->text(), "0.2858");
  // Exact equality is meant: the threshold used must be the number read from the displayed text,
  // not a value merely close to it.
  EXPECT_EQ(f->threshold(), kMiteShown);
  // The tolerance is relative, 1e-9 of each reference value, and serves both the first run and the
  // recomputed one.
  const auto agree = [&](const char* when) {
    SCOPED_TRACE(when);
    for (int i = 1; i <= kMiteMod; ++i) EXPECT_NEAR(f->modreconenv()[i], kMiteLoo[i - 1], 1e-9 * kMiteLoo[i - 1]) << "modern " << i;
    for (int i = 1; i <= kMitePal; ++i) EXPECT_NEAR(f->palreconenv()[i], kMiteDowncore[i - 1], 1e-9 * kMiteDowncore[i - 1]) << "downcore " << i;
  };
  agree("as opened");
  // kMiteChanged[0] serves as a one-based sample number. That sample's estimate must differ from
  // the one belonging to the unrounded threshold.
  EXPECT_NE(f->modreconenv()[static_cast<int>(kMiteChanged[0])], kMiteLooUnrounded[0]);
  f->computeButton->click();
  f->waitForResults();
  agree("recomputed");
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

TEST_F(CalibrationWindows, ModernAnalogTechniqueRefusals)
{
  putcalibration();
  // Rows 3 to 12 are modern and 13 to 15 downcore. A "?" in row 3 leaves the block without a
  // modern start, a value in row 14 puts a modern row between two downcore ones, and "?" in rows 7
  // to 12 leaves four modern samples, one too few.
  struct Case {
    int from, to;   // sheet rows whose environment becomes value
    QString value, message;
  } cases[] = {
      {3, 3, "?", "No modern samples specified"},
      {14, 14, "5", "Modern and downcore samples must be in contiguous rows"},
      {7, 12, "?", "At least 5 modern samples required"},
  };
  for (const Case& c : cases) {
    // Writing the fixture anew undoes the cells changed by the previous case.
    putcalibration();
    scripted().clear();
    for (int r = c.from; r <= c.to; ++r) main->sheet.setcell(r, 4, c.value);
    choose("MenuItemMAT");
    EXPECT_EQ(scripted().messageTexts(), QStringList{c.message}) << c.message.toStdString();
  }
  // All modern samples with one value: no plot, the estimates listed.
  putcalibration();
  scripted().clear();
  // A weighted mean of equal values is that value, so whichever analogs are chosen the estimate is
  // 5, while the line through the plot has no spread in x to work with.
  for (int r = 3; r <= 12; ++r) main->sheet.setcell(r, 4, QStringLiteral("5"));
  auto* f = menudone<TmatForm>("MenuItemMAT");
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Zero variance on X"});
  EXPECT_TRUE(f->isVisible());
  EXPECT_EQ(f->Grid1->grid().cell(1, 1), "5");
  // The last check expects the form to be hidden, so the window opened here has to be closed
  // first.
  f->close();

  putcalibration();
  scripted().clear();
  // All six taxa of the third modern sample become 0.
  for (int k = 5; k <= 10; ++k) main->sheet.setcell(5, k, QStringLiteral("0"));
  choose("MenuItemMAT");
  ASSERT_EQ(scripted().messageTexts().size(), 1);
  EXPECT_TRUE(scripted().messageTexts()[0].endsWith(" has sum zero - please remove"));
  EXPECT_FALSE(findorcreateform<TmatForm>(main)->isVisible());
}

TEST_F(CalibrationWindows, WaPLS)
{
  putcalibration();
  auto* f = menudone<TwaPLSForm>("MenuItemWAPLS");
  ASSERT_TRUE(f->isVisible());
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_EQ(f->ncompSpin->value(), 1);
  EXPECT_EQ(f->rmseLabel->text(), g(kWaplsRmse1, 5));
  EXPECT_EQ(f->rmsepLabel->text(), g(kWaplsRmsep1, 5));
  // The plot made in the task is the one the window draws itself.
  const QImage intask = f->PaintBox1->graph()->bitmap;
  const QString r2 = f->r2Label->text();
  // The image taken before is a QImage value, which redrawing does not alter, so the comparison is
  // between two separate drawings.
  f->plot_x_vs_xhat();
  EXPECT_EQ(f->PaintBox1->graph()->bitmap, intask);
  EXPECT_EQ(f->r2Label->text(), r2);
  f->ncompSpin->setValue(2);
  f->waitForResults();
  EXPECT_EQ(f->rmseLabel->text(), g(kWaplsRmse2, 5));
  EXPECT_EQ(f->rmsepLabel->text(), g(kWaplsRmsep2, 5));
  // Index 1 of the zero-based reference is the second downcore sample, grid row 2. In the same way
  // kWaplsLoo2[2] below belongs to grid row 3.
  EXPECT_EQ(f->Grid1->grid().cell(2, 1), g(kWaplsXpal2[1], 4));
  EXPECT_EQ(f->Grid2->grid().cell(3, 2), g(kWaplsLoo2[2], 5));
  EXPECT_FALSE(f->r2Label->text().isEmpty());
  EXPECT_FALSE(f->PaintBox1->graph()->grobjects.empty());
  expectcalibrationtables(f);

  // Too many components: one message, nothing but "not computable".
  f->ncompSpin->setValue(12);
  // Twelve components exceed both the six taxa and the ten modern samples.
  f->waitForResults();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"The regression cannot be computed with 12 components"});
  EXPECT_EQ(f->Grid1->grid().cell(1, 1), "not computable");
  EXPECT_TRUE(f->rmseLabel->text().isEmpty());

  // A taxon of one modern sample only: its leave-one-out estimate is reported once.
  scripted().clear();
  f->ncompSpin->setValue(1);
  f->waitForResults();
  // The first taxon keeps a count in sheet row 3 + 4 = 7 alone among the modern rows. Leaving out
  // that fifth sample removes the taxon from the calibration, so grid row 5 is the one without an
  // estimate.
  for (int i = 0; i < kCalMod; ++i) main->sheet.setcell(3 + i, 5, i == 4 ? QStringLiteral("9") : QStringLiteral("0"));
  choose("MenuItemWAPLS");
  f->waitForResults();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"1 of the 10 leave-one-out estimates could not be computed"});
  EXPECT_EQ(f->Grid2->grid().cell(5, 2), "not computable");
  expectcalibrationtables(f);

  // A refused selection (read in the task) leaves the results shown.
  scripted().clear();
  const QString shown = f->Grid2->grid().cell(3, 2);
  main->sheet.setcell(3, 4, QStringLiteral("?"));
  choose("MenuItemWAPLS");
  f->waitForResults();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"No modern samples specified"});
  EXPECT_EQ(f->Grid2->grid().cell(3, 2), shown);
}

// vegan's mite cores with the water content as given, scaled and moved, at one to three
// components: the window shows R's estimates and errors, scaled and moved with the water content.
TEST_F(CalibrationWindows, WaPLSOfTheMiteCoresFollowsTheScaleAndOriginOfTheWater)
{
  // The first 15 mite samples act as modern and the next five as downcore.
  const int nmod = 15, npal = 5;
  const double* xpal[] = {kWaplsMiteXpal1, kWaplsMiteXpal2, kWaplsMiteXpal3};
  const double rmse[] = {kWaplsMiteRmse1, kWaplsMiteRmse2, kWaplsMiteRmse3};
  const double rmsep[] = {kWaplsMiteRmsep1, kWaplsMiteRmsep2, kWaplsMiteRmsep3};
  // The factor 2^600 is a power of two, so scaling by it is exact, yet squares of the scaled
  // values exceed the range of a double. The origin 1.7e9 is far larger than the spread of the
  // water content.
  const struct {
    double factor, origin;
  } transforms[] = {{1, 0}, {1e-3, 0}, {1e3, 0}, {std::ldexp(1.0, 600), 0}, {1, 1.7e9}};
  const int ntax = static_cast<int>(std::size(kWaplsMiteTaxa));
  main->sheet.setsize(std::max(main->sheet.rowcount(), nmod + npal + 3), std::max(main->sheet.colcount(), ntax + 6));
  for (const auto& t : transforms) {
    QStringList env;
    for (int i = 0; i < nmod + npal; ++i)
      env << (i < nmod ? QString::number(kMiteEnv[i] * t.factor + t.origin, 'g', 17) : QStringLiteral("?"));
    column(4, QStringLiteral("Water"), env);
    int c = 5;
    for (double k : kWaplsMiteTaxa) {
      QStringList v;
      // kWaplsMiteTaxa lists one-based taxon numbers stored as doubles, hence the cast and the
      // minus 1.
      for (int i = 0; i < nmod + npal; ++i) v << QString::number(kMiteCounts[i * kMiteTax + static_cast<int>(k) - 1]);
      column(c++, QStringLiteral("T%1").arg(k), v);
    }
    // After the loop c is one past the last column written.
    main->selectrange(3, 4, 2 + nmod + npal, c - 1);
    scripted().clear();
    auto* f = menudone<TwaPLSForm>("MenuItemWAPLS");
    for (int ncomp = 1; ncomp <= 3; ++ncomp) {
      SCOPED_TRACE(testing::Message() << "x " << t.factor << " + " << t.origin << ", " << ncomp << " components");
      f->ncompSpin->setValue(ncomp);
      f->waitForResults();
      EXPECT_TRUE(scripted().messageTexts().isEmpty());
      ASSERT_TRUE(f->results().fitted);
      // Errors are differences, so they follow the factor and ignore the origin, whereas the
      // estimates below follow both.
      EXPECT_EQ(f->rmseLabel->text(), g(rmse[ncomp - 1] * t.factor, 5));
      EXPECT_EQ(f->rmsepLabel->text(), g(rmsep[ncomp - 1] * t.factor, 5));
      // The tolerance has a part for the scale and a part for the origin. With factor 1 and origin
      // 1.7e9 they are 4e-8 and 1.7e-6, the second allowing for the rounding of doubles of that
      // size.
      for (int i = 1; i <= npal; ++i)
        EXPECT_NEAR(f->results().xpal[i], xpal[ncomp - 1][i - 1] * t.factor + t.origin, 1e-10 * t.factor * 400 + 1e-15 * t.origin);
    }
    // The next pass then opens with one component, and its first setValue(1) changes nothing, so
    // the results checked first are those of the menu run itself.
    f->ncompSpin->setValue(1);
    f->waitForResults();
  }
}

TEST_F(CalibrationWindows, ReconstructionFromAFileOfTheCabfacWindow)
{
  const int M = static_cast<int>(kCabEnv.size());
  QStringList env;
  for (double x : kCabEnv) env << QString::number(x, 'g', 17);
  column(4, QStringLiteral("Env"), env);
  for (int p = 0; p < 5; ++p) {
    QStringList v;
    for (int i = 0; i < M; ++i) v << QString::number(kCabAbund[static_cast<std::size_t>(i * 5 + p)], 'g', 17);
    column(5 + p, QStringLiteral("S%1").arg(p + 1), v);
  }
  main->selectrange(3, 4, 2 + M, 9);
  // The answer is queued beforehand because the question comes up while the menu item is being
  // handled.
  scripted().yesNoCancelAnswers.push_back(Dialogs::Answer::Yes);
  auto* cab = menu<TcabfacForm>("MenuItemCABFAC");
  ASSERT_TRUE(cab->isVisible());
  cab->waitForResults();
  cab->factorsSpin->setValue(3);
  cab->waitForResults();
  // The directory is deleted when this object goes out of scope, so it has to outlive every
  // reconstruction that reads the saved file.
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("transfer.txt"));
  scripted().fileNames.push_back(file);
  cab->saveButton->click();

  // The selection now starts at column 5: the species without the environment, which the
  // reconstruction is to estimate.
  main->selectrange(3, 5, 2 + M, 9);
  scripted().fileNames.push_back(file);
  auto* f = menu<TcabreconForm>("MenuItemCabrecon");
  ASSERT_TRUE(f->isVisible());
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  // This is a reference to the window's own grid, so the later checks see whatever each further
  // run leaves there.
  const CellGrid& grid = f->stringGrid1->grid();
  ASSERT_EQ(grid.rows(), M);
  // The same samples go back through their own transfer function, so the estimates must equal the
  // fitted values of the calibration. This grid has no heading row, so sample i is row i from 0.
  for (int i = 0; i < M; ++i) EXPECT_EQ(grid.cell(i, 1), g(kCabFitted[static_cast<std::size_t>(i)], 3)) << i;

  // Cancelled, another species count, a broken file, a row without unit length.
  const QString broken = QStringLiteral(QARN_FIXTURES "/regression/cabfac/truncated_rows.txt");
  // An empty file name plays the cancelled dialog. Ending at column 8 selects four species where
  // the saved function has five.
  struct Case {
    int lastcol;
    QString file;
    QStringList messages;
  } cases[] = {
      {9, QString(), {}},
      {8, file, {"Unequal number of species in spreadsheet and transfer function"}},
      {9, broken, {"Invalid transfer function file, line 10: 3 values expected"}},
  };
  for (const Case& c : cases) {
    scripted().clear();
    main->selectrange(3, 5, 2 + M, c.lastcol);
    scripted().fileNames.push_back(c.file);
    choose("MenuItemCabrecon");
    EXPECT_EQ(scripted().messageTexts(), c.messages) << c.file.toStdString();
    // A cancelled or refused run must leave the earlier estimates in place.
    EXPECT_EQ(grid.cell(0, 1), g(kCabFitted[0], 3));
  }
  scripted().clear();
  main->sheet.setcell(4, 6, QStringLiteral("?"));
  main->selectrange(3, 5, 2 + M, 9);
  scripted().fileNames.push_back(file);
  choose("MenuItemCabrecon");
  // The message names the row by its text in sheet column 3. Sheet row 4 is the second sample,
  // grid row 1.
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Rows with missing values or only zeros have no estimate: " +
                                                   main->sheet.cell(4, 3)});
  EXPECT_EQ(grid.cell(1, 1), "not computable");
}

} // namespace
