#pragma once
// What the plot windows share beyond the kit: the selection read and checked in one step, and
// the grouped options of the right-hand panel (a titled group box, radio buttons that redraw only
// when they become checked, a slider of fractional values).

#include <QSlider>
#include <functional>

#include "workbench/selectionreaders.h"

class QGroupBox;
class QRadioButton;
class QVBoxLayout;
class QWidget;

// Reads the selection into `fresh` and checks it; a refusal is one error dialog with the check's
// message, after which the new record is freed and false returned. The reader's own refusals
// return false as well.
bool readchecked(TmyarrayP& fresh, bool acceptempty, const std::function<QString(Tmyarray&)>& check);
bool readchecked(TcolumnsP& fresh, const std::function<QString(const Tcolumns&)>& check);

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
