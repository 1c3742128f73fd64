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
#include "widgets/Viewport3D.h"
#include "widgets/formregistry.h"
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
constexpr const char* settingbutton = "qarnSettingButton";

// The caption over a result view whose results belong to another run or setting. It takes no
// clicks, and keeps to the top right of the view's visible part.
class OutOfDateMark : public QLabel {
public:
  static constexpr const char* name = "outofdateMark";
  explicit OutOfDateMark(QWidget* view) : QLabel(QStringLiteral("Out of date"), view)
  {
    setObjectName(QString::fromLatin1(name));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setStyleSheet(QStringLiteral("background: rgba(255, 236, 160, 230); color: black; border: 1px solid gray; "
                                 "padding: 1px 4px;"));
    view->installEventFilter(this);
    place();
    show();
    raise();
  }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override
  {
    if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest) place();
    return QLabel::eventFilter(watched, event);
  }

private:
  void place()
  {
    adjustSize();
    auto* view = parentWidget();
    QRect room = view->rect();
    if (auto* area = qobject_cast<QAbstractScrollArea*>(view)) room = area->viewport()->geometry();
    move(std::max(room.left(), room.right() - width() - 2), room.top() + 2);
  }
};

// A control that holds a setting of the window: what its results are computed or drawn with.
bool issetting(const QWidget* w)
{
  if (qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w)) return true;
  // A list's chosen and ticked items (not the list a drop-down list shows).
  if (qobject_cast<const QListView*>(w)) {
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
      if (qobject_cast<const QComboBox*>(p)) return false;
    return true;
  }
  if (const auto* b = qobject_cast<const QAbstractButton*>(w)) return b->isCheckable() || b->property(settingbutton).toBool();
  if (const auto* e = qobject_cast<const QLineEdit*>(w)) {
    // The edit inside a spin box or an editable list belongs to that control.
    const QWidget* p = e->parentWidget();
    return !e->isReadOnly() && !qobject_cast<const QAbstractSpinBox*>(p) && !qobject_cast<const QComboBox*>(p);
  }
  return qobject_cast<const QAbstractSlider*>(w) && !qobject_cast<const QScrollBar*>(w);
}
// QObject::isSignalConnected is protected; a pointer to it, named through a class of our own,
// asks any object.
struct SignalPeek : QObject {
  static constexpr bool (QObject::*connected)(const QMetaMethod&) const = &SignalPeek::isSignalConnected;
};
template <class Signal>
bool heard(const QObject* o, Signal signal)
{
  return (o->*SignalPeek::connected)(QMetaMethod::fromSignal(signal));
}
// A setting the window acts on as soon as it changes (it redraws or runs): one of the control's
// change signals has a receiver besides the kit. Any other setting control waits for the next run
// ("Recompute", a count typed before "Compute"): its value is a setting of the results only once
// a run on it has shown them. A list counts as acted on, its view being a receiver itself.
bool actsatonce(const QWidget* w)
{
  if (qobject_cast<const QListView*>(w)) return true;
  if (const auto* c = qobject_cast<const QComboBox*>(w))
    return heard(c, &QComboBox::currentIndexChanged) || heard(c, &QComboBox::currentTextChanged) ||
           heard(c, &QComboBox::activated) || heard(c, &QComboBox::textActivated) || heard(c, &QComboBox::editTextChanged);
  if (const auto* b = qobject_cast<const QAbstractButton*>(w)) {
    if (!b->isCheckable()) return true; // a button that loads settings
    auto buttonheard = [](const QAbstractButton* x) {
      if (heard(x, &QAbstractButton::toggled) || heard(x, &QAbstractButton::clicked) || heard(x, &QAbstractButton::pressed) ||
          heard(x, &QAbstractButton::released))
        return true;
      if (const auto* box = qobject_cast<const QCheckBox*>(x))
        if (heard(box, &QCheckBox::stateChanged)) return true;
      const QButtonGroup* g = x->group();
      return g && (heard(g, &QButtonGroup::buttonClicked) || heard(g, &QButtonGroup::buttonToggled) ||
                   heard(g, &QButtonGroup::idClicked) || heard(g, &QButtonGroup::idToggled) ||
                   heard(g, &QButtonGroup::buttonPressed) || heard(g, &QButtonGroup::buttonReleased));
    };
    if (buttonheard(b)) return true;
    // Ticking one radio button unticks another: a handler on any of its group acts on it.
    if (b->autoExclusive() && b->parentWidget())
      for (const QAbstractButton* other : b->parentWidget()->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
        if (other != b && other->autoExclusive() && buttonheard(other)) return true;
    return false;
  }
  if (const auto* e = qobject_cast<const QLineEdit*>(w))
    return heard(e, &QLineEdit::textChanged) || heard(e, &QLineEdit::textEdited) || heard(e, &QLineEdit::editingFinished) ||
           heard(e, &QLineEdit::returnPressed);
  if (const auto* sp = qobject_cast<const QSpinBox*>(w))
    return heard(sp, &QSpinBox::valueChanged) || heard(sp, &QSpinBox::textChanged) || heard(sp, &QSpinBox::editingFinished);
  if (const auto* d = qobject_cast<const QDoubleSpinBox*>(w))
    return heard(d, &QDoubleSpinBox::valueChanged) || heard(d, &QDoubleSpinBox::textChanged) ||
           heard(d, &QDoubleSpinBox::editingFinished);
  if (const auto* a = qobject_cast<const QAbstractSlider*>(w))
    return heard(a, &QAbstractSlider::valueChanged) || heard(a, &QAbstractSlider::sliderMoved) ||
           heard(a, &QAbstractSlider::sliderReleased) || heard(a, &QAbstractSlider::actionTriggered);
  return true;
}

// A list's setting: its current row, its selected rows and the check state of each row, as
// "current;selected rows;check states".
QString listsetting(const QListView* v)
{
  const QAbstractItemModel* m = v->model();
  if (!m) return {};
  const QItemSelectionModel* chosen = v->selectionModel();
  QStringList selected, checks;
  for (int r = 0; r < m->rowCount(v->rootIndex()); ++r) {
    const QModelIndex at = m->index(r, v->modelColumn(), v->rootIndex());
    if (chosen && chosen->isSelected(at)) selected << QString::number(r);
    const QVariant check = at.data(Qt::CheckStateRole);
    checks << (check.isValid() ? QString::number(check.toInt()) : QString());
  }
  return QString::number(v->currentIndex().row()) + QLatin1Char(';') + selected.join(QLatin1Char(',')) + QLatin1Char(';') +
         checks.join(QLatin1Char(','));
}
void setlistsetting(QListView* v, const QString& setting)
{
  QAbstractItemModel* m = v->model();
  QItemSelectionModel* chosen = v->selectionModel();
  const QStringList parts = setting.split(QLatin1Char(';'));
  if (!m || !chosen || parts.size() != 3) return;
  const int rows = m->rowCount(v->rootIndex());
  auto at = [&](int r) { return m->index(r, v->modelColumn(), v->rootIndex()); };
  const QStringList checks = parts[2].split(QLatin1Char(','));
  for (int r = 0; r < rows && r < checks.size(); ++r)
    if (!checks[r].isEmpty() && at(r).data(Qt::CheckStateRole).toInt() != checks[r].toInt())
      m->setData(at(r), checks[r].toInt(), Qt::CheckStateRole);
  const int current = parts[0].toInt();
  chosen->setCurrentIndex(current >= 0 && current < rows ? at(current) : QModelIndex(), QItemSelectionModel::NoUpdate);
  QItemSelection selection;
  for (const QString& r : parts[1].split(QLatin1Char(','), Qt::SkipEmptyParts))
    if (r.toInt() < rows) selection.select(at(r.toInt()), at(r.toInt()));
  chosen->select(selection, QItemSelectionModel::ClearAndSelect);
}

// The setting a control shows, and the control set to one.
QVariant settingof(const QWidget* w)
{
  if (const auto* v = qobject_cast<const QListView*>(w)) return listsetting(v);
  if (const auto* c = qobject_cast<const QComboBox*>(w))
    return c->isEditable() ? QVariant(QStringList{QString::number(c->currentIndex()), c->currentText()}) : QVariant(c->currentIndex());
  if (const auto* b = qobject_cast<const QAbstractButton*>(w)) return b->isChecked();
  if (const auto* s = qobject_cast<const QSpinBox*>(w)) return s->value();
  if (const auto* d = qobject_cast<const QDoubleSpinBox*>(w)) return d->value();
  if (const auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
  if (const auto* a = qobject_cast<const QAbstractSlider*>(w)) return a->value();
  return {};
}
void setsetting(QWidget* w, const QVariant& v)
{
  if (!v.isValid() || settingof(w) == v) return;
  if (auto* l = qobject_cast<QListView*>(w)) {
    setlistsetting(l, v.toString());
  } else if (auto* c = qobject_cast<QComboBox*>(w)) {
    if (v.typeId() == QMetaType::QStringList) {
      c->setCurrentIndex(v.toStringList().value(0).toInt());
      c->setEditText(v.toStringList().value(1));
    } else {
      c->setCurrentIndex(v.toInt());
    }
  } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
    b->setChecked(v.toBool());
  } else if (auto* s = qobject_cast<QSpinBox*>(w)) {
    s->setValue(v.toInt());
  } else if (auto* d = qobject_cast<QDoubleSpinBox*>(w)) {
    d->setValue(v.toDouble());
  } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
    e->setText(v.toString());
    e->setCursorPosition(0);
  } else if (auto* a = qobject_cast<QAbstractSlider*>(w)) {
    a->setValue(v.toInt());
  }
}
// Puts controls back to settings, signals blocked; ticked ones first, since ticking a radio
// button unticks the others of its group.
void putback(const std::vector<std::pair<QWidget*, QVariant>>& values)
{
  std::vector<std::unique_ptr<QSignalBlocker>> blocks;
  for (const auto& [w, v] : values) blocks.push_back(std::make_unique<QSignalBlocker>(w));
  for (bool ticked : {true, false})
    for (const auto& [w, v] : values)
      if (v.typeId() != QMetaType::Bool || v.toBool() == ticked) setsetting(w, v);
}

