/*
 * Runs the reconstruction in one pass: the selection is read, a transfer-function file is chosen
 * and parsed, the two are checked against each other, and the estimates fill the grid. A failure
 * or a cancelled file dialog ends the command before the grid is changed.
 */
#include "analyses/regression/cabreconForm.h"

#include <QBoxLayout>

#include "analyses/regression/cabrecon.h"
#include "widgets/ResultGrid.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"

TcabreconForm::TcabreconForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Reconstruction from CABFAC"));
  auto* outer = new QVBoxLayout(Layout1);
  stringGrid1 = named(new ResultGrid(Layout1), "stringGrid1");
  stringGrid1->setFixed(0, 0);
  stringGrid1->setDefaultColumnWidth(150);
  outer->addWidget(stringGrid1, 1);
  setmainview(stringGrid1);
  addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn);
  resize(360, 420);
}

void TcabreconForm::execute()
{
  if (computing() || !mainForm) return;
  TmyarrayP fresh = nullptr;
  if (!mainForm->getarray(fresh, false)) return;
  // Nothing is kept between commands: the selection is read, used and freed here.
  auto done = [&] { mainForm->freearray(fresh); };
  const QString fname = dialogs().openFileName(QStringLiteral("Open transfer function"), QString());
  if (fname.isEmpty()) return done();
  cabfac::TransferFunction tf;
  QString error;
  if (!cabfac::readtransferfile(fname, tf, error)) {
    dialogs().error(error);
    return done();
  }
  // On a mismatch estimates would return only missing values, so the reason is reported here
  // first.
  error = cabrecon::check(*fresh, tf);
  if (!error.isEmpty()) {
    dialogs().error(error);
    return done();
  }
  QStringList skipped;
  const TarrayD e = cabrecon::estimates(*fresh, tf, skipped);
  cabrecon::fillgrid(stringGrid1->grid(), *fresh, e);
  // The selection is freed only now because fillgrid still reads its row names; skipped holds its
  // own strings for the message below.
  done();
  show();
  const QString note = cabrecon::skippedmessage(skipped);
  if (!note.isEmpty()) dialogs().warning(note);
}
