// The options of the windows of the Timeseries menu (the spectra, correlograms, trend tests, Markov
// chains, ARMA, smoothers and filters, insolation, dates) against their peers: each option of each
// window is compared with a peer's stored values by the test named, or listed with the reason it
// is not.
#include "optionledger.h"

namespace {

// Supplies the rows that the one test here hands to checkledger together with the menu prefix
// "Timeseries>". A row holds four strings: a pattern for the menu item, a pattern for its options,
// the tests that compare those options with a peer, and a note on what is compared. A null third
// string means that no peer comparison is claimed, and the note then carries the reason. One menu
// item may take several rows, one for each way its options are checked: MenuItemSmooth has three,
// for the smoothers with a peer, for the non-local means and for the drawing options.
const std::vector<LedgerEntry>& ledger()
{
  // The first two strings are patterns: | separates alternatives, .* stands for any value, and
  // parentheses that belong to a caption are escaped, as in AR1 \\(exponential\\). Check boxes,
  // radio buttons and lists are written as control = caption, edit fields and spin boxes by their
  // name alone. For example, RadioButton([5-9]|1[0-6]) covers buttons 5 to 16 of
  // MenuItemInsolation; 2 and 3 are spelled out in the same row, and 1 and 4 have rows of their
  // own because other tests check them.
  static const std::vector<LedgerEntry> l = {
      // Spectral analysis.
      {"MenuItemRedfit", "winCombo = .*|ofacSpinBox|segSpinBox", "redfit_tests: Redfit.SpectrumMatchesScipyWithTablesAndOnTheFly",
       "numpy's Lomb-Scargle of the detrended, tapered segments for every window, oversampling and segment count"},
      {"MenuItemRedfit", "chi(80|90|95|99|crit)Check = .*|AR1Check = Theoretical AR\\(1\\)", "redfit_tests: Redfit.ChiSquareLevelsMatchScipy",
       "scipy's chi2 quantiles at the degrees of freedom of the segments and window"},
      {"MenuItemRedfit", "monteCheck = Monte Carlo|mc(80|90|95|99)Check = .*", nullptr,
       "Monte Carlo levels of red noise drawn from this program's stream (Redfit.RedNoiseLevelsOfAComputation)"},
      {"MenuItemMultitaper", "multitaperCheck = Multitaper spectrum|taper[345]Radio = [345]",
       "spectral_tests: MultitaperWindow.TapersAgainstScipy, timeseries_tests: MultitaperPeers.WindowSpectrumDegreesOfFreedomAndFAgreeWithNitime",
       "scipy's dpss tapers of every number; nitime's adaptive multitaper spectrum, two-sided and divided by n, given the "
       "program's concentration values (the larger of two asymptotic formulas, where nitime takes the exact eigenvalues) "
       "and broadband variance (the series' mean square, where nitime takes the eigenvalue-weighted tapered power): the "
       "same to the iteration's stopping rule (6e-4); nitime as it stands differs by up to 14 % where the power is low"},
      {"MenuItemMultitaper", "simpleCheck = Simple periodogram|smoothCheck = Smooth periodogram", "spectral_tests: MultitaperWindow.PeriodogramAgainstNumpy",
       "numpy's rfft of the cosine-tapered series, and its running mean"},
      {"MenuItemMultitaper", "FvaluesCheck = F values|dofCheck = Degrees of freedom",
       "spectral_tests: MultitaperWindow.CriticalLevelsAgainstScipy, timeseries_tests: MultitaperPeers.WindowSpectrumDegreesOfFreedomAndFAgreeWithNitime",
       "scipy's F and chi-square quantiles of the critical levels; the F values are the harmonic F statistic of nitime's "
       "detect_lines (which sets it to 1 at frequency 0), the degrees of freedom nitime's 2 sum d_k^2 divided by d_0^2"},
      {"MenuItemStft", "winCombo = (Rectangle|Welch|Hanning|Hamming|Blackman-Harris)|winsizeCombo = .*",
       "spectral_tests: Stft.SpectraOfEachWindowAgainstNumpyAndScipy",
       "numpy's fft of each window (scipy's boxcar and Hamming) at a size of 32; the other sizes change only w in the same formulas"},
      {"MenuItemStft", "winCombo = Multitaper [345]", "timeseries_tests: MultitaperPeers.ShortTimeMultitaperColumnsAgreeWithNitime",
       "each column is nitime's adaptive spectrum of the segment around the sample (zeros beyond the ends) divided by the "
       "window size, with the Multitaper window's conventions; the segment is tapered as it stands, where nitime's "
       "tapered_spectra would remove each segment's mean; the Nyquist bin is left empty"},
      {"MenuItemWavelet", "basisCombo = .*", "spectral_tests: Wavelet.TransformMatchesTimeDomainConvolution",
       "the convolution with every mother wavelet by numpy"},
      {"MenuItemWavelet", "sigCheck = p=0.05 signif. level", nullptr,
       "no installed peer computes the red-noise levels; their chi-square formula is checked in Wavelet.SignificanceLevelsFollowTheChiSquareFormula"},
      {"MenuItemWavelet", "powerCheck = Power|linearCheck = Linear scale units|coiCheck = Cone of influence|filtcoiCheck = Cone of influence|lagEdit|intervalEdit",
       nullptr, "what the scalogram and the filtered series draw"},
      {"MenuItemWaveletUnequal", "coiCheck = Cone of influence", nullptr, "what the image draws"},
      {"MenuItemPointspectrum", "wrapCheck = Wrapping correction|phaseCheck = Phases", "spectral_tests: PointSpectrum.AgainstScipyDirectionalStats",
       "scipy's directional_stats of the phases"},
      {"MenuItemPointspectrum", "sigCheck = 95% significance|gamma[123]Radio = .*", nullptr,
       "a level simulated from this program's stream (PointSpectrum.SimulatedLevelFollowsRayleigh)"},
      // Correlation.
      {"MenuItemAutocorr", "confCheck = 95% confidence", nullptr,
       "the band is 1.76 / sqrt(n - L + 2) at lag L, R's acf draws 1.96 / sqrt(n) at every lag, so they differ; "
       "checked by its formula in Autocorr.TableAndBand (the lags themselves are cor's, Autocorr.AgreesWithTheCorrelationOfTheShiftedSegments)"},
      {"MenuItemAutoassoc", "confCheck = p values|norepCheck = No repetitions", "timeseries_tests: Autoassociation.ChiSquareAndExhaustiveTest",
       "scipy's chi2.sf of the Yates-corrected statistic and the exact p counted over every arrangement"},
      {"MenuItemCrosscorr", "confCheck = p values", "timeseries_tests: CrossCorrelation.LagsMatchRAndTheWorkedColumns", "cor.test of each lag"},
      {"MenuItem(Autocorr|Autoassoc|Crosscorr|Mantelcorr)", "plotCombo = (Line|Bars|Points)", nullptr, "how the correlogram is drawn"},
      {"MenuItemMantelcorr", "corrCombo = .*", nullptr,
       "the correlogram is the mean similarity of the pairs at each lag, vegan's mantel.correlogram a Mantel statistic "
       "per distance class, another quantity; the measures are "
       "vegdist's (Multivariate ledger) and the correlogram is checked on a worked series (MantelCorrelogram.WorkedSeries)"},
      // Tests of series.
      {"MenuItemRuns", "noneRadio = .*|meanRadio = .*|diffRadio = .*", "timeseries_tests: RunsTest.WorkedSeriesAndTseries",
       "tseries' runs.test of the binary series, of x > mean(x) and of diff(x) > 0"},
      {"MenuItemMarkov", "matrixCombo = .*|embedCheck = Embedded \\(no repeats\\)", "timeseries_tests: MarkovChain.CountsTestsAndEmbeddedChain",
       "chisq.test of the transition counts, and the Pearson chi-square of R's Poisson glm row + column over the cells off "
       "the diagonal for the embedded chain; the expected frequencies and probabilities are worked by hand"},
      // ARMA, smoothers and filters.
      {"MenuItemArma", "pSpin|qSpin", "timeseries_tests: Arma.FitsAgreeWithR", "arima(method = \"ML\") of each order"},
      {"MenuItemArma", "firstNedit|lastNEdit|RadioButton1 = Step|RadioButton2 = Pulse", "timeseries_tests: Arma.InterventionAgreesWithRegressionOfThePrewhitenedSeries",
       "lm through the origin of the pre-whitened series on the pre-whitened step or pulse"},
      {"MenuItemArma", "dataCheck = Data|residualCheck = Residual|interventCheck = Plot intervention", nullptr, "what the plot draws"},
      {"MenuItemSmooth", "filtertypeCombo = (Moving average|Gaussian|Moving median|AR1 \\(exponential\\)|Savitzky-Golay 2|Savitzky-Golay 4)|avnSpin|alphaSpin",
       "timeseries_tests: Smoothers.InteriorAgreesWithRAndScipy",
       "stats::filter, runmed and scipy's savgol_filter in the interior; the ends follow this program's rules"},
      {"MenuItemSmooth", "filtertypeCombo = Non-local means|lambdaEdit", nullptr,
       "no installed peer smooths by non-local means; checked on worked cases in Smoothers.NonLocalMeans"},
      {"MenuItemSmooth", "origCheck = Plot original values|flipCheck = Flip axes", nullptr, "what the plot draws"},
      {"MenuItemFilter", "filtertypeCombo = .*|fromSpin|toSpin|tapsSpin|transSpin", "timeseries_tests: Remez.TapsAndGainAgreeWithScipy",
       "scipy.signal.remez and freqz of lowpass, highpass, bandpass and bandstop bands with their edges, taps and transition "
       "(the edges' corrections at 0 and 0.5 in Remez.BandCorrectionsAndRefusal)"},
      {"MenuItemFilter", "plotCombo = .*|flipCheck = Flip axes", nullptr, "what the plot draws"},
      // Insolation and dates.
      {"MenuItemInsolation", "RadioButton1 = Daily insolation/true longitude|latEdit|longEdit",
       "timeseries_tests: InsolationFormulas.DailyAtTrueLongitudeMatchesTheHourAngleIntegral",
       "scipy's quad of the instantaneous flux over the day for constant orbital elements"},
      {"MenuItemInsolation", "RadioButton2 = Daily insolation/mean longitude|RadioButton3 = Insolation in a given month|RadioButton([5-9]|1[0-6]) = .*|meanlongEdit|ListBox1 = .*",
       "timeseries_tests: InsolationFormulas.MeanLongitudeAndMonthsFollowTheEquinoxSeries",
       "the same integral at the true longitude found from Kepler's equation, and monthly means by scipy's quad over 30 degrees of mean longitude"},
      {"MenuItemInsolation", "RadioButton4 = Mean annual insolation", "timeseries_tests: InsolationFormulas.AnnualMeanAndPolarCases",
       "S0/4 times the mean of (a/r)^2 over the mean anomaly by scipy's quad"},
      {"MenuItemTimetrans", "col[12]ListBox = (Year/Month/Day|Day/Month/Year): .*|startListBox = (Julian day|Year 0|Start of first year|Start of first day)|outListBox = (Years|Days)",
       "timeseries_tests: Timetrans.JulianDayMatchesTheProlepticCalendar", "Python's proleptic Gregorian calendar (date.toordinal)"},
      {"MenuItemTimetrans", "col[12]ListBox = (Hours:minutes|Hours:mins:secs): .*|startListBox = Smallest given time|outListBox = (Hours|Minutes|seconds)", nullptr,
       "clock times and units of a day are fixed arithmetic (24 hours, 60 minutes, 60 seconds) that no peer is needed for; "
       "checked in Timetrans.Conversions"},
      {"MenuItemInsolation", "startEdit|endEdit|stepEdit", nullptr,
       "which times of the orbital solution are tabulated; the elements are read from its file (OrbitalFile.*)"},
  };
  // The reference stays valid after the return because the table is static: it is built at the
  // first call, kept to the end of the program and shared by later callers without a copy. A plain
  // local vector would leave the caller with a dangling reference. Where values of one control are
  // checked by different tests, the rows must list them apart: winCombo of MenuItemStft has its
  // five plain windows in one row and Multitaper 3 to 5 in another, so .* in either row would also
  // claim the other's values.
  return l;
}

// Adds nothing to OptionLedger; it gives this menu's ledger a suite name of its own, so that it
// can be run or filtered as TimeseriesOptions. Anything shared in how a ledger is checked belongs
// in the base class, and what is particular to this menu belongs in the rows of ledger().
class TimeseriesOptions : public OptionLedger {};

// The tests in the rows are plain strings, so the compiler does not notice when a named test is
// renamed or removed: the string has to be changed by hand along with it. One test can stand in
// several rows. MultitaperPeers.WindowSpectrumDegreesOfFreedomAndFAgreeWithNitime is named both
// for the spectrum and for the F values and degrees of freedom, so renaming it touches two rows.
// Where a row names two tests, they share one string, separated by a comma, each with its test
// program in front. A test that checks an option only on worked cases is mentioned in the note,
// with the test field left null, as for Smoothers.NonLocalMeans.
TEST_F(TimeseriesOptions, EveryOptionIsComparedWithAPeerOrListed) { checkledger("Timeseries>", ledger()); }

} // namespace
