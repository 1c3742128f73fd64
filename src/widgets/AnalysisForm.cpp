#include "widgets/AnalysisForm.h"

#include <QBoxLayout>
#include <QAbstractScrollArea>
#include <QButtonGroup>
#include <QCheckBox>
#include <QMetaMethod>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QScrollBar>
#include <QSlider>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QScopedValueRollback>
#include <QTextDocument>
#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "numerics/numbers.h"
#include "numerics/sysmemory.h"
#include "widgets/GraphView.h"
#include "widgets/ReportView.h"
#include "widgets/ResultGrid.h"
#include "widgets/formregistry.h"
#include "widgets/settingsledger.h"
#include "workbench/heap.h"
#include "workbench/dialogs.h"
#include "workbench/gridtext.h"
#include "workbench/selection.h"
#include "widgets/sheethost.h"

namespace {
AnalysisForm::HelpHook& helphook()
{
  static AnalysisForm::HelpHook hook;
  return hook;
}
AnalysisForm::GraphSettingsHook& graphhook()
{
  static AnalysisForm::GraphSettingsHook hook;
  return hook;
}

// The view itself when it is one Copy knows, else the first such view inside it.
template <class T>
T* viewof(QWidget* w)
{
  if (!w) return nullptr;
  if (auto* v = qobject_cast<T*>(w)) return v;
  return w->findChild<T*>();
}

// "9.6 GB", "750 MB".
QString memorytext(double bytes)
{
  if (bytes >= 1e9) return QString::number(bytes / 1e9, 'f', 1) + QStringLiteral(" GB");
  return QString::number(std::max(1.0, std::round(bytes / 1e6)), 'f', 0) + QStringLiteral(" MB");
}
} // namespace

AnalysisForm::AnalysisForm(QWidget* owner)
    : QWidget(owner, Qt::Window),
      // The window's first child, freed before its controls and views.
      ledger(new SettingsLedger(
          this, [this] { return computing(); }, [this] { return tasks && tasks->busy(); },
          [this]() -> const QWidget* { return cancelButton; }))
{
  setAttribute(Qt::WA_DeleteOnClose);
  registerform(this);
  Layout1 = new QWidget(this);
  Layout1->setObjectName(QStringLiteral("Layout1"));
}

void AnalysisForm::showEvent(QShowEvent* event)
{
  // Layout1 fills the window. A window that lays itself out without it (an own layout on the
  // window) leaves the unused Layout1 hidden.
  if (!layout()) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(Layout1);
  } else if (layout()->indexOf(Layout1) < 0 && Layout1->children().isEmpty()) {
    Layout1->hide();
  }
  QWidget::showEvent(event);
  ledger->windowshown();
}

AnalysisForm::~AnalysisForm()
{
  // Freed while shown (the program closing, a test), the window hides in ~QWidget after its own
  // parts are gone, and a focused edit would then report its editing finished to them.
  for (QObject* child : findChildren<QObject*>()) child->blockSignals(true);
  // A running task must not publish into a window being freed. Its work reads only its own
  // copies, but it is waited for: the program ends only once every task has stopped. Waited for
  // where it runs, handling no events of a window half freed.
  if (tasks) {
    tasks->disconnect(this);
    tasks->cancel();
    tasks->waitForWork();
  }
  freecolumns(columns);
  freearray(arr);
  freecolumns(columnsbefore);
  freearray(arrbefore);
  // Its results (grids, graphs, records) are freed after this body; the memory goes back then.
  returnfreememorylater();
}

void AnalysisForm::setHelpHook(HelpHook hook) { helphook() = std::move(hook); }
void AnalysisForm::setGraphSettingsHook(GraphSettingsHook hook) { graphhook() = std::move(hook); }

void AnalysisForm::showhelp(const QString& page)
{
  if (helphook() && !page.isEmpty()) helphook()(this, page);
}

void AnalysisForm::graphsettings(GraphView* view)
{
  if (graphhook() && view) graphhook()(this, view);
}

void AnalysisForm::graphsettingsButtonClick() { graphsettings(viewof<GraphView>(currentview())); }

void AnalysisForm::watchgraph(GraphView* view)
{
  connect(view, &GraphView::preferencesRequested, this, [this, view] { graphsettings(view); });
}

