/*
 * Tests whether k samples measured on the same n subjects differ: a repeated-measures ANOVA with
 * Tukey comparisons, a Friedman test, and signed-rank tests of each pair of samples. Data come as
 * x[subject][sample], counted from 1, and the functions share no state but the constant Friedman
 * tables. computeanova must succeed before its result goes to anovareport or filltukey, which both
 * check computable. friedman looks up its exact p by interpolating in the tables, and
 * wilcoxonpairs passes each pair's differences to signedrank before adjusting the p-values for the
 * number of pairs.
 */
#include "analyses/anova/onewayRepmeas.h"

#include <algorithm>
#include <cmath>

#include "analyses/shared/twosamplepaired.h"
#include "numerics/hotloops.h"
#include "numerics/binaryscale.h"
#include "numerics/descriptive.h"
#include "numerics/numbers.h"
#include "numerics/resampling.h"
#include "numerics/sorting.h"
#include "numerics/specialfunctions.h"
#include "workbench/cellgrid.h"

namespace repmeas {

namespace {

std::string g(double x, int digits) { return formatresult(x, digits); }
// Degrees of freedom are held as doubles; rounding to a whole number prints them without decimals.
std::string integer(double x) { return std::to_string(static_cast<long long>(std::llround(x))); }
const std::string notcomputable = notcomputabletext;

// One null distribution of the Friedman statistic for k samples and n subjects. v holds the
// attainable values in ascending order, and p[i] is the probability of a statistic of at least
// v[i], so the lists must stay equally long. For k = 3, n = 3, a statistic of 2 or more has p =
// 0.528.
struct Table {
  int k, n;
  std::vector<double> v, p;
};

// k = 3: the exact null distribution, rounded; four entries of n = 9 are the classic table's.
// k = 4: the classic table as published, which is not the exact distribution.
const std::vector<Table>& tables()
{
  // Built on the first call and kept until the program ends, which is what lets findtable hand out
  // pointers into it.
  static const std::vector<Table> t = {
      {3, 3, {0, 0.667, 2, 2.667, 4.667, 6}, {1, 0.944, 0.528, 0.361, 0.194, 0.028}},
      {3, 4, {0, 0.5, 1.5, 2, 3.5, 4.5, 6, 6.5, 8}, {1, 0.931, 0.653, 0.431, 0.273, 0.125, 0.069, 0.042, 0.0046}},
      {3, 5, {0, 0.4, 1.2, 1.6, 2.8, 3.6, 4.8, 5.2, 6.4, 7.6, 8.4, 10},
       {1, 0.954, 0.691, 0.522, 0.367, 0.182, 0.124, 0.093, 0.039, 0.024, 0.0085, 0.00077}},
      {3, 6, {0, 0.33, 1, 1.33, 2.33, 3, 4, 4.33, 5.33, 6.33, 7, 8.33, 9, 9.33, 10.33, 12},
       {1, 0.956, 0.74, 0.57, 0.43, 0.252, 0.184, 0.142, 0.072, 0.052, 0.029, 0.012, 0.0081, 0.0055, 0.0017, 0.00013}},
      {3, 7, {0, 0.286, 0.857, 1.143, 2, 2.571, 3.429, 3.714, 4.571, 5.429, 6, 7.143, 7.714, 8, 8.857, 10.286, 10.571, 11.143, 12.286, 14},
       {1, 0.964, 0.768, 0.62, 0.486, 0.305, 0.237, 0.192, 0.112, 0.085, 0.051, 0.027, 0.021, 0.016, 0.0084, 0.0036, 0.0027,
        0.0012, 0.00032, 2.1e-05}},
      {3, 8, {0, 0.25, 0.75, 1, 1.75, 2.25, 3, 3.25, 4, 4.75, 5.25, 6.25, 6.75, 7, 7.75, 9, 9.25, 9.75, 10.75, 12, 12.25, 13, 14.25, 16},
       {1, 0.967, 0.794, 0.654, 0.531, 0.355, 0.285, 0.236, 0.149, 0.12, 0.079, 0.047, 0.038, 0.03, 0.018, 0.0099, 0.008, 0.0048,
        0.0024, 0.0011, 0.00086, 0.00026, 6.1e-05, 3.6e-06}},
      {3, 9, {0, 0.222, 0.667, 0.889, 1.556, 2, 2.667, 2.889, 3.556, 4.222, 4.667, 5.556, 6, 6.222, 6.889, 8, 8.222, 8.667, 9.556,
              10.667, 10.889, 11.556, 12.667, 13.556, 14, 14.222, 14.889, 16.222, 18},
       {1, 0.971, 0.814, 0.685, 0.569, 0.398, 0.328, 0.278, 0.187, 0.154, 0.107, 0.069, 0.057, 0.048, 0.031, 0.019, 0.016, 0.01,
        0.0061, 0.0035, 0.0029, 0.0013, 0.00072, 0.00028, 0.0002, 0.00016, 5.4e-05, 1.1e-05, 6e-07}},
      {4, 3, {0, 0.2, 0.6, 1, 1.8, 2.2, 2.6, 3.4, 3.8, 4.2, 5, 5.4, 5.8, 6.6, 7, 7.4, 8.2, 9},
       {1, 1, 0.958, 0.91, 0.727, 0.615, 0.524, 0.446, 0.328, 0.293, 0.207, 0.182, 0.161, 0.075, 0.054, 0.026, 0.017, 0.002}},
      {4, 4, {0, 0.3, 0.6, 0.9, 1.2, 1.5, 1.8, 2.1, 2.4, 2.7, 3, 3.3, 3.6, 3.9, 4.5, 4.8, 5.1, 5.4, 5.7, 6, 6.3, 6.6, 6.9, 7.2, 7.5,
              7.8, 8.1, 8.4, 8.7, 9.3, 9.6, 9.9, 10.2, 10.8, 11.1, 12},
       {1, 0.992, 0.93, 0.896, 0.794, 0.753, 0.68, 0.651, 0.528, 0.513, 0.432, 0.39, 0.352, 0.321, 0.237, 0.199, 0.188, 0.159,
        0.141, 0.106, 0.093, 0.077, 0.069, 0.058, 0.054, 0.036, 0.035, 0.02, 0.013, 0.011, 0.006, 0.005, 0.002, 0.002, 0.001, 0}},
      {4, 5, {0, 0.12, 0.36, 0.6, 1.08, 1.32, 1.56, 2.04, 2.28, 2.52, 3, 3.24, 3.48, 3.96, 4.2, 4.44, 4.92, 5.16, 5.4, 5.88, 6.12,
              6.36, 6.84, 7.08, 7.32, 7.8, 8.04, 8.28, 8.76, 9, 9.24, 9.72, 9.96, 10.2, 10.68, 10.92, 11.16, 11.64, 11.88, 12.12,
              12.6, 12.84, 13.08, 13.56, 14.04, 15},
       {1, 1, 0.974, 0.944, 0.857, 0.857, 0.71, 0.652, 0.563, 0.52, 0.443, 0.406, 0.368, 0.301, 0.266, 0.232, 0.213, 0.162, 0.151,
        0.119, 0.102, 0.089, 0.071, 0.067, 0.057, 0.049, 0.033, 0.032, 0.024, 0.021, 0.015, 0.011, 0.0092, 0.0077, 0.0058, 0.0028,
        0.0023, 0.0017, 0.0014, 0.0011, 0.0004, 0.00036, 0.00016, 0.00014, 0.000048, 0.000003}},
      {4, 6, {0, 0.2, 0.4, 0.6, 0.8, 1, 1.2, 1.4, 1.6, 1.8, 2, 2.2, 2.4, 2.6, 3, 3.2, 3.4, 3.6, 3.8, 4, 4.2, 4.4, 4.6, 4.8, 5, 5.2,
              5.4, 5.6, 5.8, 6.2, 6.4, 6.6, 6.8, 7, 7.2, 7.4, 7.6, 7.8, 8, 8.2, 8.4, 8.6, 8.8, 9, 9.4, 9.6, 9.8, 10, 10.2, 10.4,
              10.6, 10.8, 11, 11.4, 11.6, 11.8, 12, 12.2, 12.6, 12.8, 13, 13.2, 13.4, 13.6, 13.8, 14, 14.6, 14.8, 15, 15.2, 15.4,
              15.8, 16, 16.2, 16.4, 17, 18},
       {1, 0.996, 0.952, 0.938, 0.878, 0.843, 0.797, 0.779, 0.676, 0.666, 0.608, 0.566, 0.541, 0.517, 0.427, 0.385, 0.374, 0.337,
        0.321, 0.274, 0.259, 0.232, 0.221, 0.193, 0.19, 0.162, 0.154, 0.127, 0.113, 0.109, 0.088, 0.087, 0.073, 0.067, 0.063,
        0.058, 0.043, 0.041, 0.036, 0.033, 0.031, 0.027, 0.021, 0.021, 0.017, 0.015, 0.015, 0.011, 0.0097, 0.0088, 0.0079,
        0.0063, 0.0057, 0.0041, 0.0033, 0.0029, 0.0021, 0.0018, 0.0014, 0.001, 0.00093, 0.0008, 0.00064, 0.00034, 0.00032,
        0.00023, 0.00018, 0.000087, 0.000084, 0.00003, 0.000028, 0.000025, 0.000013, 0.000012, 0.000008, 0.0000024, 0.00000013}},
      {4, 7, {0, 0.086, 0.257, 0.429, 0.771, 0.943, 1.114, 1.457, 1.629, 1.8, 2.143, 2.314, 2.486, 2.829, 3, 3.171, 3.514, 3.686,
              3.857, 4.2, 4.371, 4.543, 4.886, 5.057, 5.229, 5.571, 5.743, 5.914, 6.257, 6.429, 6.6, 6.943, 7.114, 7.286, 7.629, 7.8,
              7.971, 8.314, 8.486, 8.657, 9, 9.171, 9.343, 9.686, 9.857, 10.029, 10.371, 10.543, 10.714, 11.057, 11.229, 11.4,
              11.743, 11.914, 12.086, 12.429, 12.6, 12.771, 13.114, 13.286, 13.457, 13.8, 13.971, 14.143, 14.486, 14.657, 14.829,
              15.171, 15.343, 15.514, 15.857, 16.029, 16.2, 16.543, 16.714, 16.886, 17.229, 17.4, 17.571, 17.914, 18.257, 18.771,
              18.943, 19.286, 19.971, 21},
       {1, 1, 0.984, 0.964, 0.905, 0.846, 0.795, 0.754, 0.678, 0.652, 0.596, 0.564, 0.533, 0.46, 0.42, 0.378, 0.358, 0.306, 0.3,
        0.264, 0.239, 0.216, 0.188, 0.182, 0.163, 0.15, 0.122, 0.118, 0.101, 0.093, 0.081, 0.073, 0.062, 0.058, 0.051, 0.04,
        0.037, 0.034, 0.032, 0.03, 0.024, 0.021, 0.018, 0.016, 0.014, 0.013, 0.0091, 0.0081, 0.008, 0.0068, 0.0055, 0.0039,
        0.0039, 0.0033, 0.0031, 0.0029, 0.0022, 0.002, 0.0014, 0.0011, 0.0011, 0.00084, 0.00059, 0.00053, 0.0004, 0.00035,
        0.00024, 0.00016, 0.00016, 0.00014, 0.00011, 0.000064, 0.000064, 0.000038, 0.000034, 0.00002, 0.000015, 0.000014,
        0.000011, 0.000006, 0.000002, 0.0000017, 0.000001, 0.00000044, 0.00000012, 0.0000000052}},
  };
  return t;
}

const Table* findtable(int k, int n)
{
  for (const Table& t : tables())
    if (t.k == k && t.n == n) return &t;
  // Sizes outside the tables (n of 3 to 9 for k = 3, 3 to 7 for k = 4) have no exact p, and the
  // callers pass this on as false.
  return nullptr;
}

} // namespace

// Splits the variation within samples into a part due to the subjects and an error part, and tests
// the samples against the error. Needs at least two samples, or the between-groups degrees of
// freedom are 0. On false, error is set and r holds little more than k and n, so it must not be
// reported.
bool computeanova(const TarrayDD& values, int n, int k, Anova& r, std::string& error)
{
  // The sums of squares are taken on the values less their grand mean (on values far from zero,
  // running sums and the means they give round to the values' size), times the power of two that
  // brings the largest of those near 1 (the squares of data beyond about 1e154 or below 1e-154
  // would overflow or vanish). What has units goes back to them at the end.
  const double offset = meanofmatrix(values, n, k);
  TarrayDD x = newmatrix(n, k);
  double big = 0;
  for (int s = 1; s <= n; ++s)
    for (int t = 1; t <= k; ++t) {
      x[s][t] = values[s][t] - offset;
      // An infinite value is kept from setting the scale, since no power of two could bring it
      // near 1.
      if (std::isfinite(x[s][t])) big = std::max(big, std::fabs(x[s][t]));
    }
  const double unit = big > 0 ? binaryscale(big) : 1.0;
  for (int s = 1; s <= n; ++s)
    for (int t = 1; t <= k; ++t) x[s][t] *= unit;
  r = Anova();
  r.k = k;
  r.n = n;
  anova::Samples cols(static_cast<std::size_t>(k));
  for (int t = 1; t <= k; ++t) {
    TarrayD& c = cols[static_cast<std::size_t>(t - 1)];
    c = newvector(n);
    for (int s = 1; s <= n; ++s) c[s] = x[s][t];
    // An exact comparison with the first value: one differing value is enough to pass. A single
    // subject is always refused here, which also keeps the divisions by n - 1 below from meeting
    // zero.
    if (std::all_of(c.begin() + 1, c.end(), [&](double v) { return v == c[1]; })) {
      error = "Column contains all equal values (no variance)";
      return false;
    }
  }
  const double N = static_cast<double>(n) * k;
  r.mean = newvector(k);
  TarrayD rowmean = newvector(n);
  double G = 0;
  for (int s = 1; s <= n; ++s)
    for (int t = 1; t <= k; ++t) {
      G += x[s][t];
      r.mean[t] += x[s][t] / n;
      rowmean[s] += x[s][t] / k;
    }
  // Close to 0 after the shift by the grand mean, but kept in the formulas below to take out what
  // rounding left.
  G /= N;
  for (int t = 1; t <= k; ++t) r.ssb += n * (r.mean[t] - G) * (r.mean[t] - G);
  for (int s = 1; s <= n; ++s) r.sss += k * (rowmean[s] - G) * (rowmean[s] - G);
  // The error term straight from the residuals: SSw - SSs cancels to round-off, not to zero, when
  // the treatments shift every subject alike.
  double sst = 0;
  for (int s = 1; s <= n; ++s)
    for (int t = 1; t <= k; ++t) {
      // d is the deviation from the sample's mean alone; e also removes the subject's mean, and
      // adds G back because both means contain it. Hence ssw is sss plus sse, up to rounding.
      const double d = x[s][t] - r.mean[t], e = x[s][t] - r.mean[t] - rowmean[s] + G;
      r.ssw += d * d;
      r.sse += e * e;
      sst += (x[s][t] - G) * (x[s][t] - G);
    }
  r.dfb = k - 1;
  r.dfw = N - k;
  r.dfs = n - 1;
  // Equals (n - 1)(k - 1). With 5 subjects and 3 samples: dfb 2, dfw 12, dfs 4, dfe 8.
  r.dfe = r.dfw - r.dfs;
  r.msb = r.ssb / r.dfb;
  r.msw = r.ssw / r.dfw;
  r.mss = r.sss / r.dfs;
  r.mse = r.sse / r.dfe;
  // Judged relative to the total, so the units do not matter. Subjects (1, 2), (3, 4), (5, 6) all
  // rise by 1 between the samples, which leaves no error to divide by, and F and p are then not
  // set.
  r.computable = r.sse > 1e-20 * sst;
  if (r.computable) {
    r.F = r.msb / r.mse;
    r.p = anova::fprob(r.F, r.dfb, r.dfe);
  }
  r.levenemeans = anova::levenetest(cols, false);
  r.levenemedians = anova::levenetest(cols, true);
  // The means and the error mean square are both still shifted and scaled alike here, so this must
  // run before the two loops below restore the units. Each sample has n values, repeated k times
  // behind the unused element 0.
  r.tukey = anova::tukeykramer(r.mean, TarrayD(static_cast<std::size_t>(k) + 1, static_cast<double>(n)), r.mse, r.dfe);
  // The reverse of the preparation: first the scale is undone, then the grand mean added back.
  // Sums of squares need no offset, being built from differences, but carry the scale squared,
  // hence the 2 below: with a unit of 1/4, a sum of 2 returns as 32.
  for (int t = 1; t <= k; ++t) r.mean[t] = unscaled(r.mean[t], unit) + offset;
  for (double* v : {&r.ssb, &r.ssw, &r.sss, &r.sse, &r.msb, &r.msw, &r.mss, &r.mse}) *v = unscaled(*v, unit, 2);
  return true;
}

std::string anovareport(const Anova& r)
{
  auto levene = [](const anova::Levene& l) { return l.defined ? g(l.p, 4) : std::string("N/A"); };
  auto line = [](const char* name, double ss, double df, double ms) {
    return std::string("<b>") + name + ":</b><ind x=\"150\">" + g(ss, 6) + "<ind x=\"250\">" + integer(df) +
           "<ind x=\"300\">" + g(ms, 6);
  };
  std::string t = "<b>Test for equal means</b><br><br><b><ind x=\"150\">Sum of sqrs<ind x=\"250\">df<ind x=\"300\">"
                  "Mean square<ind x=\"400\"><i>F</i><ind x=\"500\"><i>p</i> (same)</b><br>";
  t += line("Between groups", r.ssb, r.dfb, r.msb) + "<ind x=\"400\">" + (r.computable ? g(r.F, 4) : notcomputable) +
       "<ind x=\"500\">" + (r.computable ? g(r.p, 4) : notcomputable) + "<br>";
  t += line("Within groups", r.ssw, r.dfw, r.msw) + "<br>";
  t += line("Error", r.sse, r.dfe, r.mse) + "<br>";
  t += line("Between subjects", r.sss, r.dfs, r.mss) + "<br>";
  // Within groups already contains the subjects and the error, so adding those rows too would
  // count them twice. With 5 subjects and 3 samples the total has 2 + 12 = 14 degrees of freedom.
  t += "<b>Total:</b><ind x=\"150\">" + g(r.ssb + r.ssw, 6) + "<ind x=\"250\">" + integer(r.dfb + r.dfw) + "<br><br>";
  if (!r.computable) t += "Zero error sum of squares (every subject differs alike between the samples): F is not computable<br><br>";
  t += "<b>Levene\u00b4s test for homogeneity of variance, from means<ind x=\"350\"><i>p</i> (same):</b><ind x=\"450\">" +
       levene(r.levenemeans) + "<br>";
  t += "<b>Levene\u00b4s test, from medians<ind x=\"350\"><i>p</i> (same):</b><ind x=\"450\">" + levene(r.levenemedians) +
       "<br><br>";
  return t;
}

void filltukey(CellGrid& grid, const QStringList& names, const Anova& r)
{
  anova::filltukeyQ(grid, names, r.tukey);
  anova::filltukey(grid, r.tukey, 1);
  // Without an error term the comparisons mean nothing, so the cells just filled are overwritten
  // off the diagonal and lose their significance mark. This has to follow the two fills, which
  // would otherwise put their numbers back.
  if (r.computable) return;
  CellGridUpdate update(grid);
  for (int i = 1; i <= r.k; ++i)
    for (int j = 1; j <= r.k; ++j)
      if (i != j) {
        grid.setCell(i, j, QString::fromStdString(notcomputable));
        setsignificance(grid, i, j, false);
      }
}

// Copies a table into vectors counted from 1, with a dummy 0 in front, so v[1] and p[1] are its
// first entries. Returns false and leaves v and p alone when the size is not tabulated.
bool friedmantable(int k, int n, TarrayD& v, TarrayD& p)
{
  const Table* t = findtable(k, n);
  if (!t) return false;
  v = TarrayD(1, 0.0);
  p = TarrayD(1, 0.0);
  v.insert(v.end(), t->v.begin(), t->v.end());
  p.insert(p.end(), t->p.begin(), t->p.end());
  return true;
}

// Interpolates linearly between tabulated values, which also absorbs their rounding: a statistic
// of 0.66667 falls just short of the entry 0.667 and still gets about 0.944. x must not be
// negative.
bool friedmanexact(int k, int n, double x, double& p)
{
  TarrayD v, q;
  if (!friedmantable(k, n, v, q)) return false;
  const int c = highindex(v);
  // Past the last entry the smallest tabulated p is given; this test also guarantees that the
  // search below stops inside the table.
  if (x >= v[c]) {
    p = q[c];
    return true;
  }
  // Starting at 2 ensures an entry below i. For k = 3, n = 3 and x = 3, the search stops at v[5] =
  // 4.667, and p = 0.361 + 0.333 * (0.194 - 0.361) / 2 = 0.333. An x equal to an entry gets
  // exactly that entry's p.
  int i = 2;
  while (v[i] <= x) ++i;
  p = q[i - 1] + (x - v[i - 1]) * (q[i] - q[i - 1]) / (v[i] - v[i - 1]);
  return true;
}

// Ranks the values within each subject and compares the samples' rank sums with what equal samples
// would give. If 3 subjects all order 3 samples alike, the rank sums are 3, 6 and 9 against an
// expected 6, so S = 18 and chi2 = 12 * 18 / 36 = 6; the continuity-corrected value is 5.1 and the
// exact p 0.028.
Friedman friedman(const TarrayDD& x, int n, int k)
{
  Friedman r;
  r.k = k;
  r.n = n;
  TarrayD R = newvector(k);
  double T = 0;
  for (int s = 1; s <= n; ++s) {
    TarrayD w = newvector(k), which = newvector(k);
    for (int t = 1; t <= k; ++t) {
      w[t] = x[s][t];
      which[t] = t;
    }
    // The sample numbers travel with the values, so each rank can be added to its own sample after
    // the sort.
    sortvector2(k, w, which);
    double ties = 0;
    rankties(k, w, ties);
    T += ties;
    for (int t = 1; t <= k; ++t) R[static_cast<int>(which[t])] += w[t];
  }
  double S = 0;
  for (int t = 1; t <= k; ++t) S += (R[t] - n * (k + 1) / 2.0) * (R[t] - n * (k + 1) / 2.0);
  const double nk = static_cast<double>(n) * k;
  // Shrinks with ties. One subject with all k values tied contributes k^3 - k to T, so n such
  // subjects make the factor 0; without ties it is 1.
  const double factor = 1 - T / (nk * (static_cast<double>(k) * k - 1));
  r.chi2 = 12 * S / (nk * (k + 1));
  // The tie sums are whole numbers: a factor of 0 is exact when every subject is one tie.
  r.computable = factor > 1e-12;
  // chi2 is already set and can be shown, but the corrected values would divide by zero.
  if (!r.computable) return r;
  r.chi2t = r.chi2 / factor;
  r.chi2c = 12.0 * n * (k - 1) * (S - 1) / (static_cast<double>(n) * n * k * (static_cast<double>(k) * k - 1) + 24) / factor;
  // The S - 1 of the continuity correction goes negative when the rank sums are all equal (S = 0);
  // the floor of 0 then gives p = 1.
  r.chi2c = std::max(r.chi2c, 0.0);
  r.p = GAMMQ((k - 1) / 2.0, r.chi2c / 2);
  // The tables hold the statistic without continuity correction, so chi2t is looked up, not chi2c.
  r.hasexact = friedmanexact(k, n, r.chi2t, r.exactp);
  return r;
}

std::string friedmanreport(const Friedman& r)
{
  auto g5 = [&](double v) { return r.computable ? g(v, 5) : notcomputable; };
  // The uncorrected chi2 needs no division by the tie factor, so it is printed even when the rest
  // is not computable.
  std::string t = "<b>Test for equal medians</b><br><br><b>chi<sup>2</sup>:</b><ind x=\"200\">" + g(r.chi2, 5) +
                  "<ind x=\"300\"><b>Degrees of freedom:</b><ind x=\"450\">" + std::to_string(r.k - 1) + "<br>";
  t += "<b>chi<sup>2</sup>, tie corrected:</b><ind x=\"200\">" + g5(r.chi2t) + "<br>";
  t += "<b>chi<sup>2</sup>, continuity corrected:</b><ind x=\"200\">" + g5(r.chi2c) + "<br>";
  t += "<b><i>p</i> (same), asymptotic:</b><ind x=\"200\">" + g5(r.p) + "<br>";
  if (r.hasexact) t += "<b><i>p</i> (same), exact:</b><ind x=\"200\">" + g(r.exactp, 5) + "<br>";
  if (!r.computable) t += "Every subject's values are all equal: the test is not computable<br>";
  return t;
}

// With a tolerance of 0, only differences of exactly equal size share a rank.
double signedrank(const TarrayD& d, double& W) { return signedrank(d, 0, W); }

// Two-sided signed-rank test of the differences d[1..m]; W returns the larger of the two rank
// sums. For 1, -2, 3 the ranks are 1, 2, 3, the sums 4 and 2, and W = 4. The caller must leave out
// zero differences, since a zero would be counted as negative.
double signedrank(const TarrayD& d, double tie, double& W)
{
  const int m = highindex(d);
  TarrayD a = newvector(m), sign = newvector(m);
  for (int i = 1; i <= m; ++i) {
    a[i] = std::fabs(d[i]);
    sign[i] = d[i] > 0 ? 1 : -1;
  }
  // The signs follow their absolute values through the sort, so the ranks can be split by sign
  // afterwards.
  sortvector2(m, a, sign);
  double Td = 0;
  rankties(m, a, Td, tie);
  double plus = 0, minus = 0;
  for (int i = 1; i <= m; ++i) (sign[i] > 0 ? plus : minus) += a[i];
  W = std::max(plus, minus);
  // Below 20 differences p is exact, computed from the ranks as they stand after ties. From 20 on,
  // a normal approximation is used, with Td reducing the variance for ties: at m = 20 without
  // ties, the mean is 105 and the variance 717.5.
  if (m < 20) return twosamplepaired::exactsignedrank(a, W);
  const double z = (W - m * (m + 1) / 4.0) / std::sqrt(m * (m + 1.0) * (2 * m + 1) / 24 - Td / 48);
  return erfcomp(std::fabs(z) / std::sqrt(2.0));
}

// Fills symmetric k by k matrices of p-values and statistics. If keepgoing returns false, the
// result is handed back incomplete, without the Holm values, and must not be shown.
anova::Pairwise wilcoxonpairs(const TarrayDD& x, int n, int k, const std::function<bool(double)>& keepgoing)
{
  anova::Pairwise w;
  w.k = k;
  w.p = w.bonfP = w.stat = newmatrix(k, k);
  const double pairs = k * (k - 1) / 2.0;
  // Each column with those before it, a pair on each thread (each writes its own cells).
  for (int j = 2; j <= k; ++j) {
    // Reports the share of pairs finished before column j: with 5 samples, at j = 4, 3 of 10 pairs
    // are done, so 0.3.
    if (keepgoing && !keepgoing((j - 1) * (j - 2) / 2.0 / pairs)) return w;
    parallelfor(j - 1, [&](int i0) {
      const int i = i0 + 1;
      double big = 0;
      // The tolerance follows the largest value of the two samples, because the rounding of a
      // difference grows with the numbers subtracted, not with the difference itself.
      for (int s = 1; s <= n; ++s) big = std::max({big, std::fabs(x[s][j]), std::fabs(x[s][i])});
      const double tie = differencetolerance(big);
      TarrayD d(1, 0.0);
      for (int s = 1; s <= n; ++s)
        if (std::fabs(x[s][j] - x[s][i]) > tie) d.push_back(x[s][j] - x[s][i]);
      double W = 0;
      const double p = signedrank(d, tie, W);
      w.p[i][j] = w.p[j][i] = p;
      // Bonferroni: multiplied by the number of pairs and capped at 1. With 4 samples there are 6
      // pairs, so 0.02 becomes 0.12 and 0.3 becomes 1.
      w.bonfP[i][j] = w.bonfP[j][i] = std::min(1.0, p * pairs);
      w.stat[i][j] = w.stat[j][i] = W;
    }, 30.0 * n); // the differences and their sort
  }
  // The sequential correction depends on the order of all the p-values, so it has to wait until
  // each pair is done.
  w.holm = sequentialbonferroni(w.p, k);
  return w;
}

} // namespace repmeas
