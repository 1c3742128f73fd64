// Results that do not depend on the data's scale, offset or order, as one table over the analyses:
// each runs on a small data set of R's unchanged, scaled by powers of two from 2^-900 to 2^900
// (exact, so its results must come back scaled as they should be to about 1e-12), by 1e-150 and
// 1e150, shifted by offsets of up to 1e12 standard deviations (whole numbers, which stay exact:
// the results must agree to the accuracy the offset leaves), with its rows reversed, and with an
// outlier first rather than last. A value the numbers cannot hold may read not computable; a value
// shown is never a wrong number, and no analysis refuses data it takes at unit scale.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <numeric>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "ScriptedDialogs.h"
#include "analyses/anova/ancova.h"
#include "analyses/anova/anova.h"
#include "analyses/anova/intraclass.h"
#include "analyses/anova/onewayRepmeas.h"
#include "analyses/anova/twowayANOVA.h"
#include "analyses/anova/twowaynorep.h"
#include "analyses/anova/twowayrepmeas.h"
#include "analyses/clustering/cluster.h"
#include "analyses/clustering/mantel.h"
#include "analyses/curvefit/loess.h"
#include "analyses/curvefit/mixture.h"
#include "analyses/curvefit/nonlinear.h"
#include "analyses/discriminant/discrim.h"
#include "analyses/discriminant/multitests.h"
#include "analyses/ordination/pco.h"
#include "analyses/regression/glim.h"
#include "analyses/regression/linmod.h"
#include "analyses/regression/linmultiple.h"
#include "analyses/shared/distancechoice.h"
#include "analyses/shared/linmultivar.h"
#include "analyses/shared/pca.h"
#include "analyses/shared/twosample.h"
#include "analyses/spectral/spectral.h"
#include "analyses/timeseries/autocorr.h"
#include "analyses/timeseries/crosscorr.h"
#include "analyses/timeseries/smooth.h"
#include "analyses/univariate/unisummary.h"
#include "numerics/descriptive.h"
#include "numerics/distances.h"
#include "numerics/eigen.h"
#include "numerics/eigenleading.h"
#include "numerics/hooks.h"
#include "numerics/linsolve.h"
#include "numerics/random.h"
#include "numerics/sorting.h"
#include "numerics/twosampletests.h"
#include "workbench/selectionreaders.h"

namespace {

#include "scaleproperty/datasets.inc"
#include "scaleproperty/multivariate.inc"

constexpr double eps = std::numeric_limits<double>::epsilon();

// The variables of a data set (the transforms change them), the group numbers of each row (kept),
// and the row of the original data each row is (so that results keyed by rows can be compared).
struct Data {
  std::vector<std::vector<double>> x;
  std::vector<std::vector<int>> groups;
  std::vector<int> id;
  bool table = false;   // the variables are the columns of one table: one offset for all
  int rows() const { return static_cast<int>(x[0].size()); }
};

Data dataof(std::vector<std::vector<double>> x, std::vector<std::vector<double>> groups = {}, bool table = false)
{
  Data d;
  d.x = std::move(x);
  for (const auto& g : groups) d.groups.emplace_back(g.begin(), g.end());
  d.id.resize(static_cast<std::size_t>(d.rows()));
  std::iota(d.id.begin(), d.id.end(), 1);
  d.table = table;
  return d;
}

// How a result follows the data: times s^power for data times s, and under an offset unchanged
// (Free), moved by the offset of the first variable (Moves) or not compared (Ignored).
enum class Shift { Free, Moves, Ignored };
struct Value {
  std::string name;
  double v;
  int power = 0;
  Shift shift = Shift::Free;
  int montecarlo = 0;   // the replicates of a Monte Carlo p: another order gives another sample
  bool beyond = false;  // expected beyond the range of numbers (or among the subnormal ones)
  bool ordered = false; // a statistic of the rows' order (Durbin-Watson): not compared after a reorder
  // A statistic that one row far beyond the others leaves without a digit (t of an r within
  // rounding of 1): not compared with the outlier.
  bool degenerate = false;
  // The size below which a value is compared absolutely (a statistic near zero on a scale of about
  // one, whose relative value magnifies the rounding of the fit: Breusch-Pagan's n r^2).
  double floor = 0;
};
struct Outcome {
  std::vector<Value> values;
  std::string refusal;   // the message of an analysis that refused the data
};
using Analysis = std::function<Outcome(const Data&)>;

TarrayD vec(const std::vector<double>& v)
{
  TarrayD t(1, 0.0);
  t.insert(t.end(), v.begin(), v.end());
  return t;
}

// The values of variable j of the rows in group g (of grouping k).
TarrayD ingroup(const Data& d, int j, int g, int k = 0)
{
  TarrayD t(1, 0.0);
  for (int i = 0; i < d.rows(); ++i)
    if (d.groups[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)] == g) t.push_back(d.x[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)]);
  return t;
}

Tmyarray selection(const Data& d)
{
  Tmyarray a;
  a.numcolumns = static_cast<int>(d.x.size());
  a.numrows = d.rows();
  a.arr = newmatrix(a.numrows, a.numcolumns);
  for (int j = 1; j <= a.numcolumns; ++j) {
    a.colnames << QStringLiteral("v%1").arg(j);
    for (int i = 1; i <= a.numrows; ++i) a.arr[i][j] = d.x[static_cast<std::size_t>(j - 1)][static_cast<std::size_t>(i - 1)];
  }
  for (int i = 1; i <= a.numrows; ++i) {
    a.rownames << QString::number(i);
    a.rowsymbols << QStringLiteral("Dot");
  }
  a.rowcolors.assign(static_cast<std::size_t>(a.numrows) + 1, 0xFF000000u);
  return a;
}

TarrayDD matrixof(const Data& d)
{
  TarrayDD m = newmatrix(d.rows(), static_cast<int>(d.x.size()));
  for (int i = 1; i <= d.rows(); ++i)
    for (int j = 1; j <= static_cast<int>(d.x.size()); ++j) m[i][j] = d.x[static_cast<std::size_t>(j - 1)][static_cast<std::size_t>(i - 1)];
  return m;
}

// The last message an analysis showed, as its refusal.
std::string lastmessage()
{
  const QStringList texts = scripted().messageTexts();
  return texts.isEmpty() ? std::string("refused without a message") : texts.back().toStdString();
}

// The number a report shows after `label` (the first number after its tags), not a number where it
// reads "not computable".
double reported(const std::string& report, const std::string& label)
{
  const auto at = report.find(label);
  if (at == std::string::npos) return std::nan("missing");
  std::string rest = report.substr(at + label.size());
  rest = std::regex_replace(rest, std::regex("<[^>]*>"), " ");
  static const std::regex number(R"((not computable|[-+]?[0-9]+\.?[0-9]*([eE][-+]?[0-9]+)?))");
  std::smatch m;
  if (!std::regex_search(rest, m, number)) return std::nan("unreadable");
  if (m[1] == "not computable") return std::nan("");
  // strtod, not stod: a subnormal number shown is read, not thrown as out of range.
  return std::strtod(m[1].str().c_str(), nullptr);
}

// ---- The analyses ------------------------------------------------------------------------------

// The lower triangle of a distance matrix of the data's rows, each pair named by the rows' own
// numbers (the same pair under any order of the rows).
Outcome distances(const Data& d, const TarrayDD& out)
{
  Outcome o;
  for (int i = 1; i <= d.rows(); ++i)
    for (int j = 1; j < i; ++j) {
      const int a = std::min(d.id[static_cast<std::size_t>(i - 1)], d.id[static_cast<std::size_t>(j - 1)]);
      const int b = std::max(d.id[static_cast<std::size_t>(i - 1)], d.id[static_cast<std::size_t>(j - 1)]);
      o.values.push_back({"d " + std::to_string(a) + "-" + std::to_string(b), out[i][j]});
    }
  return o;
}

Outcome summary(const Data& d)
{
  TarrayD x = vec(d.x[0]);
  sortvector(highindex(x), x);
  const auto s = unisummary::summarystats(x);
  using namespace unisummary;
  return {{{"N", s[N]},
           {"Min", s[Min], 1, Shift::Moves},
           {"Max", s[Max], 1, Shift::Moves},
           {"Sum", s[Sum], 1, Shift::Ignored},
           {"Mean", s[Mean], 1, Shift::Moves},
           {"Std. error", s[StdError], 1},
           {"Variance", s[Variance], 2},
           {"Stand. dev", s[StdDev], 1},
           {"Median", s[Median], 1, Shift::Moves},
           {"25 prcntil", s[P25], 1, Shift::Moves},
           {"75 prcntil", s[P75], 1, Shift::Moves},
           {"Skewness", s[Skewness]},
           {"Kurtosis", s[Kurtosis]},
           {"Geom. mean", s[GeomMean], 1, Shift::Ignored},
           {"Coeff. var", s[CoeffVar], 0, Shift::Ignored}},
          {}};
}

Outcome moments(const Data& d)
{
  const TarrayD x = vec(d.x[0]), y = vec(d.x[1]);
  const int n = highindex(x);
  double skew = 0, kurt = 0;
  skewnesskurtosis(y, skew, kurt);
  return {{{"mean", meanknown(x), 1, Shift::Moves},
           {"variance", varianceknown(x), 2},
           {"sd", stdevknown(y), 1},
           {"skewness", skew},
           {"kurtosis", kurt},
           {"covariance", covarianceknown(x, y, n), 2},
           {"r", correlationknown(x, y, n)}},
          {}};
}

