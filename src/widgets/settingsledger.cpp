#include "widgets/settingsledger.h"

#include <QAbstractScrollArea>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMetaMethod>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTextDocument>
#include <algorithm>
#include <memory>
#include <utility>

#include "widgets/GraphView.h"
#include "widgets/ReportView.h"
#include "widgets/ResultGrid.h"
#include "widgets/Viewport3D.h"

namespace {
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
} // namespace

SettingsLedger::SettingsLedger(QWidget* window, std::function<bool()> computing, std::function<bool()> taskbusy,
                               std::function<const QWidget*()> cancel)
    : QObject(window), window(window), computingnow(std::move(computing)), taskbusynow(std::move(taskbusy)),
      cancelbutton(std::move(cancel))
{
}

void SettingsLedger::windowshown()
{
  // Controls made after the constructor (a window's execute adds some) are followed from here.
  tracksettings();
  // Results computed before the window first showed are those of the settings it shows.
  if (std::none_of(shownwith.begin(), shownwith.end(), [](const Setting& s) { return s.value.isValid(); })) resultschanged = true;
  if (!computing() && !taskbusy()) snapshotsettings();
}

void SettingsLedger::markstale(QWidget* view)
{
  new OutOfDateMark(view);
  marksshown = true;
}

std::vector<QWidget*> SettingsLedger::settingwidgets() const
{
  std::vector<QWidget*> found;
  for (QWidget* w : window->findChildren<QWidget*>())
    // Controls of other windows (a graph's preferences, a help window) are theirs.
    if (w->window() == window && w != cancel() && issetting(w)) found.push_back(w);
  return found;
}

void SettingsLedger::tracksettings()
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

void SettingsLedger::queuesnapshot()
{
  // Taken once the change has been handled: a change that starts a task (or is refused and put
  // back) is then not taken as the settings before the run.
  if (snapshotqueued) return;
  snapshotqueued = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        snapshotqueued = false;
        if (!computing() && !taskbusy()) {
          noteshown();
          snapshotsettings();
          // A setting that waits for the next run, changed, leaves results of other settings on
          // screen; typed back to that of the results, it makes them current again.
          settlemarks(true);
        }
      },
      Qt::QueuedConnection);
}

void SettingsLedger::noteshown(bool acted)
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

void SettingsLedger::watchviews()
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
  for (Viewport3D* scene : window->findChildren<Viewport3D*>()) {
    if (scene->window() != window || scene->property(watched).toBool()) continue;
    scene->setProperty(watched, true);
    connect(scene, &Viewport3D::sceneChanged, this, changed);
  }
}

void SettingsLedger::snapshotsettings()
{
  tracksettings();
  idlesettings.clear();
  for (QWidget* w : settingwidgets()) idlesettings.push_back({w, settingof(w)});
}

void SettingsLedger::restoresettings()
{
  if (taskbusy()) restoredduringtask = true;
  std::vector<std::pair<QWidget*, QVariant>> values;
  for (const Setting& s : idlesettings)
    if (s.control) values.emplace_back(s.control.data(), s.value);
  for (const Setting& s : ofresults)
    if (s.control && s.value.isValid()) values.emplace_back(s.control.data(), s.value);
  putback(values);
}

void SettingsLedger::addsettingbutton(QAbstractButton* button) { button->setProperty(settingbutton, true); }

void SettingsLedger::resultsettings(std::initializer_list<QWidget*> controls)
{
  for (QWidget* w : controls) ofresults.push_back({w, QVariant()});
}

void SettingsLedger::locksettings()
{
  tracksettings();
  locks.clear();
  for (QWidget* w : settingwidgets()) {
    locks.push_back({w, settingof(w), !w->testAttribute(Qt::WA_ForceDisabled)});
    w->setEnabled(false);
  }
}

void SettingsLedger::unlocksettings(bool shown, bool stopped)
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

void SettingsLedger::settingsshown()
{
  for (Setting& s : waiting)
    if (s.control) s.value = settingof(s.control);
  for (Setting& s : shownwith)
    if (s.control) s.value = settingof(s.control);
  if (!taskbusy()) settlemarks(false);
}

bool SettingsLedger::settingsofresults() const
{
  const auto differs = [](const Setting& s) { return s.control && s.value.isValid() && settingof(s.control) != s.value; };
  return std::none_of(waiting.begin(), waiting.end(), differs) && std::none_of(shownwith.begin(), shownwith.end(), differs);
}

bool SettingsLedger::outofdate(const QWidget* view)
{
  return view && view->findChild<QLabel*>(QString::fromLatin1(OutOfDateMark::name), Qt::FindDirectChildrenOnly);
}

std::vector<QWidget*> SettingsLedger::resultviews() const
{
  std::vector<QWidget*> views;
  for (QWidget* w : window->findChildren<QWidget*>())
    if (w->window() == window && (qobject_cast<ResultGrid*>(w) || qobject_cast<ReportView*>(w) || qobject_cast<GraphView*>(w)))
      views.push_back(w);
  return views;
}

void SettingsLedger::markresults(bool stale)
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

void SettingsLedger::settlemarks(bool mark)
{
  if (computing() || taskbusy()) return;
  if (!settingsofresults()) {
    if (mark) markresults(true);
    return;
  }
  markresults(false);
}
