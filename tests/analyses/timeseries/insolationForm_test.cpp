// The insolation window through the menu: the file asked for once, with a scripted file dialog,
// the options, the table, the refusals and the closing refused during a computation.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

#include "ScriptedDialogs.h"
#include "analyses/timeseries/insolationForm.h"
#include "mainwindowtest.h"
#include "numerics/numbers.h"
#include "orbitalfiles.h"
#include "scratchfiles.h"
#include "widgets/ResultGrid.h"

namespace {

// Constant orbital elements make the insolation the same at any age, so expected values can be
// written as fixed texts. A test writes these elements to a scratch file, queues its path as the
// answer to the file dialog and opens the window, which then gets a store with a matching built-in
// table. The compute button merely starts a run; waitForResults() must return before the grid and
// the final status are read. Tests that check behaviour during a run act between those two calls.
const orbitaltest::Elements present = orbitaltest::constant(0.01670236225492288, 0.4090928042223415, 1.796256991128036);

// Combines the main window fixture with ScratchFiles, whose put() writes the bytes and returns the
// path handed to the dialog.
class InsolationWindow : public MainWindowTest, public ScratchFiles {
protected:
  void SetUp() override
  {
    MainWindowTest::SetUp();
    // The window's edits are read with the program's decimal separator, so texts such as "-0.1"
    // need the point.
    numberSettings().decimalSeparator = '.';
  }
  // Opens the window, answering the file dialog with `file` (empty: cancelled), and gives it a
  // built-in table of the same elements.
  TinsolationForm* open(const QString& file)
  {
    // The answer must be queued before the menu call, because the window asks for the file while
    // it opens.
    if (!file.isEmpty()) scripted().fileNames.push_back(file);
    auto* f = menu<TinsolationForm>("MenuItemInsolation");
    // A default store knows no elements younger than 2 kyr before the present and would refuse
    // runs ending at 0. The replacement also starts with its own count of file reads.
    f->setstore(std::make_unique<insolation::OrbitalStore>(orbitaltest::table(present)));
    return f;
  }
  // Row 0 is the header, so data begin at row 1.
  static QString cell(TinsolationForm* f, int r, int c) { return f->Grid1->grid().cell(r, c); }
};

TEST_F(InsolationWindow, AsksForTheFileOnceAndTabulates)
{
  // A span starting at -2 Myr loads records back to -2100 kyr, which 2200 records cover.
  const QString file = put(QStringLiteral("La04.txt"), orbitaltest::file(present, 2200));
  TinsolationForm* f = open(file);
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Please open the orbital parameters file (see QARN manual)"});
  EXPECT_EQ(f->insolationfilename, file);
  ASSERT_TRUE(f->isVisible());
  EXPECT_EQ(f->startEdit->text(), "-2");
  EXPECT_TRUE(f->RadioButton3->isChecked());
  EXPECT_TRUE(f->GroupBox2->isEnabled());
  EXPECT_FALSE(f->longEdit->isEnabled());
  EXPECT_TRUE(f->statusLabel->text().isEmpty());

  // Which options each quantity enables.
  const struct {
    QRadioButton* button;
    bool longEdit, meanlongEdit, list, months;
  } enabling[] = {{f->RadioButton1, true, false, false, false},
                  {f->RadioButton2, false, true, true, false},
                  {f->RadioButton4, false, false, false, false},
                  {f->RadioButton3, false, false, false, true}};
  for (const auto& e : enabling) {
    e.button->setChecked(true);
    EXPECT_EQ(f->longEdit->isEnabled(), e.longEdit);
    EXPECT_EQ(f->longLabel->isEnabled(), e.longEdit);
    EXPECT_EQ(f->meanlongEdit->isEnabled(), e.meanlongEdit);
    EXPECT_EQ(f->ListBox1->isEnabled(), e.list);
    EXPECT_EQ(f->GroupBox2->isEnabled(), e.months);
    EXPECT_TRUE(f->latEdit->isEnabled());
  }

  // Start 0 gives a single age, hence two rows with the header. The annual mean is 1368 / (4
  // sqrt(1 - e^2)) = 342.048. At the pole, longitude 90 is midsummer, and 270 falls in the polar
  // night, exactly 0.
  const struct {
    QRadioButton* button;
    const char *start, *lat, *lon, *W;
  } runs[] = {{f->RadioButton4, "0", "0", "0", "342.048"},
              {f->RadioButton1, "0", "0", "0", "438.951"},
              {f->RadioButton1, "0", "90", "90", "526.88"},
              {f->RadioButton1, "0", "90", "270", "0"}};
  for (const auto& r : runs) {
    r.button->setChecked(true);
    f->startEdit->setText(QString::fromLatin1(r.start));
    f->latEdit->setText(QString::fromLatin1(r.lat));
    f->longEdit->setText(QString::fromLatin1(r.lon));
    f->computeButton->click();
    f->waitForResults();
    ASSERT_EQ(f->Grid1->grid().rows(), 2);
    EXPECT_EQ(cell(f, 0, 0), "kyr");
    EXPECT_EQ(cell(f, 0, 1), "W/m2");
    EXPECT_EQ(cell(f, 1, 0), "0");
    EXPECT_EQ(cell(f, 1, 1), r.W);
    EXPECT_EQ(f->statusLabel->text(), "Done");
  }

  f->RadioButton3->setChecked(true);
  f->monthButtons[6]->setChecked(true);
  f->startEdit->setText(QStringLiteral("-2"));
  f->latEdit->setText(QStringLiteral("65"));
  f->computeButton->click();
  f->waitForResults();
  // A header and 2001 ages, one per kyr from -2000 to 0, so row r holds the age r - 2001.
  ASSERT_EQ(f->Grid1->grid().rows(), 2002);
  EXPECT_EQ(cell(f, 1, 0), "-2000");
  EXPECT_EQ(cell(f, 1001, 0), "-1000");
  EXPECT_EQ(cell(f, 2001, 0), "0");
  EXPECT_EQ(cell(f, 1, 1), cell(f, 2001, 1)); // constant elements
  EXPECT_EQ(f->store().filereads, 2); // the span of the present, then that of 2 Myr

  // The menu brings the same window back without asking again.
  scripted().clear();
  EXPECT_EQ(menu<TinsolationForm>("MenuItemInsolation"), f);
  EXPECT_TRUE(scripted().messages.empty());
  EXPECT_EQ(f->startEdit->text(), "-2");

  // Copy takes the table on the output page and nothing on the control page.
  QClipboard* clip = QGuiApplication::clipboard();
  // A marker text: if it is still there after the copy, the clipboard was left alone.
  clip->setText(QStringLiteral("before"));
  f->PageControl1->setCurrentIndex(0);
  f->copyButtonClick();
  EXPECT_EQ(clip->text(), "before");
  f->PageControl1->setCurrentIndex(1);
  f->copyButtonClick();
  EXPECT_TRUE(clip->text().startsWith(QStringLiteral("kyr\tW/m2")));
}

TEST_F(InsolationWindow, CancelledFileDialogAndRefusals)
{
  TinsolationForm* f = open(QString());
  EXPECT_TRUE(f->insolationfilename.isEmpty());
  // Drops the request for the file shown on opening, so that the refusal stands alone in the list.
  scripted().clear();
  f->startEdit->setText(QStringLiteral("-0.1"));
  f->computeButton->click();
  f->waitForResults();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"La04 orbital file not found"});
  EXPECT_EQ(f->statusLabel->text(), "") << "a refused run is not done: the status of the results shown, none";
  EXPECT_EQ(f->Grid1->grid().rows(), 1);
  EXPECT_TRUE(f->computeButton->isEnabled());

  scripted().clear();
  // The file is still missing, yet the step is what gets reported: options such as the step are
  // checked before the file is read.
  f->stepEdit->setText(QStringLiteral("0.5"));
  f->computeButton->click();
  f->waitForResults();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Step size must be greater than 1 year"});
}

