// The options of the windows of the Plot menu against their peers: each option of each window is
// compared with a peer's stored values by the test named, or listed with the reason it is not.
// Most of them choose what is drawn, not what is computed.
#include "optionledger.h"

namespace {

// Each entry gives a pattern of windows, a pattern of their options, the tests that make the
// comparison, and a note. Where tests are named, the note says which peer supplies the values;
// where that field is nullptr, it says why there is no comparison.
const std::vector<LedgerEntry>& ledger()
{
  // The bar separates alternatives in both patterns, and an option may be narrowed to one of its
  // choices, so corrCombo is split between measures with a peer and measures without. The last
  // entry's .* also covers options that have their own entry above, and would cover a new option
  // of those windows too, so give a computed option a specific entry before it. The Histogram
  // note's bandwidth rule, worked: at n = 5 the quartiles are order statistics 2 and 4, just where
  // type 7 puts them; at n = 24 they are 7 and 19, but type 7 reads positions 6.75 and 18.25.
  static const std::vector<LedgerEntry> l = {
      {"Percentiles", "interpolRadio = Interpolation", "plots_tests: Percentiles.InterpolationAgreesWithRQuantileType6",
       "R's quantile(type = 6)"},
      {"Percentiles", "roundingRadio = Rounding", nullptr,
       "the value at the nearest rank, halves to even: no R quantile type rounds so (Percentiles.RoundingPicksTheNearestIndexHalvesToEven)"},
      {"Boxplot", "roundingButton = Rounding|interpolButton = Interpolation", nullptr,
       "the quartiles the box plot draws, by the two methods of the percentile plot (whose interpolation is R's type 6)"},
      {"Ternary", "densityCheck = Density map",
       "plots_tests: Ternary.MapsOfThePlotMatchPeer, Ternary.GridSplineMatchesPeer",
       "scipy's RBFInterpolator (linear kernel, degree 1) and numpy's density at grid nodes"},
      // The measures are those of the Multivariate windows (one routine, analyses/shared/distancechoice); the
      // drawing of the network has no peer.
      {"MenuItemNetwork",
       "corrCombo = (Euclidean|Gower|Chord|Manhattan|Bray-Curtis|Cosine|Morisita|Mahalanobis|Correlation|Rho|Dice|Jaccard|Ochiai|"
       "Kulczynski|Simpson|Raup-Crick|Hamming/p-distance|Jukes-Cantor|Kimura|Tamura)",
       "numerics_tests: Distances.AgreeWithPeersWhereTheyComputeTheSameMeasure, SequenceDistances.TamuraAgreesWithApeT92ForEachPair",
       "scipy's pdist, vegan's vegdist, designdist and betadiver, ape's dist.dna"},
      {"MenuItemNetwork", "corrCombo = (Horn|Tajima-Nei|Mixed|User-supplied similarity|User-supplied distance)", nullptr,
       "no peer computes Horn's information overlap or the Tajima-Nei model; the others are a matrix the user supplies or a mean "
       "of compared measures (see the Multivariate ledger)"},
      {"MenuItemNetwork", "algoCombo = .*|cutoffEdit", nullptr, "the layout of the drawing and which edges it draws"},
      {"Histogram", "normalCheck = Fit normal|kernelCheck = Kernel density|confidenceCheck = 95% confidence",
       "plots_window_tests: CurvePeers.HistogramCountsNormalAndKernelDensityAgreeWithR",
       "as counts per bin: dnorm at the sample's mean and sd, density() with a Gaussian kernel, binom.test's interval of "
       "each count. The bandwidth is Silverman's rule 0.9 min(sd, (Q3 - Q1) / 1.34) n^-0.2 with Q1 and Q3 the order "
       "statistics floor(n / 4) + 1 and floor(3 n / 4) + 1, where bw.nrd0 takes quantile type 7: they agree when sd is "
       "the smaller term or n = 4k + 1 and differ otherwise (1.2 % on 24 values), so density() is given the program's "
       "bandwidth"},
      {"Histogram", "binsSpin|startEdit|endEdit", nullptr, "the bins the histogram draws (HistogramWindow.OneColumnWithItsBinsNumbersAndOptions)"},
      {"Boxplot", "stderrCheck = .*|stdevCheck = .*|onesigmaRadio = .*|conf95Radio = .*",
       "plots_window_tests: CurvePeers.BarChartWhiskersAreRsStandardDeviationAndError",
       "R's mean, sd and sd / sqrt(n); \"95% interval\" is 1.96 of them, the large-sample interval, where t.test's "
       "interval of the mean takes qt(0.975, n - 1) and is wider (by 2.78 / 1.96 at n = 5)"},
      {"Graph|XYGraph|XYGraphError|Histogram|Boxplot|MenuItemPiechart|Stackedchart|Percentiles|Ternary|Bubble|Matrixplot|MenuItemMosaic|"
       "MenuItemRadar|MenuItemPolar|MenuItemNetwork|MenuItem3dPlot|MenuItemSurface|MenuItemParamsurf|Normalprob",
       ".*", nullptr, "what the plot draws: style, axes, labels, overlays, symbol sizes and the layout of the drawing"},
  };
  // The list is static, built on the first call, so the reference stays valid after the function
  // returns.
  return l;
}

// Adds nothing to the shared fixture; it only gives these tests a suite name of their own.
class PlotOptions : public OptionLedger {};

// One test covers the whole menu, so renaming a window, an option or a choice means changing the
// patterns in the ledger as well.
TEST_F(PlotOptions, EveryOptionIsComparedWithAPeerOrListed) { checkledger("Plot>", ledger()); }

} // namespace