QWidget* AnalysisForm::currentview() const
{
  if (pages) return pages->currentWidget();
  return mainview;
}

QString AnalysisForm::copytext() const
{
  QWidget* view = currentview();
  if (auto* grid = viewof<ResultGrid>(view)) return grid->text();
  if (auto* report = viewof<ReportView>(view)) return report->plainText();
  return {};
}

void AnalysisForm::copyButtonClick()
{
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return;
  QWidget* view = currentview();
  if (auto* grid = viewof<ResultGrid>(view)) {
    const CellGrid& cells = grid->grid();
    if (static_cast<long long>(cells.rows()) * cells.cols() > copyatonce) copyinbackground(cells);
    else clipboard->setText(grid->text());
  } else if (viewof<ReportView>(view)) {
    clipboard->setText(copytext());
  } else if (auto* graph = viewof<GraphView>(view)) {
    graph->drawpending();
    clipboard->setImage(graph->graph()->bitmap);
  }
}

void AnalysisForm::copyinbackground(const CellGrid& cells)
{
  if (computing()) {
    dialogs().error(QStringLiteral("The table can be copied when the computation has ended"));
    return;
  }
  // The text takes two bytes a character while it is made and one in the clipboard; the cells'
  // length is judged from a sample spread over the table.
  const long long rows = cells.rows(), cols = cells.cols(), n = rows * cols;
  double chars = 0;
  constexpr long long samples = 1000;
  for (long long k = 0; k < samples; ++k) {
    const long long at = k * (n / samples);
    chars += cells.cell(static_cast<int>(at / cols), static_cast<int>(at % cols)).size() + 1;
  }
  const double bytes = 3 * chars / samples * static_cast<double>(n);
  const double available = availablememory();
  if (available > 0 && bytes > available) {
    dialogs().error(QStringLiteral("The text of the table of %1 x %2 cells needs about %3 of memory, more than the %4 "
                                   "this computer has free: save the table to a file instead")
                        .arg(rows)
                        .arg(cols)
                        .arg(memorytext(bytes), memorytext(available)));
    return;
  }
  // The task copies the table as it stands now: a window that computes at once may rewrite the
  // grid meanwhile (its menu command run again), and the clipboard gets the one or the other
  // whole, never a mix.
  auto source = std::make_shared<const CellGrid::Snapshot>(cells.snapshot());
  // Stopped like any task, also in a window without a task of its own.
  if (!cancelButton)
    if (QBoxLayout* box = besidecopy()) addcancelbutton(box);
  othertask = true;
  const bool started = runtask([source](TaskContext& context) -> TaskRunner::Publisher {
    QString text = gridtotext(source->rows(), source->cols(), [&](int r, int c) { return source->cell(r, c); }, true,
                              context.keepgoing());
    if (context.cancelled()) return {};
    // Made once here, so that every paste request is answered from these bytes.
    auto bytes = std::make_shared<QByteArray>(text.toUtf8());
    text = QString();
    if (!context.step(1, 1)) return {};
    return [bytes] {
      auto* mime = new QMimeData;
      mime->setData(QStringLiteral("text/plain"), *bytes);
      if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setMimeData(mime);
      else delete mime;
    };
  });
  if (!started) othertask = false;
  if (!started || !copyButton) return;
  // The Copy button tells how far the text is (a window may have no progress bar of its own).
  QPointer<QPushButton> button = copyButton;
  const QString caption = button->text();
  button->setEnabled(false);
  auto* during = new QObject(this);
  connect(tasks, &TaskRunner::progressChanged, during, [button](int percent) {
    if (button) button->setText(QStringLiteral("%1%").arg(percent));
  });
  connect(tasks, &TaskRunner::finished, during, [button, caption, during] {
    if (button) {
      button->setText(caption);
      button->setEnabled(true);
    }
    during->deleteLater();
  });
}

void AnalysisForm::printButtonClick()
{
  if (mainForm) mainForm->printform(Layout1->isHidden() ? static_cast<QWidget*>(this) : Layout1);
}

