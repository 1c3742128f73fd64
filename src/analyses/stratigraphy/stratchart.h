#pragma once
// The stratigraphic chart: data columns drawn side by side as panels against one common level
// axis, into a bitmap and, while an export runs, into an SVG or PDF document written by the chart
// itself. The window (stratchartForm) holds one Chart and its controls.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <vector>

#include "numerics/types.h"
#include "workbench/selectionreaders.h"

struct StratChartSetup;

namespace stratchart {

// Panel types, in the order of the type list.
enum PanelType { Line = 0, Dots, LineDots, Silhouette, Bars, Stacked, Spindle, Zones };
QStringList paneltypes();

// One panel: what its controls hold, and the value range of the last drawing pass.
struct Tspanel {
  int graphwidth = 100;
  QString width = QStringLiteral("100");   // the width edit's text
  QString title;
  int levelcolumn = 0, datastart = 0, dataend = 0, type = Line;   // column indexes from 0
  bool levelsleft = false, levelsright = false;
  QString xstarttext = QStringLiteral("100");
  double xstart = 0, xend = 0;
};

struct Chart {
  static constexpr int leftmargin = 50, rightmargin = 10, topmargin = 40, botmargin = 40;
  int chartheight = 375;
  double bottomlevel = 0, toplevel = 0;
  bool depths = false;   // "Levels are depths"
  QString fontname = QStringLiteral("Segoe UI");
  double fontsize = 9;
  int levelticks = 11;
  std::vector<Tspanel> graphs;

  // The level tick set of the last successful scale, and the font size of the last pass.
  double valmin = 0, step = 0, valmax = 0;
  int maxdecimals = 0;
  int ifontsize = 9;

  int chartwidth() const;
  // The set-up as the own data file carries it, and back.
  void store(StratChartSetup& setup) const;
  void load(const StratChartSetup& setup);
};

// The level range of the data of all panels: with depths the largest level at the bottom,
// otherwise the smallest. Missing values and panels whose level column is not in the selection
// are skipped; without any level the start values (±2147483647) come back.
void bracketlevels(const Chart& chart, const Tcolumns* columns, double& bottoml, double& topl);
// Only widens the chart's range to the data.
void extendlevels(Chart& chart, const Tcolumns* columns);

// Nice-number scale of N ticks over FMN .. FMX (Applied Statistics algorithm AS 96); IFAULT 1
// leaves the outputs as they were. maxdecimals: the decimals the ticks need, -1 where a tick needs
// an exponent.
void SCALE(double FMN, double FMX, int N, double& VALMIN, double& STEP, double& VALMAX, int& IFAULT, int& maxdecimals);
// The ticks of a scale: valmin + k step for k = 0 .. count - 1 (valmax is the end, not a tick),
// the one that stands for zero exactly 0.
int tickcount(double valmin, double step, double valmax);
double tickat(double valmin, double step, int k);

// Level to y pixel; the middle of the plot area when the level range has no width.
double dconvert(const Chart& chart, double d);

// What a drawing pass writes besides the bitmap.
enum class Output { None, Svg, Pdf };

// The drawing pass: paints the chart into bitmap (resized to chartwidth x chartheight) and, with
// an output, builds the whole SVG or PDF file in document. resetscale makes each panel take its X
// start from its data (and sets its xstarttext). Messages go to the dialogs; false when the pass
// stopped at an X start that does not convert.
bool redrawchart(Chart& chart, const Tcolumns* columns, QImage& bitmap, bool resetscale, Output output = Output::None,
                 QByteArray* document = nullptr);

// The colour of a named zone; white for a name the table lacks.
TAlphaColor zonecolor(const QString& name);

} // namespace stratchart
