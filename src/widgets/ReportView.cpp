#include "widgets/ReportView.h"

#include "workbench/reportdocument.h"
#include "workbench/reportmarkup.h"

ReportView::ReportView(QWidget* parent) : QTextBrowser(parent)
{
  setOpenExternalLinks(true);
  setReadOnly(true);
}

void ReportView::setReport(const QString& text)
{
  markup = text;
  buildreportdocument(*document(), markup);
}

QString ReportView::plainText() const { return stripmarkup(markup); }
