// The REDFIT window through the menu: loading a series without computing, the labels, grid and
// curves of a computation, the busy state and the locked options during the simulations,
// refusals that keep the loaded series, and a red-noise fit that fails.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <cmath>

#include "ScriptedDialogs.h"
#include "analyses/spectral/redfitForm.h"
#include "graphobjects.h"
#include "mainwindowtest.h"
#include "numerics/numbers.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"

#include "spectral/redfit.inc"

namespace {

class RedfitWindow : public MainWindowTest {
protected:
  void SetUp() override
  {
    MainWindowTest::SetUp();
    numberSettings().decimalSeparator = '.';
    QStringList t, x;
    for (std::size_t i = 0; i < kRedfitT.size(); ++i) {
      t << QString::number(kRedfitT[i], 'g', 17);
      x << QString::number(kRedfitX[i], 'g', 17);
    }
    n = static_cast<int>(kRedfitT.size());
    column(4, QStringLiteral("time"), t);
    column(5, QStringLiteral("value"), x);
  }
  TredfitForm* run() { return menu<TredfitForm>("MenuItemRedfit"); }
  static int polylines(TredfitForm* f) { return countkind(f->PaintBox1->graph(), otype::Polyline); }
  static QString g(double v, int digits) { return QString::fromStdString(formatgeneral(v, digits)); }
  int n = 0;
};

TEST_F(RedfitWindow, ComputesOnDemandWithLevelsAndRunsTest)
{
  main->selectrange(3, 4, 2 + n, 5);
  TredfitForm* form = run();
  ASSERT_TRUE(form->isVisible());
  EXPECT_EQ(form->windowTitle(), "REDFIT spectral analysis");
  EXPECT_EQ(form->series().np, n);
  EXPECT_FALSE(form->computed());
  EXPECT_EQ(form->tauLabel->text(), "-");
  EXPECT_FALSE(form->ProgressBar1->isVisible());
  EXPECT_EQ(form->winCombo->currentText(), "Rectangle");
  EXPECT_EQ(form->ofacSpinBox->value(), 2);
  EXPECT_EQ(form->segSpinBox->value(), 2);
  // Before any result the check boxes draw nothing.
  form->AR1Check->setChecked(true);
  form->mc95Check->setChecked(true);
  EXPECT_EQ(polylines(form), 0);
  form->mc95Check->setChecked(false);

  // Rectangle, oversampling 1, one segment, Monte Carlo: the runs test is shown.
  form->ofacSpinBox->setValue(1);
  form->segSpinBox->setValue(1);
  form->monteCheck->setChecked(true);
  // The 95% chi-square level ticked before the run is drawn with its results.
  form->chi95Check->setChecked(true);
  form->computeButton->click();
  // While the simulations run: busy, the options locked, Close and Compute refused, nothing drawn.
  EXPECT_TRUE(form->processing());
  EXPECT_TRUE(form->ProgressBar1->isVisible());
  EXPECT_TRUE(form->cancelButton->isVisible());
  EXPECT_FALSE(form->closeButton->isEnabled());
  EXPECT_FALSE(form->computeButton->isEnabled());
  for (QWidget* w : std::initializer_list<QWidget*>{form->winCombo, form->ofacSpinBox, form->segSpinBox, form->monteCheck})
    EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
  EXPECT_EQ(polylines(form), 0);
  run();
  EXPECT_TRUE(form->isVisible());
  form->waitForResults();
  ASSERT_TRUE(form->computed());
  EXPECT_FALSE(form->processing());
  EXPECT_FALSE(form->ProgressBar1->isVisible());
  EXPECT_TRUE(form->closeButton->isEnabled());
  EXPECT_TRUE(form->winCombo->isEnabled());
  EXPECT_TRUE(form->monteCheck->isEnabled());
  EXPECT_TRUE(scripted().messageTexts().isEmpty()) << scripted().messageTexts().join("; ").toStdString();

  const redfit::Result& r = form->result();
  EXPECT_EQ(r.nseg, n);
  EXPECT_EQ(form->tauLabel->text(), g(r.tau, 5));
  EXPECT_EQ(form->bwLabel->text(), g(1.21 * r.freq[2], 4));
  EXPECT_EQ(form->alLabel->text(), g((1 - 1.0 / n) * 100, 4));
  EXPECT_TRUE(form->runsLabel->isVisibleTo(form));
  EXPECT_TRUE(form->redtestCaption->isEnabled());
  int lo = 0, hi = 0;
  redfit::runsinterval(r.nout, lo, hi);
  EXPECT_EQ(form->runsintLabel->text(), QStringLiteral("%1-%2").arg(lo).arg(hi));
  EXPECT_EQ(form->runsLabel->text(), QString::number(redfit::runs(r.gxxc, r.gredth, r.nout)));
  // Spectrum, AR(1) and the 95% chi-square level ticked during the run.
  EXPECT_EQ(polylines(form), 3);
  for (QCheckBox* c : {form->mc80Check, form->mc90Check, form->mc95Check, form->mc99Check})
    EXPECT_TRUE(c->isEnabled());
  form->mc99Check->setChecked(true);
  form->chicritCheck->setChecked(true);
  EXPECT_EQ(polylines(form), 5);

  const CellGrid& grid = form->Grid1->grid();
  ASSERT_EQ(grid.cols(), 12);
  ASSERT_EQ(grid.rows(), r.nout + 1);
  EXPECT_EQ(grid.cell(0, 1), "Power");
  EXPECT_EQ(grid.cell(0, 11), "Moca 99%");
  EXPECT_EQ(grid.cell(3, 1), g(r.gxxc[3], 5));
  EXPECT_EQ(grid.cell(3, 5), g(r.gredth[3] * r.fac95, 5));
  EXPECT_EQ(grid.cell(3, 10), g(r.ci95[3], 5));

  // Without Monte Carlo and with two Welch segments: Monte Carlo boxes unchecked and disabled,
  // the uncorrected spectrum, eight columns, no runs test.
  const double tau = r.tau;
  form->monteCheck->setChecked(false);
  form->winCombo->setCurrentIndex(1);
  form->segSpinBox->setValue(2);
  form->computeButton->click();
  form->waitForResults();
  const redfit::Result& r2 = form->result();
  EXPECT_NE(r2.tau, tau);
  for (QCheckBox* c : {form->mc80Check, form->mc90Check, form->mc95Check, form->mc99Check}) {
    EXPECT_FALSE(c->isEnabled());
    EXPECT_FALSE(c->isChecked());
  }
  EXPECT_EQ(grid.cols(), 8);
  EXPECT_EQ(grid.cell(3, 1), g(r2.gxx[3], 5));
  EXPECT_FALSE(form->runsLabel->isVisibleTo(form));
  EXPECT_FALSE(form->redtestCaption->isEnabled());
  EXPECT_EQ(form->bwLabel->text(), g(1.59 * r2.freq[2], 4));
  EXPECT_EQ(polylines(form), 4); // spectrum, AR(1), 95% and critical levels
  EXPECT_TRUE(form->close());
}

TEST_F(RedfitWindow, RefusalsKeepTheLoadedSeries)
{
  column(6, QStringLiteral("three"), {"1", "2", "3"});
  column(7, QStringLiteral("dup"), {"5", "1", "3", "1", "2"});
  column(8, QStringLiteral("gap"), {"4", "7", "", "1", "8", "2"});
  struct Case {
    int r0, c0, r1, c1;
    const char* message;
  };
  const Case refused[] = {
      {3, 4, 2 + n, 6, "One or two columns must be selected"},
      {3, 7, 7, 8, "Duplicate time values not supported"},
      {3, 6, 3, 6, "More than one value pair must be given"},
  };
  TredfitForm* form = nullptr;
  for (const Case& c : refused) {
    scripted().clear();
    main->selectrange(c.r0, c.c0, c.r1, c.c1);
    form = run();
    EXPECT_EQ(scripted().messageTexts(), QStringList{c.message});
    EXPECT_FALSE(form->isVisible());
  }
  // One column: a missing cell leaves a gap in the times.
  scripted().clear();
  main->selectrange(3, 8, 8, 8);
  run();
  ASSERT_TRUE(form->isVisible());
  ASSERT_EQ(form->series().np, 5);
  EXPECT_EQ(form->series().t, (TarrayD{0, 1, 2, 4, 5, 6}));
  EXPECT_NEAR(form->series().x[1], 4 - 22.0 / 5, 1e-12);
  // A refused selection leaves that series in place.
  main->selectrange(3, 7, 7, 8);
  run();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Duplicate time values not supported"});
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->series().np, 5);
  EXPECT_EQ(form->series().t, (TarrayD{0, 1, 2, 4, 5, 6}));
  // Five values in two segments leave segments of 3: refused before the run.
  scripted().clear();
  form->computeButton->click();
  ASSERT_EQ(scripted().messageTexts().size(), 1);
  EXPECT_TRUE(scripted().messageTexts()[0].startsWith("Too few values per segment (3)"));
  EXPECT_FALSE(form->computed());
  EXPECT_FALSE(form->processing());
  EXPECT_TRUE(form->close());
}

