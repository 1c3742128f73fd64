#pragma once
// The two-sample tests window: eight tabs of tests on two columns, or one column split by a
// group column into two groups, computed in a background task that Cancel, Escape and closing
// stop; the tabs and the samples they describe change together when it has finished.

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

  QTabWidget* TabControl1 = nullptr;
  ReportView *t_HTMLText = nullptr, *F_HTMLText = nullptr, *mann_HTMLText = nullptr, *mood_HTMLText = nullptr,
             *ks_HTMLText = nullptr, *ad_HTMLText = nullptr, *es_HTMLText = nullptr, *cvar_HTMLText = nullptr;
  QLineEdit *bootEdit = nullptr, *permEdit = nullptr, *F_permEdit = nullptr, *mann_permEdit = nullptr, *ks_permEdit = nullptr,
            *CV_bootEdit = nullptr;
  QPushButton *computeButton = nullptr, *F_computeButton = nullptr, *mann_computeButton = nullptr, *ks_computeButton = nullptr,
              *cvar_computeButton = nullptr;
  QProgressBar* AniIndicator1 = nullptr;

private:
  // The samples of the reports shown; a task works on its own copy and hands the (sorted)
  // samples back when it publishes.
  std::shared_ptr<const twosample::Samples> samples;
  // The samples the menu command read while no run on them has shown its results (the first run
  // was stopped): any Recompute computes every tab on them.
  std::shared_ptr<const twosample::Samples> unshown;
  bool readcount(QLineEdit* edit, int& value);
  // Runs report builders in the background on a copy of `from` and publishes their texts into
  // the tabs, each builder's text into the report of its tab (its index in TabControl1).
  using Builder = std::function<std::string(twosample::Samples&, const twosample::Keepgoing&)>;
  struct Job {
    int tab;
    Builder build;
  };
  void start(const twosample::Samples& from, std::vector<Job> jobs);
  // Every tab's tests on `from`, with the counts shown; false after a count's message.
  bool startall(const twosample::Samples& from);
  // A tab's Recompute: its own tests on the samples shown, or every tab's on those not shown yet.
  bool recompute(std::vector<Job> jobs);
  ReportView* report(int tab) const;
};