void AnalysisForm::addstandardbuttons(QBoxLayout* into, int which, const QString& page)
{
  auto make = [&](QPushButton*& member, const char* name, const QString& caption, void (AnalysisForm::*handler)()) {
    member = new QPushButton(caption, Layout1);
    member->setObjectName(QString::fromLatin1(name));
    connect(member, &QPushButton::clicked, this, handler);
    into->addWidget(member);
  };
  if (which & CloseBtn) make(closeButton, "closeButton", QStringLiteral("Close"), &AnalysisForm::closeButtonClick);
  if (which & CopyBtn) make(copyButton, "copyButton", QStringLiteral("Copy"), &AnalysisForm::copyButtonClick);
  if (which & PrintBtn) make(printButton, "printButton", QStringLiteral("Print"), &AnalysisForm::printButtonClick);
  if (which & HelpBtn) {
    helppage = page;
    make(helpButton, "helpButton", QStringLiteral("Help"), &AnalysisForm::helpButtonClick);
  }
}

void AnalysisForm::setBusy(bool on)
{
  busyState = on;
  for (const auto& b : startbuttons)
    if (b) b->setEnabled(!on);
}

QProgressBar* AnalysisForm::addbusyindicator(QBoxLayout* into, const QString& name)
{
  auto* bar = new QProgressBar(Layout1);
  bar->setObjectName(name);
  bar->setRange(0, 0); // an endless animation
  bar->setTextVisible(false);
  bar->setMaximumWidth(80);
  // The room of the bar and Cancel is kept while they are hidden: a layout that moved at every
  // start and end of a task would draw the window's graphs again each time.
  QSizePolicy keep = bar->sizePolicy();
  keep.setRetainSizeWhenHidden(true);
  bar->setSizePolicy(keep);
  bar->hide();
  into->addWidget(bar);
  connect(taskrunner(), &TaskRunner::started, bar, [bar] {
    bar->setRange(0, 0);
    bar->show();
    bar->setEnabled(true);
  });
  // A task that reports its progress turns the animation into a measure.
  connect(taskrunner(), &TaskRunner::progressChanged, bar, [bar](int percent) {
    bar->setRange(0, 100);
    bar->setValue(percent);
  });
  connect(taskrunner(), &TaskRunner::finished, bar, [bar] {
    bar->hide();
    bar->setEnabled(false);
  });
  addcancelbutton(into);
  return bar;
}

namespace {
// The box layout under `root` that holds `w`, and where.
QBoxLayout* boxholding(QLayout* root, QWidget* w, int& at)
{
  if (!root) return nullptr;
  if (auto* box = qobject_cast<QBoxLayout*>(root); box && (at = box->indexOf(w)) >= 0) return box;
  for (int i = 0; i < root->count(); ++i)
    if (QBoxLayout* found = boxholding(root->itemAt(i)->layout(), w, at)) return found;
  return nullptr;
}
} // namespace

QBoxLayout* AnalysisForm::besidecopy()
{
  int at = -1;
  QBoxLayout* box = nullptr;
  for (QWidget* w = copyButton ? copyButton->parentWidget() : nullptr; w && !box; w = w == this ? nullptr : w->parentWidget())
    box = boxholding(w->layout(), copyButton, at);
  if (box) cancelat = at + 1;
  return box;
}

QPushButton* AnalysisForm::addcancelbutton(QBoxLayout* into)
{
  if (cancelButton) return cancelButton;
  cancelButton = named(new QPushButton(QStringLiteral("Cancel"), Layout1), "cancelButton");
  QSizePolicy keep = cancelButton->sizePolicy();
  keep.setRetainSizeWhenHidden(true);
  cancelButton->setSizePolicy(keep);
  cancelButton->hide();
  into->insertWidget(std::exchange(cancelat, -1), cancelButton);
  QPushButton* button = cancelButton;
  connect(button, &QPushButton::clicked, this, &AnalysisForm::canceltask);
  connect(taskrunner(), &TaskRunner::started, button, [button] {
    button->setEnabled(true);
    button->show();
  });
  connect(taskrunner(), &TaskRunner::finished, button, [button] { button->hide(); });
  return button;
}

void AnalysisForm::waitForResults()
{
  if (tasks && tasks->busy()) tasks->waitForFinished();
}

void AnalysisForm::closeallforms(QWidget* except)
{
  std::vector<QPointer<QWidget>> forms;
  for (QWidget* w : openforms())
    if (w != except) forms.emplace_back(w);
  // Stopped first, so that no window asks whether to stop.
  for (const auto& w : forms)
    if (auto* f = qobject_cast<AnalysisForm*>(w.data())) f->canceltask();
  for (const auto& w : forms)
    if (w) w->close();
}

