#pragma once
// The correlation-length window: the mean pair distance and the pair-distance classes of a point
// pattern against 999 random patterns.

#include "analyses/spatial/csrForm.h"

class TcorrlengthForm : public TcsrForm {
  Q_OBJECT
public:
  explicit TcorrlengthForm(QWidget* owner);

protected:
  csr::Statistic statistic(int bins, double rangex, double rangey) const override;
};
