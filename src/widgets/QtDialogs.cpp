#include "widgets/QtDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include "workbench/printing.h"

namespace {
QWidget* dialogParent() { return QApplication::activeWindow(); }
} // namespace

void QtDialogs::message(Kind kind, const QString& text)
{
  const QString title = QStringLiteral("Qarn");
  switch (kind) {
  case Kind::Error: QMessageBox::critical(dialogParent(), title, text); break;
  case Kind::Warning: QMessageBox::warning(dialogParent(), title, text); break;
  case Kind::Information: QMessageBox::information(dialogParent(), title, text); break;
  }
}

namespace {
QMessageBox::StandardButton button(Dialogs::Answer a)
{
  switch (a) {
  case Dialogs::Answer::Yes: return QMessageBox::Yes;
  case Dialogs::Answer::No: return QMessageBox::No;
  default: return QMessageBox::Cancel;
  }
}
} // namespace

bool QtDialogs::confirm(const QString& text, Answer preset)
{
  return QMessageBox::question(dialogParent(), QStringLiteral("Qarn"), text, QMessageBox::Yes | QMessageBox::No,
                               preset == Answer::No ? QMessageBox::No : QMessageBox::Yes) == QMessageBox::Yes;
}

Dialogs::Answer QtDialogs::askYesNoCancel(const QString& text, Answer preset)
{
  switch (QMessageBox::question(dialogParent(), QStringLiteral("Qarn"), text,
                                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, button(preset))) {
  case QMessageBox::Yes: return Answer::Yes;
  case QMessageBox::No: return Answer::No;
  default: return Answer::Cancel;
  }
}

std::optional<QString> QtDialogs::input(const QString& caption, const QString& prompt, const QString& defaultText)
{
  bool ok = false;
  const QString text = QInputDialog::getText(dialogParent(), caption, prompt, QLineEdit::Normal, defaultText, &ok);
  if (!ok) return std::nullopt;
  return text;
}

QString QtDialogs::openFileName(const QString& caption, const QString& filter, QString* selectedFilter)
{
  return QFileDialog::getOpenFileName(dialogParent(), caption, QString(), filter, selectedFilter);
}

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
  const QRect page = painter.viewport();
  painter.drawImage(printplacement(QSizeF(page.size()), image.size()), image);
  if (printer.printerState() == QPrinter::Error) {
    printer.abort();
    painter.end();
    return PrintResult::Failed;
  }
  return painter.end() ? PrintResult::Printed : PrintResult::Failed;
}