twosample::Samples samplesof(const Data& d)
{
  twosample::Samples s;
  s.name1 = "x";
  s.name2 = "y";
  s.v1 = ingroup(d, 0, 1);
  s.v2 = ingroup(d, 0, 2);
  return s;
}

// The two-sample window's reports of the tests of means and of variances, read back as shown (five
// significant digits).
Outcome twosamplereports(const Data& d)
{
  setrandomseed(-2);
  const std::string t = twosample::ttests(samplesof(d), 999, 999);
  const std::string F = twosample::Ftests(samplesof(d), 999);
  auto second = [&](const std::string& report, const std::string& label) {
    const auto at = report.find(label);
    return at == std::string::npos ? std::nan("missing") : reported(report.substr(at + label.size()), label);
  };
  return {{{"mean 1", reported(t, "<b>Mean:</b>"), 1, Shift::Moves},
           {"variance 1", reported(t, "<b>Variance:</b>"), 2},
           {"variance 2", second(t, "<b>Variance:</b>"), 2},
           {"difference", reported(t, "Difference between means:"), 1},
           {"t", reported(t, "<b><i>t</i> :</b>")},
           {"p (t)", reported(t, "<b><i>p</i> (same mean)</b>")},
           {"Welch t", reported(t, "Uneq. var. <i>t</i> :")},
           {"Monte Carlo p (means)", reported(t, "Monte Carlo permutation:"), 0, Shift::Free, 999},
           {"exact p (means)", reported(t, "Exact permutation:")},
           {"F", reported(F, "<b><i>F</i> :</b>")},
           {"p (F)", reported(F, "<b><i>p</i> (same var.)</b>")},
           {"Monte Carlo p (variances)", reported(F, "Monte Carlo permutation:"), 0, Shift::Free, 999},
           {"exact p (variances)", reported(F, "Exact permutation:")}},
          {}};
}

// The library's tests of two samples from their summaries and by permutation.
Outcome twosampletests(const Data& d)
{
  const twosample::Samples s = samplesof(d);
  const int n1 = s.n1(), n2 = s.n2();
  // The statistics the window passes, from the values times a power of two.
  const double f = samplescale(s.v1, s.v2);
  const TarrayD x = timesscale(s.v1, f), y = timesscale(s.v2, f);
  const double m1 = meanknown(x), m2 = meanknown(y), v1 = varianceknown(x), v2 = varianceknown(y);
  double t = 0, p = 0, tw = 0, pw = 0, F = 0, pF = 0, df1 = 0, df2 = 0, pm = 0, pv = 0, ks = 0, pks = 0;
  ttestpooled(v1, v2, m1, m2, n1, n2, t, p);
  ttestwelch(v1, v2, m1, m2, n1, n2, tw, pw);
  ftestvar(v1, v2, n1, n2, F, pF, df1, df2);
  setrandomseed(-2);
  permtestmeans(s.v1, s.v2, std::fabs(m1 - m2) / f, pm, 999);
  permtestvariances(s.v1, s.v2, F, pv, 999);
  TarrayD a = s.v1, b = s.v2;
  kstwosample(n1, n2, a, b, ks, pks);
  const TarrayD pooled = pooledsample(s.v1, s.v2);
  const twosample::MannWhitney mw = twosample::mannwhit(s.v1, s.v2, 0);
  return {{{"t", t},
           {"p (t)", p},
           {"Welch t", tw},
           {"p (Welch)", pw},
           {"F", F},
           {"p (F)", pF},
           {"Monte Carlo p (means)", pm, 0, Shift::Free, 999},
           {"Monte Carlo p (variances)", pv, 0, Shift::Free, 999},
           {"exact p (means)", twosample::exactpermmeans(pooled, n1, n2, std::fabs(m1 - m2) / f)},
           {"exact p (variances)", twosample::exactpermvariances(pooled, n1, n2, F)},
           {"Kolmogorov-Smirnov D", ks},
           {"Mann-Whitney U", mw.u},
           {"Mann-Whitney exact p", mw.exactsig}},
          {}};
}

Outcome correlations(const Data& d)
{
  const TarrayD x = vec(d.x[0]), y = vec(d.x[1]);
  const int n = highindex(x);
  double D = 0, zd = 0, probd = 0, rs = 0, probrs = 0, tau = 0, z = 0, pk = 0;
  spearman(x, y, n, D, zd, probd, rs, probrs);
  kendallcorrelation(x, y, n, tau, z, pk);
  return {{{"Pearson r", correlationknown(x, y, n)},
           {"Spearman rs", rs},
           {"p (rs)", probrs},
           {"Kendall tau", tau},
           {"p (tau)", pk}},
          {}};
}

Outcome line(const Data& d)
{
  const TarrayD x = vec(d.x[0]), y = vec(d.x[1]);
  const int n = highindex(x);
  double a = 0, b = 0, siga = 0, sigb = 0, chi2 = 0, q = 0;
  bool err = false;
  linefit(x, y, n, newvector(n), false, a, b, siga, sigb, chi2, q, false, err);
  if (err) return {{}, "linefit failed"};
  TarrayD r = y;
  residualsxy(x, r, n);
  Outcome o{{{"intercept", a, 1, Shift::Ignored}, {"slope", b}, {"error of the slope", sigb}, {"chi2", chi2, 2}}, {}};
  for (int i = 1; i <= n; ++i)
    if (d.id[static_cast<std::size_t>(i - 1)] <= 3) o.values.push_back({"residual " + std::to_string(d.id[static_cast<std::size_t>(i - 1)]), r[i], 1});
  return o;
}

Analysis bivariate(linmod::Method method)
{
  return [method](const Data& d) -> Outcome {
    scripted().clear();
    setrandomseed(-2);
    const TarrayD x = vec(d.x[0]), y = vec(d.x[1]);
    linmod::Options o;
    o.method = method;
    linmod::Results r;
    linmod::Moments m;
    r.allocate(1);
    m.allocate(1);
    if (!linmod::oneregress(x, y, highindex(x), 1, o, r, m, {})) return {{}, lastmessage()};
    return {{{"slope", r.bvec[1]},
             {"intercept", r.avec[1], 1, Shift::Ignored},
             {"error of the slope", r.sigbvec[1], 0, Shift::Free, 0, false, false, true},
             {"r", r.rvec[1]},
             {"t (r)", r.tvec[1], 0, Shift::Free, 0, false, false, true},
             {"p (r)", r.pvec[1]},
             {"permutation p (r)", r.ppermutvec[1], 0, Shift::Free, 9999},
             {"residual error", r.SEEvec[1], 1},
             {"Durbin-Watson", r.durbinvec[1], 0, Shift::Free, 0, false, true},
             {"Breusch-Pagan", r.breuschvec[1], 0, Shift::Free, 0, false, false, true, 1}},
            {}};
  };
}

Outcome multiple(const Data& d)
{
  scripted().clear();
  linmultiple::Result r;
  if (!linmultiple::compute(selection(d), r)) return {{}, lastmessage()};
  Outcome o{{{"R2", r.R2}, {"F", r.F}, {"p (F)", r.pF}}, {}};
  for (int m = 1; m <= r.p + 1; ++m) {
    const std::string k = std::to_string(m);
    o.values.push_back({"b" + k, r.coef[m].b, m == 1 ? 1 : 0, m == 1 ? Shift::Ignored : Shift::Free});
    o.values.push_back({"t" + k, r.coef[m].t, 0, m == 1 ? Shift::Ignored : Shift::Free});
    o.values.push_back({"p" + k, r.coef[m].p, 0, m == 1 ? Shift::Ignored : Shift::Free});
  }
  return o;
}

Outcome multivariate(const Data& d)
{
  scripted().clear();
  linmultivar::Result r;
  if (!linmultivar::compute(selection(d), r)) return {{}, lastmessage()};
  Outcome o{{{"R2", r.R2}, {"MSE", r.MSE, 2}, {"Wilks lambda", r.lambda}, {"F", r.F}, {"p", r.preg}}, {}};
  for (int j = 1; j <= r.p; ++j) {
    const std::string k = std::to_string(j);
    o.values.push_back({"r" + k, r.rs[j]});
    o.values.push_back({"p" + k, r.ps[j]});
    o.values.push_back({"slope" + k, r.slopes[j]});
    o.values.push_back({"slope error" + k, r.errslopes[j]});
  }
  return o;
}

// Each clade of the tree (named by its rows of the original data) with its level.
void clades(const cluster::nodetype* node, const Data& d, Outcome& o, std::vector<int>& below)
{
  if (node->isleaf()) {
    below.push_back(d.id[static_cast<std::size_t>(node->indx - 1)]);
    return;
  }
  std::vector<int> l, r;
  clades(node->left, d, o, l);
  clades(node->right, d, o, r);
  below = l;
  below.insert(below.end(), r.begin(), r.end());
  std::vector<int> sorted = below;
  std::sort(sorted.begin(), sorted.end());
  std::string name = "clade";
  for (int k : sorted) name += " " + std::to_string(k);
  o.values.push_back({name, node->level, 1});
}

