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
  void compute() override;

  ReportView* HTMLText1 = nullptr;

protected:
  // The refusal of the selection's design, or an empty string.
  virtual QString refusal(const Tmyarray& sel) = 0;
  // The level computations (UI thread); false ends the computation (after a message or quietly).
  virtual bool prepare(anosim::MeasureContext& mc) = 0;
  // The permutations of both factors, in a background task: R and p of A then B; false when cancelled.
  virtual std::function<bool(permtest::Runner&, double*)> tests(int P, long long& total) = 0;
  virtual QString heading() const = 0;
};

class TtwowayanosimForm : public TwowayAnosimWindow {
  Q_OBJECT
public:
  explicit TtwowayanosimForm(QWidget* owner);

protected:
  QString refusal(const Tmyarray& sel) override;
  bool prepare(anosim::MeasureContext& mc) override;
  std::function<bool(permtest::Runner&, double*)> tests(int P, long long& total) override;
  QString heading() const override { return QStringLiteral("Two-way ANOSIM"); }

private:
  anosim::FactorTest A, B;
};

class TtwowayanosimNorepForm : public TwowayAnosimWindow {
  Q_OBJECT
public:
  explicit TtwowayanosimNorepForm(QWidget* owner);

protected:
  QString refusal(const Tmyarray& sel) override;
  bool prepare(anosim::MeasureContext& mc) override;
  std::function<bool(permtest::Runner&, double*)> tests(int P, long long& total) override;
  QString heading() const override { return QStringLiteral("Two-way ANOSIM without replicates"); }

private:
  std::vector<std::vector<int>> cellrow;
  anosim::NoRepFactor A, B;
};
