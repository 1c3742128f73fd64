#pragma once
// The "EFA Common Allom. Component" window: the common allometric component of the elliptic
// Fourier coefficients and the residual shape components, with the tables and views of the EFA
// principal components window.

#include "analyses/outlines/efacac.h"
#include "analyses/outlines/efapcaForm.h"

class TefacacForm : public TefapcaForm {
  Q_OBJECT
public:
  explicit TefacacForm(QWidget* owner);

  void fillscoretable() override;
  void filloadtable() override;
  void columnsplot1() override;
  void columnsplot3() override;

protected:
  bool computeresult(const Tmyarray& sel, int bootn, bool& bootreset, const std::function<void(int)>& progress) override;
  void fillcombos() override;
  void fillsummary() override;
};