Analysis clustering(cluster::Algorithm algorithm)
{
  return [algorithm](const Data& d) -> Outcome {
    scripted().clear();
    cluster::Options o;
    o.algorithm = algorithm;   // measure 0: Euclidean
    const TarrayDD data = matrixof(d);
    const int rows = d.rows(), cols = static_cast<int>(d.x.size());
    cluster::Tree tree;
    cluster::makeleaves(tree, rows, cluster::leaflevelof(o));
    MixedMeasures mixed;
    std::vector<double> lower;
    if (!cluster::buildtree(o, data, rows, cols, cluster::varmeans(data, rows, cols), tree, &lower, {}, nullptr, mixed))
      return {{}, lastmessage()};
    Outcome out;
    std::vector<int> all;
    clades(tree.root, d, out, all);
    const cluster::Cophenetic c = cluster::cophenetic(tree.root, lower, rows);
    out.values.push_back({"cophenetic r", c.defined ? c.r : std::nan("")});
    return out;
  };
}

// Mahalanobis distances of the rows, from the inverse (by Gauss) of the covariance matrix.
Outcome mahalanobis(const Data& d)
{
  MessageCollector messages;
  TarrayDD out;
  int err = 0;
  dist_mahalanobis(matrixof(d), out, d.rows(), static_cast<int>(d.x.size()), err);
  if (err != 0) return {{}, messages.messages().empty() ? "refused" : messages.messages().front()};
  return distances(d, out);
}

anova::Samples groupsof(const Data& d, int k)
{
  anova::Samples s;
  for (int g = 1; g <= k; ++g) s.push_back(ingroup(d, 0, g));
  return s;
}

Outcome oneway(const Data& d)
{
  setrandomseed(-2);
  anova::OneWay r;
  std::string error;
  const anova::Samples s = groupsof(d, 6);
  if (!anova::oneway(s, r, error, 999)) return {{}, error};
  const anova::KruskalWallis kw = anova::kruskal(s);
  const anova::TukeyKramer tk = anova::tukeykramer(r.cmean, r.n, r.cmsw, r.df2);
  return {{{"F", r.F},
           {"p", r.p},
           {"between", r.ssb, 2},
           {"within", r.ssw, 2},
           {"mean square within", r.msw, 2},
           {"mean 1", r.mean[1], 1, Shift::Moves},
           {"omega2", r.omega2},
           {"permutation p", r.permp, 0, Shift::Free, 999},
           {"Welch F", r.welch.F},
           {"Welch p", r.welch.p},
           {"Levene p (means)", r.levenemeans.p},
           {"Levene p (medians)", r.levenemedians.p},
           {"Tukey Q 1-3", tk.Q[1][3]},
           {"Kruskal-Wallis H", kw.H},
           {"Kruskal-Wallis p", kw.p}},
          {}};
}

Outcome twowayanova(const Data& d)
{
  TarrayI a(1, 0), b(1, 0);
  for (int i = 0; i < d.rows(); ++i) {
    a.push_back(d.groups[0][static_cast<std::size_t>(i)]);
    b.push_back(d.groups[1][static_cast<std::size_t>(i)]);
  }
  twoway::Result r;
  std::string error;
  if (!twoway::compute(vec(d.x[0]), a, b, twoway::Model::Fixed, r, error)) return {{}, error};
  return {{{"F (A)", r.FA},
           {"F (B)", r.FB},
           {"F (AB)", r.FAB},
           {"p (A)", r.pA},
           {"p (B)", r.pB},
           {"p (AB)", r.pAB},
           {"within", r.ssW, 2},
           {"grand mean", r.grand, 1, Shift::Moves}},
          {}};
}

Outcome twowaynorep(const Data& d)
{
  twowaynorep::Result r;
  std::string error;
  if (!twowaynorep::compute(matrixof(d), d.rows(), static_cast<int>(d.x.size()), r, error)) return {{}, error};
  return {{{"F (rows)", r.FRows}, {"F (columns)", r.FCols}, {"p (rows)", r.pRows}, {"p (columns)", r.pCols}, {"error", r.ssError, 2}},
          {}};
}

Outcome repeatedmeasures(const Data& d)
{
  repmeas::Anova r;
  std::string error;
  if (!repmeas::computeanova(matrixof(d), d.rows(), static_cast<int>(d.x.size()), r, error)) return {{}, error};
  return {{{"F", r.F}, {"p", r.p}, {"error", r.sse, 2}, {"Tukey Q 1-3", r.tukey.Q[1][3]}, {"Levene p", r.levenemeans.p}}, {}};
}

Outcome twowayrepeated(const Data& d)
{
  TarrayI a(1, 0), b(1, 0), s(1, 0);
  for (int i = 0; i < d.rows(); ++i) {
    a.push_back(d.groups[0][static_cast<std::size_t>(i)]);
    b.push_back(d.groups[1][static_cast<std::size_t>(i)]);
    s.push_back(d.groups[2][static_cast<std::size_t>(i)]);
  }
  twowayrepmeas::Result r;
  std::string error;
  if (!twowayrepmeas::compute(vec(d.x[0]), a, b, s, 2, 3, 9, r, error)) return {{}, error};
  return {{{"F (A)", r.A.F}, {"F (B)", r.B.F}, {"F (AB)", r.AB.F}, {"p (B)", r.B.p}, {"error", r.ABS.ss, 2}}, {}};
}

Outcome intraclasscorrelation(const Data& d)
{
  intraclass::Result r;
  std::string error;
  if (!intraclass::compute(matrixof(d), d.rows(), static_cast<int>(d.x.size()), r, error)) return {{}, error};
  return {{{"ICC(1,1)", r.icc[1][0]}, {"ICC(2,1)", r.icc[2][0]}, {"ICC(3,k)", r.icc[3][1]}, {"F (rows)", r.Fr}, {"error", r.sse, 2}}, {}};
}

// The comparison of slopes of two x-y pairs (variables x1, y1, x2, y2), as the window reports it.
Analysis slopes(linmod::Method method)
{
  return [method](const Data& d) -> Outcome {
    scripted().clear();
    setrandomseed(-2);
    linmod::Options o;
    o.method = method;
    linmod::Results r;
    linmod::Moments m;
    r.allocate(2);
    m.allocate(2);
    for (int k = 1; k <= 2; ++k) {
      const TarrayD x = vec(d.x[static_cast<std::size_t>(2 * k - 2)]), y = vec(d.x[static_cast<std::size_t>(2 * k - 1)]);
      if (!linmod::oneregress(x, y, highindex(x), k, o, r, m, {})) return {{}, lastmessage()};
    }
    const std::string c = linmod::comparison(r, m, o).toStdString();
    // One row far beyond the others leaves the pairs no spread about their lines within the
    // rounding: the statistics have no digit then.
    if (method == linmod::Method::OLS)
      return {{{"F", reported(c, "<b><i>F</i></sup>:</b>"), 0, Shift::Free, 0, false, false, true},
               {"p", reported(c, "p(same slope):</b>"), 0, Shift::Free, 0, false, false, true}},
              {}};
    return {{{"common slope", reported(c, "initial estimate:</b>")},
             {"chi2", reported(c, "<b>chi<sup>2</sup>:</b>"), 0, Shift::Free, 0, false, false, true},
             {"p", reported(c, "p(same slope):</b>"), 0, Shift::Free, 0, false, false, true}},
            {}};
  };
}

// The generalized linear model of the normal family with the identity link (x, y).
Outcome glmnormal(const Data& d)
{
  scripted().clear();
  const TarrayD x = vec(d.x[0]), y = vec(d.x[1]);
  glim::Fit f;
  if (!glim::fit(x, y, highindex(x), glim::Normal, glim::Identity, f)) return {{}, lastmessage()};
  return {{{"slope", f.a},
           {"intercept", f.b, 1, Shift::Ignored},
           {"error of the slope", f.sea},
           {"dispersion", f.phi, 2},
           {"log likelihood", f.loglik, 0, Shift::Free, 0, false, false, false, 1},
           {"G", f.G},
           {"p", f.p}},
          {}};
}

// The correlation distances of the rows of a table.
Outcome correlationdistance(const Data& d)
{
  MessageCollector messages;
  TarrayDD out;
  int err = 0;
  dist_correlation(matrixof(d), out, d.rows(), static_cast<int>(d.x.size()), err, true, {});
  if (err != 0) return {{}, "refused"};
  return distances(d, out);
}

// LOWESS of y (the first variable) on x (the second): the smooth at every row.
Outcome lowess(const Data& d)
{
  scripted().clear();
  Tmyarray a = selection(dataof({d.x[1], d.x[0]}));
  loess::Pairs p;
  if (!loess::readpairs(a, p)) return {{}, lastmessage()};
  const loess::Smooth sm = loess::smooth(p, 0.2);
  Outcome o;
  for (int i = 1; i <= p.nomiss; ++i) {
    const int row = d.id[static_cast<std::size_t>(p.orgpos[static_cast<std::size_t>(i)]) - 1];
    o.values.push_back({"smooth " + std::to_string(row), sm.ys[static_cast<std::size_t>(i)], 1, Shift::Moves});
  }
  return o;
}

// The selection with the first grouping as its group column.
Tmyarray groupedselection(const Data& d)
{
  Tmyarray a = selection(d);
  a.group1nums = newivector(d.rows());
  int G = 0;
  for (int i = 1; i <= d.rows(); ++i) {
    a.group1nums[i] = d.groups[0][static_cast<std::size_t>(i - 1)];
    G = std::max(G, a.group1nums[i]);
  }
  a.numgroups = 1;
  a.numgroups1 = G;
  for (int k = 1; k <= G; ++k) a.group1names << QStringLiteral("g%1").arg(k);
  return a;
}

