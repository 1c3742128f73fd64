#pragma once
// The normal probability plot: each column's sorted values against the normal order statistic
// medians, with a reference line of slope s_Y / s_X through the means and the correlation of
// the two.

#include <QList>
#include <QString>

#include "graphics/grcontext.h"
#include "workbench/selectionreaders.h"

struct NormProbColumn {
  QString name;
  TarrayD X, Y;             // from index 1: normal order statistic medians and sorted values
  bool line = false;        // a reference line and r exist (two values or more, both spreads)
  bool zerox = false, zeroy = false; // a spread that is zero (up to rounding)
  double a = 0, b = 0, r = 0;        // intercept, slope, correlation
};

QList<NormProbColumn> normprobcolumns(const Tcolumns& columns);

// The report: "Correlation coefficient" and each column's r (or "N/A") in report markup.
QString normprobreport(const QList<NormProbColumn>& cols);

// The points with the row markers and colours, the lines in red (one column) or the series
// palette. The context keeps its settings; its objects are rebuilt.
void normprobplot(grcontextP grc, const Tcolumns& columns, const QList<NormProbColumn>& cols);
