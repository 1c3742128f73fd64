#include "analyses/landmarks/procrustesForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include <memory>
#include <utility>

#include "widgets/sheethost.h"
#include "workbench/sheetresults.h"
#include "workbench/workbook.h"

TprocrustesForm::TprocrustesForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Procrustes fit"));
  auto* outer = new QVBoxLayout(Layout1);
  auto* dims = new QGroupBox(QStringLiteral("Dimensionality"), Layout1);
  auto* dl = new QHBoxLayout(dims);
  Radio2D = new QRadioButton(QStringLiteral("2D"), dims);
  Radio2D->setObjectName(QStringLiteral("Radio2D"));
  Radio3D = new QRadioButton(QStringLiteral("3D"), dims);
  Radio3D->setObjectName(QStringLiteral("Radio3D"));
  Radio2D->setChecked(true);
  dl->addWidget(Radio2D);
  dl->addWidget(Radio3D);
  outer->addWidget(dims);
  auto check = [&](const char* name, const char* caption, bool on) {
    auto* c = new QCheckBox(QString::fromLatin1(caption), Layout1);
    c->setObjectName(QString::fromLatin1(name));
    c->setChecked(on);
    outer->addWidget(c);
    return c;
  };
  majorCheck = check("majorCheck", "Rotate to major axis", true);
  rescaleCheck = check("rescaleCheck", "Keep size (only translate+rotate)", false);
  addsizeCheck = check("addsizeCheck", "Add size column", false);
  auto* buttons = new QHBoxLayout;
  outer->addLayout(buttons);
  computeButton = new QPushButton(QStringLiteral("OK"), Layout1);
  computeButton->setObjectName(QStringLiteral("computeButton"));
  buttons->addWidget(computeButton);
  addstandardbuttons(buttons, CloseBtn);
  addbusyindicator(buttons, QStringLiteral("ProgressBar1"));
  addstartbutton(computeButton);
  addstartbutton(closeButton);
  connect(computeButton, &QPushButton::clicked, this, &TprocrustesForm::computeButtonClick);
  // The window closes once a run in the task has written its results (or refused), as OK does.
  connect(taskrunner(), &TaskRunner::finished, this, [this] {
    if (std::exchange(ended, false)) close();
  });
}

void TprocrustesForm::execute()
{
  if (computing()) return;
  TmyarrayP fresh = nullptr;
  if (!mainForm || !mainForm->getarray(fresh, false)) return;
  holdarray(fresh);
  show();
}

void TprocrustesForm::computeButtonClick()
{
  if (computing()) return;
  Workbook* book = activeworkbook();
  if (!arr || !mainForm || !book) {
    close();
    return;
  }
  procrustes::Options o;
  o.dims = Radio3D->isChecked() ? 3 : 2;
  o.major = majorCheck->isChecked();
  o.rescale = rescaleCheck->isChecked();
  o.addsize = addsizeCheck->isChecked();
  // Some three microseconds a value: a few thousand values are fitted and written at once.
  const bool atonce = static_cast<double>(arr->numrows) * arr->numcolumns <= 5000;
  auto sel = std::make_shared<const Tmyarray>(*arr);
  // The results go into a copy of the sheet's cells as they are now; the copy takes the sheet's
  // place when the sheet is still the same.
  auto base = std::make_shared<const SheetGrid>(book->sheet.grid());
  QPointer<TprocrustesForm> self(this);
  const bool started = atonceorintask(atonce, [=](const procrustes::Keepgoing& keepgoing) -> TaskRunner::Publisher {
    bool stopped = false;
    const auto part = [&](double from, double to) {
      return procrustes::Keepgoing([&, from, to](double f) {
        if (keepgoing(from + (to - from) * f)) return true;
        stopped = true;
        return false;
      });
    };
    // A refusal has said why; the window then closes as after results.
    const auto refused = [self] {
      if (!self) return;
      self->nothingshown();
      self->ended = true;
    };
    auto fitted = std::make_shared<TarrayDD>();
    auto S = std::make_shared<TarrayD>();
    auto cells = std::make_shared<SheetGrid>();
    {
      // Made before the fit, so that its library messages come once each.
      SheetResults results(*base);
      if (!procrustes::fit(*sel, o, *fitted, *S, part(0, 0.7))) return stopped ? TaskRunner::Publisher() : refused;
      if (!procrustes::putresults(results, *sel, o, *fitted, *S, part(0.7, 1))) return stopped ? TaskRunner::Publisher() : refused;
      if (!results.finish()) return refused;
      *cells = std::move(results.grid());
    }
    return [=] {
      if (Workbook* now = activeworkbook()) {
        if (now->sheet.grid().samecells(*base)) {
          now->undostore.commit(std::move(*cells), true);
        } else {
          // The sheet was changed while the fit ran: the results go into it as it is now.
          SheetResults results(*now);
          procrustes::writeback(results, *sel, o, *fitted, *S);
        }
      }
      // Not after a failure: the window then stays, as after one on the UI thread.
      if (self) self->ended = true;
    };
  });
  if (started && atonce) close();
}
