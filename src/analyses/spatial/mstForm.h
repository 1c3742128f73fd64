#pragma once
// The minimal-spanning-tree window: the mean tree-edge length and the edge-length classes of a
// point pattern against 999 random patterns.

#include "analyses/spatial/csrForm.h"

class TmstForm : public TcsrForm {
  Q_OBJECT
public:
  explicit TmstForm(QWidget* owner);

protected:
  csr::Statistic statistic(int bins, double rangex, double rangey) const override;
};