void AnalysisForm::endcommand(bool failed)
{
  settlereports(QString());
  // A task still running shows its own results, or puts the settings back when it ends.
  if (computing() || (tasks && tasks->busy())) return;
  // A record held by the command without a task is the window's.
  commitstaged();
  if (failed) {
    restoresettings();
  } else {
    ledger->noteshown();
    ledger->snapshotsettings();
  }
  ledger->settlemarks(false);
}

void AnalysisForm::settlereports(const QString& text)
{
  const QScopedValueRollback<bool> own(ledger->kitwrites, true);
  if (computing() || (tasks && tasks->busy())) return;
  const QString stopped = QStringLiteral("Cancelled");
  std::vector<Stopped> resumed = std::move(resumedreports);
  resumedreports.clear();
  for (ReportView* view : findChildren<ReportView*>()) {
    if (!view->awaitsresults()) continue;
    const auto earlier = std::find_if(resumed.begin(), resumed.end(), [view](const Stopped& s) { return s.view == view; });
    const QString placeholder = view->report();
    // A run that ends without results leaves what the report said before it.
    view->setReport(text.isEmpty() && earlier != resumed.end() ? stopped : text);
    if (view->report() == stopped) stoppedreports.push_back({view, placeholder});
  }
}

void AnalysisForm::resumereports()
{
  const QScopedValueRollback<bool> own(ledger->kitwrites, true);
  for (const Stopped& s : stoppedreports)
    if (s.view && s.view->report() == QLatin1String("Cancelled")) {
      s.view->setReport(s.placeholder);
      resumedreports.push_back(s);
    }
  stoppedreports.clear();
}

void AnalysisForm::canceltask()
{
  if (!tasks || !tasks->busy()) return;
  tasks->cancel();
  if (cancelButton) cancelButton->setEnabled(false);
}

QProgressBar* AnalysisForm::addprogressbar(QBoxLayout* into)
{
  auto* bar = named(new QProgressBar(Layout1), "ProgressBar1");
  bar->setRange(0, 100);
  bar->setTextVisible(false);
  bar->hide();
  into->addWidget(bar, 1);
  return bar;
}

QHBoxLayout* AnalysisForm::addbuttonrow(QBoxLayout* into, int which, const QString& page)
{
  auto* row = new QHBoxLayout;
  addstandardbuttons(row, which, page);
  row->addStretch(1);
  into->addLayout(row);
  return row;
}

ReportView* AnalysisForm::addmainreport(QBoxLayout* into, const char* name)
{
  auto* view = named(new ReportView(Layout1), name);
  into->addWidget(view, 1);
  setmainview(view);
  return view;
}

QTabWidget* AnalysisForm::addtabs(QBoxLayout* into, const char* name)
{
  auto* tabs = named(new QTabWidget(Layout1), name);
  into->addWidget(tabs, 1);
  setpages(tabs);
  return tabs;
}

QComboBox* AnalysisForm::addplotstyle(QBoxLayout* into)
{
  into->addWidget(new QLabel(QStringLiteral("Plot style"), Layout1));
  auto* combo = named(new QComboBox(Layout1), "plotCombo");
  combo->addItems({QStringLiteral("Line"), QStringLiteral("Bars"), QStringLiteral("Points")});
  into->addWidget(combo);
  return combo;
}

GraphView* AnalysisForm::addgraphpage(QTabWidget* tabs, const QString& caption, const char* name, QSize minimum,
                                      QLayout* side)
{
  auto* page = new QWidget(tabs);
  auto* row = new QHBoxLayout(page);
  auto* view = named(new GraphView(page), name);
  view->setMinimumSize(minimum);
  row->addWidget(view, 1);
  row->addLayout(side);
  tabs->addTab(page, caption);
  watchgraph(view);
  return view;
}

QVBoxLayout* AnalysisForm::keepwidth(QVBoxLayout* side, const std::function<void()>& widest, const std::function<void()>& empty)
{
  auto* panel = new QWidget;
  side->setContentsMargins(0, 0, 0, 0);
  panel->setLayout(side);
  widest();
  panel->setFixedWidth(panel->sizeHint().width());
  empty();
  auto* row = new QVBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(panel);
  return row;
}