// "9.6 GB", "750 MB".
QString memorytext(double bytes)
{
  if (bytes >= 1e9) return QString::number(bytes / 1e9, 'f', 1) + QStringLiteral(" GB");
  return QString::number(std::max(1.0, std::round(bytes / 1e6)), 'f', 0) + QStringLiteral(" MB");
}
} // namespace

AnalysisForm::AnalysisForm(QWidget* owner) : QWidget(owner, Qt::Window)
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
  // Controls made after the constructor (a window's execute adds some) are followed from here.
  tracksettings();
  // Results computed before the window first showed are those of the settings it shows.
  if (std::none_of(shownwith.begin(), shownwith.end(), [](const Setting& s) { return s.value.isValid(); })) resultschanged = true;
  if (!computing() && !(tasks && tasks->busy())) snapshotsettings();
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
    noteshown();
    snapshotsettings();
  }
  settlemarks(false);
}

void AnalysisForm::settlereports(const QString& text)
{
  const QScopedValueRollback<bool> own(kitwrites, true);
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
  const QScopedValueRollback<bool> own(kitwrites, true);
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
      locksettings();
      // A "Cancelled" left by an earlier stop belongs to that run, not to this one.
      resumereports();
    });
    // The results come with the settings and the record they were computed from.
    connect(tasks, &TaskRunner::publishing, this, [this] {
      nothingwasshown = false;
      unlocksettings(true);
    });
    connect(tasks, &TaskRunner::finished, this, [this] {
      setBusy(false);
      if (!tasks->shown() || nothingwasshown) {
        unlocksettings(false, tasks->stopped() || othertask);
        if (stagedtask) revertstaged();
      } else {
        // As the publisher left them (it may set a count back).
        if (!othertask) settingsshown();
        else noteshown(true);
        if (stagedtask) commitstaged();
      }
      resultschanged = false;
      // What a report said before a run that did not replace it after all.
      for (const Stopped& r : replacedreports)
        if (r.view && r.view->awaitsresults()) {
          const QScopedValueRollback<bool> own(kitwrites, true);
          r.view->setReport(r.placeholder);
        }
      replacedreports.clear();
      settlemarks(!tasks->shown() || nothingwasshown);
      nothingwasshown = false;
      othertask = false;
      stagedtask = false;
      settlereports(tasks->stopped() ? QStringLiteral("Cancelled") : QString());
      snapshotsettings();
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
  if (!othertask) markresults(true);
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
  else if (target && !outofdate(target)) {
    new OutOfDateMark(target);
    marksshown = true;
  }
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

std::vector<QWidget*> AnalysisForm::settingwidgets() const
{
  std::vector<QWidget*> found;
  for (QWidget* w : findChildren<QWidget*>())
    // Controls of other windows (a graph's preferences, a help window) are theirs.
    if (w->window() == this && w != cancelButton && issetting(w)) found.push_back(w);
  return found;
}

void AnalysisForm::tracksettings()
{
  static const char* const tracked = "qarnTrackedSetting";
  std::vector<QWidget*> fresh;
  for (QWidget* w : settingwidgets())
    if (!w->property(tracked).toBool()) fresh.push_back(w);
  // Judged before the kit listens to any of them (a radio button is judged by its group too).
  for (QWidget* w : fresh)
    if (!actsatonce(w)) waiting.push_back({w, QVariant()});
  for (QWidget* w : fresh) shownwith.push_back({w, QVariant()});
  watchviews();
  for (QWidget* w : fresh) {
    w->setProperty(tracked, true);
    const auto changed = [this] { queuesnapshot(); };
    if (auto* l = qobject_cast<QListView*>(w)) {
      if (QItemSelectionModel* chosen = l->selectionModel()) {
        connect(chosen, &QItemSelectionModel::selectionChanged, this, changed);
        connect(chosen, &QItemSelectionModel::currentChanged, this, changed);
      }
      if (QAbstractItemModel* m = l->model()) connect(m, &QAbstractItemModel::dataChanged, this, changed);
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
      connect(c, &QComboBox::currentIndexChanged, this, changed);
      connect(c, &QComboBox::editTextChanged, this, changed);
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
      connect(b, &QAbstractButton::toggled, this, changed);
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
      connect(e, &QLineEdit::textChanged, this, changed);
    } else if (auto* sp = qobject_cast<QSpinBox*>(w)) {
      connect(sp, &QSpinBox::valueChanged, this, changed);
    } else if (auto* d = qobject_cast<QDoubleSpinBox*>(w)) {
      connect(d, &QDoubleSpinBox::valueChanged, this, changed);
    } else if (auto* a = qobject_cast<QAbstractSlider*>(w)) {
      connect(a, &QAbstractSlider::valueChanged, this, changed);
    }
  }
}

void AnalysisForm::queuesnapshot()
{
  // Taken once the change has been handled: a change that starts a task (or is refused and put
  // back) is then not taken as the settings before the run.
  if (snapshotqueued) return;
  snapshotqueued = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        snapshotqueued = false;
        if (!computing() && !(tasks && tasks->busy())) {
          noteshown();
          snapshotsettings();
          // A setting that waits for the next run, changed, leaves results of other settings on
          // screen; typed back to that of the results, it makes them current again.
          settlemarks(true);
        }
      },
      Qt::QueuedConnection);
}

