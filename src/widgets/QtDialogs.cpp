/*
 * Puts messages, questions, file choices and print jobs to the user in modal Qt dialogs, and turns
 * the results into the types of Dialogs. The message and question boxes all pass through showbox,
 * which sets their title, parent and plain text in one place. Each call blocks until its dialog is
 * closed.
 */
#include "widgets/QtDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include "workbench/printing.h"

namespace {
// Asked anew for each dialog, so that it belongs to the window active at that moment; null when
// the program has no active window, and the dialog then has no parent.
QWidget* dialogParent() { return QApplication::activeWindow(); }

// Messages quote cells, names and file names: their text shows as typed, never as markup.
QMessageBox::StandardButton showbox(QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton preset)
{
  QMessageBox box(icon, QStringLiteral("Qarn"), text, buttons, dialogParent());
  box.setTextFormat(Qt::PlainText);
  box.setDefaultButton(preset);
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

// Anything but Yes and No maps to Cancel.
QMessageBox::StandardButton button(Dialogs::Answer a)
{
  switch (a) {
  case Dialogs::Answer::Yes: return QMessageBox::Yes;
  case Dialogs::Answer::No: return QMessageBox::No;
  default: return QMessageBox::Cancel;
  }
}
} // namespace

void QtDialogs::message(Kind kind, const QString& text)
{
  switch (kind) {
  case Kind::Error: showbox(QMessageBox::Critical, text, QMessageBox::Ok, QMessageBox::Ok); break;
  case Kind::Warning: showbox(QMessageBox::Warning, text, QMessageBox::Ok, QMessageBox::Ok); break;
  case Kind::Information: showbox(QMessageBox::Information, text, QMessageBox::Ok, QMessageBox::Ok); break;
  }
}

// A preset of Cancel has no button here and selects Yes, like any preset but No. Only the Yes
// button gives true.
bool QtDialogs::confirm(const QString& text, Answer preset)
{
  return showbox(QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No,
                 preset == Answer::No ? QMessageBox::No : QMessageBox::Yes) == QMessageBox::Yes;
}

Dialogs::Answer QtDialogs::askYesNoCancel(const QString& text, Answer preset)
{
  switch (showbox(QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, button(preset))) {
  case QMessageBox::Yes: return Answer::Yes;
  case QMessageBox::No: return Answer::No;
  // Closing the box without choosing a button also ends here.
  default: return Answer::Cancel;
  }
}

// An accepted empty text comes back as an empty string, which callers can tell from nullopt for a
// cancelled dialog.
std::optional<QString> QtDialogs::input(const QString& caption, const QString& prompt, const QString& defaultText)
{
  QInputDialog dialog(dialogParent());
  dialog.setWindowTitle(caption);
  dialog.setLabelText(prompt);
  // Looked up after setLabelText, when the label exists; the prompt then shows as typed, as in
  // showbox.
  if (auto* label = dialog.findChild<QLabel*>()) label->setTextFormat(Qt::PlainText);
  dialog.setTextValue(defaultText);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.textValue();
}

// The result is an empty string when the user cancels.
QString QtDialogs::openFileName(const QString& caption, const QString& filter, QString* selectedFilter)
{
  return QFileDialog::getOpenFileName(dialogParent(), caption, QString(), filter, selectedFilter);
}

// The suggested name goes in as the starting path, so the dialog opens with it filled in;
// cancelling gives an empty string.
QString QtDialogs::saveFileName(const QString& caption, const QString& filter, const QString& suggestedName,
                                QString* selectedFilter)
{
  return QFileDialog::getSaveFileName(dialogParent(), caption, suggestedName, filter, selectedFilter);
}

Dialogs::PrintResult QtDialogs::printImage(const QImage& image, const QString& jobName)
{
  QPrinter printer(QPrinter::HighResolution);
  printer.setResolution(1200);
  printer.setDocName(jobName);
  QPrintDialog dialog(&printer, dialogParent());
  if (dialog.exec() != QDialog::Accepted) return PrintResult::Cancelled;
  QPainter painter;
  if (!painter.begin(&printer)) return PrintResult::Failed;
  // The page in the printer's own dots: at 1200 to the inch, a width of 8 inches is 9600.
  const QRect page = painter.viewport();
  painter.drawImage(printplacement(QSizeF(page.size()), image.size()), image);
  // An error during drawing drops the job. The result of end() below catches a job that fails only
  // when it is finished.
  if (printer.printerState() == QPrinter::Error) {
    printer.abort();
    painter.end();
    return PrintResult::Failed;
  }
  return painter.end() ? PrintResult::Printed : PrintResult::Failed;
}
