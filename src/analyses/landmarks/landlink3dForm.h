#pragma once
// "Edit landmark lines/polygons": one panel per link with its landmark numbers; closing the
// window, by its button or its close box, writes the links back for every landmark view.

#include <vector>

#include "analyses/landmarks/landlink3d.h"
#include "widgets/AnalysisForm.h"

class QComboBox;
class QLabel;
class QListWidget;
class QScrollArea;
class QVBoxLayout;

class Tlandlink3dForm : public AnalysisForm {
  Q_OBJECT
public:
  // One link: the numbers in its list, each item's tag (Qt::UserRole) being the number.
  class Tcpanel : public QWidget {
  public:
    explicit Tcpanel(QWidget* parent);
    QLabel* addpointLabel = nullptr;
    QComboBox* addpointCombo = nullptr;
    QPushButton* deletebutton = nullptr;
    QListWidget* listeditor = nullptr;
    int index = 0;
    std::vector<int> numbers() const;
    void additem(int number);
  };

  explicit Tlandlink3dForm(QWidget* owner);

  // The menu commands: dims 2 or 3 decides how many landmarks the selection holds.
  void execute(int dims);
  Tcpanel* addpanel();
  void addpointComboChange(Tcpanel* panel, int position);
  void deleteButtonClick(Tcpanel* panel);
  void addButtonClick() { addpanel(); }

  int d = 2;
  int N = 0;
  int k = 0; // landmarks offered by the combos
  std::vector<Tcpanel*> cpanels;
  QScrollArea* ScrollBox1 = nullptr;
  QPushButton* addButton = nullptr;

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  QWidget* panelhost = nullptr;
  QVBoxLayout* panellayout = nullptr;
};
