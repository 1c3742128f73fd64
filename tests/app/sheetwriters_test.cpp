// Every command that writes its results into the data sheet, run through the menu (and its
// window's OK) on sheets of values near the largest numbers: each says at most one thing per step,
// never writes a value that is not a finite number, and when it refuses leaves the sheet as it was;
// what it writes, undo takes back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QCheckBox>
#include <QRegularExpression>
#include <functional>

#include "ScriptedDialogs.h"
#include "analyses/landmarks/landtransForm.h"
#include "analyses/landmarks/procrustesForm.h"
#include "analyses/landmarks/remsizedistForm.h"
#include "app/boxcoxForm.h"
#include "app/expressionForm.h"
#include "app/reginterpolForm.h"
#include "mainwindowtest.h"
#include "numerics/numbers.h"
#include "workbench/resulttext.h"

namespace {

// What a command must do on a sheet: write finite numbers, refuse with the message of a result
// beyond the range of numbers, or either (refusals of their own included).
enum class Outcome { Writes, Refuses, Either };

struct Command {
  const char* name;
  const char* item;
  int firstcol, lastcol;                            // the selection: rows 3..10, these columns
  std::function<void(TmainForm*)> confirm;          // the window's OK, when the command has one
  Outcome near300, near308;
};

template <class T>
std::function<void(TmainForm*)> press(std::function<void(T*)> set = {})
{
  return [set](TmainForm* m) {
    T* f = findorcreateform<T>(m);
    if (!f->isVisible()) return;   // refused before it showed
    if (set) set(f);
    f->computeButton->click();
  };
}

const std::vector<Command>& commands()
{
  using O = Outcome;
  static const std::vector<Command> all = {
      {"log", "MenuItemLogtrans", 10, 10, {}, O::Writes, O::Writes},
      {"log of both signs", "MenuItemLogtrans", 4, 9, {}, O::Either, O::Either},
      {"subtract mean", "MenuItemSubtractmean", 4, 10, {}, O::Writes, O::Refuses},
      {"remove trend", "MenuItemRemovetrend", 4, 5, {}, O::Writes, O::Refuses},
      {"ranks", "MenuItemRank", 4, 10, {}, O::Writes, O::Writes},
      {"row percentage", "MenuItemRowperc", 4, 10, {}, O::Writes, O::Writes},
      {"row normalize", "MenuItemRownormalize", 4, 10, {}, O::Writes, O::Writes},
      {"Bookstein", "MenuItemBookstein", 4, 9, {}, O::Writes, O::Refuses},
      {"Box-Cox", "MenuItemBoxcox", 10, 10, press<TboxcoxForm>(), O::Writes, O::Writes},
      {"Box-Cox of both signs", "MenuItemBoxcox", 4, 5, press<TboxcoxForm>(), O::Either, O::Either},
      {"size from distances", "MenuItemRemsizedist", 4, 9, press<TremsizedistForm>(), O::Either, O::Either},
      {"size from distances, allometric", "MenuItemRemsizedist", 4, 9,
       press<TremsizedistForm>([](TremsizedistForm* f) { f->RadioAlloStandard->setChecked(true); }), O::Either, O::Either},
      {"Procrustes 2D", "MenuItemProcrustes", 4, 9, press<TprocrustesForm>(), O::Writes, O::Writes},
      {"Procrustes 3D with sizes", "MenuItemProcrustes", 4, 9, press<TprocrustesForm>([](TprocrustesForm* f) {
         f->Radio3D->setChecked(true);
         f->rescaleCheck->setChecked(true);
         f->addsizeCheck->setChecked(true);
       }),
       O::Writes, O::Refuses},
      {"landmark transform", "MenuItemLandtrans", 4, 9, press<TlandtransForm>(), O::Writes, O::Refuses},
      {"landmark transform, turned", "MenuItemLandtrans", 4, 9, press<TlandtransForm>([](TlandtransForm* f) {
         f->rotarbRadio->setChecked(true);
         f->rotEdit->setText(QStringLiteral("30"));
       }),
       O::Writes, O::Refuses},
      {"regular interpolation", "MenuItemReginterpol", 4, 10,
       [](TmainForm* m) {
         auto* f = findorcreateform<TreginterpolForm>(m);
         if (f->isVisible()) f->nButton->click();
       },
       O::Refuses, O::Refuses},
      // A value beyond the range of numbers stops it with the text "Error" in its cell.
      {"expression", "MenuItemExpression", 4, 10,
       [](TmainForm*) {
         expressionForm->Edit1->setText(QStringLiteral("x * 3 - l"));
         expressionForm->computeButton->click();
       },
       O::Writes, O::Either},
  };
  return all;
}

// A non-finite number as text, as a word of its own.
const QRegularExpression nonfinite(QStringLiteral("(?<![A-Za-z])(nan|-?inf(inity)?)(?![A-Za-z])"),
                                   QRegularExpression::CaseInsensitiveOption);

class SheetWriters : public MainWindowTest {
protected:
  // Eight rows of six columns of both signs and a seventh of positive values, with magnitudes
  // from `unit` to `unit` (1 + spread), scattered so that no two configurations are alike.
  void fill(double unit, double spread)
  {
    unsigned seed = 7;
    for (int c = 4; c <= 10; ++c) {
      QStringList v;
      for (int r = 0; r < 8; ++r) {
        seed = seed * 1103515245u + 12345u;
        const double m = 1 + spread * ((seed >> 16) % 1000) / 1000.0;
        v << QString::fromStdString(formatgeneral((seed & 0x800u) && c < 10 ? -m * unit : m * unit, 15));
      }
      column(c, QStringLiteral("c%1").arg(c - 3), v);
    }
    main->undosave(true);
  }
  // The sheet's cells that hold a non-finite number.
  QStringList nonfinitecells() const
  {
    QStringList bad;
    for (int r = 0; r < main->sheet.rowcount(); ++r)
      for (int c = 0; c < main->sheet.colcount(); ++c)
        if (nonfinite.match(main->sheet.cell(r, c)).hasMatch()) bad << QStringLiteral("(%1, %2) %3").arg(r).arg(c).arg(main->sheet.cell(r, c));
    return bad;
  }
  void closewindows()
  {
    for (QWidget* w : openforms())
      if (w != main) w->close();
    if (expressionForm) expressionForm->hide();
    QApplication::processEvents();
  }
};

TEST_F(SheetWriters, NearTheLargestNumbersEachSaysOneThingAndWritesOnlyFiniteNumbers)
{
  numberSettings().decimalSeparator = '.';
  for (const double unit : {1e300, 1e308}) {
    for (const Command& cmd : commands()) {
      SCOPED_TRACE(std::string(cmd.name) + (unit == 1e300 ? " near 1e300" : " near 1e308"));
      fill(unit, unit == 1e300 ? 8.9 : 0.79);
      const QString before = sheettext();
      main->selectrange(3, cmd.firstcol, 10, cmd.lastcol);
      scripted().clear();
      choose(cmd.item);
      EXPECT_LE(scripted().messages.size(), 1u) << scripted().messageTexts().join(" | ").toStdString();
      QStringList said = scripted().messageTexts();
      if (cmd.confirm) {
        scripted().clear();
        cmd.confirm(main);
        QApplication::processEvents();
        EXPECT_LE(scripted().messages.size(), 1u) << scripted().messageTexts().join(" | ").toStdString();
        said += scripted().messageTexts();
      }
      EXPECT_EQ(nonfinitecells(), QStringList());
      const bool refused = said.contains(beyondrangemessage());
      const bool wrote = sheettext() != before;
      if (refused) {
        EXPECT_FALSE(wrote) << "refused, yet the sheet changed";
      }
      switch (unit == 1e300 ? cmd.near300 : cmd.near308) {
      case Outcome::Writes:
        EXPECT_TRUE(wrote);
        EXPECT_EQ(said, QStringList());
        break;
      case Outcome::Refuses:
        EXPECT_EQ(said, QStringList{beyondrangemessage()});
        break;
      case Outcome::Either: break;
      }
      if (wrote) {
        choose("undoMenuItem");
        EXPECT_EQ(sheettext(), before) << "undo gives the sheet back";
      }
      closewindows();
      main->dirtyflag = false;
    }
  }
}

} // namespace
