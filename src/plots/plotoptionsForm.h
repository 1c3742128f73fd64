#pragma once
// Grouped options of the plot windows' right-hand panels: a titled group box, radio buttons that
// redraw only when they become checked, and a slider of fractional values.

#include <QSlider>
#include <functional>

class QGroupBox;
class QRadioButton;
class QVBoxLayout;
class QWidget;

QGroupBox* addoptiongroup(QWidget* panel, QVBoxLayout* into, const char* name, const QString& title);
QRadioButton* addoptionradio(QGroupBox* box, const char* name, const QString& text, bool checked,
                             std::function<void()> redraw);

// A horizontal slider from `low` to `high` in steps of `step`, read and set in those units.
class FractionSlider : public QSlider {
  Q_OBJECT
public:
  FractionSlider(double low, double high, double step, double value, QWidget* parent);
  double fraction() const { return low + value() * step; }
  void setFraction(double v);

private:
  double low, step;
};