TaskRunner* AnalysisForm::taskrunner()
{
  if (!tasks) {
    tasks = new TaskRunner(this);
    // Escape stops a running task as Cancel does; the key is the window's own otherwise.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setEnabled(false);
    connect(escape, &QShortcut::activated, this, &AnalysisForm::canceltask);
    connect(tasks, &TaskRunner::started, escape, [escape] { escape->setEnabled(true); });
    connect(tasks, &TaskRunner::finished, escape, [escape] { escape->setEnabled(false); });
    connect(tasks, &TaskRunner::started, this, [this] {
      ledger->locksettings();
      // A "Cancelled" left by an earlier stop belongs to that run, not to this one.
      resumereports();
    });
    // The results come with the settings and the record they were computed from.
    connect(tasks, &TaskRunner::publishing, this, [this] {
      nothingwasshown = false;
      ledger->unlocksettings(true);
    });
    connect(tasks, &TaskRunner::finished, this, [this] {
      setBusy(false);
      if (!tasks->shown() || nothingwasshown) {
        ledger->unlocksettings(false, tasks->stopped() || othertask);
        if (stagedtask) revertstaged();
      } else {
        // As the publisher left them (it may set a count back).
        if (!othertask) settingsshown();
        else ledger->noteshown(true);
        if (stagedtask) commitstaged();
      }
      ledger->resultschanged = false;
      // What a report said before a run that did not replace it after all.
      for (const Stopped& r : replacedreports)
        if (r.view && r.view->awaitsresults()) {
          const QScopedValueRollback<bool> own(ledger->kitwrites, true);
          r.view->setReport(r.placeholder);
        }
      replacedreports.clear();
      ledger->settlemarks(!tasks->shown() || nothingwasshown);
      nothingwasshown = false;
      othertask = false;
      stagedtask = false;
      settlereports(tasks->stopped() ? QStringLiteral("Cancelled") : QString());
      ledger->snapshotsettings();
    });
  }
  return tasks;
}

bool AnalysisForm::runtask(TaskRunner::Work work)
{
  // The reports named for this run, whether it starts or not.
  std::vector<QPointer<ReportView>> replaced = std::move(replacing);
  replacing.clear();
  if (computing()) return false;
  TaskRunner* runner = taskrunner();
  if (runner->busy()) return false;
  setBusy(true);
  // A record held just before goes with the task: it is the window's when the task shows results.
  stagedtask = arrstaged || columnsstaged;
  // A one-report window's run replaces its report, unless it copies or draws only.
  if (auto* report = qobject_cast<ReportView*>(mainview); report && replaced.empty() && !othertask) replaced.emplace_back(report);
  if (!runner->start(std::move(work))) {
    stagedtask = false;
    setBusy(false);
    return false;
  }
  for (const QPointer<ReportView>& view : replaced)
    if (view && !view->awaitsresults()) {
      replacedreports.push_back({view, view->report()});
      view->setReport(QStringLiteral("Computing ..."));
    }
  // What stays on screen meanwhile belongs to the run before.
  if (!othertask) ledger->markresults(true);
  return true;
}

void AnalysisForm::computingin(const std::vector<ReportView*>& views)
{
  replacing.assign(views.begin(), views.end());
}

bool AnalysisForm::drawintask(GraphView* view, std::function<void(grcontextP)> build)
{
  return drawintask(view, view->prepare(), std::move(build));
}

bool AnalysisForm::drawintask(GraphView* view, const PreparedGraph& plot, std::function<void(grcontextP)> build)
{
  QPointer<GraphView> target(view);
  // A graph drawn again on an option: the results stay those of the settings they were made with.
  othertask = true;
  const bool started = runtask([target, plot, build](TaskContext& context) -> TaskRunner::Publisher {
    if (!context.step(0, 2)) return {};
    build(plot.graph());
    if (!context.step(1, 2)) return {};
    plot.draw();
    if (!context.step(2, 2)) return {};
    return [target, plot] {
      if (target) target->take(plot);
    };
  });
  if (!started) othertask = false;
  // The graph shown is drawn with the option before.
  else if (target && !outofdate(target))
    ledger->markstale(target);
  return started;
}

