/*
 * Checks the mixed-distance dialog, first alone and then as dist_mixed drives it. The first test
 * reads the form's captions and lists and feeds it column types to see which lists become enabled.
 * The second lets dist_mixed open the dialog modally while a queued timer callback answers it,
 * then compares the result with single-measure distances computed separately.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include "ScriptedDialogs.h"
#include "distancetestdata.h"
#include "numerics/distances.h"
#include "app/mixeddistForm.h"
#include "numerics/mixeddistance.h"

namespace {

QStringList entries(const QComboBox* c)
{
  QStringList s;
  for (int i = 0; i < c->count(); ++i) s << c->itemText(i);
  return s;
}

TEST(MixeddistForm, ListsCaptionsAndDisabledAbsentTypes)
{
  TmixeddistForm form;
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Form1"));
  EXPECT_EQ(form.numcont + form.numord + form.numnom + form.numbin, 0);
  QStringList labels;
  for (auto* l : form.findChildren<QLabel*>()) labels << l->text();
  EXPECT_EQ(labels, (QStringList{"Continuous or unspecified variables", "Ordinal variates", "Nominal variates",
                                 "Binary variates"}));
  auto* cont = form.findChild<QComboBox*>("contCombo");
  auto* ord = form.findChild<QComboBox*>("ordinalCombo");
  auto* nom = form.findChild<QComboBox*>("nominalCombo");
  auto* bin = form.findChild<QComboBox*>("binaryCombo");
  ASSERT_TRUE(cont && ord && nom && bin);
  EXPECT_EQ(entries(cont).size(), 18);
  EXPECT_EQ(entries(cont).at(13), QStringLiteral("Raup-Crick"));
  EXPECT_EQ(entries(ord), (QStringList{"Gower", "Correlation", "Rho", "Hamming", "Chord"}));
  EXPECT_EQ(entries(nom), (QStringList{"Hamming/p-distance", "Jukes-Cantor", "Kimura", "Tajima-Nei"}));
  EXPECT_EQ(entries(bin), (QStringList{"Jaccard", "Dice", "Ochiai", "Kulczynski", "Simpson", "Raup-Crick",
                                       "Hamming/p-distance"}));
  // "-" counts as continuous and "Other" adds to neither count checked here, so four types give 1
  // continuous and 2 binary. A list is enabled only when its type occurs.
  form.counttypes({"-", "Binary", "Binary", "Other"});
  EXPECT_EQ(form.numcont, 1);
  EXPECT_EQ(form.numbin, 2);
  EXPECT_TRUE(cont->isEnabled());
  EXPECT_FALSE(ord->isEnabled());
  EXPECT_FALSE(nom->isEnabled());
  EXPECT_TRUE(bin->isEnabled());
  EXPECT_EQ(ord->currentIndex(), 0);
  EXPECT_EQ(form.findChild<QPushButton*>("closeButton")->text(), QStringLiteral("Close"));
}

TEST(MixeddistForm, TheDistanceShowsTheDialogAtEveryComputationAndUsesTheChoice)
{
  // Makes dist_mixed ask through the dialog; the null hook at the end undoes this, so later tests
  // in the process don't meet a modal window.
  installMixedDistanceDialog();
  QWidget owner;
  int shown = 0;
  QWidget* seenParent = nullptr;
  // Each time the modal dialog comes up: pick Chord for "-" and Dice for "Binary", then leave by
  // "Close" the first time and by the window's own close control the second.
  std::function<void()> answer = [&] {
    auto* form = qobject_cast<TmixeddistForm*>(QApplication::activeModalWidget());
    if (!form) {
      // The dialog may not be up yet, so try again in 10 ms.
      QTimer::singleShot(10, answer);
      return;
    }
    ++shown;
    seenParent = form->parentWidget();
    EXPECT_FALSE(form->ordinalCombo->isEnabled());
    form->contCombo->setCurrentIndex(1);
    form->binaryCombo->setCurrentIndex(1);
    if (shown == 1) form->closeButton->click();
    else form->close();
  };
  const std::vector<std::vector<double>> rows = {{1.0, 4.0, 1}, {2.0, 8.0, 0}, {4.0, 5.0, 1}};
  for (int round = 1; round <= 2; ++round) {
    // Must be queued before dist_mixed, which blocks in the dialog until this callback closes it.
    QTimer::singleShot(0, answer);
    TarrayDD out;
    int err = 0, c = 0, o = 0, n = 0, b = 0;
    dist_mixed(rows1(rows), out, 3, 3, {"-", "-", "Binary"}, err, false, c, o, n, b, static_cast<QObject*>(&owner));
    ASSERT_EQ(err, 0);
    EXPECT_EQ(shown, round);
    // The outputs are list indexes: 1 as picked in both enabled lists, and 0 for the disabled
    // ordinal one.
    EXPECT_EQ(c, 1);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(o, 0);
    TarrayDD chord, dice;
    dist_chord(rows1({{1.0, 4.0}, {2.0, 8.0}, {4.0, 5.0}}), chord, 3, 2, err, false);
    dist_dice(rows1({{1}, {0}, {1}}), dice, 3, 1, err, false);
    // Each measure is weighted by its number of columns: two "-" and one "Binary" give weights 2
    // and 1 over 3.
    EXPECT_NEAR(out[1][3], (2 * chord[1][3] + dice[1][3]) / 3, 1e-15);
  }
  EXPECT_EQ(seenParent, &owner);
  setChooseMixedMeasuresHook(nullptr);
}

} // namespace