// The canonical axes, their coefficients (of an axis whose sign is fixed by the first) and the
// classification.
Outcome discriminant(const Data& d)
{
  const Tmyarray a = groupedselection(d);
  QString message;
  const discrim::Result r = discrim::cva(a, message);
  if (r.error != 0) return {{}, message.toStdString()};
  Outcome o;
  int right = 0, jack = 0;
  for (int i = 1; i <= r.m; ++i) {
    right += r.classified[i] == a.group1nums[i];
    jack += r.jackknifed[i] == a.group1nums[i];
  }
  o.values = {{"eigenvalue 1", r.eig[1]}, {"eigenvalue 2", r.eig[2]}, {"percent 1", r.percent[1]},
              {"classified", static_cast<double>(right)}, {"jackknifed", static_cast<double>(jack)}};
  for (int k = 1; k <= r.r; ++k) {
    const double sign = r.CV[1][k] < 0 ? -1 : 1;
    for (int j = 1; j <= r.p; ++j)
      o.values.push_back({"coefficient " + std::to_string(j) + " on " + std::to_string(k), sign * r.CV[j][k], -1});
    for (int i = 1; i <= r.m; ++i)
      if (d.id[static_cast<std::size_t>(i - 1)] <= 3)
        o.values.push_back({"score of " + std::to_string(d.id[static_cast<std::size_t>(i - 1)]) + " on " + std::to_string(k),
                            sign * r.CVscores[i][k]});
  }
  return o;
}

// The nonlinear fit of y = a e^(bx) + c (x, y): x and y scaled alike, so b goes as 1/s.
Outcome exponentialfit(const Data& d)
{
  const nonlinear::Data data = nonlinear::makedata(vec(d.x[0]), vec(d.x[1]), d.rows());
  const nonlinear::Fit f = nonlinear::fitmodel(data, nonlinear::Exponential, false);
  if (!f.ok) return {{}, f.message.toStdString()};
  // With one point far beyond the others the curve runs through it, and a and c, which then
  // nearly cancel, keep few digits.
  return {{{"a", f.a, 1, Shift::Free, 0, false, false, true},
           {"b", f.b, -1},
           {"c", f.c, 1, Shift::Free, 0, false, false, true},
           {"residual sum of squares", f.rss, 2}},
          {}};
}

// A mixture of two normal components from fixed starts (the uniform deviates the window draws).
Outcome normalmixture(const Data& d)
{
  const std::vector<double> u = {0.2, 0.8, 0.3, 0.7, 0.1, 0.9, 0.4, 0.6, 0.25, 0.75};
  std::size_t next = 0;
  const mixture::Fit f = mixture::compute(vec(d.x[0]), d.rows(), 2, mixture::Family::Normal, [&] { return u[next++ % u.size()]; });
  if (f.failed) return {{}, "failed"};
  // The components by their means, which the runs may find in either order.
  const int lo = f.mk[1] <= f.mk[2] ? 1 : 2, hi = 3 - lo;
  return {{{"proportion 1", f.pk[lo]},
           {"mean 1", f.mk[lo], 1, Shift::Moves},
           {"sd 1", f.sk[lo], 1},
           {"proportion 2", f.pk[hi]},
           {"mean 2", f.mk[hi], 1, Shift::Moves},
           {"sd 2", f.sk[hi], 1}},
          {}};
}

// The Savitzky-Golay smooth of order 4 over 11 points of a series (a statistic of the rows' order).
Outcome savitzkygolay(const Data& d)
{
  const TarrayD out = smooth::smoothseries(vec(d.x[0]), smooth::Smoother::SavitzkyGolay4, 11, 0, 0);
  Outcome o;
  for (int i = 1; i <= d.rows(); ++i)
    o.values.push_back({"smooth " + std::to_string(d.id[static_cast<std::size_t>(i - 1)]), out[static_cast<std::size_t>(i)], 1, Shift::Moves, 0, false, true});
  return o;
}

Analysis principalcomponents(int matrix)
{
  return [matrix](const Data& d) -> Outcome {
    scripted().clear();
    pca::Options o;
    o.matrix = matrix;
    pca::Result r;
    bool reset = false;
    MessageCollector messages;
    if (!pca::compute(selection(d), o, r, reset, {})) return {{}, messages.messages().empty() ? "refused" : messages.messages().front()};
    const int power = matrix == pca::Correlation ? 0 : 2;
    Outcome out;
    for (int k = 1; k <= r.numcomp; ++k) {
      const std::string c = std::to_string(k);
      // With the outlier every column follows its one row: the later components span rounding.
      const bool later = k > 1;
      out.values.push_back({"eigenvalue " + c, pca::eigenvalue(r, k), power});
      out.values.push_back({"percent " + c, 100 * r.d[k] / r.total, 0, Shift::Free, 0, false, false, false, 100});
      for (int j = 1; j <= r.N; ++j) {
        out.values.push_back({"loading " + std::to_string(j) + " on " + c, pca::loading(r, j, k, false), 0, Shift::Free, 0, false, false, later});
        out.values.push_back({"correlation " + std::to_string(j) + " with " + c, pca::loading(r, j, k, true), 0, Shift::Free, 0, false,
                              false, later});
      }
      for (int i = 1; i <= r.M; ++i)
        if (d.id[static_cast<std::size_t>(i - 1)] <= 3)
          out.values.push_back({"score of " + std::to_string(d.id[static_cast<std::size_t>(i - 1)]) + " on " + c,
                                pca::score(r, i, k, false), power / 2, Shift::Free, 0, false, false, later});
    }
    return out;
  };
}

int measureposition(const char* caption) { return measureCaptions(MeasureList::A).indexOf(QString::fromLatin1(caption)); }

Outcome principalcoordinates(const Data& d)
{
  scripted().clear();
  MixedMeasures mixed;
  pco::Result r;
  MessageCollector messages;
  if (!pco::compute(selection(d), measureposition("Euclidean"), 2, r, nullptr, mixed))
    return {{}, messages.messages().empty() ? "refused" : messages.messages().front()};
  Outcome out;
  for (int k = 1; k <= 4; ++k) {
    const std::string c = std::to_string(k);
    out.values.push_back({"eigenvalue " + c, r.d[k], 2});
    out.values.push_back({"percent " + c, 100 * r.ds[k] / r.totals, 0, Shift::Free, 0, false, false, false, 100});
    for (int i = 1; i <= r.M; ++i)
      if (d.id[static_cast<std::size_t>(i - 1)] <= 3)
        out.values.push_back({"coordinate of " + std::to_string(d.id[static_cast<std::size_t>(i - 1)]) + " on " + c,
                              std::fabs(pco::coordinate(r, i, k, true)), 1});
  }
  return out;
}

// Mantel's r of the Euclidean distances of the first two and the last two variables.
Outcome manteltest(const Data& d)
{
  const int M = d.rows();
  TarrayDD a = newmatrix(M, 2), b = newmatrix(M, 2);
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= 2; ++j) {
      a[i][j] = d.x[static_cast<std::size_t>(j - 1)][static_cast<std::size_t>(i - 1)];
      b[i][j] = d.x[static_cast<std::size_t>(j + 1)][static_cast<std::size_t>(i - 1)];
    }
  TarrayDD da, db;
  int err = 0;
  dist_euclidean(a, da, M, 2, err);
  dist_euclidean(b, db, M, 2, err);
  if (err != 0) return {{}, "distances failed"};
  if (!mantel::standardize(da, M) || !mantel::standardize(db, M)) return {{}, "no spread"};
  return {{{"Mantel r", mantel::matrixcorr(da, db, M)}}, {}};
}

Outcome boxm(const Data& d)
{
  multitests::BoxData data;
  QString error = multitests::boxrefusal(groupedselection(d), data);
  if (!error.isEmpty()) return {{}, error.toStdString()};
  multitests::BoxResult r;
  if (!multitests::boxtest(data, r, error)) return {{}, error.toStdString()};
  return {{{"M", r.M}, {"F", r.F}, {"p", r.p}}, {}};
}

Outcome pairedhotelling(const Data& d)
{
  multitests::PairData data;
  QString error = multitests::pairrefusal(groupedselection(d), data);
  if (!error.isEmpty()) return {{}, error.toStdString()};
  multitests::PairResult r;
  if (!multitests::pairtest(data, r, error)) return {{}, error.toStdString()};
  return {{{"T2", r.T2}, {"F", r.F}, {"p", r.p}, {"exact p", r.exactp}}, {}};
}

Outcome multinormality(const Data& d)
{
  multitests::NormResult r;
  QString error;
  if (!multitests::normtest(selection(d), false, r, error)) return {{}, error.toStdString()};
  return {{{"Mardia skewness", r.b1p}, {"Mardia kurtosis", r.b2p}, {"p (skewness)", r.pA}, {"z (kurtosis)", r.z}, {"Doornik-Hansen", r.Ep}},
          {}};
}

Outcome covariance(const Data& d)
{
  std::vector<ancova::Group> groups(3);
  for (ancova::Group& g : groups) g.x = g.y = TarrayD(1, 0.0);
  for (int i = 0; i < d.rows(); ++i) {
    ancova::Group& g = groups[static_cast<std::size_t>(d.groups[0][static_cast<std::size_t>(i)] - 1)];
    g.y.push_back(d.x[0][static_cast<std::size_t>(i)]);
    g.x.push_back(d.x[1][static_cast<std::size_t>(i)]);
    g.attr.push_back(i);
  }
  ancova::Result r;
  std::string error;
  if (!ancova::compute(groups, r, error)) return {{}, error};
  Outcome o{{{"F", r.F}, {"p", r.p}, {"F (slopes)", r.Fslopes}, {"p (slopes)", r.pslopes}, {"error", r.ssE, 2},
             {"mean square of the adjusted means", r.msM, 2}, {"common slope", r.bwg}},
            {}};
  for (int g = 1; g <= 3; ++g) {
    o.values.push_back({"slope " + std::to_string(g), r.slope[g]});
    o.values.push_back({"adjusted mean " + std::to_string(g), r.adjmean[g], 1, Shift::Moves});
  }
  return o;
}

