// The options of the windows of the Multivariate menu (ordination, clustering, the tests, similarity
// and distance measures) against their peers: each option of each window is compared with a peer's
// stored values by the test named, or listed with the reason it is not.
#include "optionledger.h"

namespace {

// Each entry holds a pattern for the windows, a pattern for their options, the tests that make the
// comparison, and a text. The third field decides how the text is read: with tests named it says
// which peer function or setting supplied the stored values, and with nullptr it gives the reason
// no peer comparison exists. An option that is checked some other way, such as Horn against its
// textbook formula, therefore keeps nullptr and names that check inside the reason. Options of one
// control are split over several entries when their answers differ, as for pairwiseCombo, where R
// values have a peer but the permutation p do not.
const std::vector<LedgerEntry>& ledger()
{
  // The patterns use regular expression syntax. A bar inside parentheses varies only that part,
  // while a bar outside them starts a whole new alternative, which must repeat the control's name,
  // as in "corrRadio = Correlations|brstickCheck = Broken stick". Literal parentheses need the
  // double backslash seen in "Paired group \\(UPGMA\\)". For example, "corrCombo[123]? = Horn"
  // covers corrCombo, corrCombo1, corrCombo2 and corrCombo3, and "exponentCombo = c=[1246]" covers
  // c = 1, 2, 4 and 6, which are distances to the powers 0.5, 1, 2 and 3. Long fields are adjacent
  // literals that the compiler joins, so a bar or space at a break must stay, or "Ochiai" and
  // "Kulczynski" would become one name; a comma there would start a new field.
  static const std::vector<LedgerEntry> l = {
      // The measures of every distance-based window: one routine per measure (analyses/shared/distancechoice), each
      // compared with its peer's matrix; each window's statistic of such a matrix is compared with the peer's in
      // its own test (cmdscale, hclust, ape's nj, anosim, adonis2, mantel at Euclidean and Bray-Curtis).
      {"MenuItem(PCoA|NMDS|ClassicCluster|NeighbourJoin|OneANOSIM|OnePermanova|TwoANOSIM|twowayANOSIMnorep|TwoPermanova|Mantel|Similarity)",
       "corrCombo[123]? = (Euclidean|Gower|Chord|Manhattan|Bray-Curtis|Cosine|Morisita|Mahalanobis|Correlation|Rho|Dice|Jaccard|Ochiai|"
       "Kulczynski|Simpson|Raup-Crick|Hamming/p-distance|Jukes-Cantor|Kimura|Tamura|Geographical distance)",
       "numerics_tests: Distances.AgreeWithPeersWhereTheyComputeTheSameMeasure, Distances.MorisitaIsTheMorisitaHornIndexAndHornIsHornsInformationIndex, "
       "Distances.RaupCrickAgreesWithVeganSimulationScoredWithHalfTies, SequenceDistances.TamuraAgreesWithApeT92ForEachPair",
       "scipy's pdist, vegan's vegdist, designdist, betadiver and raupcrick, cluster's daisy, ape's dist.dna, geosphere"},
      {"MenuItem(PCoA|NMDS|ClassicCluster|NeighbourJoin|OneANOSIM|OnePermanova|TwoANOSIM|twowayANOSIMnorep|TwoPermanova|Mantel|Similarity)",
       "corrCombo[123]? = Horn", nullptr,
       "Horn's information overlap: vegan's \"horn\" is the Morisita-Horn index (our \"Morisita\"), so no peer computes it; "
       "compared with its textbook formula (numerics_tests Distances.*)"},
      {"MenuItem(PCoA|NMDS|ClassicCluster|NeighbourJoin|OneANOSIM|OnePermanova|TwoANOSIM|twowayANOSIMnorep|TwoPermanova|Mantel|Similarity)",
       "corrCombo[123]? = Tajima-Nei", nullptr,
       "ape's dist.dna has no Tajima-Nei (1984) model (its TN93 is Tamura-Nei); checked on a worked example "
       "(numerics_tests SequenceDistances.TajimaNeiOfAWorkedExample)"},
      {"MenuItem(PCoA|NMDS|ClassicCluster|NeighbourJoin|OneANOSIM|OnePermanova|TwoANOSIM|twowayANOSIMnorep|TwoPermanova|Mantel|Similarity)",
       "corrCombo[123]? = (Mixed|User-supplied similarity|User-supplied distance)", nullptr,
       "a matrix the user supplies or a weighted mean of the column types' own (compared) measures "
       "(numerics_tests MixedDistance.*, Distances.UserSuppliedMatricesAreCopiedOrTakenRelativeToTheFirstEntry)"},
      // Permutation and bootstrap counts.
      {"MenuItem(OneANOSIM|OnePermanova|TwoANOSIM|twowayANOSIMnorep|TwoPermanova|Mantel)", "NEdit", nullptr,
       "permutations from this program's stream: the statistics are vegan's (Anosim.StatisticMatchesVeganForSeveralMeasures, "
       "Permanova.OneWayMatchesAdonis2, Mantel.CorrelationsMatchVegan) and the p converges to the enumerated p"},
      {"MenuItem(PCA|ClassicCluster|NeighbourJoin)", "bootEdit", nullptr, "bootstrap replicates from this program's stream: no peer draws the same ones"},
      {"MenuItemCCA", "permEdit", nullptr, "permutations from this program's stream; the test agrees loosely with anova.cca (Cca.TraceTestAgreesLooselyWithAnovaCca)"},
      {"MenuItemPLS", "permutEdit", nullptr, "permutations from this program's stream (Pls.PermutationTestRepeatsFromTheLibraryStream)"},
      // What a scatter plot or a tree draws.
      {"MenuItem(PCA|PCoA|NMDS|CA|Detrend|CCA|Discrim|PLS|CABFAC)",
       "(ellipseCheck|convexCheck|hullCheck|mstCheck|labelsCheck|labelCheck|grouplabelsCheck|grouplabelCheck|biplotCheck|scaleCheck|rowsCheck|"
       "columnsCheck|rowCheck|rowlabelsCheck|dotCheck|triplotCheck|axisCheck|recon(ellipse|vex|labels|group)Check) = .*|"
       "pc[12]Combo = .*|compoCombo = .*|ax(12|23)Radio = .*|triplotSpin|binsSpin|block[12]Radio = .*|[xy]blockCombo = .*",
       nullptr, "what the plot draws and which of the compared axes it shows"},
      {"MenuItemClassicCluster", "collapseCheck = Collapse to groups", nullptr, "what the dendrogram draws"},
      {"MenuItemNeighbourJoin", "rootCombo = .*", nullptr, "where the drawing roots the tree; the splits and branch lengths are ape's nj (NeighbourJoining.SplitsAndBranchLengthsMatchApe)"},
      {"MenuItemOneANOSIM", "outlierCheck = Outliers|roundingRadio = Rounding|interpRadio = Interpolation", nullptr, "how the box plot of the ranks draws its quartiles and outliers"},
      // Principal components.
      {"MenuItemPCA", "matrixCombo = (Variance-covariance|Correlation)", "shared_analyses_tests: Pca.EigenvaluesLoadingsAndScoresMatchPrcomp", "prcomp, scale. = FALSE and TRUE"},
      {"MenuItemPCA", "groupsCombo = (Disregard|Within-group|Between-group)", "shared_analyses_tests: Pca.WithinAndBetweenGroupStructure",
       "prcomp of the data less their group means and of the group means"},
      {"MenuItemPCA", "coeffRadio = Coefficients", "shared_analyses_tests: Pca.EigenvaluesLoadingsAndScoresMatchPrcomp", "prcomp's rotation"},
      {"MenuItemPCA", "corrRadio = Correlations|brstickCheck = Broken stick|missingCombo = Mean value imputation",
       "shared_analyses_tests: Pca.CorrelationLoadingsBrokenStickAndMeanFillMatchR",
       "cor of the columns with prcomp's scores, vegan's bstick, prcomp of the data filled with the column means"},
      {"MenuItemPCA", "missingCombo = Iterative imputation", nullptr,
       "no installed peer imputes by iterated components (missMDA is not installed); checked at its fixed point "
       "(Pca.IterativeImputationReachesItsFixedPoint)"},
      // Principal coordinates.
      {"MenuItemPCoA", "exponentCombo = c=[1246]", "ordination_tests: Pco.EigenvaluesPercentagesAndCoordinatesMatchCmdscale",
       "cmdscale of the distances to the power c/2"},
      // Non-metric MDS.
      {"MenuItemNMDS", "dim(2D|3D)Radio = (2D|3D)",
       "ordination_tests: NmdsRun.PrincipalCoordinatesStartAndItsRunAgainstMonoMDS, NmdsRun.ThreeDimensionsAgainstMonoMDS",
       "cmdscale's start and vegan's monoMDS(k = 2, 3) from it: the same picture (Procrustes 0.99, distances correlated 0.99) "
       "and a rank stress no worse than the peer's"},
      {"MenuItemNMDS", "dataCombo = (Scores|Environmental variables)|envirEdit", nullptr, "which table the window shows and which columns it correlates with the axes"},
      // Correspondence analyses.
      {"MenuItemCA", "scaleCombo = (Row principal|Column principal)", "ordination_tests: Correspondence.DuneAndItsTransposeAgreeWithThePeer",
       "MASS::corresp's principal and standard coordinates"},
      {"MenuItemDetrend", "detrendCheck = Detrending|MKSpin", "ordination_tests: Decorana.DuneAgreesWithThePeer",
       "vegan's decorana with ira = 0 and 1 and mk = 10, 26, 46"},
      {"MenuItemCCA", "scalingCheck = Scaling Type 2", "ordination_tests: Cca.DuneAgreesWithVeganInBothScalings", "vegan's scores of cca, scaling 1 and 2"},
      {"MenuItemSeriation", "(constrainedRadio = Constrained|unconstrainedRadio = Unconstrained)", nullptr,
       "no installed R package computes this seriation of presence-absence matrices; checked in ordination_tests Seriation*"},
      // Discriminant, PLS, factor analysis, tests.
      {"MenuItemDiscrim", "jackCheck = Jackknifed", "discriminant_tests: Discrim.PercentagesClassificationAndLeaveOneOutAgreeWithMass", "MASS::lda(CV = TRUE)"},
      {"MenuItemDiscrim", "cButton = C|wcovButton = WcovC", "discriminant_tests: Discrim.SwissAtEveryScaleAgreesWithMass",
       "MASS::lda's scaling, and the pooled within-group covariance times it"},
      {"MenuItemPLS", "matrixCombo = (Variance-covariance|Correlation)", "discriminant_tests: Pls.SingularValuesLoadingsAndScoresAgreeWithR",
       "svd of cov and cor of the two blocks in R"},
      {"MenuItemCABFAC", "crossvalCombo = .*|factorsSpin", nullptr,
       "no installed peer computes CABFAC (Imbrie-Kipp) factors and their cross-validation; the script cabfac.R writes them out"},
      {"MenuItemMultinorm", "groupCheck = Within-groups", "discriminant_tests: MultiNormality.MardiaAndDoornikHansenAgreeWithPeers",
       "psych::mardia (and Doornik-Hansen from its formula in R) of the data centred on their group means"},
      {"MenuItemMANOVA", "pairCombo = (p-values, uncorrected significance|Bonferroni-corrected p values|Squared Mahalanobis distances)",
       "discriminant_tests: Manova.WilksPillaiAndPairsAgreeWithR", "Hotelling's T^2 of each pair in R"},
      {"MenuItemMANOVA", "pairCombo = p-values, sequential Bonferroni significance", nullptr, "shows the compared p; only which cells are marked follows Holm's rule"},
      {"MenuItemMANOVA", "constraintsSpin", nullptr, "constraints taken off the degrees of freedom (landmarks after Procrustes fitting): no peer"},
      {"MenuItemOneANOSIM", "pairwiseCombo = R values", "clustering_tests: Anosim.StatisticMatchesVeganForSeveralMeasures",
       "vegan's anosim of the pair BF-HF of dune alone"},
      {"MenuItemOnePermanova", "pairwiseCombo = F values", "clustering_tests: Permanova.OneWayMatchesAdonis2", "adonis2 of the pair BF-HF of dune alone"},
      {"MenuItemOne(ANOSIM|Permanova)", "pairwiseCombo = (p-values, uncorrected significance|Bonferroni-corrected p values)", nullptr,
       "permutation p of each pair from this program's stream (it converges to the enumerated p: Anosim.PermutationPConvergesToTheEnumeratedP, "
       "Permanova.PermutationPConvergesToTheEnumeratedP); no peer draws the same permutations"},
      {"MenuItemOne(ANOSIM|Permanova)", "pairwiseCombo = p-values, sequential Bonferroni significance", nullptr, "only which cells are marked follows Holm's rule"},
      // Clustering.
      {"MenuItemClassicCluster", "algoCombo = (Paired group \\(UPGMA\\)|Single linkage|Ward's method)|noneRadio = None",
       "clustering_tests: Agglomeration.DuneTreesAgreeWithHclust", "hclust, methods average, single and ward.D2"},
      {"MenuItemClassicCluster", "stratRadio = Stratigraphic|groupRadio = Groups", nullptr,
       "constrained clustering: no installed package computes it (rioja is not installed); checked in Agglomeration.Constraints"},
      {"MenuItemClassicCluster", "twowayCheck = Two-way", "clustering_window_tests: ClusterWindow.TwoWayPlot",
       "hclust(dist(t(dune)), \"average\"): the species' tree"},
      {"MenuItemSimper", "distCombo = Bray-Curtis|poolCheck = Or pool all groups", "clustering_tests: Simper.DuneAgreesWithVegan",
       "vegan's simper of dune's management classes, pairwise and pooled"},
      {"MenuItemSimper", "distCombo = (Euclidean|Chord|Cosine)", nullptr,
       "vegan's simper decomposes Bray-Curtis only; no peer splits the other measures into terms of the species"},
      // Calibration windows live with regression.
      {"MenuItem(MAT|WAPLS)", ".*", nullptr, "calibration windows of the regression area, whose own ledger runs their options"},
  };
  // The table is a function-local static: it is built at the first call, later calls hand back the
  // same object, and the reference stays valid after the function returns. Without static this
  // would return a reference to a destroyed local. When a distance-based window is added, its name
  // belongs in all four entries that open the table, because the measures are divided among them
  // by their answer: compared with peers, Horn, Tajima-Nei, and the mixed or user-supplied ones.
  // Patterns that end in ".*" take in any value a control gains later, whereas a value added to a
  // control whose values are spelled out needs its own mention.
  return l;
}

// The class adds nothing to OptionLedger and is there for its name: TEST_F takes the test suite's
// name from the fixture class, so this menu's check is reported, and can be filtered, as
// MultivariateOptions. The checking itself is inherited, which leaves the table above as the only
// part particular to these windows.
class MultivariateOptions : public OptionLedger {};

// The first argument is the menu path that goes with this table, and its text has to follow the
// menu's own title, including the closing ">". The tests in the table are named by plain strings,
// so the compiler does not notice when one of them is renamed or removed; whoever renames a test
// such as Pca.WithinAndBetweenGroupStructure has to change its entry by hand. The same holds for
// control names and captions: "jackCheck = Jackknifed" follows both the widget's name and the
// words it shows, so a change to either calls for a change in the table.
TEST_F(MultivariateOptions, EveryOptionIsComparedWithAPeerOrListed) { checkledger("Multivariate>", ledger()); }

} // namespace