// Stopped: the status says so, and a month chosen in the list meanwhile goes back; the table is
// the one shown before.
TEST_F(InsolationWindow, CancelSaysCancelledAndPutsTheMonthBack)
{
  TinsolationForm* f = open(put(QStringLiteral("La04.txt"), orbitaltest::file(present, 300)));
  // A hundred thousand steps: long enough to be stopped.
  f->startEdit->setText(QStringLiteral("-0.2"));
  f->stepEdit->setText(QStringLiteral("2"));
  f->RadioButton2->setChecked(true);
  f->ListBox1->setCurrentRow(3);
  // This first run completes with row 3 chosen, which leaves a table and a month for the cancelled
  // run to fall back to.
  f->computeButton->click();
  f->waitForResults();
  ASSERT_EQ(f->statusLabel->text(), "Done");
  const QString table = f->Grid1->text();
  // The run starts inside the callback. Disabling the list keeps the user out but does not block
  // setCurrentRow(), so the selection really moves to 7 and has to be put back.
  const Stop stop = cancelatfirststep(f, [&] {
    f->computeButton->click();
    EXPECT_FALSE(f->ListBox1->isEnabled());
    f->ListBox1->setCurrentRow(7);
  });
  // Had the run finished before the stop, the checks below would say nothing about cancelling.
  ASSERT_TRUE(stop.reached);
  EXPECT_EQ(f->statusLabel->text(), "Cancelled");
  EXPECT_EQ(f->ListBox1->currentRow(), 3);
  EXPECT_TRUE(f->ListBox1->isEnabled());
  EXPECT_EQ(f->Grid1->text(), table);
}

TEST_F(InsolationWindow, ClosingIsRefusedWhileTheComputationRunsUnlessStopped)
{
  TinsolationForm* f = open(put(QStringLiteral("La04.txt"), orbitaltest::file(present, 300)));
  f->startEdit->setText(QStringLiteral("-0.1"));
  f->computeButton->click();
  // The click returns while the computation is still running, so the locked state can be seen here
  // without waiting.
  EXPECT_TRUE(f->busy());
  EXPECT_FALSE(f->computeButton->isEnabled());
  EXPECT_FALSE(f->startEdit->isEnabled());
  EXPECT_EQ(f->statusLabel->text(), "Computing");
  // The answer no to the confirmation has to be in place before close() asks; the window then
  // stays open and the run goes on to its end.
  scripted().confirmAnswers = {false};
  EXPECT_FALSE(f->close());
  f->waitForResults();
  EXPECT_TRUE(f->isVisible());
  // A header and the ages -100 to 0 kyr: the refused closing cost no rows.
  EXPECT_EQ(f->Grid1->grid().rows(), 102);
  EXPECT_EQ(f->statusLabel->text(), "Done");
  EXPECT_TRUE(f->computeButton->isEnabled());
  EXPECT_TRUE(f->startEdit->isEnabled());
  // With no run in progress, closing is accepted.
  EXPECT_TRUE(f->close());
}

} // namespace