// The correlations of the first variable with itself some steps on (a statistic of the rows'
// order).
Outcome autocorrelation(const Data& d)
{
  TarrayD r;
  autocorrelation::autocorr(vec(d.x[0]), d.rows(), r, 6);
  Outcome o;
  for (int L = 1; L <= 5; ++L) o.values.push_back({"r at lag " + std::to_string(L), r[static_cast<std::size_t>(L) + 1], 0, Shift::Free, 0, false, true});
  return o;
}

Outcome crosscorrelation(const Data& d)
{
  const crosscorr::Result r = crosscorr::compute(d.x[0], d.x[1], 3);
  Outcome o;
  for (int L = -3; L <= 3; ++L) {
    const auto at = static_cast<std::size_t>(L + 3);
    o.values.push_back({"r at lag " + std::to_string(L), r.r[at], 0, Shift::Free, 0, false, true});
    o.values.push_back({"p at lag " + std::to_string(L), r.p[at], 0, Shift::Free, 0, false, true});
  }
  return o;
}

// The Lomb periodogram of the second variable at the times of the first.
Outcome lomb(const Data& d)
{
  spectral::Series s;
  s.x = vec(d.x[0]);
  s.y = vec(d.x[1]);
  s.count = d.rows();
  QString error;
  if (!spectral::prepare(s, error)) return {{}, error.toStdString()};
  spectral::Periodogram p;
  spectral::period(s.x, s.y, s.count, 4, 1, p);
  Outcome o{{{"peak", static_cast<double>(p.jmax)}, {"probability", p.prob}, {"level 0.01", p.sig001}}, {}};
  for (int i = 10; i <= p.nout; i += 40) {
    o.values.push_back({"frequency " + std::to_string(i), p.px[static_cast<std::size_t>(i)], -1, Shift::Free});
    o.values.push_back({"power " + std::to_string(i), p.py[static_cast<std::size_t>(i)]});
  }
  return o;
}

// ---- The transforms and the comparison --------------------------------------------------------

double sdof(const std::vector<double>& v) { return stdevknown(vec(v)); }

Data scaled(const Data& d, double s)
{
  Data t = d;
  for (auto& c : t.x)
    for (double& v : c) v *= s;
  return t;
}

// Each variable plus its offset, a whole number of m standard deviations (one offset for a table).
Data shifted(const Data& d, double m, std::vector<double>& offsets)
{
  Data t = d;
  offsets.clear();
  const double common = std::round(m * sdof(d.x[0]));
  for (auto& c : t.x) {
    const double c0 = d.table ? common : std::round(m * sdof(c));
    offsets.push_back(c0);
    for (double& v : c) v += c0;
  }
  return t;
}

Data reversed(const Data& d)
{
  Data t = d;
  for (auto& c : t.x) std::reverse(c.begin(), c.end());
  for (auto& g : t.groups) std::reverse(g.begin(), g.end());
  std::reverse(t.id.begin(), t.id.end());
  return t;
}

// The first row's values replaced by outliers far beyond the rest (2^60 times their range: sums
// of the others' values with them keep none of their digits); that row first, or moved last with
// its groups (the data are the same, in another order).
Data withoutlier(const Data& d, bool first)
{
  Data t = d;
  for (auto& c : t.x) {
    const auto [lo, hi] = std::minmax_element(c.begin(), c.end());
    c[0] = *hi + std::ldexp(*hi - *lo, 60);
  }
  if (!first) {
    for (auto& c : t.x) std::rotate(c.begin(), c.begin() + 1, c.end());
    for (auto& g : t.groups) std::rotate(g.begin(), g.begin() + 1, g.end());
    std::rotate(t.id.begin(), t.id.begin() + 1, t.id.end());
  }
  return t;
}

std::map<std::string, Value> byname(const Outcome& o)
{
  std::map<std::string, Value> m;
  for (const Value& v : o.values) m.emplace(v.name, v);
  return m;
}

bool notcomputable(double x) { return !std::isfinite(x) || ismissing(x); }

// got against want to the relative tolerance tol, or within `floor` times the size of a value's
// units (the accuracy an outlier leaves). A want beyond the range of the numbers may read not
// computable.
void compare(const Outcome& got, const Outcome& want, double tol, const std::string& what, bool outlier = false, double unitsize = 0)
{
  if (!got.refusal.empty()) {
    ADD_FAILURE() << what << ": refused with \"" << got.refusal << "\"";
    return;
  }
  const auto g = byname(got);
  for (const Value& w : want.values) {
    if (notcomputable(w.v) && !w.beyond && !outlier) continue;
    if (w.ordered && (outlier || what == "rows reversed")) continue;
    if (w.degenerate && outlier) continue;
    const auto at = g.find(w.name);
    if (at == g.end()) {
      ADD_FAILURE() << what << ": no " << w.name;
      continue;
    }
    const double x = at->second.v;
    if (w.beyond) {
      EXPECT_TRUE(notcomputable(x) || std::fabs(x - w.v) <= tol * std::fabs(w.v) + 0x1p-1000)
          << what << ": " << w.name << " " << x << " beyond the range of numbers";
      continue;
    }
    if (notcomputable(w.v)) {
      EXPECT_TRUE(notcomputable(x)) << what << ": " << w.name << " reads " << x << ", not computable before";
      continue;
    }
    double bound = tol * std::max(std::fabs(w.v), w.floor);
    if (unitsize > 0) bound += 64 * eps * std::pow(unitsize, std::abs(w.power));
    if (w.montecarlo > 0) bound = std::max(bound, 5 * std::sqrt(w.v * (1 - w.v) / w.montecarlo) + 3.0 / w.montecarlo);
    EXPECT_TRUE(std::fabs(x - w.v) <= bound) << what << ": " << w.name << " " << x << " for " << w.v;
  }
}

// The expected outcome of data times s: each value times s^power, marked where that lies beyond the
// range of numbers or among the subnormal ones.
Outcome scaledoutcome(const Outcome& o, double s)
{
  Outcome r = o;
  for (Value& v : r.values) {
    if (notcomputable(v.v)) continue;
    long double x = v.v;
    for (int k = 0; k < std::abs(v.power); ++k) x = v.power > 0 ? x * s : x / s;
    v.beyond = x != 0 && (std::fabs(x) > std::numeric_limits<double>::max() / 2 || std::fabs(x) < 0x1p-1000L);
    v.v = static_cast<double>(x);
  }
  return r;
}

struct Row {
  const char* name;
  Data data;
  Analysis run;
  double digits = 1e-12;   // the relative agreement of exact transforms (reports: their digits)
  // Whether the results follow an offset of the variables: a curve a e^(bx) of x far from zero
  // has its a beyond the range of numbers.
  bool shifts = true;
};

// The first and the last 25 rows of cars as two x-y pairs.
std::vector<std::vector<double>> carspairs()
{
  using namespace scaledata;
  return {{carsspeed.begin(), carsspeed.begin() + 25}, {carsdist.begin(), carsdist.begin() + 25},
          {carsspeed.begin() + 25, carsspeed.end()}, {carsdist.begin() + 25, carsdist.end()}};
}

std::vector<double> decades()
{
  std::vector<double> t;
  for (std::size_t i = 0; i < scaledata::uspop.size(); ++i) t.push_back(static_cast<double>(i));
  return t;
}

// The counts of InsectSprays as a table of 12 rows and a column for each spray.
std::vector<std::vector<double>> spraytable()
{
  std::vector<std::vector<double>> cols(6);
  for (std::size_t i = 0; i < scaledata::counts.size(); ++i) cols[i / 12].push_back(scaledata::counts[i]);
  return cols;
}

// Three groups of the 25 rows of swiss: 1-8, 9-16, 17-25.
std::vector<double> swissgroups()
{
  std::vector<double> g(8, 1);
  g.resize(16, 2);
  g.resize(25, 3);
  return g;
}

