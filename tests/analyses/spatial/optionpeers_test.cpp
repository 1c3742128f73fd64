// The options of the windows of the Geometry menu (directions, point patterns, gridding, landmarks,
// outlines, map coordinates) against their peers: each option of each window is compared with a
// peer's stored values by the test named, or listed with the reason it is not.
#include "optionledger.h"

namespace {

// The shape windows share one panel of components and scatter plot.
#define SHAPEPCA "MenuItem(Landpca|Land2dCAC|Landpca3d|Land3dCAC|EFAPCA|CAC)"

// Hands out the table the test below checks. Each entry has four strings in a fixed order: a
// pattern for the menu item's object name, a pattern for the option, the test that makes the
// comparison, and a note. The third field names a test program, a colon, then one or more tests
// separated by commas. With a null pointer there, the note has to say why no peer is used, and
// often names the test that checks the option another way, as
// Circone.GeographicConventionChangesNoStatistic does for geoCheck. These names are plain strings,
// so the compiler notices no renamed test or control.
const std::vector<LedgerEntry>& ledger()
{
  // The first two fields are regular expressions: "MenuItemLandpca(3d)?" covers the 2D and the 3D
  // window, and a literal parenthesis or full stop needs a doubled backslash. An option reads
  // "control = value", or the bare control name for an edit field. A bar outside parentheses
  // splits the whole pattern, so "startCombo = None|smoothCombo = 0" means two controls, while
  // "(1|5|10|20|30)" varies just the value. Patterns may overlap: geoCheck of MenuItemCircone fits
  // its own entry and also the closing ".*" one. Keep narrow entries ahead of broad ones, so that
  // a search from the top meets the specific reason first.
  static const std::vector<LedgerEntry> l = {
      // Directions.
      {"MenuItemCircone", "orientCheck = Axial \\(orientations\\)", "spatial_tests: Circone.AgreesWithRCircular",
       "R circular's mean direction, Rbar, kappa, Rao's and Watson's tests of plain and axial (doubled) angles"},
      {"MenuItemCircone", "geoCheck = Geogr\\. convention", nullptr,
       "the angles clockwise from north: a relabelling that changes no statistic (Circone.GeographicConventionChangesNoStatistic)"},
      {"MenuItemCirctwo", "orientationsCheck = .*", "spatial_tests: Circtwo.MatchesCircularPackage",
       "R circular's Watson-Williams and Watson-Wheeler tests; axial angles are doubled first as in the one-sample window"},
      {"MenuItemCirccorr", "orientationsCheck = .*", "spatial_tests: Circcorr.MatchesCircularPackage", "R circular's cor.circular of plain and axial (doubled) angles"},
      {"MenuItemSpherical", "formatCombo = .*", "spatial_tests: Spherical.MatchesNumpyAndScipy",
       "numpy's eigh of the orientation tensor and scipy's chi2.sf; the formats are read into the same vectors (Spherical.FormatsAndRounding)"},
      // Point patterns.
      {"MenuItemNeighbour", "areaCombo = .*|edgeCombo = .*", "spatial_tests: Neighbour.AgreesWithSpatstat",
       "spatstat's clarkevans with the convex hull and no correction, the bounding rectangle with Donnelly's, and the torus"},
      {"MenuItemRipley", "curveCombo = .*|areaEdit", "spatial_tests: RipleyK.IsotropicCorrectionAgreesWithSpatstat",
       "spatstat's Kest(correction = \"isotropic\"), L = sqrt(K / pi)"},
      {"MenuItem(Ripley|Corrlength|MST)", "confCheck = 95% confidence", nullptr,
       "envelopes of uniform patterns from this program's stream: no peer draws the same patterns (CsrEnvelope.SimulationsOnASeededStream)"},
      {"MenuItemCorrlength", "binsEdit", "spatial_tests: CorrelationLength.PairDistancesAgreeWithScipy", "scipy's pdist, counted in the classes"},
      {"MenuItemMST", "binsEdit", "spatial_tests: SpanningTree.EdgesAgreeWithScipy", "scipy's minimum_spanning_tree, its edges counted in the classes"},
      {"MenuItemKerneldens2d", "functionCombo = Gaussian|radiusEdit", "spatial_tests: KernelDensity.GaussianAgreesWithSpatstat",
       "spatstat's densityfun(edge = FALSE) with sigma the radius"},
      {"MenuItemKerneldens2d", "functionCombo = (Paraboloid|Triangular|Uniform)", nullptr,
       "spatstat smooths with a Gaussian only here; each kernel is checked to integrate to one (KernelDensity.EveryKernelIntegratesToOne)"},
      {"MenuItemPointalign", ".*", nullptr, "no installed peer detects point alignments; checked on constructed patterns"},
      {"MenuItemSpatautocorr", "Edit1|moranRadio = Moran's I|critCheck = .*", "spatial_tests: SpatAutocorr.MatchesSpdep",
       "spdep's moran.test with randomisation per distance class; the critical level from spdep's variance"},
      // Gridding.
      {"MenuItemGridding", "inverseRadio = .*|splineRadio = .*|multiRadio = .*|NNEdit", "spatial_tests: Gridding.InterpolatorsAgreeWithPeers",
       "scipy's RBFInterpolator (thin-plate and linear radial kernels, degree 1) and inverse distance weighting in numpy"},
      {"MenuItemGridding", "krigingRadio = .*|modelCombo = (Spherical|Exponential|Gaussian)|nuggetEdit|rangeEdit|scaleEdit|crossvalCheck = .*|stdRadio = .*",
       "spatial_tests: Gridding.InterpolatorsAgreeWithPeers, Gridding.KrigingInAnyUnitOfZ",
       "gstat's krige and krige.cv of the trend residuals: predictions, standard errors and leave-one-out values"},
      {"MenuItemGridding", "modelCombo = Cubic", "spatial_tests: Gridding.InterpolatorsAgreeWithPeers",
       "gstat has no cubic model: the same ordinary-kriging system solved in base R"},
      {"MenuItemGridding", "binsEdit|semiRadio = .*|countRadio = .*", nullptr,
       "the bins of the experimental semivariogram the window draws to fit the model by eye (Gridding.BinsModelsAndFit)"},
      // Landmarks and outlines.
      {SHAPEPCA, "groupsCombo = Disregard", "landmarks_tests: Landpca.RelativeWarpsAreThePrincipalComponentsOfTheCoordinates",
       "prcomp of the aligned coordinates (and of the EFA coefficients: outlines_tests EfaPca.MatchesPrcompInEveryMode)"},
      {"MenuItemEFAPCA", "groupsCombo = (Within-group|Between-group)", "outlines_tests: EfaPca.MatchesPrcompInEveryMode",
       "prcomp of the coefficients less their group means and of the group means"},
      {"MenuItemLandpca(3d)?", "groupsCombo = (Within-group|Between-group)", "landmarks_tests: Landpca.WithinAndBetweenGroupComponentsMatchPrcomp",
       "prcomp of the coordinates less their group means and of the group means (one routine, landpca::compute, for both windows)"},
      {"MenuItemLand(2d|3d)CAC", "groupsCombo = Within-group",
       "spatial_window_tests: CacGroupsWindow.TwoDimensionsWithinThreeGroupsAgreeWithR, "
       "CacGroupsWindow.ThreeDimensionsWithinTwoGroupsAndMeanImputationAgreeWithR",
       "the list is hidden: the CAC windows always centre within the groups. R's ave within the groups, the direction of "
       "the regression on log size (crossprod), prcomp of the residuals once it is projected out, lm for R2"},
      {"MenuItemCAC", "groupsCombo = Within-group", "outlines_tests: EfaCac.MatchesNumpy",
       "the list is hidden: the window always centres within the groups, as its numpy reference does"},
      {"MenuItem(Land2dCAC|Land3dCAC|CAC)", "groupsCombo = Between-group", nullptr,
       "the list is hidden and the CAC windows always centre within the groups: no between-group component is computed "
       "(choosing it changes nothing, CacGroupsWindow.*)"},
      {"MenuItemLandpca(3d)?", "missingCombo = (Mean value imputation|Pairwise deletion)",
       "landmarks_tests: Landpca.MissingCellsByImputationOrPairwiseDeletion",
       "prcomp after mean imputation and eigen of the pairwise covariance (one routine for both windows)"},
      {"MenuItemLand3dCAC", "missingCombo = Mean value imputation",
       "spatial_window_tests: CacGroupsWindow.ThreeDimensionsWithinTwoGroupsAndMeanImputationAgreeWithR",
       "R: each missing coordinate typed as its column's mean, then the same computation"},
      {"MenuItemLandpca(3d)?", "missingCombo = .*", nullptr, "iterated imputation has no installed peer (missMDA is not installed)"},
      {SHAPEPCA, "bootEdit", nullptr, "bootstrap replicates from this program's stream: no peer draws the same ones"},
      {"MenuItemLand(2d|3d)CAC", "logCheck = .*", "landmarks_tests: Land2dCAC.MatchesNumpyWithinGroups",
       "the common allometric component written out in numpy against ln size (raw sizes are checked for their invariances "
       "only, Land2dCAC.InvariantToSizeScaleAndGroupShifts); the 3D window agrees with R "
       "(Landmark3dCACWindow.ComponentsAgreeWithRAndTheSceneFollowsTheList)"},
      {"MenuItem(EFA2|EFAPCA|CAC)", "rotCheck = .*", "outlines_tests: EfaCoefficients.MatchTheNumpyReference",
       "Kuhl and Giardina's coefficients written out in numpy, raw and normalised"},
      {"MenuItem(EFAPCA|CAC)", "modesSpin", "outlines_tests: EfaPca.MatchesPrcompInEveryMode, EfaCac.MatchesNumpy",
       "prcomp and numpy of the coefficients of the harmonics used"},
      {"MenuItemHangle2", "startCombo = None|smoothCombo = 0", "outlines_tests: Hangle.CoefficientsAgainstNumpyFft",
       "numpy's fft of the angle function, unsmoothed and from its own start"},
      {"MenuItemHangle2", "startCombo = (2nd harmonic|3rd harmonic|4th harmonic|Match all.*)", nullptr,
       "no peer normalises the start by a harmonic or matches all outlines; checked by invariance "
       "(Hangle.NormalisedCoefficientsIgnoreStartAndRotation, Hangle.MatchingBringsShiftedCopiesTogether)"},
      {"MenuItemHangle2", "smoothCombo = (1|5|10|20|30)", nullptr, "passes of a circular neighbour average over the outline's points before its angle function, by this "
       "program's own rule: no peer smooths so; the unsmoothed coefficients are numpy's"},
      {"MenuItemLandlinreg(3d)?", "gridCombo = .*|varCombo = .*", "landmarks_tests: Landlinreg.MatchesRAfterMeanImputation",
       "lm of each coordinate on the independent variable (and Wilks' lambda) in R; the 3D window in "
       "Landlinreg3dWindow.LinesAndWilksLambdaAgreeWithR"},
      {"MenuItemLandTPS", "fromCombo = .*|toCombo = .*|strainCheck = .*", "landmarks_tests: LandTPS.SplineAndExpansionFactorsMatchScipy",
       "scipy's thin-plate RBFInterpolator between the chosen shapes, its expansion factors and strains"},
      {"MenuItemCoordtrans", "(from|to)ListBox = .*",
       "spatial_tests: Geodesy.UtmMatchesProjToTheMillimetreAndReturns, Geodesy.Rt90MatchesProjAndKeepsItsWindow",
       "PROJ through pyproj on each datum's ellipsoid, without datum shift; degree formats are exact rewritings"},
      // What the windows draw.
      {"MenuItem(Circone|Spherical|Neighbour|Ripley|Corrlength|MST|Kerneldens2d|Spatautocorr|Gridding|LandTPS|Landlinreg(3d)?|EFA2|Hangle2)|" SHAPEPCA, ".*",
       nullptr, "what the plot draws: rose, projection, grid size, overlays, classes of the histogram, components shown, deformation grids"},
  };
  // The reference stays valid until the program ends, because the table is a function-local
  // static: it is built on the first call, and later calls return the same object without building
  // it again. Building it on demand also keeps it independent of the order in which globals of
  // other source files are initialised. Were the table an ordinary local variable, this would
  // return a dangling reference. It is const, so a caller cannot alter the entries seen by a later
  // call.
  return l;
}

// Adds no members of its own; it exists to give the suite its name, since TEST_F takes the fixture
// class as the first half of the test's name. The test can then be run alone with the filter
// GeometryOptions.*, and whatever set-up OptionLedger has is inherited unchanged. GoogleTest wants
// one fixture class per suite name within a program. The unnamed namespace would let a second
// class of this name in another source file link without complaint, and the clash would then show
// up as a failure at run time, so keep the name unique.
class GeometryOptions : public OptionLedger {};

// One test covers the whole table, so a failure here concerns the bookkeeping of options and not a
// numerical result: the comparisons themselves live in the tests the entries name, and passing
// here does not run them. The first argument is the menu path, with its closing ">", that this
// table belongs to. When a window of this menu gains, loses or renames a control or a list value,
// revise the matching pattern in ledger() together with it, and give either a test with its peer
// or a null pointer with the reason.
TEST_F(GeometryOptions, EveryOptionIsComparedWithAPeerOrListed) { checkledger("Geometry>", ledger()); }

} // namespace
