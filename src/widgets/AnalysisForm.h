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
// - the busy state (start buttons disabled) and a re-entry guard;
// - the run of a background task (`runtask`): the settings locked while it runs, the results on
//   screen marked out of date meanwhile, its results shown all at once by its publisher, and after
//   Cancel, a refusal or a failure the window as it was before the run (settings, record,
//   everything shown); Cancel, Escape, closing and Exit stop it, and none of them waits for it;
// - the end of a command (`endcommand`, called by the window edge of widgets/windowedge.h): no
//   report of an idle window says "Computing ...";
// - the data record: read into a new record, it replaces the held one only when the reader
//   succeeded and the run on it showed its results, so a refused or stopped run leaves the window
//   computing on what it shows; the held record is freed with the window.
//
// A window in short (see analyses/spatial/csrForm.cpp):
//   constructor: controls into Layout1; setmainview(grid) or setpages(tabs);
//                addstandardbuttons(panel, CopyBtn | PrintBtn | HelpBtn | CloseBtn, "qarnhelp/x.htm");
//                addstartbutton(Button1); addbusyindicator(panel, "ProgressBar1") for a task;
//   execute():   if (computing()) return; read into a new record and check it and the options; on
//                any refusal free it and return; else show() and start the run.
//   the run:     settings read into values; runtask with copies of the data and those values; the
//                work asks context.step / keepgoing in every long loop and returns the publisher,
//                which alone changes what the window shows and keeps.

#include <QAbstractButton>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <vector>

#include "graphics/grcontext.h"
#include "workbench/selectionreaders.h"
#include "workbench/taskrunner.h"