std::vector<Row> table()
{
  using namespace scaledata;
  return {
      {"summary statistics", dataof({carsdist}), summary},
      {"moments, covariance, correlation", dataof({carsspeed, carsdist}), moments},
      {"two-sample window: means and variances", dataof({[] { auto v = sprayx; v.insert(v.end(), sprayy.begin(), sprayy.end()); return v; }()},
                                                        {[] { std::vector<double> g(8, 1); g.resize(16, 2); return g; }()}),
       twosamplereports, 1e-4},
      {"two-sample and permutation tests", dataof({[] { auto v = sprayx; v.insert(v.end(), sprayy.begin(), sprayy.end()); return v; }()},
                                                  {[] { std::vector<double> g(8, 1); g.resize(16, 2); return g; }()}),
       twosampletests},
      {"correlations", dataof({carsspeed, carsdist}), correlations},
      {"least-squares line", dataof({carsspeed, carsdist}), line},
      {"bivariate regression, OLS", dataof({carsspeed, carsdist}), bivariate(linmod::Method::OLS)},
      {"bivariate regression, RMA", dataof({carsspeed, carsdist}), bivariate(linmod::Method::RMA)},
      {"bivariate regression, major axis", dataof({carsspeed, carsdist}), bivariate(linmod::Method::MA)},
      {"multiple regression", dataof({stackloss, airflow, watertemp, acidconc}), multiple},
      {"multivariate regression", dataof({airflow, watertemp, acidconc, stackloss}), multivariate},
      {"clustering, UPGMA", dataof({fertility, agriculture, examination, education}), clustering(cluster::UPGMA)},
      {"clustering, single linkage", dataof({fertility, agriculture, examination, education}), clustering(cluster::SingleLinkage)},
      {"clustering, Ward", dataof({fertility, agriculture, examination, education}), clustering(cluster::Ward)},
      {"Mahalanobis distances (Gauss)", dataof({airflow, watertemp, acidconc, stackloss}), mahalanobis},
      {"one-way ANOVA and Kruskal-Wallis", dataof({counts}, {spray}), oneway},
      {"two-way ANOVA", dataof({breaks}, {wool, tension}), twowayanova},
      {"two-way ANOVA without replication", dataof(spraytable(), {}, true), twowaynorep},
      {"repeated-measures ANOVA", dataof(spraytable(), {}, true), repeatedmeasures},
      {"two-way repeated-measures ANOVA", dataof({breaks}, {wool, tension, [] {
         std::vector<double> s;
         for (std::size_t i = 0; i < breaks.size(); ++i) s.push_back(static_cast<double>(i % 9 + 1));
         return s;
       }()}), twowayrepeated},
      {"intraclass correlation", dataof(spraytable(), {}, true), intraclasscorrelation},
      {"comparison of slopes, OLS", dataof(carspairs()), slopes(linmod::Method::OLS), 1e-4},
      {"comparison of slopes, RMA", dataof(carspairs()), slopes(linmod::Method::RMA), 1e-4},
      {"comparison of slopes, major axis", dataof(carspairs()), slopes(linmod::Method::MA), 1e-4},
      {"generalized linear model, normal", dataof({carsspeed, carsdist}), glmnormal, 1e-10},
      {"correlation distance", dataof({fertility, agriculture, examination, education}, {}, true), correlationdistance},
      {"LOESS", dataof({carsdist, carsspeed}), lowess, 1e-10},
      // The fit stops at a relative reduction of the sum of squares of 1e-14, which leaves the
      // parameters to about 1e-7 (the window shows five digits); its starts, logarithms of the data,
      // are not exact under a power of two.
      {"nonlinear fit, exponential", dataof({decades(), uspop}), exponentialfit, 1e-6, false},
      {"mixture of normal components", dataof({counts}), normalmixture, 1e-9},
      {"Savitzky-Golay smoothing", dataof({carsdist}), savitzkygolay},
      {"discriminant analysis", dataof({fertility, agriculture, examination, education}, {swissgroups()}), discriminant},
      {"principal components, correlation", dataof({fertility, agriculture, examination, education}), principalcomponents(pca::Correlation)},
      {"principal components, variance-covariance", dataof({fertility, agriculture, examination, education}, {}, true),
       principalcomponents(pca::VarCovar)},
      {"principal coordinates", dataof({fertility, agriculture, examination, education}, {}, true), principalcoordinates},
      {"Mantel test", dataof({fertility, agriculture, examination, education}, {}, true), manteltest},
      {"Box's M", dataof({fertility, agriculture, examination, education}, {swissgroups()}), boxm},
      {"paired Hotelling", dataof({fertility, agriculture, examination, education}, {[] {
         std::vector<double> g(12, 1);
         g.resize(24, 2);
         g.push_back(0);
         return g;
       }()}), pairedhotelling},
      {"multivariate normality", dataof({fertility, agriculture, examination, education}), multinormality},
      {"ANCOVA", dataof({scalemulti::mpg, scalemulti::wt}, {scalemulti::cyl}), covariance},
      {"autocorrelation", dataof({scalemulti::lh}), autocorrelation},
      {"cross-correlation", dataof({scalemulti::mdeaths, scalemulti::fdeaths}), crosscorrelation},
      {"Lomb periodogram", dataof({scalemulti::ozoneday, scalemulti::ozone}), lomb},
  };
}

class ScaleProperty : public ::testing::TestWithParam<int> {};

TEST_P(ScaleProperty, ResultsFollowTheScaleOffsetAndOrderOfTheData)
{
  const Row row = table()[static_cast<std::size_t>(GetParam())];
  SCOPED_TRACE(row.name);
  const Outcome base = row.run(row.data);
  ASSERT_TRUE(base.refusal.empty()) << base.refusal;
  ASSERT_FALSE(base.values.empty());

  for (const int k : {-900, -600, -300, -150, -53, 53, 150, 300, 600, 900}) {
    const double s = std::ldexp(1.0, k);
    compare(row.run(scaled(row.data, s)), scaledoutcome(base, s), row.digits, "times 2^" + std::to_string(k));
  }
  for (const double s : {1e-150, 1e150})
    compare(row.run(scaled(row.data, s)), scaledoutcome(base, s), std::max(row.digits, 1e-10), "times " + std::to_string(s));

  for (const double m : {1e3, 1e6, 1e9, 1e12}) {
    if (!row.shifts) break;
    std::vector<double> offsets;
    const Data d = shifted(row.data, m, offsets);
    Outcome want = base;
    std::vector<Value> kept;
    for (Value v : want.values) {
      if (v.shift == Shift::Ignored) continue;
      if (v.shift == Shift::Moves) v.v += offsets[0];
      kept.push_back(v);
    }
    want.values = kept;
    compare(row.run(d), want, row.digits + 1e-10 + 16 * eps * m, "shifted by " + std::to_string(m) + " sd");
  }

  compare(row.run(reversed(row.data)), base, std::max(row.digits, 1e-10), "rows reversed");
  // With the outlier the data may be singular within the precision of the numbers (every column
  // of a regression then follows the one row): a refusal must then be the same in either order.
  const Data first = withoutlier(row.data, true);
  const Outcome last = row.run(withoutlier(row.data, false)), ahead = row.run(first);
  if (!last.refusal.empty()) {
    EXPECT_EQ(ahead.refusal, last.refusal) << "outlier first";
    return;
  }
  double outlier = 0;
  for (const auto& c : first.x) outlier = std::max(outlier, std::fabs(c[0]));
  compare(ahead, last, std::max(row.digits, 1e-9), "outlier first", true, outlier);
}

INSTANTIATE_TEST_SUITE_P(Analyses, ScaleProperty, ::testing::Range(0, static_cast<int>(table().size())),
                         [](const ::testing::TestParamInfo<int>& info) {
                           std::string name = table()[static_cast<std::size_t>(info.param)].name;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });


// ---- The table's data at unit scale against R, and the cases that showed the faults -----------

void near(double got, double want, double rel, const std::string& what)
{
  EXPECT_NEAR(got, want, rel * std::fabs(want)) << what;
}

