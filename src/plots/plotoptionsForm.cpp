/*
 * Reads and checks a selection in one call, and builds the grouped option controls of plot panels.
 * A record that fails its check is freed before the error dialog opens, so the caller receives a
 * record to take over only along with true.
 */
#include "plots/plotoptionsForm.h"

#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

#include "widgets/sheethost.h"
#include "workbench/dialogs.h"

bool readchecked(TmyarrayP& fresh, bool acceptempty, const std::function<QString(Tmyarray&)>& check)
{
  fresh = nullptr;
  if (!mainForm || !mainForm->getarray(fresh, acceptempty)) return false;
  const QString refusal = check(*fresh);
  if (refusal.isEmpty()) return true;
  mainForm->freearray(fresh);
  dialogs().error(refusal);
  return false;
}

bool readchecked(TcolumnsP& fresh, const std::function<QString(const Tcolumns&)>& check)
{
  fresh = nullptr;
  if (!mainForm || !mainForm->getcolumns(fresh)) return false;
  const QString refusal = check(*fresh);
  if (refusal.isEmpty()) return true;
  mainForm->freecolumns(fresh);
  dialogs().error(refusal);
  return false;
}

QGroupBox* addoptiongroup(QWidget* panel, QVBoxLayout* into, const char* name, const QString& title)
{
  auto* box = new QGroupBox(title, panel);
  box->setObjectName(QLatin1String(name));
  new QVBoxLayout(box);
  into->addWidget(box);
  return box;
}

QRadioButton* addoptionradio(QGroupBox* box, const char* name, const QString& text, bool checked,
                             std::function<void()> redraw)
{
  auto* r = new QRadioButton(text, box);
  r->setObjectName(QLatin1String(name));
  r->setChecked(checked);
  box->layout()->addWidget(r);
  // Connected after setChecked, so building the panel draws nothing. Switching radios toggles two
  // of them, and the test of `on` leaves one redraw per switch.
  QObject::connect(r, &QRadioButton::toggled, r, [redraw = std::move(redraw)](bool on) {
    if (on) redraw();
  });
  return r;
}

FractionSlider::FractionSlider(double low, double high, double step, double value, QWidget* parent)
    : QSlider(Qt::Horizontal, parent), low(low), step(step)
{
  // The slider itself holds whole steps from 0: low 0.5, high 2 and step 0.1 give the range 0 to
  // 15.
  setRange(0, static_cast<int>(std::lround((high - low) / step)));
  setFraction(value);
}

// Rounding matters because the quotient may fall just below a whole number: 1.2 in the example
// above must become position 7, not 6.
void FractionSlider::setFraction(double v) { setValue(static_cast<int>(std::lround((v - low) / step))); }
