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

protected:
  Work computework() override;
  void fillcombos() override;
  bool cacwindow() const override { return true; }
};
