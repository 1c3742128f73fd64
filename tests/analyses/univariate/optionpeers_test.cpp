// The options of the windows of the Univariate menu (summary, one- and two-sample tests, ANOVA and its
// kinds, correlation, normality, contingency, proportions, survival) against their peers: each option
// of each window is compared with a peer's stored values by the test named, or listed with the
// reason it is not.
#include "optionledger.h"

namespace {

// Each row holds a window's menu item, a pattern for one or more of its options, the test that
// makes the comparison, and a note. With a test named, the note tells which peer function or
// tolerance stands behind it; with nullptr in its place, the note is the reason no stored peer
// value is used. A test named inside such a reason checks something related, such as the formula
// or the underlying statistic, and doesn't count as the comparison itself. Test names are plain
// strings here, so renaming a test elsewhere compiles without complaint and leaves its row out of
// date.
const std::vector<LedgerEntry>& ledger()
{
  // The patterns are written as regular expressions: "(mean|var|N)[12]Edit" stands for six edits,
  // from mean1Edit to N2Edit. A choice is written as control = caption, and the parentheses around
  // alternative captions matter: without them "anovaCombo = (Fixed effects|Random effects)" would
  // split into "anovaCombo = Fixed effects" and a bare "Random effects". Parentheses belonging to
  // a caption are escaped, and the four backslashes in the Statistic caption leave one literal
  // backslash. Long notes rely on adjacent literals being joined, so each piece needs its own
  // trailing space, and a comma lost between two strings would silently merge two fields.
  static const std::vector<LedgerEntry> l = {
      // Summary statistics.
      {"MenuItemUnisummary", "bootCheck = Bootstrap|bootComb = (Simple|Percentile|BCa)|bootnEdit", nullptr,
       "bootstrap limits from this program's own stream: R's boot draws other resamples, so no stored limit can agree; "
       "the replicates and methods are checked in univariate_tests Bootstrap.*, BCa's acceleration by the jackknife "
       "formula (SummaryStatistics.BcaAcceleration)"},
      // One-sample tests.
      {"MenuItemOnesample", "meanEdit", "univariate_tests: OneSample.TTestMatchesR", "t.test(x, mu)"},
      {"MenuItemOnesample", "medianEdit", "univariate_tests: OneSample.WilcoxonMatchesRExactAndNormal", "wilcox.test(x, mu)"},
      {"MenuItemOnesample", "binomEdit", "univariate_tests: OneSample.BinomialMatchesRAndCountsNonZeroValues", "binom.test"},
      {"MenuItemOnesample", "singleEdit", nullptr,
       "the single-case test of one value against a sample (Crawford and Howell's t, and a z): no R or scipy function "
       "computes it; its formula with scipy's p in OneSample.SingleCaseByHand"},
      // Two-sample tests.
      {"MenuItemTwosample", "(F|mann|ks)_permEdit|permEdit|bootEdit|CV_bootEdit", nullptr,
       "counts of permutations and bootstrap replicates drawn from this program's stream: no peer draws the same ones; "
       "the statistics they test are scipy's and R's (numerics_tests TwoSample.TWelchFAndKsAgainstScipyAndR), the "
       "permutation p's spread in numerics_tests Permutation.MeansAndVariances"},
      {"MenuItemFandt", "(mean|var|N)[12]Edit", "univariate_tests: Fandt.MatchesScipy",
       "scipy's ttest_ind_from_stats and the F distribution"},
      // Several-sample tests.
      {"MenuItemANOVA", "mannwhitCombo = .*", "anova_tests: OneWay.KruskalWallisPairwiseMannWhitneyAndDunnMatchR",
       "wilcox.test of each pair, p times the pairs, and the cells Holm's rule marks as p.adjust(\"holm\") below 0.05"},
      {"MenuItemANOVA", "dunnsCombo = .*", "anova_tests: OneWay.KruskalWallisPairwiseMannWhitneyAndDunnMatchR",
       "rstatix's dunn_test (ties corrected): |z|, p, p times the pairs, and Holm's marks as its adjusted p below 0.05"},
      {"MenuItemANOVA", "ComboBox2 = (Lund-Lund 1983|Copenhaver-Holland 1988)", "anova_tests: OneWay.TukeyKramerMatchesPtukey",
       "ptukey (Copenhaver-Holland's algorithm) to 2e-6; Lund-Lund's approximation to it within 2e-3"},
      {"MenuItemANOVA", "ComboBox1 = .*|binsSpin|startEdit|endEdit|normalCheck = Fit normal|kernelCheck = Kernel density|flipCheck = Flip axes",
       nullptr, "how the residuals are plotted; the residuals are lm's (OneWay.MatchesRsTablesWelchAndLevene)"},
      {"MenuItemOnewayrepmeas", "mannwhitCombo = .*", "anova_tests: PairwiseWilcoxon.ExactMatchesWilcoxTest",
       "wilcox.test(paired = TRUE, exact = TRUE) of each pair, p times the pairs, Holm's marks as p.adjust(\"holm\") below "
       "0.05; with ties, the exact distribution of the mid-ranks, which R does not compute, by enumeration "
       "(PairwiseWilcoxon.ExactAgainstBruteForceAndViews)"},
      {"MenuItemTwowayANOVA", "anovaCombo = (Fixed effects|Random effects)", "anova_tests: TwoWay.FixedAndRandomMatchAovOnWarpbreaks", "aov"},
      {"MenuItemTwowayANOVA", "anovaCombo = Nested", "anova_tests: TwoWay.NestedMatchesAovWithDistinctLabels", "aov(y ~ A/B)"},
      {"MenuItemTwowayANOVA", "posthocCombo = .*", "anova_tests: TwoWay.PostHocGridsMatchTukeyHSDAndPtukey", "TukeyHSD"},
      {"MenuItemTwowayANOVA", "flipCheck = Flip axes|ARadio = Factor A|BRadio = Factor B", nullptr, "which factor the plot draws along x"},
      {"MenuItemTwowayrepmeas", "flipCheck = Flip axes|ARadio = Factor A|BRadio = Factor B", nullptr, "which factor the plot draws along x"},
      {"MenuItemAncova", "labelsCheck = Row labels", nullptr, "labels in the plot"},
      // Correlation.
      {"MenuItemCorrelation", "(pearsonRadio = Linear r \\(Pearson\\)|spearmanRSRadio = Spearman's rs|kendallRadio = Kendall's tau)",
       "association_tests: Correlation.PearsonSpearmanAndKendallMatchCorTest", "cor.test"},
      {"MenuItemCorrelation", "spearmanDRadio = Spearman's D", "association_tests: Correlation.SpearmanDIsCorTestsS",
       "cor.test(method = \"spearman\")'s S; its p is the normal approximation of D, not R's t approximation of rs"},
      {"MenuItemCorrelation", "polyserialRadio = Polyserial rho", "association_tests: Correlation.PolyserialLikePolycorAndInvariantToCoding",
       "the likelihood maximised by R's optimize"},
      {"MenuItemCorrelation", "partialRadio = Partial linear", "association_tests: Correlation.PartialMatchesLmResidualsAndReportsSingularSetsOnce",
       "cor of lm's residuals"},
      {"MenuItemCorrelation", "(stat_and_pRadio = Statistic \\\\ p\\(uncorr\\)|statisticRadio = Statistic|pRadio = p\\(uncorr\\))", nullptr,
       "which half of the compared table is shown"},
      {"MenuItemCorrelation", "permutRadio = Permutation p", nullptr,
       "permutations from this program's stream; checked against the plain statistics in Correlation.PermutationCountsMatchThePlainStatistics"},
      {"MenuItemCorrelation", "bonfCheck = Bonferroni correction", nullptr,
       "the compared p times the number of pairs (Correlation.TableFormatsAndBonferroni): p.adjust(\"bonferroni\") where every "
       "pair has a p, while p.adjust counts only the pairs that have one (said on the help page)"},
      {"MenuItemCorrelation", "(pnoneRadio = None|pcrossRadio = p>0.05 crossed|pblankRadio = p>0.05 blank|ppinkRadio = p<0.05 boxed|"
       "diagonalCheck = Main diagonal|lowerCheck = Lower triangle|ellipseCheck = Ellipses)", nullptr, "how the matrix plot marks its cells"},
      {"MenuItemNormality", "permEdit", nullptr,
       "Monte Carlo replicates from this program's stream; the statistics and their p are R's and scipy's "
       "(univariate_tests NormalityTable.AgreesWithRAndScipyAndColoursSignificantP)"},
      // Contingency tables.
      {"MenuItemContingency", "residCombo = .*", "association_tests: Contingency.ChiSquareAndResidualsMatchChisqTest",
       "chisq.test's expected, residuals and stdres (raw residuals are observed less expected)"},
      {"MenuItemContingency", "expectedCheck = Sample vs. expected|permEdit", "association_tests: Contingency.MonteCarloPValuesAgreeWithSimulatedOnes",
       "chisq.test(x, p = expected) and its simulated p, within 4 standard errors of the replicates"},
      {"MenuItemProportion", "obsEdit|nEdit|hypEdit", "shared_analyses_tests: Proportion.ExactIntervalMatchesStatsmodels, Proportion.ReportOfTheWorkedExample",
       "statsmodels' exact interval and R's prop.test(correct = FALSE) against the hypothetical proportion"},
      {"MenuItemMultipleprop", "confidenceCheck = 95% confidence|fenceCheck = Connecting line|flipCheck = Flip axes", nullptr,
       "what the plot draws; the intervals are statsmodels' (MultipleProp.IntervalsMatchStatsmodels)"},
      {"MenuItemCountratio", "[abc]Edit", nullptr,
       "the interval of a ratio of counts is simulated from this program's stream; no peer computes the same interval "
       "(association_tests CountRatio.* checks its coverage)"},
      {"MenuItemSurvival", "censorCheck = Censoring marks", nullptr, "marks in the plot; the curves are survfit's (KaplanMeier.TablesMatchSurvfit)"},
      {"MenuItemCombineErrors", "binsSpin|startEdit|endEdit|flipCheck = Flip axes", nullptr, "the histogram of the combined samples"},
  };
  // The reference stays valid after the return because the table is a function-local static: it is
  // built on the first call, kept until the program ends and shared by later callers without a
  // copy. Turning it into an ordinary local would leave the caller with a dangling reference.
  // Building it on first use also avoids depending on the order in which static objects of
  // different source files are initialised.
  return l;
}

// The class adds nothing to its base; it exists because TEST_F takes the fixture's name as the
// suite name, so the test is reported, and can be filtered, as UnivariateOptions. The checking
// itself comes from OptionLedger, whose members the test body can call directly since TEST_F
// derives the test from this class.
class UnivariateOptions : public OptionLedger {};

// One test covers the whole table, so a failure has to be traced to its row from the message and
// not from the test's name. The rows give only menu items; the menu they belong to is stated just
// here, in the first argument. An option added to one of these windows needs a row in the table,
// or a pattern there that already covers it: a new caption in posthocCombo falls under its ".*",
// while a new one in anovaCombo does not, as that control's captions are spelled out and divided
// between two rows with different tests.
TEST_F(UnivariateOptions, EveryOptionIsComparedWithAPeerOrListed) { checkledger("Univariate>", ledger()); }

} // namespace
