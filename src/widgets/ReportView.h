#pragma once
// Shows a report written in the report markup; links open in the system's browser. Copy gives
// the plain text of stripmarkup. Texts of the user go into a report through markuptext.

#include <QTextBrowser>

#include "workbench/reportmarkup.h"

class ReportView : public QTextBrowser {
  Q_OBJECT
public:
  explicit ReportView(QWidget* parent = nullptr);

  void setReport(const QString& markup);
  const QString& report() const { return markup; }
  QString plainText() const; // stripmarkup of the report
  // True while the report is the placeholder of a computation under way ("Computing ...").
  bool awaitsresults() const;

protected:
  void changeEvent(QEvent* event) override;

private:
  QString markup;
};
