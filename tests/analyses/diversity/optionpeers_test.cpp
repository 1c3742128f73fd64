// The options of the windows of the Diversity menu (indices, beta diversity, rarefaction, SHE, the
// comparisons) against their peers: each option of each window is compared with a peer's stored
// values by the test named, or listed with the reason it is not.
#include "optionledger.h"

namespace {

// Holds the table that pairs the options of the Diversity windows with their peer comparisons, and
// hands it to one test that checks it. A row gives a menu item, a pattern over "control = choice"
// texts, a test or nullptr, and a note. With a test named, the note says which peer function or
// formula supplies the values; with nullptr, it says why there is no comparison. One control may
// be split over rows: the diversity window's indexCombo has eight choices compared with vegan and
// five closed formulas listed with a reason.
const std::vector<LedgerEntry>& ledger()
{
  // The patterns are written as regular expressions, so a literal ^ or parenthesis in a choice is
  // escaped, as in e\\^H/S. The parentheses around alternatives matter: "indexCombo = (A|B)" ties
  // both choices to the control, while "indexCombo = A|B" would leave B standing alone. Test names
  // are plain strings, so the compiler won't notice when a test is renamed; the rows naming it
  // must be changed by hand.
  static const std::vector<LedgerEntry> l = {
      // Diversity indices.
      {"MenuItemDiversity", "indexCombo = (Taxa S|Individuals|Dominance D|Simpson 1-D|Shannon H|Brillouin|Fisher's alpha|Chao-1)",
       "diversity_tests: DiversityIndices.AgreeWithVegan",
       "vegan's specnumber, diversity, fisher.alpha and estimateR; Brillouin from lfactorial"},
      {"MenuItemDiversity", "unbiasCheck = Unbiased", "diversity_tests: DiversityIndices.AgreeWithVegan",
       "vegan's simpson.unb; the Miller-Madow Shannon is H + (S - 1) / 2N, R has no function of it"},
      {"MenuItemDiversity", "indexCombo = (Evenness e\\^H/S|Menhinick|Margalef|Equitabiliy|Berger-Parker)", nullptr,
       "closed formulas of S, N, H and the largest count (e^H/S, S/sqrt(N), (S-1)/ln N, H/ln S, max/N) that no peer "
       "function computes; the quantities they combine are vegan's, and each is checked on a worked sample (DiversityGrid.WorkedSampleWithAndWithoutCorrection)"},
      {"MenuItemDiversity", "bootEdit|bootCombo = (Percentiles|Centered)", nullptr,
       "bootstrap limits from this program's stream: no peer draws the same samples (DiversityBootstrap.* checks the "
       "spread against the multinomial)"},
      {"MenuItemDiversity", "errorCheck = Error bars|fenceCheck = Connecting line|flipCheck = Flip axes", nullptr, "what the plot draws"},
      {"MenuItemBetadiv", "indexCombo = .*", "diversity_tests: BetaDiversity.PairsMatchBetadiverAndEdgeCases",
       "vegan's betadiver of every pair of dune's sites (Harrison's index of two samples is Whittaker's)"},
      // Rarefaction.
      {"MenuItemRarefact", "indexCombo = Richness S|confCombo = Conditional|CheckBox1 = Step by one",
       "diversity_tests: Rarefaction.ExpectedRichnessAndConditionalErrorMatchVegan", "vegan's rarefy(se = TRUE)"},
      {"MenuItemRarefact", "indexCombo = (Shannon exp\\(H\\)|Simpson 1/D|Shannon H)|confCombo = (None|Unconditional)", nullptr,
       "vegan's rarefy gives the richness only and iNEXT is not installed; the expected Shannon and Simpson and the "
       "unconditional error are checked by enumerating the subsamples (Rarefaction.ExpectedDiversitiesAndUnconditionalErrorByHand)"},
      {"MenuItemRarefact", "gridCombo = .*|sampleCombo = .*", nullptr, "which sample's curve and which band the plot draws"},
      {"MenuItemSamprarefact", "confCheck = 95% confidence", "diversity_tests: MaosTau.MatchesVeganExactAccumulation",
       "vegan's specaccum(method = \"exact\") and its sd"},
      {"MenuItemSamprarefact", "gridCombo = .*", nullptr, "which band the plot draws"},
      {"MenuItemSHE", "lognCheck = Log n|flipCheck = Flip axes", nullptr, "the plot's axes; SHE has no peer (checked by hand in SHE.PoolsByHandAndRefusals)"},
      {"MenuItemDivcompare", "unbiasCheck = Unbiased", "diversity_tests: DiversityIndices.AgreeWithVegan",
       "the same indices as the diversity window (simpson.unb); the permutation p is drawn from this program's stream"},
      {"MenuItemDivfamily", "bootCheck = 95% confidence", nullptr,
       "bootstrap limits from this program's stream; the profiles are vegan's renyi(hill = TRUE) "
       "(DiversityProfiles.HillNumbersMatchRenyiAndTheBootstrapBracketsThem)"},
  };
  // The reference outlives the call because the table is static: it is built on the first call and
  // kept until the program ends.
  return l;
}

// Adds nothing to the base; TEST_F takes the suite name from the fixture class, so this gives the
// ledger test its own suite.
class DiversityOptions : public OptionLedger {};

TEST_F(DiversityOptions, EveryOptionIsComparedWithAPeerOrListed) { checkledger("Diversity>", ledger()); }

} // namespace