TEST(ScalePeers, UnitScaleAgreesWithR)
{
  using namespace scaledata;
  const auto rows = table();
  const auto value = [&](const char* row, const std::string& name) {
    const Row& r = *std::find_if(rows.begin(), rows.end(), [&](const Row& x) { return std::string(x.name) == row; });
    const auto m = byname(r.run(r.data));
    const auto at = m.find(name);
    return at == m.end() ? std::nan("") : at->second.v;
  };
  const char* tests = "two-sample and permutation tests";
  near(value(tests, "t"), spraytests[0], 1e-12, "t");
  near(value(tests, "p (t)"), spraytests[1], 1e-7, "p (t)");
  near(value(tests, "Welch t"), spraytests[2], 1e-12, "Welch t");
  near(value(tests, "p (Welch)"), spraytests[4], 1e-7, "p (Welch)");
  near(value(tests, "F"), spraytests[5], 1e-12, "F");
  near(value(tests, "p (F)"), spraytests[6], 1e-7, "p (F)");
  near(value(tests, "exact p (variances)"), spraytests[7], 1e-12, "exact p (variances)");
  near(value(tests, "exact p (means)"), spraytests[8], 1e-12, "exact p (means)");
  const char* ols = "bivariate regression, OLS";
  near(value(ols, "intercept"), carsfit[0], 1e-12, "intercept");
  near(value(ols, "slope"), carsfit[1], 1e-12, "slope");
  near(value(ols, "r"), carsfit[4], 1e-12, "r");
  near(value(ols, "p (r)"), carsfit[5], 1e-7, "p (r)");
  const char* mult = "multiple regression";
  near(value(mult, "R2"), stackfit[0], 1e-12, "R2");
  near(value(mult, "F"), stackfit[1], 1e-11, "F");
  near(value(mult, "p (F)"), stackfit[2], 1e-7, "p (F)");
  for (int m = 1; m <= 4; ++m) {
    near(value(mult, "b" + std::to_string(m)), stackfit[2 + m], 1e-11, "b" + std::to_string(m));
    near(value(mult, "t" + std::to_string(m)), stackfit[6 + m], 1e-11, "t" + std::to_string(m));
    near(value(mult, "p" + std::to_string(m)), stackfit[10 + m], 1e-7, "p" + std::to_string(m));
  }
  near(value("one-way ANOVA and Kruskal-Wallis", "F"), sprayanova[0], 1e-12, "one-way F");
  near(value("one-way ANOVA and Kruskal-Wallis", "p"), sprayanova[1], 1e-7, "one-way p");
  const char* two = "two-way ANOVA";
  const char* effects[] = {"A", "B", "AB"};
  for (int e = 0; e < 3; ++e) {
    near(value(two, std::string("F (") + effects[e] + ")"), breaksanova[static_cast<std::size_t>(e)], 1e-12, effects[e]);
    near(value(two, std::string("p (") + effects[e] + ")"), breaksanova[static_cast<std::size_t>(e) + 3], 1e-7, effects[e]);
  }
  near(value("comparison of slopes, OLS", "F"), carsslopes[0], 1e-4, "F of the slopes");
  near(value("comparison of slopes, OLS", "p"), carsslopes[1], 1e-4, "p of the slopes");
  near(value("generalized linear model, normal", "slope"), carsfit[1], 1e-12, "GLM slope");
  near(value("generalized linear model, normal", "intercept"), carsfit[0], 1e-12, "GLM intercept");
  std::size_t k = 0;
  for (int j = 2; j <= 25; ++j)
    for (int i = 1; i < j; ++i, ++k)
      EXPECT_NEAR(value("correlation distance", "d " + std::to_string(i) + "-" + std::to_string(j)), swisscordist[k], 1e-14)
          << "correlation distance " << i << "-" << j;   // 1 - r: to the rounding of r
  for (std::size_t i = 0; i < carslowess.size(); ++i)
    near(value("LOESS", "smooth " + std::to_string(i + 1)), carslowess[i], 1e-12, "LOESS " + std::to_string(i + 1));
  const char* exponential = "nonlinear fit, exponential";
  near(value(exponential, "a"), uspopexp[0], 1e-6, "a");
  near(value(exponential, "b"), uspopexp[1], 1e-6, "b");
  near(value(exponential, "c"), uspopexp[2], 1e-6, "c");
  near(value(exponential, "residual sum of squares"), uspopexp[3], 1e-9, "residual sum of squares");
  const char* norep = "two-way ANOVA without replication";
  near(value(norep, "F (rows)"), spraynorep[0], 1e-12, "F rows");
  near(value(norep, "F (columns)"), spraynorep[1], 1e-12, "F columns");
  near(value(norep, "p (rows)"), spraynorep[2], 1e-7, "p rows");
  near(value(norep, "p (columns)"), spraynorep[3], 1e-7, "p columns");

  using namespace scalemulti;
  for (int k = 1; k <= 2; ++k)
    near(value("discriminant analysis", "eigenvalue " + std::to_string(k)), swisscanonical[static_cast<std::size_t>(k - 1)], 1e-12, "canonical");
  for (int k = 1; k <= 4; ++k) {
    const std::string e = "eigenvalue " + std::to_string(k);
    near(value("principal components, correlation", e), swisscorreigen[static_cast<std::size_t>(k - 1)], 1e-12, "correlation " + e);
    near(value("principal coordinates", e), swisspcoa[static_cast<std::size_t>(k - 1)], 1e-12, "principal coordinates " + e);
  }
  near(value("clustering, UPGMA", "cophenetic r"), swisscophenetic[0], 1e-12, "cophenetic r");
  near(value("Mantel test", "Mantel r"), swissmantel[0], 1e-12, "Mantel r");
  for (int L = 1; L <= 5; ++L)
    near(value("autocorrelation", "r at lag " + std::to_string(L)), lhautocorr[static_cast<std::size_t>(L - 1)], 1e-12, "autocorrelation");
  for (int L = -3; L <= 3; ++L)
    near(value("cross-correlation", "r at lag " + std::to_string(L)), deathscross[static_cast<std::size_t>(L + 3)], 1e-12, "cross-correlation");
  near(value("ANCOVA", "F"), carsancova[0], 1e-12, "ANCOVA F");
  near(value("ANCOVA", "p"), carsancova[1], 1e-7, "ANCOVA p");
}

// R's lm on stackloss with every value times 1e-16: the constant's column of ones beside columns of
// 1e-16 is a well-conditioned system once equilibrated.
TEST(ScalePeers, StacklossTimes1e16IsFitted)
{
  using namespace scaledata;
  Data d = dataof({stackloss, airflow, watertemp, acidconc});
  for (auto& c : d.x)
    for (double& v : c) v *= 1e-16;
  const auto m = byname(multiple(d));
  ASSERT_TRUE(m.count("R2")) << lastmessage();
  near(m.at("R2").v, stackfit[0], 1e-9, "R2");
  near(m.at("F").v, stackfit[1], 1e-9, "F");
  near(m.at("b2").v, stackfit[4], 1e-9, "slope of Air.Flow");
}

// x = 1e17, 1, 2, 3, 4.5 and y = 4, 5, 6, 7.5, 20: the variances' permutation tests took the
// values less the first, so the other values lost their spread (exact p 0, Monte Carlo 0.0002).
TEST(ScalePeers, PermutationTestsWithAnOutlierFirst)
{
  const std::vector<double> x0 = {1e17, 1, 2, 3, 4.5}, y = {4, 5, 6, 7.5, 20};
  const double want = scaledata::outliervar[0] / scaledata::outliervar[1];
  for (const bool first : {true, false}) {
    SCOPED_TRACE(first ? "outlier first" : "outlier second");
    std::vector<double> x = x0;
    if (!first) std::swap(x[0], x[1]);
    const TarrayD a = vec(x), b = vec(y);
    const double F = varianceknown(a) / varianceknown(b);
    near(twosample::exactpermvariances(pooledsample(a, b), 5, 5, F), want, 1e-12, "exact p");
    setrandomseed(-2);
    double p = 0;
    permtestvariances(a, b, F, p, 9999);
    EXPECT_NEAR(p, want, 0.02);
    // With the outlier at 1e20 every other value became the same and p was 1.
    TarrayD big = a;
    big[first ? 1 : 2] = 1e20;
    permtestvariances(big, b, varianceknown(big) / varianceknown(b), p, 9999);
    EXPECT_NEAR(p, want, 0.02);
  }
}

// The samples 1, 2, 3, 2.5 and 5, 6, 7, 5.5 at 1e200 read t 0 and p 1, and at 1e-200 "Zero
// variance"; the statistics are those of the unit scale, the variances beyond the range not
// computable.
TEST(ScalePeers, TwoSampleReportsAtTheEndsOfTheRange)
{
  using namespace scaledata;
  for (const double s : {1.0, 1e200, 1e-200, 1e300, 1e-300}) {
    SCOPED_TRACE(s);
    twosample::Samples sm;
    sm.name1 = "a";
    sm.name2 = "b";
    sm.v1 = vec({1 * s, 2 * s, 3 * s, 2.5 * s});
    sm.v2 = vec({5 * s, 6 * s, 7 * s, 5.5 * s});
    const std::string t = twosample::ttests(sm, 99, 99), F = twosample::Ftests(sm, 99);
    EXPECT_EQ(t.find("Zero variance"), std::string::npos);
    near(reported(t, "<b><i>t</i> :</b>"), std::fabs(smalltests[0]), 1e-4, "t");
    near(reported(t, "<b><i>p</i> (same mean)</b>"), smalltests[1], 1e-4, "p");
    near(reported(t, "Uneq. var. <i>t</i> :"), std::fabs(smalltests[2]), 1e-4, "Welch t");
    near(reported(F, "<b><i>F</i> :</b>"), smalltests[4], 1e-4, "F");
    near(reported(F, "<b><i>p</i> (same var.)</b>"), smalltests[5], 1e-4, "p (F)");
    const double variance = reported(t, "<b>Variance:</b>"), unit = varianceknown(vec({1, 2, 3, 2.5}));
    if (!(s * s * unit <= std::numeric_limits<double>::max()) || s * s < 0x1p-1000) EXPECT_TRUE(std::isnan(variance)) << variance;
    else near(variance, unit * s * s, 1e-4, "variance");
  }
}

TEST(ScalePeers, SkewnessAndKurtosisBeyondTheLargestDeviation)
{
  using namespace scaledata;
  for (const double s : {1e308 / 1.7 * 1.7, 1e-308, 1.0}) {
    SCOPED_TRACE(s);
    const TarrayD v = vec({-1.7 * s, 1.7 * s, 1.7 * s});
    double skew = 0, kurt = 0;
    skewnesskurtosis(v, skew, kurt);
    near(skew, skewkurt[0], 1e-12, "skewness");
    near(kurt, skewkurt[1], 1e-12, "kurtosis");
  }
  // A spread among the subnormal numbers keeps its digits: whole multiples of the smallest number.
  const double d = std::numeric_limits<double>::denorm_min();
  const TarrayD tiny = vec({1000 * d, 3000 * d, 2000 * d, 7000 * d});
  const TarrayD unit = vec({1000, 3000, 2000, 7000});
  near(skewness(tiny), skewness(unit), 1e-10, "subnormal skewness");
  near(kurtosis(tiny), kurtosis(unit), 1e-10, "subnormal kurtosis");
}

// The points 1e10, 1, 0.3, 0 in that order: a tie within 1e-10 of the largest linkage merged 1 and
// 0.3 before 0.3 and 0.
TEST(ScalePeers, ClusteringOfPointsSpanningTenOrdersOfMagnitude)
{
  using namespace scaledata;
  for (const auto& [algorithm, heights] :
       {std::pair{cluster::UPGMA, averageheights}, std::pair{cluster::SingleLinkage, singleheights}}) {
    const Outcome o = clustering(algorithm)(dataof({{1e10, 1, 0.3, 0}}));
    const auto m = byname(o);
    ASSERT_TRUE(m.count("clade 3 4")) << "0.3 and 0 first";
    near(-m.at("clade 3 4").v, heights[0], 1e-12, "0.3 and 0");
    ASSERT_TRUE(m.count("clade 2 3 4"));
    near(-m.at("clade 2 3 4").v, heights[1], 1e-12, "1 with them");
    near(-m.at("clade 1 2 3 4").v, heights[2], 1e-12, "the root");
  }
}

