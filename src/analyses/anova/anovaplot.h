#pragma once
// The residual graphs of a one-way ANOVA: a normal probability plot, residuals against the
// sample means, or a histogram; and the Shapiro-Wilk test of the pooled residuals.

#include "analyses/anova/anova.h"
#include "graphics/grcontext.h"

namespace anova {

enum class ResidualPlot { NormalProbability = 0, VersusMeans = 1, Histogram = 2 };

struct ResidualPlotOptions {
  ResidualPlot type = ResidualPlot::NormalProbability;
  bool flip = false, normal = false, kernel = false;
  int numbins = 2;
  double startbin = 0, endbin = 0;
};

// Builds the graph into a cleared context and scales it; the caller draws it.
void residualplot(grcontextP grc, const OneWay& r, ResidualPlotOptions& o);

struct ShapiroWilk {
  double w = 1, p = 1;
};
ShapiroWilk residualnormality(const OneWay& r);

} // namespace anova
