#pragma once
// The mixed-data dialog: one measure per column type present; the lists of absent types are
// disabled. The numerical library reaches it through its "choose mixed measures" hook.

#include <QDialog>
#include <QStringList>

class QComboBox;
class QPushButton;

class TmixeddistForm : public QDialog {
  Q_OBJECT
public:
  explicit TmixeddistForm(QWidget* owner = nullptr);

  // Counts the entries of each type and disables the lists of the types that do not occur.
  void counttypes(const QStringList& types);

  int numcont = 0;
  int numord = 0;
  int numnom = 0;
  int numbin = 0;

  QComboBox* contCombo;
  QComboBox* ordinalCombo;
  QComboBox* nominalCombo;
  QComboBox* binaryCombo;
  QPushButton* closeButton;

private:
  void FormCreate();
  void closeButtonClick();
};

// Installs the dialog as the numerical library's "choose mixed measures" hook; the program calls
// this once at start-up. The owner the library passes on is the calling window as a QObject*.
void installMixedDistanceDialog();
