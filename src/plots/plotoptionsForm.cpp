#include "plots/plotoptionsForm.h"

#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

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
  QObject::connect(r, &QRadioButton::toggled, r, [redraw = std::move(redraw)](bool on) {
    if (on) redraw();
  });
  return r;
}

FractionSlider::FractionSlider(double low, double high, double step, double value, QWidget* parent)
    : QSlider(Qt::Horizontal, parent), low(low), step(step)
{
  setRange(0, static_cast<int>(std::lround((high - low) / step)));
  setFraction(value);
}

void FractionSlider::setFraction(double v) { setValue(static_cast<int>(std::lround((v - low) / step))); }
