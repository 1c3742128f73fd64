// The options of the windows of the Model menu (the linear models, polynomial and nonlinear fits,
// sinusoids, smoothing spline, LOESS, abundance models, species packing, mixtures, spirals, change
// points) against their peers: each option of each window is compared with a peer's stored values
// by the test named, or listed with the reason it is not.
#include "optionledger.h"

namespace {

// Keeps one table that ties options of the Model menu's windows to the evidence for them, and
// passes it to the inherited checkledger in a single test. A row holds a menu item, a pattern of
// options, then either the name of a test or a null pointer, and last a text. With a test named,
// the text describes the peer or the method of comparison; with a null pointer, it gives the
// reason for having no peer. No statistic is computed here, so a row is only as true as the test
// it names, and has to be changed together with that test.
const std::vector<LedgerEntry>& ledger()
{
  // The second field is a regular expression whose alternatives are split by |, so a | inside one
  // option needs parentheses, as in phaseCombo = (Free|Cosines|Sines). Edit[0-9]+ takes Edit1 and
  // Edit12 but not a bare Edit, while pairCombo[0-9]* also takes pairCombo. TableView1 uses
  // [\s\S]* because a plain dot stops at a line break. A window may have several rows: modelCombo
  // of MenuItemAbundance has its first three models in one and Log-normal in another, since their
  // peers differ. Those rows spell out the values, so a fifth model would match neither, whereas
  // varCombo = .* takes whatever is added. Adjacent literals join without a space, hence the
  // trailing blanks.
  static const std::vector<LedgerEntry> l = {
      // Bivariate regression.
      {"MenuItemLinmod", "OLSButton = Ordinary LS|RMAButton = RMA|MAButton = MA|praisButton = Prais-Winsten|zeroCheck = Zero intercept|loglogCheck = Log-log",
       "regression_tests: Linmod.EveryMethodAndOptionAgreesWithLm",
       "every method with and without a zero intercept and log-log: lm on the (transformed) pairs, the Prais-Winsten "
       "iteration with lm's errors on its last pairs, the axis lines from their closed forms"},
      {"MenuItemLinmod", "RobustButton = Robust", "regression_tests: Linmod.LeastTrimmedSquaresAgreesWithLtsReg", "robustbase's ltsReg"},
      {"MenuItemLinmod", "confidenceCheck = 95% confidence", "regression_tests: Linmod.TheConfidenceBandAgreesWithPredict",
       "predict(interval = \"confidence\") of lm; the bootstrapped bands of the other methods are drawn from this program's stream"},
      {"MenuItemLinmod", "labelsCheck = Labels|labelsCheck2 = Labels|res_scatRadio = Scatter plot|res_histRadio = Histogram|normalCheck = Fit normal|kernelCheck = Kernel density|pairCombo[0-9]* = .*",
       nullptr, "what the plots draw and which pair the statistics show"},
      // Multivariate, multiple and generalized linear models.
      {"MenuItemLinmultivar", "labelsCheck = Labels|gridCombo = .*|varCombo = .*", nullptr,
       "which table and which dependent are shown; the regressions are lm's (regression_tests Multireg.MultivariateRegressionAgreesWithManova)"},
      {"MenuItemGlim", "distribCombo = .*|linkCombo = .*", "regression_tests: Multireg.GlmAgreesWithRForEveryFamilyAndLink",
       "glm of every family with every link it takes"},
      {"MenuItemGlim", "flipCheck = Flip axes|labelsCheck = Labels", nullptr, "what the plot draws"},
      // Polynomial and nonlinear fits.
      {"MenuItemPolynomial", "orderSpin", "curvefit_tests: Polynomial.OrdersOneToFiveAgreeWithLm", "lm(y ~ poly(x, k, raw = TRUE))"},
      {"MenuItemPolynomial", "labelsCheck = Labels|flipCheck = Flip axes", nullptr, "what the plot draws"},
      {"MenuItemNonlinear", "TableView1 = [\\s\\S]*|zeroCheck = Zero constant", "curvefit_tests: Nonlinear.TenModelsAgreeWithScipyAndNlsLM",
       "every model with and without its constant, by minpack.lm's nlsLM and scipy's leastsq from the same start"},
      {"MenuItemNonlinear", "confCheck = 95% confidence", nullptr,
       "bootstrap limits from this program's stream: no peer draws the same resamples (Nonlinear.BootstrapLimitsAndBandOfALine "
       "checks a line's limits against its normal quantiles)"},
      {"MenuItemNonlinear", "labelsCheck = Labels", nullptr, "labels in the plot"},
      // Sum of sinusoids.
      {"MenuItemSinusoidal", "nCombo = .*|phaseCombo = (Free|Cosines|Sines)|Edit[0-9]+", "curvefit_tests: Sinusoidal.FixedPeriodsAgreeWithLm",
       "lm on the cosine and sine terms (or one of them) of one to three periods typed; more periods add columns to the same design"},
      {"MenuItemSinusoidal", "periodCheck = Fit periods", nullptr,
       "the search of the periods one after the other has no peer; it is checked on series of known periods "
       "(Sinusoidal.SearchFindsThePeriodsOneAfterTheOther)"},
      {"MenuItemSinusoidal", "plotCombo = .*", nullptr, "what the plot draws"},
      // Smoothing spline and LOESS.
      {"MenuItemDeboor", "smoothEdit", "curvefit_tests: SmoothingSpline.AgreesWithR",
       "splinefun, lm(weights) and smooth.spline at the factors tried"},
      {"MenuItemDeboor", "monotoneCheck = Monotone optimizatn", nullptr,
       "the leave-one-out search of the smoothing factor (with the monotone rule) has no peer: smooth.spline's own "
       "cross-validation measures another criterion; checked against separate fits (SmoothingSpline.MonotoneCrossValidationMatchesSeparateFits)"},
      {"MenuItemDeboor", "confCheck = 95% confidence", nullptr,
       "bootstrap limits from this program's stream (SplineData.BootstrapLimitsOfALineAreItsNormalQuantiles)"},
      {"MenuItemDeboor", "labelsCheck = Labels|pointsCheck = Data points|flipCheck = Flip axes|errorbarCheck = Data error bars", nullptr,
       "what the plot draws"},
      {"MenuItemLoess", "smoothEdit", "curvefit_tests: Lowess.AgreesWithR", "stats::lowess(f, iter = 2, delta = 0)"},
      {"MenuItemLoess", "bootCheck = Bootstrap", nullptr,
       "bootstrap band from this program's stream (LowessBootstrap.BandIsCentredOnTheSmoothAndAsWideAsItsNoise)"},
      {"MenuItemLoess", "pointsCheck = Data points|labelsCheck = Labels|flipCheck = Flip axes", nullptr, "what the plot draws"},
      // Abundance models, species packing, mixtures, spirals, change points.
      {"MenuItemAbundance", "modelCombo = (Geometric|Log series|Broken stick)", "curvefit_tests: Abundance.RankModelsAgreeWithR",
       "vegan's fisherfit, rad.null and the geometric series"},
      {"MenuItemAbundance", "modelCombo = Log-normal", "curvefit_tests: Abundance.LogNormalOverOctaves",
       "Cohen's normal truncated at log10(0.5) with its theta solved by scipy's brentq (refined by mpmath) and the octaves' expectations from "
       "scipy's norm (vegan's prestonfit fits a quadratic Poisson model to the octaves instead, so it is not the peer)"},
      {"MenuItemAbundance", "logCheck = Log scale plot", nullptr, "the plot's axis"},
      {"MenuItemSpeciespack", "taxaCombo = .*|flipCheck = Flip axes", nullptr,
       "which taxon the plot draws; every taxon is nlsLM's (curvefit_tests Speciespack.TaxaAgreeWithNlsLM)"},
      {"MenuItemMixture", "modelCombo = (Normal|Exponential|Poisson)|groupSpin", "curvefit_tests: Mixture.EmAgreesWithPeersFromTheSameStart",
       "mixtools' normalmixEM and mclust's EM for the normal family, the maximum of the likelihood by optim for the exponential and Poisson ones, from the same start"},
      {"MenuItemMixture", "binsSpin|startEdit|endEdit|kdeCheck = Kernel density|flipCheck = Flip axes", nullptr, "the histogram and curves the plot draws"},
      {"MenuItemLogspiral", "logRadioButton = Logarithmic|archimedesRadioButton = Archimedes", "curvefit_tests: LogSpiral.CentreAgreesWithNelderMeadOfR",
       "optim(method = \"Nelder-Mead\") of the same objective for either spiral"},
      {"MenuItemLogspiral", "extraCheck = Extrapolate inwards|labelsCheck = Labels", nullptr, "what the plot draws"},
      {"MenuItemChangepoint", "chpmaxEdit|NsimEdit", nullptr,
       "the sampler draws from this program's stream and no installed peer samples change points alike; it is checked "
       "on step sequences of known change points that strucchange's breakpoints also finds (ChangepointSampler.FindsKnownChangePointsOfStepSequences)"},
      {"MenuItemChangepoint", "cpRadio = Change points|modelRadio = Av. model|historyRadio = History|varComboBox = .*|flipCheck = Flip axes", nullptr,
       "what the plot draws and for which variable"},
  };
  // The table is static, so the reference stays valid after the return; with an automatic vector
  // it would dangle. The rows are built on the first call and shared by later ones, and being
  // const they can't be altered by a caller.
  return l;
}

// Adds nothing to its base: TEST_F takes the suite's name from the fixture class, so this empty
// type makes the test appear as ModelOptions.EveryOptionIsComparedWithAPeerOrListed and lets a
// filter select it. Whatever is set up or checked comes from OptionLedger, and a change there
// reaches this test too.
class ModelOptions : public OptionLedger {};

// The prefix and the table go together: the rows name just a menu item, and the menu they belong
// to is given only here, by "Model>". All windows are handled by this one call, so they pass or
// fail as one test, and a new window needs rows in the table but no further test.
TEST_F(ModelOptions, EveryOptionIsComparedWithAPeerOrListed) { checkledger("Model>", ledger()); }

} // namespace
