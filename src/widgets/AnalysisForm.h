#pragma once
// The base of every plot and analysis window. It gives what all of them share, so that a window
// only adds its controls, `execute` and the call into its core computation:
// - a top-level window owned by the main window, listed for findorcreateform (at most one per
//   class), freed when closed;
// - `Layout1`, the window's content (what Print prints), and the standard buttons Close, Copy,
//   Print and Help, created on request with their usual names and handlers;
// - Copy of the current view (a result grid as gridtotext, a report as stripmarkup, a graph as its
//   bitmap), Print through the main window, Help and Graph settings through hooks that the help
//   window and the preferences dialog install;
// - the busy state (start buttons disabled, closing refused) and a re-entry guard for
//   computations that pump events or run a background task;
// - the end of a command (`endcommand`, called by the window edge of widgets/windowedge.h): no
//   report of an idle window says "Computing ...";
// - the data record: read into a new record, it replaces the held one only when the reader
//   succeeded, so a refused re-execute leaves the window computing on what it shows; the held
//   record is freed with the window.
//
// A window in short (see analyses/univariate/normalityForm.cpp):
//   constructor: controls into Layout1; setmainview(grid) or setpages(tabs);
//                addstandardbuttons(panel, CopyBtn | PrintBtn | HelpBtn | CloseBtn, "qarnhelp/x.htm");
//                addstartbutton(Button1);
//   execute():   if (computing()) return; read into a new record (readsamples, mainForm->getarray)
//                and check the options; on any refusal free the new record and return; else
//                holdcolumns/holdarray it, compute, show().
//   compute():   RunGuard guard(this); if (!guard) return; then the core computation on the held
//                record; BusyScope around a part that pumps events, runtask for a background one.

#include <QAbstractButton>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <vector>

#include "workbench/readers.h"
#include "workbench/taskrunner.h"

class QBoxLayout;
class QHBoxLayout;
class QLayout;
class QProgressBar;
class QPushButton;
class QComboBox;
class QTabWidget;
class GraphView;
class ReportView;

class AnalysisForm : public QWidget {
  Q_OBJECT
public:
  explicit AnalysisForm(QWidget* owner);
  ~AnalysisForm() override;

  bool busy() const { return busyState; }
  // Asks this window's background task to stop: it publishes nothing, and the window shows what
  // it showed before the task started. The Cancel button does this (and closing, when confirmed).
  void canceltask();
  // Blocks until a running background task of this window has published or stopped (tests).
  void waitForResults();
  // The end of the program: the background task of every window is asked to stop and waited for
  // (a task left running would keep the process alive), then every open window but `except` (the
  // main window) closes, none asking whether to stop.
  static void closeallforms(QWidget* except);
  // The end of a command of the user (the window edge calls it): a window left idle shows no
  // report saying it is computing, since its computation was refused or failed with a message.
  // A background task that stops or fails does the same when it ends ("Cancelled" after a stop).
  // After a command that `failed` (an exception), the controls of an idle window registered with
  // settingcontrols go back to the settings of the results shown, as after Cancel.
  void endcommand(bool failed = false);

  // The standard buttons' handlers.
  void closeButtonClick() { close(); }
  void copyButtonClick();
  void printButtonClick();
  void helpButtonClick() { showhelp(helppage); }
  void graphsettingsButtonClick();

  // Opens a help page ("qarnhelp/normality.htm") in a help window owned by this window, through
  // the hook that the help window's unit installs; nothing happens while no hook is installed.
  void showhelp(const QString& page);
  using HelpHook = std::function<void(QWidget* owner, const QString& page)>;
  static void setHelpHook(HelpHook hook);

  // Opens the preferences dialog of a graph shown by this window, through the hook that the
  // preferences dialog's unit installs; nothing happens while no hook is installed.
  void graphsettings(GraphView* view);
  using GraphSettingsHook = std::function<void(QWidget* owner, GraphView* view)>;
  static void setGraphSettingsHook(GraphSettingsHook hook);