// A covariance matrix with one column a combination of two others (col3 = 0.3 col1 + 0.7 col2) is
// singular within the precision of the numbers: refused at every scale, as R's solve refuses it,
// where the distances once changed with the scale and read NaN at 1e20.
TEST(ScalePeers, SingularCovarianceRefusedAtEveryScale)
{
  const std::vector<double> a = {1, 4, 2, 8, 5, 7, 3, 9, 6, 2, 5, 1}, b = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8};
  std::vector<double> c;
  for (std::size_t i = 0; i < a.size(); ++i) c.push_back(0.3 * a[i] + 0.7 * b[i]);
  for (const double s : {1e-200, 1e-20, 1e-8, 1.0, 1e8, 1e20, 1e200}) {
    SCOPED_TRACE(s);
    const Data d = scaled(dataof({a, b, c}), s);
    EXPECT_FALSE(mahalanobis(d).refusal.empty());
    // The same rows as a regression: the third regressor is the other two.
    scripted().clear();
    linmultiple::Result r;
    EXPECT_FALSE(linmultiple::compute(selection(scaled(dataof({b, a, c, b}), s)), r));
  }
}

// Gauss equilibrates rows and columns by powers of two and judges a pivot against the
// equilibrated matrix: diag(1e-31, 1) and columns of 1e-16 beside ones are solved, a singular
// matrix or one singular up to rounding refused, each at every scale.
TEST(ScalePeers, GaussAtEveryScale)
{
  for (const double s : {0x1p-1000, 1e-300, 1e-150, 1e-16, 1.0, 1e16, 1e150, 1e300}) {
    SCOPED_TRACE(s);
    const auto solve = [&](std::vector<double> v, int n, TarrayDD* inverse = nullptr) {
      TarrayDD m = newmatrix(n, n), b = newmatrix(n, 1);
      for (int i = 1; i <= n; ++i) {
        b[i][1] = s;
        for (int j = 1; j <= n; ++j) m[i][j] = v[static_cast<std::size_t>((i - 1) * n + j - 1)] * s;
      }
      int err = 0;
      MessageCollector quiet;
      Gauss(m, n, b, 1, err);
      if (inverse) *inverse = m;
      return err == 0;
    };
    // Where the inverse lies beyond the range of numbers it is refused too.
    const bool holds = s > 1e-270;
    TarrayDD inv;
    EXPECT_EQ(solve({1e-31, 0, 0, 1}, 2, &inv), holds);
    if (holds) near(inv[1][1], 1e31 / s, 1e-15, "inverse of 1e-31");
    EXPECT_EQ(solve({3, 2e-16, 1e-16, 2e-16, 5e-32, 1e-32, 1e-16, 1e-32, 3e-32}, 3), holds);
    EXPECT_EQ(solve({1, 1, 1, 1 + 1e-12}, 2), holds);
    EXPECT_FALSE(solve({1, 2, 2, 4}, 2));
    EXPECT_FALSE(solve({1, 2, 3, 4, 5, 6, 7, 8, 9}, 3));
    EXPECT_FALSE(solve({1, 1, 1, 1 + 1e-17}, 2));
  }
}

// Eigenvalues of a covariance matrix times powers of two come back scaled and the vectors the same,
// from every solver; a matrix whose elements span more than the squares allow keeps its small
// eigenvalues; NaN is refused.
TEST(ScalePeers, EigenRoutinesAtEveryScale)
{
  using namespace scaledata;
  const std::vector<std::vector<double>> cols = {airflow, watertemp, acidconc, stackloss};
  TarrayDD C = newmatrix(4, 4);
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) C[i][j] = covarianceknown(vec(cols[static_cast<std::size_t>(i - 1)]), vec(cols[static_cast<std::size_t>(j - 1)]), 21);
  const auto values = [](TarrayD d, int n) {
    std::sort(d.begin() + 1, d.begin() + n + 1, std::greater<double>());
    return d;
  };
  for (const int k : {-1000, -900, -300, 0, 300, 900}) {
    SCOPED_TRACE(k);
    const double s = std::ldexp(1.0, k);
    TarrayDD a = C;
    for (int i = 1; i <= 4; ++i)
      for (int j = 1; j <= 4; ++j) a[i][j] *= s;
    TarrayD d;
    TarrayDD v = newmatrix(4, 4), w = newmatrix(4, 4);
    TarrayDD sym = a, jac = a, lead = a;
    ASSERT_TRUE(eigensymmetric(sym, 4, d, v));
    TarrayD dj = newvector(4);
    int nrot = 0;
    ASSERT_TRUE(jacobieigen(jac, 4, dj, w, nrot));
    TarrayD dl;
    TarrayDD vl;
    ASSERT_TRUE(eigenleading(lead, 4, 4, dl, vl));
    const TarrayD ds = values(d, 4), djs = values(dj, 4);
    for (int i = 1; i <= 4; ++i) {
      near(ds[i] / s, stackeigen[static_cast<std::size_t>(i - 1)], 1e-10, "eigensymmetric");
      near(djs[i] / s, stackeigen[static_cast<std::size_t>(i - 1)], 1e-10, "jacobi");
      near(dl[i] / s, stackeigen[static_cast<std::size_t>(i - 1)], 1e-10, "leading");
      double length = 0;
      for (int r = 1; r <= 4; ++r) length += vl[r][i] * vl[r][i];
      EXPECT_NEAR(length, 1, 1e-12) << "leading vector " << i;
    }
  }
  // diag(1e-200, 1, 1e200) gave the eigenvalue 0 for 1e-200.
  TarrayDD diag = newmatrix(3, 3);
  diag[1][1] = 1e-200;
  diag[2][2] = 1;
  diag[3][3] = 1e200;
  TarrayD d, dj = newvector(3), dl;
  TarrayDD v = newmatrix(3, 3), w = newmatrix(3, 3), vl;
  TarrayDD sym = diag, jac = diag, lead = diag;
  ASSERT_TRUE(eigensymmetric(sym, 3, d, v));
  int nrot = 0;
  ASSERT_TRUE(jacobieigen(jac, 3, dj, w, nrot));
  ASSERT_TRUE(eigenleading(lead, 3, 3, dl, vl));
  for (const TarrayD* e : {&d, &dj, &dl}) {
    const TarrayD sorted = values(*e, 3);
    EXPECT_EQ(sorted[1], 1e200);
    EXPECT_EQ(sorted[2], 1);
    EXPECT_EQ(sorted[3], 1e-200);
  }
  // The leading vectors of a matrix whose elements span 1e-50 to 1e50 have unit length.
  TarrayDD span = newmatrix(4, 4);
  const double e[4] = {1e-50, 1e-20, 1e20, 1e50};
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) span[i][j] = i == j ? e[i - 1] : 1e-30 * std::sqrt(e[i - 1] * e[j - 1]);
  TarrayD ds;
  TarrayDD vs;
  TarrayDD copy = span;
  ASSERT_TRUE(eigenleading(copy, 4, 4, ds, vs));
  for (int j = 1; j <= 4; ++j) {
    double length = 0;
    for (int r = 1; r <= 4; ++r) {
      ASSERT_TRUE(std::isfinite(vs[r][j]));
      length += vs[r][j] * vs[r][j];
    }
    EXPECT_NEAR(length, 1, 1e-12) << "vector " << j;
  }
  near(ds[1], 1e50, 1e-12, "largest eigenvalue");
  near(ds[2], 1e20, 1e-12, "second eigenvalue");
  // NaN on the diagonal is no matrix to decompose.
  TarrayDD nan = C;
  nan[2][2] = std::nan("");
  for (int j = 1; j <= 4; ++j)
    if (j != 2) nan[2][j] = nan[j][2] = 0;
  TarrayD dn = newvector(4);
  TarrayDD vn = newmatrix(4, 4);
  MessageCollector messages;
  EXPECT_FALSE(jacobieigen(nan, 4, dn, vn, nrot));
  EXPECT_FALSE(messages.messages().empty());
}

// A table far from zero: the error was judged against the values' own mean square, offset
// included, and the table refused as a perfect fit.
TEST(ScalePeers, TwoWayTablesFarFromZero)
{
  using namespace scaledata;
  for (const double offset : {1e15, 4e15}) {
    SCOPED_TRACE(offset);
    TarrayDD x = newmatrix(12, 6);
    for (int i = 1; i <= 12; ++i)
      for (int j = 1; j <= 6; ++j) x[i][j] = counts[static_cast<std::size_t>((j - 1) * 12 + i - 1)] + offset;
    twowaynorep::Result r;
    std::string error;
    ASSERT_TRUE(twowaynorep::compute(x, 12, 6, r, error)) << error;
    near(r.FCols, spraynorep[1], 1e-6, "F (columns)");
    TarrayD y = vec(breaks);
    for (int i = 1; i <= highindex(y); ++i) y[i] += offset;
    TarrayI a(1, 0), b(1, 0);
    for (std::size_t i = 0; i < breaks.size(); ++i) {
      a.push_back(static_cast<int>(wool[i]));
      b.push_back(static_cast<int>(tension[i]));
    }
    twoway::Result t;
    ASSERT_TRUE(twoway::compute(y, a, b, twoway::Model::Fixed, t, error)) << error;
    near(t.FB, breaksanova[1], 1e-6, "F (tension)");
  }
}

} // namespace
