#pragma once
// The base of the windows that show a 3-D scene: the viewport at the left, a panel of controls at
// the right, Close, Copy and Print below. Copy puts a screenshot of the viewport on the clipboard,
// "Save JPG image" saves one, Print prints the window's layout.

#include "widgets/AnalysisForm.h"
#include "widgets/Viewport3D.h"

class QDial;
class QLabel;
class QSlider;
class QVBoxLayout;

class Scene3DWindow : public AnalysisForm {
  Q_OBJECT
public:
  Scene3DWindow(QWidget* owner, const QString& caption);

  void copyViewport();
  void savejpgButtonClick();

  Viewport3D* Viewport3D1 = nullptr;
  QPushButton* savejpgButton = nullptr;

protected:
  QVBoxLayout* panel() { return panelLayout; }
  // A caption and a control under their names, in the panel.
  QDial* adddial(const char* name, const QString& caption, int value);
  // A track bar with its caption and, when labelname is given, a label showing its value.
  QSlider* addtrack(const char* name, const QString& caption, int min, int max, int value, QLabel** valuelabel = nullptr,
                    const char* labelname = nullptr);
  // Adds "Save JPG image" and the closing stretch to the panel.
  void finishpanel();

private:
  QVBoxLayout* panelLayout = nullptr;
};