bool AnalysisForm::atonceorintask(bool atonce,
                                  std::function<TaskRunner::Publisher(const std::function<bool(double)>& keepgoing)> work)
{
  if (!atonce) return runtask([work](TaskContext& context) { return work(context.keepgoing()); });
  if (busy()) return false;
  if (const TaskRunner::Publisher show = work([](double) { return true; })) {
    show();
    settingsshown();
  }
  return true;
}

void AnalysisForm::holdcolumns(TcolumnsP fresh)
{
  if (fresh == columns) return;
  if (tasks && tasks->busy()) {
    // Inside a task's publication: the record is the window's at once.
    freecolumnslater(columns);
    columns = fresh;
    return;
  }
  // One held before without a task became the window's.
  if (columnsstaged) freecolumns(columnsbefore);
  columnsbefore = columns;
  columnsstaged = true;
  columns = fresh;
}

void AnalysisForm::holdarray(TmyarrayP fresh)
{
  if (fresh == arr) return;
  if (tasks && tasks->busy()) {
    freearraylater(arr);
    arr = fresh;
    return;
  }
  if (arrstaged) freearray(arrbefore);
  arrbefore = arr;
  arrstaged = true;
  arr = fresh;
}

void AnalysisForm::commitstaged()
{
  if (arrstaged) freearraylater(arrbefore);
  if (columnsstaged) freecolumnslater(columnsbefore);
  arrbefore = nullptr;
  columnsbefore = nullptr;
  arrstaged = columnsstaged = stagedtask = false;
}

void AnalysisForm::revertstaged()
{
  // A window that held no record before keeps the one of its stopped first run: it shows nothing
  // of it, and its options and Recompute then work on the selection it was opened with.
  if (arrstaged && arrbefore) {
    freearray(arr);
    arr = arrbefore;
  }
  if (columnsstaged && columnsbefore) {
    freecolumns(columns);
    columns = columnsbefore;
  }
  arrbefore = nullptr;
  columnsbefore = nullptr;
  arrstaged = columnsstaged = stagedtask = false;
}

bool AnalysisForm::readonecolumn(std::vector<double>& x, bool span, QString* name)
{
  TcolumnsP columns = nullptr;
  if (!mainForm || !mainForm->getcolumns(columns)) return false;
  return onecolumn(columns, x, span, name);
}

bool AnalysisForm::runonselection(
    std::function<TaskRunner::Publisher(const std::shared_ptr<SelectedArray>& read, TaskContext& context)> work,
    std::function<bool()> hasresults)
{
  if (!mainForm) return false;
  const std::shared_ptr<const DataSheet> sheet = mainForm->sheetcopy();
  const SheetSelection selection = mainForm->selection();
  const bool opening = !isVisible();
  show();
  const bool started = runtask([sheet, selection, work = std::move(work)](TaskContext& context) -> TaskRunner::Publisher {
    const auto read = std::make_shared<SelectedArray>();
    if (!read->read(*sheet, selection)) return {};
    return work(read, context);
  });
  if (!started) {
    if (opening) hide();
  } else if (opening) {
    hidewhenrefused(std::move(hasresults));
  }
  return started;
}

void AnalysisForm::hidewhenrefused(std::function<bool()> hasresults)
{
  connect(
      taskrunner(), &TaskRunner::finished, this,
      [this, hasresults = std::move(hasresults)] {
        if (!hasresults() && !taskrunner()->shown() && !taskrunner()->stopped()) hide();
      },
      Qt::SingleShotConnection);
}

bool AnalysisForm::readintask(const SheetSelection& selection)
{
  const long long rows = static_cast<long long>(selection.bottom) - selection.top + 1;
  const long long cols = static_cast<long long>(selection.right) - selection.left + 1;
  return rows * cols > 100000;
}

bool AnalysisForm::readonecolumn(const DataSheet& sheet, const SheetSelection& selection, std::vector<double>& x,
                                 bool span, QString* name)
{
  TcolumnsP columns = nullptr;
  if (!getcolumns(sheet, selection, columns)) return false;
  return onecolumn(columns, x, span, name);
}

