#pragma once
// The controls of a window, read from the window itself, for the tables that run or list every
// option of every window of a menu.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QString>
#include <QWidget>
#include <map>
#include <utility>
#include <vector>

// The controls of window `w` by name: its drop-down lists, lists, radio buttons, check boxes,
// spin boxes and editable fields. Only its own (not those of another window it holds, such as a
// graph's preferences), hidden and disabled ones too (another mode shows them): a caller that
// wants what the user can reach now filters them. An unnamed one is named by its class and its
// place among the unnamed ones of its class, so names stay the same from one run to the next.
// The edit inside a spin box or a drop-down list is theirs.
inline std::vector<std::pair<QString, QWidget*>> windowcontrols(QWidget* w)
{
  std::vector<std::pair<QString, QWidget*>> found;
  std::map<QString, int> unnamed;
  for (QWidget* c : w->findChildren<QWidget*>()) {
    if (c->window() != w) continue;
    const auto* edit = qobject_cast<QLineEdit*>(c);
    const bool control = qobject_cast<QComboBox*>(c) || qobject_cast<QRadioButton*>(c) || qobject_cast<QAbstractSpinBox*>(c) ||
                         qobject_cast<QListWidget*>(c) || qobject_cast<QCheckBox*>(c) ||
                         (edit && !edit->isReadOnly() && !edit->objectName().startsWith(QLatin1String("qt_")) &&
                          !qobject_cast<QAbstractSpinBox*>(edit->parentWidget()) && !qobject_cast<QComboBox*>(edit->parentWidget()));
    if (!control) continue;
    QString name = c->objectName();
    if (name.isEmpty()) {
      const QString cls = QString::fromLatin1(c->metaObject()->className());
      name = cls + QLatin1Char('#') + QString::number(unnamed[cls]++);
    }
    found.emplace_back(name, c);
  }
  return found;
}
