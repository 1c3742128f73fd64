/*
 * Lets the user pick one distance measure for each column type in mixed data. The installed hook
 * turns the library's type names into a Qt list, has counttypes tally them and grey out the lists
 * of absent types, then blocks in exec until the dialog closes. The four counters link the two
 * halves: they decide which lists are enabled and, afterwards, which indices are written back.
 * Counting must therefore come before exec.
 */
#include "app/mixeddistForm.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "numerics/mixeddistance.h"

namespace {

QComboBox* measureCombo(QWidget* parent, const char* name, const std::vector<std::string>& entries)
{
  auto* combo = new QComboBox(parent);
  combo->setObjectName(QString::fromLatin1(name));
  for (const auto& e : entries) combo->addItem(QString::fromStdString(e));
  combo->setCurrentIndex(0);
  return combo;
}

} // namespace

TmixeddistForm::TmixeddistForm(QWidget* owner) : QDialog(owner)
{
  setWindowTitle(QStringLiteral("Form1"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Continuous or unspecified variables"), this));
  contCombo = measureCombo(this, "contCombo", mixedContinuousMeasures());
  layout->addWidget(contCombo);
  layout->addWidget(new QLabel(QStringLiteral("Ordinal variates"), this));
  ordinalCombo = measureCombo(this, "ordinalCombo", mixedOrdinalMeasures());
  layout->addWidget(ordinalCombo);
  layout->addWidget(new QLabel(QStringLiteral("Nominal variates"), this));
  nominalCombo = measureCombo(this, "nominalCombo", mixedNominalMeasures());
  layout->addWidget(nominalCombo);
  layout->addWidget(new QLabel(QStringLiteral("Binary variates"), this));
  binaryCombo = measureCombo(this, "binaryCombo", mixedBinaryMeasures());
  layout->addWidget(binaryCombo);
  closeButton = new QPushButton(QStringLiteral("Close"), this);
  closeButton->setObjectName(QStringLiteral("closeButton"));
  layout->addWidget(closeButton);
  connect(closeButton, &QPushButton::clicked, this, &TmixeddistForm::closeButtonClick);
  FormCreate();
}

void TmixeddistForm::FormCreate() { numcont = numord = numnom = numbin = 0; }

void TmixeddistForm::counttypes(const QStringList& types)
{
  // The tallies add to what the counters already hold, so this expects the zeros left by
  // FormCreate. A name matching none of the four is skipped without notice. For "-", "Ordinal",
  // "-" the result is numcont 2 and numord 1, which leaves the nominal and binary lists disabled.
  for (const QString& t : types) {
    if (t == QLatin1String("-")) ++numcont;
    else if (t == QLatin1String("Ordinal")) ++numord;
    else if (t == QLatin1String("Nominal")) ++numnom;
    else if (t == QLatin1String("Binary")) ++numbin;
  }
  contCombo->setEnabled(numcont > 0);
  ordinalCombo->setEnabled(numord > 0);
  nominalCombo->setEnabled(numnom > 0);
  binaryCombo->setEnabled(numbin > 0);
}

// Closing is the only way out and refuses no choice.
void TmixeddistForm::closeButtonClick() { accept(); }

void installMixedDistanceDialog()
{
  setChooseMixedMeasuresHook([](const std::vector<std::string>& types, void* owner, int& continuous, int& ordinal,
                                int& nominal, int& binary) {
    QStringList list;
    for (const auto& t : types) list << QString::fromStdString(t);
    // The void pointer must have been made from a QObject*, because the static_cast cannot check
    // it. A null owner, or an object that is no widget, gives a null parent and so a dialog
    // without one.
    auto* parent = qobject_cast<QWidget*>(static_cast<QObject*>(owner));
    TmixeddistForm form(parent);
    form.counttypes(list);
    form.exec();
    // Only types that occur are written; for the others the caller's value stays as it was. The
    // result is the position in the list, so the order of the library's measure names carries the
    // meaning.
    if (form.numcont > 0) continuous = form.contCombo->currentIndex();
    if (form.numord > 0) ordinal = form.ordinalCombo->currentIndex();
    if (form.numnom > 0) nominal = form.nominalCombo->currentIndex();
    if (form.numbin > 0) binary = form.binaryCombo->currentIndex();
  });
}