bool AnalysisForm::onecolumn(TcolumnsP& columns, std::vector<double>& x, bool span, QString* name)
{
  bool ok = false;
  if (columns->columnlist.size() != 1) {
    dialogs().error(QStringLiteral("One column must be selected"));
  } else if (columns->columnlist[0]->datatype == QLatin1String("String")) {
    dialogs().error(QStringLiteral("Text columns can not be tested"));
  } else {
    const Tcolumn& c = *columns->columnlist[0];
    if (name) *name = c.name;
    x.clear();
    for (int i = 1; i <= c.nall && i < static_cast<int>(c.vec.size()); ++i) {
      const double v = c.vec[static_cast<std::size_t>(i)];
      if (span || !ismissing(v)) x.push_back(v);
    }
    ok = true;
  }
  freecolumns(columns);
  return ok;
}

bool AnalysisForm::readsamples(TcolumnsP& samples)
{
  samples = nullptr;
  if (!mainForm) return false;
  TcolumnsP read = nullptr;
  if (!mainForm->getcolumns(read)) return false;
  // Text columns carry no values to describe or test.
  auto& list = read->columnlist;
  for (auto it = list.begin(); it != list.end();) {
    if ((*it)->datatype == QLatin1String("String")) {
      delete *it;
      it = list.erase(it);
    } else {
      ++it;
    }
  }
  read->numcolumns = static_cast<int>(list.size());
  if (read->numcolumns == 0) {
    freecolumns(read);
    dialogs().error(QStringLiteral("No data selected"));
    return false;
  }
  if (read->numcolumns == 1) {
    mainForm->getgroups_ascolumns(read, samples);
    freecolumns(read);
  } else {
    samples = read;
  }
  return true;
}

bool AnalysisForm::confirmbiggrid(long long rows, long long cols)
{
  if (static_cast<double>(rows) * static_cast<double>(cols) < 1e8) return true;
  return dialogs().confirm(QStringLiteral("The result table will have %1 x %2 cells. Building it may take minutes "
                                          "and much memory. Continue?")
                               .arg(rows)
                               .arg(cols));
}

bool AnalysisForm::fitsinmemory(long long rows, long long cols, double bytes)
{
  const double available = availablememory();
  if (available > 0 && bytes > available) {
    dialogs().error(QStringLiteral("The result table of %1 x %2 cells needs about %3 of memory, more than the %4 "
                                   "this computer has free.")
                        .arg(rows)
                        .arg(cols)
                        .arg(memorytext(bytes), memorytext(available)));
    return false;
  }
  return true;
}

bool AnalysisForm::confirmbiggrid(long long rows, long long cols, double bytes)
{
  return fitsinmemory(rows, cols, bytes) && confirmbiggrid(rows, cols);
}

bool AnalysisForm::outofdate(const QWidget* view) { return SettingsLedger::outofdate(view); }
bool AnalysisForm::settingsofresults() const { return ledger->settingsofresults(); }
void AnalysisForm::restoresettings() { ledger->restoresettings(); }
void AnalysisForm::addsettingbutton(QAbstractButton* button) { SettingsLedger::addsettingbutton(button); }
void AnalysisForm::settingsshown() { ledger->settingsshown(); }
void AnalysisForm::resultsettings(std::initializer_list<QWidget*> controls) { ledger->resultsettings(controls); }

bool AnalysisForm::strtoint(const QString& text, int& value)
{
  if (parseinteger(text.toStdString(), value)) return true;
  dialogs().error(QStringLiteral("'%1' is not a valid integer value").arg(text));
  return false;
}

bool AnalysisForm::strtofloat(const QString& text, double& value)
{
  if (parsenumber(text.toStdString(), value)) return true;
  dialogs().error(QStringLiteral("'%1' is not a valid floating point value").arg(text));
  return false;
}

void AnalysisForm::closeEvent(QCloseEvent* event)
{
  // A computation on the UI thread cannot be left.
  if (running || (busyState && !(tasks && tasks->busy()))) {
    event->ignore();
    return;
  }
  if (tasks && tasks->busy()) {
    // A task asked to stop already (Cancel, Exit) closes without a question.
    if (!tasks->cancelling() && !dialogs().confirm(QStringLiteral("Stop the computation?"))) {
      event->ignore();
      return;
    }
    canceltask();
    // Closed at once; freed when the task has ended, never waited for here.
    setAttribute(Qt::WA_DeleteOnClose, false);
    connect(tasks, &TaskRunner::finished, this, &QObject::deleteLater, Qt::UniqueConnection);
  }
  event->accept();
  unregisterform(this);
}