  // The text that Copy puts on the clipboard for the current view (empty for a graph or nothing).
  QString copytext() const;

  QWidget* Layout1 = nullptr;
  QPushButton* closeButton = nullptr;
  QPushButton* copyButton = nullptr;
  QPushButton* printButton = nullptr;
  QPushButton* helpButton = nullptr;
  QPushButton* cancelButton = nullptr; // addcancelbutton

protected:
  // Views: Copy takes the current page of `pages` when set, else `mainview`. A page may be a
  // ResultGrid, a ReportView or a GraphView, or hold one.
  void setpages(QTabWidget* tabs) { pages = tabs; }
  void setmainview(QWidget* view) { mainview = view; }
  virtual QWidget* currentview() const;
  // A graph's own "Graph settings" requests reach graphsettings.
  void watchgraph(GraphView* view);

  // Adds the standard buttons to `into` in this order, as asked; each gets its usual object name
  // and handler. `page` is the help page of the Help button.
  enum StandardButton { CloseBtn = 1, CopyBtn = 2, PrintBtn = 4, HelpBtn = 8 };
  void addstandardbuttons(QBoxLayout* into, int which, const QString& page = QString());
  // The standard buttons as a row of their own at the foot of `into`, pushed to the left; the row
  // is returned for what a window adds beside them.
  QHBoxLayout* addbuttonrow(QBoxLayout* into, int which, const QString& page = QString());
  // A report view named `name` that fills `into` and is the window's main view.
  ReportView* addmainreport(QBoxLayout* into, const char* name);
  // Buttons disabled while the window is busy (Recompute, Close, start buttons).
  void addstartbutton(QAbstractButton* button) { startbuttons.push_back(button); }
  // An endless progress bar added to `into` under the object name `name`, shown only while a
  // background task of this window runs; it shows the percentage once the task reports one. The
  // Cancel button follows it.
  QProgressBar* addbusyindicator(QBoxLayout* into, const QString& name);
  // "Cancel" (`cancelButton`) added to `into`, shown only while a background task of this window
  // runs; it asks the task to stop.
  QPushButton* addcancelbutton(QBoxLayout* into);
  // The window's percentage bar "ProgressBar1" (0 to 100, hidden until a computation shows it),
  // added to `into`.
  QProgressBar* addprogressbar(QBoxLayout* into);
  // The window's tab pages, named `name`, filling `into`; Copy follows the page shown.
  QTabWidget* addtabs(QBoxLayout* into, const char* name);
  // The "Plot style" choice of the correlogram windows ("Line", "Bars", "Points") as `plotCombo`,
  // under its label in `into`.
  QComboBox* addplotstyle(QBoxLayout* into);
  // A page `caption` of `tabs` with a graph view named `name` (at least `minimum` large) and, at
  // its right, the panel `side` of the graph's controls (the page adopts their widgets). The
  // graph's own settings requests reach graphsettings.
  GraphView* addgraphpage(QTabWidget* tabs, const QString& caption, const char* name, QSize minimum, QLayout* side);
  // A control under its object name (the name tests find it by).
  template <class T>
  static T* named(T* w, const char* name)
  {
    w->setObjectName(QString::fromLatin1(name));
    return w;
  }

  // Busy: start buttons disabled and closing refused. A BusyScope keeps the window busy while
  // it lives, also when the computation leaves early.
  void setBusy(bool on);
  class BusyScope {
  public:
    explicit BusyScope(AnalysisForm* form) : f(form) { f->setBusy(true); }
    ~BusyScope() { f->setBusy(false); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

  private:
    AnalysisForm* f;
  };

  // Re-entry guard: a computation that pumps events holds one; a second computation started
  // from a pumped event (a check box, the menu) finds it taken and returns at once.
  class RunGuard {
  public:
    explicit RunGuard(AnalysisForm* form) : f(form), acquired(!form->running && !form->busyState)
    {
      if (acquired) f->running = true;
    }
    ~RunGuard()
    {
      if (acquired) f->running = false;
    }
    explicit operator bool() const { return acquired; }
    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;

