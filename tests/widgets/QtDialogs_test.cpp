// The program's dialogs show their texts as plain text: a message that quotes a cell holding
// "<b>grp</b>" shows those characters, not a bold word.
#include <gtest/gtest.h>

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "widgets/QtDialogs.h"

namespace {

// Runs `open` (which shows a modal dialog) and reads the dialog it shows, then closes it.
template <class Read>
void whileshown(const std::function<void()>& open, Read read)
{
  bool seen = false;
  QTimer timer;
  timer.setInterval(10);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || seen) return;
    seen = true;
    read(modal);
    if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
  });
  timer.start();
  open();
  EXPECT_TRUE(seen);
}

TEST(QtDialogs, ShowQuotedTextsAsTyped)
{
  QtDialogs dialogs;
  const QString text = QStringLiteral("Invalid value \"<b>grp</b>\" in row 1 column <i>x</i>");
  const struct {
    std::function<void()> open;
    QMessageBox::StandardButton preset;   // the button Enter presses
  } cases[] = {
      {[&] { dialogs.error(text); }, QMessageBox::Ok},
      {[&] { dialogs.warning(text); }, QMessageBox::Ok},
      {[&] { dialogs.information(text); }, QMessageBox::Ok},
      {[&] { dialogs.confirm(text); }, QMessageBox::Yes},
      {[&] { dialogs.confirm(text, Dialogs::Answer::No); }, QMessageBox::No},
      {[&] { dialogs.askYesNoCancel(text, Dialogs::Answer::No); }, QMessageBox::No},
  };
  for (const auto& c : cases)
    whileshown(c.open, [&](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      ASSERT_TRUE(box);
      EXPECT_EQ(box->textFormat(), Qt::PlainText);
      EXPECT_EQ(box->text(), text);
      EXPECT_EQ(static_cast<QAbstractButton*>(box->defaultButton()), box->button(c.preset));
    });
  whileshown([&] { dialogs.input(QStringLiteral("Fill"), text, QStringLiteral("1")); },
             [&](QWidget* w) {
               auto* input = qobject_cast<QInputDialog*>(w);
               ASSERT_TRUE(input);
               auto* label = input->findChild<QLabel*>();
               ASSERT_TRUE(label);
               EXPECT_EQ(label->textFormat(), Qt::PlainText);
               EXPECT_EQ(label->text(), text);
             });
}

} // namespace
