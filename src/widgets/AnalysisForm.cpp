#include "widgets/AnalysisForm.h"

#include <QCloseEvent>

#include "widgets/formregistry.h"

AnalysisForm::AnalysisForm(QWidget* owner) : QWidget(owner, Qt::Window)
{
  setAttribute(Qt::WA_DeleteOnClose);
  registerform(this);
}

void AnalysisForm::closeEvent(QCloseEvent* event)
{
  if (busyState) event->ignore();
  else event->accept();
}