TEST_F(RedfitWindow, SixThousandValuesAtMost)
{
  QStringList v;
  for (int i = 0; i < 6001; ++i) v << QString::number(std::sin(i * 0.37), 'g', 12);
  main->sheet.setsize(std::max(main->sheet.rowcount(), 6010), main->sheet.colcount());
  column(6, QStringLiteral("long"), v);
  main->selectrange(3, 6, 3 + 6000, 6);
  TredfitForm* form = run();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Max N=6000 for REDFIT"});
  EXPECT_FALSE(form->isVisible());
  scripted().clear();
  main->selectrange(3, 6, 2 + 6000, 6);
  run();
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_EQ(form->series().np, 6000);
  EXPECT_TRUE(form->close());
}

TEST_F(RedfitWindow, FailedFitRestoresTheWindow)
{
  QStringList alt;
  for (int i = 1; i <= 40; ++i) alt << QString::number((i % 2 ? 1 : -1) + 0.01 * std::sin(i), 'g', 12);
  column(6, QStringLiteral("alternating"), alt);
  main->selectrange(3, 6, 42, 6);
  TredfitForm* form = run();
  ASSERT_TRUE(form->isVisible());
  form->computeButton->click();
  form->waitForResults();
  EXPECT_EQ(scripted().messageTexts(), (QStringList{"Warning: rho estimation: < 0", "Error in GETTAU"}));
  // A failed fit shows nothing of its own: no tau beside results it did not give.
  EXPECT_EQ(form->tauLabel->text(), "-");
  EXPECT_FALSE(form->computed());
  EXPECT_FALSE(form->processing());
  EXPECT_FALSE(form->ProgressBar1->isVisible());
  EXPECT_TRUE(form->winCombo->isEnabled());
  EXPECT_TRUE(form->closeButton->isEnabled());
  form->AR1Check->setChecked(true);
  EXPECT_EQ(polylines(form), 0);
  EXPECT_TRUE(form->close());
}

} // namespace
