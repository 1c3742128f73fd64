#pragma once
// The options of the windows of a menu, read from the windows themselves, and the ledger that
// says for each how it is checked against a peer (R, scipy) or why it is not. A window's options
// are the entries of its drop-down lists and lists, its radio buttons, check boxes, spin boxes and
// editable fields: a new one fails the ledger's completeness check until it is run or listed.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QListWidget>
#include <QRegularExpression>
#include <utility>
#include <vector>

#include "mainwindowtest.h"
#include "windowcontrols.h"

// One line of a ledger: the options of the windows of the menu items that match `item` whose
// labels match `pattern` (regular expressions over the item's name and "control = caption",
// anchored), and either the tests that compare them with a peer's stored values (`peer`) or,
// without one, the reason they are not compared.
struct LedgerEntry {
  const char* item;
  const char* pattern;
  const char* peer;     // "binary: Suite.Test", or nullptr
  const char* reason;   // why no peer is compared, or what the peer computes
};

class OptionLedger : public MainWindowTest {
protected:
  // (item, "control = caption") for every option of every window opened by the menu items whose
  // path starts with `menu` (see windowitems); a spin box or an edit is named alone.
  std::vector<std::pair<QString, QString>> optionsof(const char* menu)
  {
    std::vector<std::pair<QString, QString>> found;
    windowitems(menu, [&](const char* item, QWidget* window) {
      for (const QString& o : controlsof(window)) found.emplace_back(QString::fromLatin1(item), o);
    });
    return found;
  }

  // Every option is matched by a line of the ledger and every line matches an option (a line
  // left from a control that is gone fails too). Records how many options are compared with a
  // peer and how many are listed with their reason.
  void checkledger(const char* menu, const std::vector<LedgerEntry>& ledger)
  {
    std::vector<QRegularExpression> items, patterns;
    for (const LedgerEntry& l : ledger) {
      items.emplace_back(QRegularExpression::anchoredPattern(QString::fromUtf8(l.item)));
      patterns.emplace_back(QRegularExpression::anchoredPattern(QString::fromUtf8(l.pattern)));
    }
    std::vector<int> used(ledger.size(), 0);
    QStringList unlisted;
    int peered = 0, listed = 0;
    for (const auto& [item, option] : optionsof(menu)) {
      bool matched = false;
      for (std::size_t i = 0; i < ledger.size() && !matched; ++i)
        if (items[i].match(item).hasMatch() && patterns[i].match(option).hasMatch()) {
          matched = true;
          ++used[i];
          ++(ledger[i].peer ? peered : listed);
        }
      if (!matched) unlisted << item + QStringLiteral(": ") + option;
    }
    QStringList stale;
    for (std::size_t i = 0; i < ledger.size(); ++i)
      if (!used[i]) stale << QString::fromLatin1(ledger[i].item) + QStringLiteral(": ") + QString::fromUtf8(ledger[i].pattern);
    RecordProperty("options_compared_with_a_peer", peered);
    RecordProperty("options_listed_with_a_reason", listed);
    EXPECT_TRUE(unlisted.isEmpty()) << "options neither compared with a peer nor listed:\n  "
                                    << unlisted.join(QStringLiteral("\n  ")).toStdString();
    EXPECT_TRUE(stale.isEmpty()) << "ledger lines that match no option:\n  " << stale.join(QStringLiteral("\n  ")).toStdString();
  }

private:
  // The options of one window (see windowcontrols): each entry of a drop-down list or list, each
  // button with its caption, a spin box or an edit alone.
  static QStringList controlsof(QWidget* w)
  {
    QStringList found;
    for (const auto& [name, c] : windowcontrols(w)) {
      if (auto* combo = qobject_cast<QComboBox*>(c)) {
        for (int i = 0; i < combo->count(); ++i) found << name + QStringLiteral(" = ") + combo->itemText(i);
      } else if (auto* list = qobject_cast<QListWidget*>(c)) {
        for (int i = 0; i < list->count(); ++i) found << name + QStringLiteral(" = ") + list->item(i)->text();
      } else if (auto* button = qobject_cast<QAbstractButton*>(c)) {
        found << name + QStringLiteral(" = ") + button->text();
      } else {
        found << name;
      }
    }
    return found;
  }
};