class QBoxLayout;
class QHBoxLayout;
class QVBoxLayout;
class QLayout;
class QProgressBar;
class QPushButton;
class QComboBox;
class QTabWidget;
class CellGrid;
class SettingsLedger;
class GraphView;
class PreparedGraph;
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
  // Handles events until a running background task of this window has published or stopped
  // (tests); its work stays on its worker.
  void waitForResults();
  // The end of the program: the background task of every window is asked to stop and every open
  // window but `except` (the main window) closes at once, none asking whether to stop and none
  // waiting for its task (a window whose task still runs is freed when it has ended).
  static void closeallforms(QWidget* except);
  // The end of a command of the user (the window edge calls it): a window left idle shows no
  // report saying it is computing, since its computation was refused or failed with a message.
  // A background task that stops or fails does the same when it ends ("Cancelled" after a stop).
  // After a command that `failed` (an exception), the setting controls of an idle window go back
  // to the settings of the results shown, as after Cancel.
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

  // Results marked out of date: a caption "Out of date" over a result grid, report or graph of the
  // window. While a run goes on every one that does not say "Computing ..." is marked; the new
  // results clear the marks. A setting that waits for the next run, changed to another value than
  // the results on screen were computed with, marks them at once; a run that ends without results
  // (Cancel, a refusal, a failure) leaves the marks only while such a setting differs. They go once
  // it is set back or new results come.
  static bool outofdate(const QWidget* view);
  // The settings shown are those of the results shown: no setting differs from the one the results
  // were computed or drawn with. A setting whose change redraws or recomputes a result view at once
  // is of the results from then on; one whose change leaves every view as it was is not, until a
  // run shows results under it (its task, or a command that changes a result view without a
  // setting changed, as a Recompute on the UI thread). Results shown under other settings are
  // marked "Out of date".
  bool settingsofresults() const;
  // Copy of a result grid beyond this many cells makes its text in the window's background task,
  // with progress, Cancel and Escape; a text beyond the free memory is refused with a message.
  static constexpr long long copyatonce = 250000;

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
  // The panel `side` beside a graph made in the task, keeping one width: that of the widest texts a
  // run writes in it, which `widest` puts in and `empty` takes out again. The graph then keeps the
  // size its picture was drawn for when the results come, and is not drawn again on the UI thread.
  // The layout to give addgraphpage.
  static QVBoxLayout* keepwidth(QVBoxLayout* side, const std::function<void()>& widest, const std::function<void()>& empty);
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

  // Re-entry guard: a computation on the UI thread holds one; a second computation started from
  // within it (a signal it sends, the menu) finds it taken and returns at once.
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

  // A background task of this window: busy from the start until its results are published on
  // the UI thread. False when a task is already running. The work computes from copies taken
  // before the start and returns the publisher that shows its results: every member the window
  // shows, copies or saves changes there and only there, so a stopped task changes nothing.
  // Closing the window meanwhile asks "Stop the computation?"; Yes stops the task and closes the
  // window at once (it is freed when the task has ended).
  bool runtask(TaskRunner::Work work);
  // The reports the next runtask replaces with its results (a Recompute of one test of several):
  // they say "Computing ..." while it runs, and what they said before when it ends without
  // replacing them. Without this a one-report window's run (addmainreport) names its report.
  void computingin(const std::vector<ReportView*>& views);
  // A graph of tens of thousands of objects drawn anew (after an option changed): `build` builds
  // it in a background task, on a graph with the view's settings and from copies of what it
  // reads; the task draws it and the view shows it when both are done. Cancel leaves the graph
  // shown. False when a task runs already.
  bool drawintask(GraphView* view, std::function<void(grcontextP)> build);
  // The same on a graph prepared already (GraphView::prepare).
  bool drawintask(GraphView* view, const PreparedGraph& plot, std::function<void(grcontextP)> build);
  // Work that is quick on a small selection and long on a large one: with atonce it runs on the UI
  // thread and its publisher straight after it (as a window that computes at once), else it is
  // the window's task (runtask). The work asks `keepgoing` with the share done, as a task's loops
  // ask step. False when a task runs already.
  bool atonceorintask(bool atonce, std::function<TaskRunner::Publisher(const std::function<bool(double)>& keepgoing)> work);
  // Called by a publisher that shows no results after all (a measure that failed): the settings
  // and the record go back as after Cancel.
  void nothingshown() { nothingwasshown = true; }
  TaskRunner* taskrunner();

  // The data record. `columns` and `arr` are held until the window is freed; holdcolumns and
  // holdarray replace them. A record held and then handed to a background task (execute holds
  // the new selection, compute starts the task on it) is the window's only if the task shows its
  // results: when the task ends without them, the record shown before is back in `arr` or
  // `columns` and the new one is freed (a window that had none keeps the new one, for its options
  // and Recompute). One held without a task is the window's at once.
  TcolumnsP columns = nullptr;
  TmyarrayP arr = nullptr;
  void holdcolumns(TcolumnsP fresh);
  void holdarray(TmyarrayP fresh);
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
  // The same from a copy of the sheet (SheetHost::sheetcopy) and its selection, for a task that
  // reads a long column itself: its refusals become the task's messages.
  static bool readonecolumn(const DataSheet& sheet, const SheetSelection& selection, std::vector<double>& x,
                            bool span = false, QString* name = nullptr);

  // A run on the selection read in its task from a copy of the sheet: `work` gets the record read
  // (the reader's refusals are the task's message) and may take it for its publisher. The window
  // is shown as the run starts and goes again when it is refused (see hidewhenrefused). False
  // when no run started.
  bool runonselection(std::function<TaskRunner::Publisher(const std::shared_ptr<SelectedArray>& read, TaskContext& context)> work,
                      std::function<bool()> hasresults);
  // A window shown as its run starts goes again when the run ends refused (nothing shown, not
  // stopped) and `hasresults` says it shows none of an earlier run. Called after a run started.
  void hidewhenrefused(std::function<bool()> hasresults);
  // Whether reading the selection would hold the window noticeably (beyond about a hundred
  // thousand cells of its rectangle): a window whose work is quick for a small selection then
  // reads it in its task, from a copy of the sheet, and refuses it there.
  static bool readintask(const SheetSelection& selection);

  // Before a result table of rows x cols cells is built: true for a table below 10,000 x 10,000
  // cells, else the user's answer to whether to build it (it takes minutes and gigabytes).
  static bool confirmbiggrid(long long rows, long long cols);
  // The same for a computation that needs about `bytes` of memory for the table and its work:
  // refused with one message, before any question, when the machine has not that much free.
  static bool confirmbiggrid(long long rows, long long cols, double bytes);
  // Only that refusal: for a recomputation of a table whose size the user has agreed to before.
  static bool fitsinmemory(long long rows, long long cols, double bytes);

  // The settings shown belong to the results shown. While a background task runs, every setting
  // control of the window (drop-down and item lists with their chosen and ticked items, check and
  // radio boxes, edits, spin boxes, sliders, and the buttons of addsettingbutton) is locked;
  // when the task shows its results they keep the settings it started with, and when it ends
  // without results (Cancel, a refusal, a failure) they go back, signals blocked, to what they
  // were when the window last waited for the user before the run. Nothing of this needs the
  // window's help. restoresettings() puts them back to those settings at once: after a refusal
  // on the UI thread, or, once a task has started, so that they name the results still on screen
  // until the new ones come.
  void restoresettings();
  // A button that changes settings (loads them from a file): locked while a task runs, as the
  // setting controls are.
  static void addsettingbutton(QAbstractButton* button);
  // Results shown on the UI thread: the settings that wait for the next run are those of the
  // results now (runtask's publisher and atonceorintask do this themselves).
  void settingsshown();
  // Settings that take effect only in the next run (a dimensionality chosen before "Compute")
  // go back after a stopped run to those the results on screen were computed with, not to what
  // the user chose meanwhile.
  void resultsettings(std::initializer_list<QWidget*> controls);

  // Strict integer conversion of an edit's text; on failure the platform's message
  // "'text' is not a valid integer value" and false.
  static bool strtoint(const QString& text, int& value);
  // Strict number conversion with the program's decimal separator; on failure the platform's
  // message "'text' is not a valid floating point value" and false.
  static bool strtofloat(const QString& text, double& value);

  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  // The checks of readonecolumn on the columns read (freed here).
  static bool onecolumn(TcolumnsP& columns, std::vector<double>& x, bool span, QString* name);
  bool busyState = false;
  bool running = false;
  QString helppage;
  QTabWidget* pages = nullptr;
  QWidget* mainview = nullptr;
  TaskRunner* tasks = nullptr;
  std::vector<QPointer<QAbstractButton>> startbuttons;
  void settlereports(const QString& text);
  // Reports that say "Cancelled" after a stopped run, with the placeholder they showed during it:
  // the next run shows the placeholder again, and one that ends without results the word.
  struct Stopped {
    QPointer<ReportView> view;
    QString placeholder;
  };
  std::vector<Stopped> stoppedreports, resumedreports;
  // computingin: the reports named for the next run, and those a run replaces with what they said.
  std::vector<QPointer<ReportView>> replacing;
  std::vector<Stopped> replacedreports;
  void resumereports();
  // What the setting controls show and showed, and the "Out of date" marks (see settingsledger.h).
  SettingsLedger* ledger;
  // The task running copies a table or draws a graph again: it computes no results.
  bool othertask = false;
  void copyinbackground(const CellGrid& cells);
  // The layout the Cancel of a copy goes into, beside the Copy button (cancelat: where).
  QBoxLayout* besidecopy();
  int cancelat = -1;
  bool nothingwasshown = false;
  // The records before a task started on new ones (see holdarray).
  TmyarrayP arrbefore = nullptr;
  TcolumnsP columnsbefore = nullptr;
  bool arrstaged = false, columnsstaged = false, stagedtask = false;
  void commitstaged();
  void revertstaged();
};
