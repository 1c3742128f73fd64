#include "widgets/ReportView.h"

#include <QEvent>

#include "workbench/reportdocument.h"
#include "workbench/reportmarkup.h"

ReportView::ReportView(QWidget* parent) : QTextBrowser(parent)
{
  setOpenExternalLinks(true);
  setReadOnly(true);
  // A report line is a row of columns: wrapping it would break them, so a wide one scrolls.
  setLineWrapMode(QTextEdit::NoWrap);
}

void ReportView::setReport(const QString& text)
{
  markup = text;
  buildreportdocument(*document(), markup);
}

QString ReportView::plainText() const { return stripmarkup(markup); }

bool ReportView::awaitsresults() const
{
  return markup == QLatin1String("Computing ...") || markup == QLatin1String("Processing ...");
}

void ReportView::changeEvent(QEvent* event)
{
  QTextBrowser::changeEvent(event);
  // The columns follow the font: its width scales them and the texts before them move them.
  if (event->type() == QEvent::FontChange) layoutreportindents(*document());
}
