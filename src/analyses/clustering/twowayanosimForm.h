#pragma once
// The two two-way ANOSIM windows: crossed factors with replication, and without replication
// (one row for every combination of levels). Both report R and p for each factor.

#include "analyses/clustering/anosim.h"
#include "analyses/clustering/distancetestForm.h"

class ReportView;

class TwowayAnosimWindow : public DistanceTestForm {
  Q_OBJECT
public:
  TwowayAnosimWindow(QWidget* owner, const QString& title);

  void execute();
  void compute(TmyarrayP fresh) override;

  ReportView* HTMLText1 = nullptr;

protected:
  // The refusal of the selection's design, or an empty string.
  virtual QString refusal(const Tmyarray& sel) = 0;
  // The whole computation, run in a background task (it uses nothing of the window): the matrices
  // of the levels, then the permutations of both factors, their share of the progress after the
  // distances': R and p of A then B into `out`. False when the design is refused (`message` its
  // text), when the measure failed (it said so itself) or when stopped.
  using Computation = bool (*)(const Tmyarray& sel, anosim::MeasureContext& mc, int P, TaskContext& context,
                               double* out, QString& message);
  virtual Computation computation() const = 0;
  virtual QString heading() const = 0;
};

class TtwowayanosimForm : public TwowayAnosimWindow {
  Q_OBJECT
public:
  explicit TtwowayanosimForm(QWidget* owner);

protected:
  QString refusal(const Tmyarray& sel) override;
  Computation computation() const override { return run; }
  static bool run(const Tmyarray& sel, anosim::MeasureContext& mc, int P, TaskContext& context, double* out,
                  QString& message);
  QString heading() const override { return QStringLiteral("Two-way ANOSIM"); }
};

class TtwowayanosimNorepForm : public TwowayAnosimWindow {
  Q_OBJECT
public:
  explicit TtwowayanosimNorepForm(QWidget* owner);

protected:
  QString refusal(const Tmyarray& sel) override;
  Computation computation() const override { return run; }
  static bool run(const Tmyarray& sel, anosim::MeasureContext& mc, int P, TaskContext& context, double* out,
                  QString& message);
  QString heading() const override { return QStringLiteral("Two-way ANOSIM without replicates"); }
};