void AnalysisForm::noteshown(bool acted)
{
  if (!std::exchange(resultschanged, false) && !acted) return;
  std::vector<const QWidget*> changed;
  for (const Setting& s : idlesettings)
    if (s.control && settingof(s.control) != s.value) changed.push_back(s.control);
  for (Setting& s : shownwith)
    if (s.control && (changed.empty() || !s.value.isValid() ||
                      std::find(changed.begin(), changed.end(), s.control.data()) != changed.end()))
      s.value = settingof(s.control);
}

void AnalysisForm::watchviews()
{
  static const char* const watched = "qarnWatchedView";
  // Taken once the command that changed them is done, as a change of settings is.
  const auto changed = [this] {
    if (kitwrites) return;
    resultschanged = true;
    queuesnapshot();
  };
  for (QWidget* view : resultviews()) {
    if (view->property(watched).toBool()) continue;
    view->setProperty(watched, true);
    if (auto* grid = qobject_cast<ResultGrid*>(view)) {
      QAbstractItemModel* m = &grid->grid();
      connect(m, &QAbstractItemModel::dataChanged, this, changed);
      connect(m, &QAbstractItemModel::modelReset, this, changed);
      connect(m, &QAbstractItemModel::layoutChanged, this, changed);
      connect(m, &QAbstractItemModel::rowsInserted, this, changed);
      connect(m, &QAbstractItemModel::columnsInserted, this, changed);
    } else if (auto* report = qobject_cast<ReportView*>(view)) {
      connect(report->document(), &QTextDocument::contentsChanged, this, changed);
    } else if (auto* graph = qobject_cast<GraphView*>(view)) {
      connect(graph, &GraphView::contentChanged, this, changed);
    }
  }
  // A 3-D scene carries no mark of its own, but a setting that redraws it has been shown.
  for (Viewport3D* scene : findChildren<Viewport3D*>()) {
    if (scene->window() != this || scene->property(watched).toBool()) continue;
    scene->setProperty(watched, true);
    connect(scene, &Viewport3D::sceneChanged, this, changed);
  }
}

