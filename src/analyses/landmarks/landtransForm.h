#pragma once
// The "Transform landmarks" window: all selected two-dimensional landmark rows centred on their
// grand mean, turned and mirrored together, and written back in place.

#include "analyses/landmarks/landtrans.h"
#include "widgets/AnalysisForm.h"

class QLineEdit;
class QRadioButton;

class TlandtransForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TlandtransForm(QWidget* owner);

  // The menu command: reads the selection (kept for the OK run) and shows the options.
  void execute();
  void rotEditChange();
  // Transforms, writes back and closes.
  void computeButtonClick();

  double rotval = 0; // the typed angle in degrees
  QRadioButton *rot0Radio = nullptr, *rotm90Radio = nullptr, *rot90Radio = nullptr, *rot180Radio = nullptr,
               *rotarbRadio = nullptr;
  QRadioButton *flipnoneRadio = nullptr, *fliptopRadio = nullptr, *flipleftRadio = nullptr;
  QLineEdit* rotEdit = nullptr;
  QPushButton* computeButton = nullptr;
};
