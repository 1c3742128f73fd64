#pragma once
// The base of every plot and analysis window: a top-level window owned by the main window, listed
// for the form finder, freed when closed, and refusing to close while it computes.

#include <QWidget>

class AnalysisForm : public QWidget {
  Q_OBJECT
public:
  explicit AnalysisForm(QWidget* owner);

  bool busy() const { return busyState; }

protected:
  // While busy, start buttons are disabled by the window and closing is refused.
  void setBusy(bool on) { busyState = on; }
  void closeEvent(QCloseEvent* event) override;

private:
  bool busyState = false;
};