void AnalysisForm::snapshotsettings()
{
  tracksettings();
  idlesettings.clear();
  for (QWidget* w : settingwidgets()) idlesettings.push_back({w, settingof(w)});
}

void AnalysisForm::restoresettings()
{
  if (tasks && tasks->busy()) restoredduringtask = true;
  std::vector<std::pair<QWidget*, QVariant>> values;
  for (const Setting& s : idlesettings)
    if (s.control) values.emplace_back(s.control.data(), s.value);
  for (const Setting& s : ofresults)
    if (s.control && s.value.isValid()) values.emplace_back(s.control.data(), s.value);
  putback(values);
}

void AnalysisForm::addsettingbutton(QAbstractButton* button) { button->setProperty(settingbutton, true); }

void AnalysisForm::resultsettings(std::initializer_list<QWidget*> controls)
{
  for (QWidget* w : controls) ofresults.push_back({w, QVariant()});
}

void AnalysisForm::locksettings()
{
  tracksettings();
  locks.clear();
  for (QWidget* w : settingwidgets()) {
    locks.push_back({w, settingof(w), !w->testAttribute(Qt::WA_ForceDisabled)});
    w->setEnabled(false);
  }
}

void AnalysisForm::unlocksettings(bool shown, bool stopped)
{
  std::vector<std::pair<QWidget*, QVariant>> started;
  for (const Lock& l : locks)
    if (l.control) {
      l.control->setEnabled(l.enabled);
      started.emplace_back(l.control.data(), l.started);
    }
  locks.clear();
  if (shown) {
    for (Setting& s : ofresults)
      for (const auto& [w, v] : started)
        if (w == s.control) s.value = v;
    // The settings the task started with, where the window showed those of the results on
    // screen meanwhile.
    if (restoredduringtask) putback(started);
  } else {
    restoresettings();
    // A run refused or failed on settings that wait for the next run ("Correlation" chosen, then
    // "Recompute"): the results on screen are still those of the settings before, and the
    // controls say so again. After Cancel what the user typed stays for the next try.
    if (!stopped) {
      std::vector<std::pair<QWidget*, QVariant>> values;
      for (const Setting& s : waiting)
        if (s.control && s.value.isValid()) values.emplace_back(s.control.data(), s.value);
      putback(values);
    }
  }
  restoredduringtask = false;
}

