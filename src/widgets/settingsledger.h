#pragma once
// The settings ledger of a window (owned by AnalysisForm): what every setting control of the
// window shows, what it showed when the window last waited for the user, what the results on
// screen were computed or drawn with, and the "Out of date" marks over result views shown under
// other settings. It follows the controls and result views it finds in the window by itself; the
// window tells it when a run starts, shows results or ends.

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <functional>
#include <initializer_list>
#include <vector>

class QAbstractButton;
class QWidget;

class SettingsLedger : public QObject {
public:
  // The ledger of `window` (its parent). `computing`: a computation of the window holds the UI
  // thread or the window is busy; `taskbusy`: its background task runs; `cancel`: its Cancel
  // button, which is no setting.
  SettingsLedger(QWidget* window, std::function<bool()> computing, std::function<bool()> taskbusy,
                 std::function<const QWidget*()> cancel);

  // See AnalysisForm, which forwards these.
  static bool outofdate(const QWidget* view);
  bool settingsofresults() const;
  void restoresettings();
  static void addsettingbutton(QAbstractButton* button);
  void settingsshown();
  void resultsettings(std::initializer_list<QWidget*> controls);

  // The window shown: controls made after its constructor are followed, results computed before
  // it first showed are those of the settings it shows, and an idle window's settings are taken.
  void windowshown();
  // Results changed on screen (or, with `acted`, a redraw in a task showed): the settings changed
  // since they were last taken are those of the results, or every one when none changed (a run).
  void noteshown(bool acted = false);
  // What the setting controls show now, as those of the window waiting for the user.
  void snapshotsettings();
  // Every setting control locked for a task, and unlocked when it ends: with `shown` keeping the
  // settings it started with, else put back (see AnalysisForm::restoresettings).
  void locksettings();
  void unlocksettings(bool shown, bool stopped = true);
  // Marks every result view not saying "Computing ..." out of date, or clears the marks.
  void markresults(bool stale);
  // One view marked out of date (a graph drawn again in a task on an option changed).
  void markstale(QWidget* view);
  // At the end of a run or a change of settings: the marks stay only where the settings differ
  // from those of the results; with `mark` a run that showed nothing sets them where they do.
  void settlemarks(bool mark);

  // A result view changed since the settings were last taken.
  bool resultschanged = false;
  bool kitwrites = false; // the kit's own texts in the reports ("Cancelled"), no results

private:
  QWidget* window;
  std::function<bool()> computingnow, taskbusynow;
  std::function<const QWidget*()> cancelbutton;
  bool computing() const { return computingnow(); }
  bool taskbusy() const { return taskbusynow(); }
  const QWidget* cancel() const { return cancelbutton(); }

  // The setting controls: what they showed when the window last waited for the user, and, while a
  // task runs, what they showed at its start and whether they were enabled.
  struct Setting {
    QPointer<QWidget> control;
    QVariant value;
  };
  std::vector<Setting> idlesettings;
  struct Lock {
    QPointer<QWidget> control;
    QVariant started;
    bool enabled = true;
  };
  std::vector<Lock> locks;
  // resultsettings, with the settings of the results shown (invalid before any).
  std::vector<Setting> ofresults;
  // The setting controls that wait for the next run, found by the kit, with the settings of the
  // results shown (invalid before any): they go back to those after a refused or failed run.
  std::vector<Setting> waiting;
  // Every setting control with the setting of the results shown (invalid before any).
  std::vector<Setting> shownwith;
  bool restoredduringtask = false;
  bool snapshotqueued = false;
  bool marksshown = false;
  void watchviews();
  // The result views of the window (grids, reports, graphs).
  std::vector<QWidget*> resultviews() const;
  std::vector<QWidget*> settingwidgets() const;
  void tracksettings();
  void queuesnapshot();
};
