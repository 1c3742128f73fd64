#pragma once
// The two-sample tests window: eight tabs of tests on two columns, or one column split by a
// group column into two groups. Mood's median test runs at once; the others in a background
// task, while the window shows it is busy and refuses to close.

#include <memory>

#include "analyses/shared/twosample.h"
#include "widgets/AnalysisForm.h"

class QLineEdit;
class QProgressBar;
class QTabWidget;
class ReportView;

class TtwosampleForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TtwosampleForm(QWidget* owner);

  // The menu command: reads the selection, shows the window and starts the full computation.
  void execute();
  void computeButtonClick();
  void F_computeButtonClick();
  void mann_computeButtonClick();
  void ks_computeButtonClick();
  void cvar_computeButtonClick();

  // Blocks until a running computation has published (tests).
  void waitForResults();

  QTabWidget* TabControl1 = nullptr;
  ReportView *t_HTMLText = nullptr, *F_HTMLText = nullptr, *mann_HTMLText = nullptr, *mood_HTMLText = nullptr,
             *ks_HTMLText = nullptr, *ad_HTMLText = nullptr, *es_HTMLText = nullptr, *cvar_HTMLText = nullptr;
  QLineEdit *bootEdit = nullptr, *permEdit = nullptr, *F_permEdit = nullptr, *mann_permEdit = nullptr, *ks_permEdit = nullptr,
            *CV_bootEdit = nullptr;
  QPushButton *computeButton = nullptr, *F_computeButton = nullptr, *mann_computeButton = nullptr, *ks_computeButton = nullptr,
              *cvar_computeButton = nullptr;
  QProgressBar* AniIndicator1 = nullptr;

private:
  // The samples of the last accepted selection; a task works on its own copy and hands the
  // (sorted) samples back when it publishes.
  std::shared_ptr<twosample::Samples> samples;
  bool readcount(QLineEdit* edit, int& value);
  // Runs one or more report builders in the background and publishes their texts into views.
  struct Job {
    ReportView* view;
    std::function<std::string(twosample::Samples&)> build;
  };
  void start(std::vector<Job> jobs);
};