void AnalysisForm::settingsshown()
{
  for (Setting& s : waiting)
    if (s.control) s.value = settingof(s.control);
  for (Setting& s : shownwith)
    if (s.control) s.value = settingof(s.control);
  if (!(tasks && tasks->busy())) settlemarks(false);
}

bool AnalysisForm::settingsofresults() const
{
  const auto differs = [](const Setting& s) { return s.control && s.value.isValid() && settingof(s.control) != s.value; };
  return std::none_of(waiting.begin(), waiting.end(), differs) && std::none_of(shownwith.begin(), shownwith.end(), differs);
}

bool AnalysisForm::outofdate(const QWidget* view)
{
  return view && view->findChild<QLabel*>(QString::fromLatin1(OutOfDateMark::name), Qt::FindDirectChildrenOnly);
}

std::vector<QWidget*> AnalysisForm::resultviews() const
{
  std::vector<QWidget*> views;
  for (QWidget* w : findChildren<QWidget*>())
    if (w->window() == this && (qobject_cast<ResultGrid*>(w) || qobject_cast<ReportView*>(w) || qobject_cast<GraphView*>(w)))
      views.push_back(w);
  return views;
}

void AnalysisForm::markresults(bool stale)
{
  if (!stale && !marksshown) return;
  marksshown = stale;
  for (QWidget* view : resultviews()) {
    const auto* report = qobject_cast<ReportView*>(view);
    const bool mark = stale && !(report && report->awaitsresults());
    QLabel* shown = view->findChild<QLabel*>(QString::fromLatin1(OutOfDateMark::name), Qt::FindDirectChildrenOnly);
    if (mark && !shown) new OutOfDateMark(view);
    else if (!mark && shown) delete shown;
  }
}

void AnalysisForm::settlemarks(bool mark)
{
  if (computing() || (tasks && tasks->busy())) return;
  if (!settingsofresults()) {
    if (mark) markresults(true);
    return;
  }
  markresults(false);
}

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
