// The options of the windows of the Stratigraphy menu against their peers: each option of each
// window is compared with a peer's stored values by the test named, or listed with the reason it
// is not. No installed package computes unitary associations, ranking-scaling or constrained
// optimization: their own steps are checked against scipy, numpy and networkx where those compute one.
#include "optionledger.h"

namespace {

const std::vector<LedgerEntry>& ledger()
{
  static const std::vector<LedgerEntry> l = {
      // Range confidence intervals.
      {"MenuItemRangeConf", "NEdit|x1Edit|x2Edit", "stratigraphy_tests: RangeConf.RootsAgainstBrentqAndTheReport",
       "scipy's brentq of the total-range equation for 2 to 30 horizons at 80, 95 and 99 %"},
      {"MenuItemRangeFree", "Radio(50|80|95) = 0\\.(50|80|95)", "stratigraphy_tests: RangeFree.RanksAgainstTheBinomialAndLnGamma",
       "scipy's binom.cdf (and R's pbinom) for each confidence level"},
      // Unitary associations.
      {"MenuItemUA", "endemicCheck = .*|skipmaxCheck = .*|mergeEdit|sectionListBox = .*", nullptr,
       "no installed package computes unitary associations; the clique path is networkx's longest path "
       "(Unitary.LongestPathMatchesNetworkx) and each step is checked by hand (Unitary.*)"},
      {"MenuItemUA", ".*", nullptr, "which table or graph of the associations the window shows and how"},
      // Ranking-scaling.
      {"MenuItemRASC", "Edit[1-4]", nullptr,
       "thresholds of the ranking and scaling: no installed package computes RASC; the normal routines are scipy's "
       "(RascScaling.NormalRoutinesAgainstScipy) and the scaling agrees with a second transcription (RascScaling.AgreesWithTheSecondTranscription)"},
      {"MenuItemRASC", "LOCCheck = .*", "stratigraphy_tests: RascScattergrams.LinesOfCorrelationAgainstNumpy",
       "numpy's polyfit and scipy's linregress of the well's events"},
      {"MenuItemRASC", ".*", nullptr, "which well and which scattergram or variance plot the window draws"},
      // Constrained optimization.
      {"MenuItemCONOP", ".*", nullptr,
       "simulated annealing from this program's stream: no installed peer, and no peer draws the same moves "
       "(Conop.AnnealingFollowsTheAcceptanceRule checks the rule)"},
  };
  return l;
}

class StratigraphyOptions : public OptionLedger {};

TEST_F(StratigraphyOptions, EveryOptionIsComparedWithAPeerOrListed) { checkledger("Stratigraphy>", ledger()); }

} // namespace