  private:
    AnalysisForm* f;
    bool acquired;
  };
  bool computing() const { return running || busyState; }

  // A background task of this window (ARCHITECTURE section 5): busy from the start until its
  // results are published on the UI thread. False when a task is already running. Closing the
  // window meanwhile is refused after the question "Stop the computation?"; Yes asks the task to
  // stop and closes the window once it has.
  bool runtask(TaskRunner::Work work);
  TaskRunner* taskrunner();

  // The data record. `columns` and `arr` are held until the window is freed; holdcolumns and
  // holdarray replace them (the old record is freed).
  TcolumnsP columns = nullptr;
  TmyarrayP arr = nullptr;
  void holdcolumns(TcolumnsP fresh);
  void holdarray(TmyarrayP fresh);
  // A new selection that goes with its background task (shared with the task's publisher):
  // holdpending makes it the window's record when the task's results are shown; one never handed
  // over is freed when the task fails or is cancelled.
  struct PendingSelection {
    TmyarrayP arr = nullptr;
    ~PendingSelection();
  };
  void holdpending(PendingSelection& pending);
  // The samples of a univariate window from the selection, into a new record (null on refusal,
  // after one error dialog): two or more data columns give one sample per column, named after
  // it; a single data column is split by the first group column (one sample per group in the
  // order of first appearance, named after the group; "All" without a group column). Text
  // columns hold no values and are left out. "No data selected" when no data column remains.
  static bool readsamples(TcolumnsP& samples);
  // The one numeric column of a window that tests a single series: its present values in row
  // order, or with span its whole span with missing cells kept. False after the reader's or one
  // error dialog ("One column must be selected", or a text column); the record is freed. name,
  // when given, receives the column's name.
  static bool readonecolumn(std::vector<double>& x, bool span = false, QString* name = nullptr);

  // Before a result table of rows x cols cells is built: true for a table below 10,000 x 10,000
  // cells, else the user's answer to whether to build it (it takes minutes and gigabytes).
  static bool confirmbiggrid(long long rows, long long cols);
  // The same for a computation that needs about `bytes` of memory for the table and its work:
  // refused with one message, before any question, when the machine has not that much free.
  static bool confirmbiggrid(long long rows, long long cols, double bytes);
  // Only that refusal: for a recomputation of a table whose size the user has agreed to before.
  static bool fitsinmemory(long long rows, long long cols, double bytes);

  // Controls whose change recomputes (an index list, a check box) show the settings of the
  // results on screen. Registered here, they are disabled while a background task runs and, when
  // a task ends without showing results (Cancel, a refusal, a failure) or a computation on the UI
  // thread fails with an exception (endcommand), put back to the settings of the results shown
  // (their signals blocked). The window calls settingsshown()
  // whenever it shows results: inside a task's publication the settings the task started with
  // become the shown ones (and the controls show them), elsewhere the controls' current settings.
  // restoresettings() puts them back after a refusal that started no task, and, called once a
  // task has started, lets them name the results on screen until the new ones are shown.
  void settingcontrols(std::initializer_list<QWidget*> controls);
  void settingsshown();
  void restoresettings();

  // Strict integer conversion of an edit's text; on failure the platform's message
  // "'text' is not a valid integer value" and false.
  static bool strtoint(const QString& text, int& value);
  // Strict number conversion with the program's decimal separator; on failure the platform's
  // message "'text' is not a valid floating point value" and false.
  static bool strtofloat(const QString& text, double& value);

  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  bool busyState = false;
  bool running = false;
  bool closewhenstopped = false;
  QString helppage;
  QTabWidget* pages = nullptr;
  QWidget* mainview = nullptr;
  TaskRunner* tasks = nullptr;
  std::vector<QPointer<QAbstractButton>> startbuttons;
  void settlereports(const QString& text);
  struct Setting {
    QPointer<QWidget> control;
    QVariant shown, started;
    bool enabled = true;
  };
  std::vector<Setting> settings;
  bool haveshown = false;
};
