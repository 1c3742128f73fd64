#include "analyses/discriminant/multitests.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "analyses/discriminant/multistats.h"
#include "numerics/descriptive.h"
#include "numerics/hotloops.h"
#include "numerics/numbers.h"
#include "numerics/random.h"
#include "numerics/specialfunctions.h"
#include "workbench/selectionreaders.h"

namespace multitests {

namespace {

QString gen(double x, int digits) { return QString::fromStdString(formatresult(x, digits)); }
const QString missingtext = QStringLiteral("Missing values are not allowed in this analysis");

// Upper tail of F(df1, df2).
double cumf(double F, double df1, double df2)
{
  if (F <= 0) return 1;
  return incompletebeta(df2 / 2, df1 / 2, df2 / (df2 + df1 * F));
}

// Sums of squares and products of the rows rows[0..count) about their mean, and that mean.
TarrayDD scatter(const TarrayDD& x, const int* rows, int count, int p, TarrayD& mean)
{
  mean = newvector(p);
  meansofrows(x, rows, count, p, mean.data());
  TarrayDD s = newmatrix(p, p);
  for (int k = 0; k < count; ++k) {
    const TarrayD& xi = x[rows[k]];
    for (int a = 1; a <= p; ++a)
      for (int b = 1; b <= a; ++b) s[a][b] += (xi[a] - mean[a]) * (xi[b] - mean[b]);
  }
  for (int a = 1; a <= p; ++a)
    for (int b = 1; b < a; ++b) s[b][a] = s[a][b];
  return s;
}

// The rows of a labelling grouped: rows[start[k] .. start[k + 1]) are group k's, ascending.
// Reused from one relabelling to the next.
struct Grouped {
  std::vector<int> rows, start;
  void fill(const TarrayI& g, int n, int G)
  {
    start.assign(static_cast<std::size_t>(G) + 2, 0);
    for (int i = 1; i <= n; ++i) ++start[static_cast<std::size_t>(g[i]) + 1];
    for (std::size_t k = 1; k + 1 < start.size(); ++k) start[k + 1] += start[k];
    rows.resize(static_cast<std::size_t>(n));
    std::vector<int> at(start.begin(), start.end() - 1);
    for (int i = 1; i <= n; ++i) rows[static_cast<std::size_t>(at[static_cast<std::size_t>(g[i])]++)] = i;
  }
};

// M from each group's row count and sums of squares and products about its mean (see boxm); the
// first group, in order, of fewer than two rows or singular gives the error.
bool boxmfrom(const BoxData& d, const std::function<int(int k)>& size, const std::function<TarrayDD(int k)>& scatterof,
              double& M, QString& error)
{
  const int p = d.p, G = d.G, n = d.n;
  TarrayDD S = newmatrix(p, p);
  double L = 0;
  for (int k = 1; k <= G; ++k) {
    const int nk = size(k);
    if (nk < 2) {
      error = QStringLiteral("Singular covariance matrix");
      return false;
    }
    TarrayDD Sk = scatterof(k);
    for (int a = 1; a <= p; ++a)
      for (int b = 1; b <= p; ++b) {
        S[a][b] += Sk[a][b] / (n - G);
        Sk[a][b] /= (nk - 1);
      }
    TarrayDD chol;
    double logdet = 0;
    if (!multistats::cholesky(Sk, p, chol, logdet)) {
      error = QStringLiteral("Singular covariance matrix");
      return false;
    }
    L += (nk - 1) * logdet;
  }
  TarrayDD chol;
  double logdet = 0;
  if (!multistats::cholesky(S, p, chol, logdet)) {
    error = QStringLiteral("Non-positive determinant of pooled covariance matrix");
    return false;
  }
  M = (n - G) * logdet - L;
  return true;
}

// M of the grouped labelling (see boxm).
bool boxmof(const BoxData& d, const Grouped& by, double& M, QString& error)
{
  const auto first = [&](int k) { return by.start[static_cast<std::size_t>(k)]; };
  return boxmfrom(
      d, [&](int k) { return first(k + 1) - first(k); },
      [&](int k) {
        TarrayD mean;
        return scatter(d.x, by.rows.data() + first(k), first(k + 1) - first(k), d.p, mean);
      },
      M, error);
}

} // namespace

// ---------------------------------------------------------------- Box's M

QString boxrefusal(const Tmyarray& sel, BoxData& out)
{
  if (sel.numrows < 4 || sel.numcolumns < 2) return QStringLiteral("At least 4 rows and 2 columns required");
  if (sel.numgroups1 < 2) return QStringLiteral("At least two groups required");
  if (multistats::hasmissing(sel)) return missingtext;
  BoxData d;
  d.p = sel.numcolumns;
  d.G = sel.numgroups1;
  d.x = newmatrix(0, d.p);
  d.g = newivector(0);
  // Rows without a group belong to no covariance matrix, nor to n or the relabelling.
  for (int i = 1; i <= sel.numrows; ++i)
    if (sel.group1nums[i] != MISSING_GROUP) {
      d.x.push_back(sel.arr[i]);
      d.g.push_back(sel.group1nums[i]);
    }
  d.n = highindex(d.g);
  // M depends on neither a shift nor a scale of a variable.
  multistats::unitcolumns(d.x, d.n, d.p, true);
  out = std::move(d);
  return {};
}

bool boxm(const BoxData& d, const TarrayI& g, double& M, QString& error)
{
  Grouped by;
  by.fill(g, d.n, d.G);
  return boxmof(d, by, M, error);
}

void boxmlabelled(const BoxData& d, const std::vector<const std::uint8_t*>& labels, double* M, QString* errors,
                  char* made)
{
  // meansofrows' and scatter's steps, for every group of every labelling in each pass over the
  // rows: each sum runs over its group's rows in their order, as in boxmof.
  const std::size_t B = labels.size(), G = static_cast<std::size_t>(d.G), P = static_cast<std::size_t>(d.p);
  const std::size_t T = P * (P + 1) / 2, cells = B * G;
  if (B == 0) return;
  std::vector<int> size(cells, 0);
  std::vector<double> s(cells * P, 0.0), big(cells * P, 0.0), f(cells * P), m(cells * P), sum(cells * P, 0.0),
      lost(cells * P, 0.0), mean(cells * P), tri(cells * T, 0.0);
  std::vector<double> dev(P);
  // Each row with the group it has in every labelling.
  const auto pass = [&](const auto& body) {
    for (int i = 1; i <= d.n; ++i) {
      const double* v = d.x[static_cast<std::size_t>(i)].data() + 1;
      for (std::size_t t = 0; t < B; ++t) body(v, t * G + labels[t][i - 1] - 1);
    }
  };
  pass([&](const double* v, std::size_t c) {
    ++size[c];
    double* sc = &s[c * P];
    double* bc = &big[c * P];
    for (std::size_t j = 0; j < P; ++j) {
      sc[j] += v[j];
      bc[j] = std::max(bc[j], std::fabs(v[j]));
    }
  });
  bool scaled = false;
  for (std::size_t e = 0; e < cells * P; ++e) {
    f[e] = sumscale(big[e]);
    if (f[e] != 1) {
      s[e] = 0;
      scaled = true;
    }
  }
  if (scaled)
    pass([&](const double* v, std::size_t c) {
      for (std::size_t j = 0; j < P; ++j)
        if (f[c * P + j] != 1) s[c * P + j] += v[j] * f[c * P + j];
    });
  for (std::size_t e = 0; e < cells * P; ++e) m[e] = s[e] / size[e / P];
  pass([&](const double* v, std::size_t c) {
    for (std::size_t j = 0, e = c * P; j < P; ++j, ++e)
      if (std::isfinite(m[e])) adddeviation(v[j] * f[e], m[e], sum[e], lost[e]);
  });
  for (std::size_t e = 0; e < cells * P; ++e) {
    double c = m[e];
    if (std::isfinite(c)) c += (sum[e] + lost[e]) / size[e / P];
    mean[e] = c / f[e];
  }
  pass([&](const double* v, std::size_t c) {
    const double* centre = &mean[c * P];
    for (std::size_t a = 0; a < P; ++a) dev[a] = v[a] - centre[a];
    double* at = &tri[c * T];
    for (std::size_t a = 0; a < P; ++a, at += a)
      for (std::size_t b = 0; b <= a; ++b) at[b] += dev[a] * dev[b];
  });
  for (std::size_t t = 0; t < B; ++t)
    made[t] = boxmfrom(
        d, [&](int k) { return size[t * G + static_cast<std::size_t>(k) - 1]; },
        [&](int k) {
          const double* at = &tri[(t * G + static_cast<std::size_t>(k) - 1) * T];
          TarrayDD S = newmatrix(d.p, d.p);
          for (int a = 1; a <= d.p; ++a, at += a - 1)
            for (int b = 1; b <= a; ++b) S[a][b] = S[b][a] = at[b - 1];
          return S;
        },
        M[t], errors[t]);
}

bool boxtest(const BoxData& d, BoxResult& r, QString& error)
{
  if (d.n - d.G < 1) {
    error = QStringLiteral("Singular covariance matrix");
    return false;
  }
  if (!boxm(d, d.g, r.M, error)) return false;
  const double p = d.p, G = d.G, n = d.n;
  TarrayI sizes = newivector(d.G);
  for (int i = 1; i <= d.n; ++i) ++sizes[d.g[i]];
  double A1 = 0, A2 = 0;
  for (int k = 1; k <= d.G; ++k) {
    A1 += 1.0 / (sizes[k] - 1);
    A2 += 1.0 / ((sizes[k] - 1.0) * (sizes[k] - 1.0));
  }
  r.df1 = p * (G - 1) * (p + 1) / 2;
  const double c1 = (2 * p * p + 3 * p - 1) / ((6 * p + 6) * (G - 1)) * (A1 - 1 / (n - G));
  const double c2 = (p - 1) * (p + 2) / (6 * G - 6) * (A2 - 1 / ((n - G) * (n - G)));
  r.df2 = (r.df1 + 2) / std::fabs(c2 - c1 * c1);
  r.F = r.M * (1 - c1 - r.df1 / r.df2) / r.df1;
  r.p = cumf(r.F, r.df1, r.df2);
  return true;
}

void boxmontecarlo(const BoxData& d, int nrep, BoxResult& r, const std::function<bool(int)>& keepgoing)
{
  // The relabellings are drawn one after another from the stream, as ever, and their M computed
  // several at a time: together they hold at most a third of the numbers' 8 p bytes a row, or a
  // few megabytes. A failing relabelling ends the test where it stands in the order; the draws of
  // the others of its batch are spent. Up to 255 groups, each holds its labels (a byte a row) and
  // a thread sweeps the rows once a pass for all of its share, which the memory's speed bounds,
  // not the arithmetic; beyond that each holds its rows grouped (4 bytes a row).
  const bool bytes = d.G <= 255;
  const double numbers = 8.0 * d.n * d.p, budget = std::max(numbers / 3, 4.0 * 1024 * 1024);
  const double sums = 8.0 * d.G * (8.0 * d.p + d.p * (d.p + 1) / 2.0);
  const double slot = bytes ? d.n + sums : 4.0 * d.n + 64;
  const int threads = std::max(1, workerthreads());
  const double work = static_cast<double>(d.n) * (d.p * (d.p + 3) / 2.0 + 3.0 * d.p);
  // Between two questions to keepgoing a batch takes a fraction of a second: its serial draws
  // (some nanoseconds a row each) and a thread's share of the sums (about half a nanosecond a
  // step), however wide or long the rows.
  const double share = std::max(1.0, 6e8 / std::max(work, 1.0)), draws = std::max<double>(threads, 1.6e7 / std::max(d.n, 1));
  const double most = bytes ? std::min({64.0 * threads, threads * share, draws}) : threads;
  const int batch = std::clamp(static_cast<int>(std::min(budget / slot, most)), 1, std::max(1, nrep));
  TarrayI g = d.g;
  std::vector<Grouped> held(bytes ? 0 : static_cast<std::size_t>(batch));
  std::vector<std::vector<std::uint8_t>> labels(bytes ? static_cast<std::size_t>(batch) : 0);
  std::vector<double> M(static_cast<std::size_t>(batch));
  std::vector<QString> errors(static_cast<std::size_t>(batch));
  std::vector<char> made(static_cast<std::size_t>(batch));
  int count = 0;
  for (int rep0 = 0; rep0 < nrep; rep0 += batch) {
    if (keepgoing && !keepgoing(rep0)) return;
    const int b = std::min(batch, nrep - rep0);
    for (int t = 0; t < b; ++t) {
      shuffle(g, d.n, RandomStream::Library);
      const auto u = static_cast<std::size_t>(t);
      if (!bytes) {
        held[u].fill(g, d.n, d.G);
        continue;
      }
      labels[u].resize(static_cast<std::size_t>(d.n));
      for (int i = 1; i <= d.n; ++i) labels[u][static_cast<std::size_t>(i) - 1] = static_cast<std::uint8_t>(g[i]);
    }
    if (bytes) {
      const int tasks = std::min(threads, b), share = (b + tasks - 1) / tasks;
      parallelfor(tasks, [&](int task) {
        const int from = task * share, to = std::min(b, from + share);
        std::vector<const std::uint8_t*> mine;
        for (int t = from; t < to; ++t) mine.push_back(labels[static_cast<std::size_t>(t)].data());
        const auto at = static_cast<std::size_t>(std::min(from, b));
        boxmlabelled(d, mine, M.data() + at, errors.data() + at, made.data() + at);
      }, work * share);
    } else {
      parallelfor(b, [&](int t) {
        const auto u = static_cast<std::size_t>(t);
        made[u] = boxmof(d, held[u], M[u], errors[u]);
      }, work);
    }
    for (int t = 0; t < b; ++t) {
      const auto u = static_cast<std::size_t>(t);
      if (!made[u]) {
        r.mcerror = errors[u] + QStringLiteral(" in a random relabelling: Monte Carlo test stopped");
        return;
      }
      if (M[u] >= r.M) ++count;
    }
  }
  r.mcp = (count + 1.0) / (nrep + 1.0);
}

QString boxreport(const BoxResult& r)
{
  QString s = "<b>Box\u00b4s <i>M</i> test</b><br><br><b>Box\u00b4s <i>M</i>:</b><ind x=\"150\">" + gen(r.M, 5) + "<br>";
  s += "<b><i>F</i>:</b><ind x=\"150\">" + gen(r.F, 5) + "<br>";
  s += "<b><i>df1; df2</i>:</b><ind x=\"150\">" + gen(r.df1, 5) + "; " + gen(r.df2, 5) + "<br>";
  s += "<b><i>p</i> (equal var-covar):</b><ind x=\"150\">" + gen(r.p, 5) + "<br>";
  if (r.mcp >= 0) s += "<b>Monte Carlo <i>p</i>:</b><ind x=\"150\">" + gen(r.mcp, 5) + "<br>";
  return s;
}

// ---------------------------------------------------------------- Paired Hotelling

QString pairrefusal(const Tmyarray& sel, PairData& out)
{
  const int p = sel.numcolumns;
  if (sel.numrows < 4 || p < 2) return QStringLiteral("At least 4 rows and 2 columns required");
  std::vector<int> a, b;
  for (int i = 1; i <= sel.numrows; ++i) {
    if (sel.group1nums[i] == 1) a.push_back(i);
    if (sel.group1nums[i] == 2) b.push_back(i);
  }
  const int ma = static_cast<int>(a.size()), mb = static_cast<int>(b.size());
  if (ma < 2 || mb < 2 || sel.numgroups1 != 2) return QStringLiteral("Two groups not properly marked");
  if (ma != mb) return QStringLiteral("The two groups have unequal number of rows");
  if (ma <= p) return QStringLiteral("Need more cases than variables");
  for (int k = 0; k < ma; ++k)
    for (int j = 1; j <= p; ++j)
      if (ismissing(sel.arr[a[k]][j]) || ismissing(sel.arr[b[k]][j])) return missingtext;
  out.n = ma;
  out.p = p;
  out.D = newmatrix(ma, p);
  for (int k = 1; k <= ma; ++k)
    for (int j = 1; j <= p; ++j) out.D[k][j] = sel.arr[a[k - 1]][j] - sel.arr[b[k - 1]][j];
  // T^2 depends on no scale of a variable; the differences keep their mean, which is tested.
  multistats::unitcolumns(out.D, ma, p, false);
  return {};
}

namespace {
// n d' S^-1 d of the differences with signs flipped where `flip` has a bit set; false when S is
// singular.
bool hotellingT2(const PairData& d, unsigned flip, double& T2)
{
  const int n = d.n, p = d.p;
  TarrayD mean = newvector(p);
  TarrayDD x = newmatrix(n, p);
  for (int k = 1; k <= n; ++k) {
    const double s = (flip >> (k - 1)) & 1u ? -1 : 1;
    for (int j = 1; j <= p; ++j) x[k][j] = s * d.D[k][j];
  }
  for (int j = 1; j <= p; ++j) mean[j] = columnmeanknown(x, j, n);
  TarrayDD S = newmatrix(p, p);
  for (int k = 1; k <= n; ++k)
    for (int a = 1; a <= p; ++a)
      for (int b = 1; b <= p; ++b) S[a][b] += (x[k][a] - mean[a]) * (x[k][b] - mean[b]) / (n - 1);
  TarrayDD L;
  double logdet = 0;
  if (!multistats::cholesky(S, p, L, logdet)) return false;
  // d' S^-1 d = |L^-1 d|^2.
  TarrayD y = newvector(p);
  double q = 0;
  for (int i = 1; i <= p; ++i) {
    double s = mean[i];
    for (int k = 1; k < i; ++k) s -= L[i][k] * y[k];
    y[i] = s / L[i][i];
    q += y[i] * y[i];
  }
  T2 = n * q;
  return true;
}
} // namespace

bool pairtest(const PairData& d, PairResult& r, QString& error)
{
  const int n = d.n, p = d.p;
  if (!hotellingT2(d, 0, r.T2)) {
    error = QStringLiteral("Singular covariance matrix of the differences");
    return false;
  }
  r.df1 = p;
  r.df2 = n - p;
  r.F = r.T2 * (n - p) / (p * (n - 1.0));
  r.p = cumf(r.F, r.df1, r.df2);
  if (n <= 16) {
    // Every pattern of sign flips, the observed one (0) included: p = count / 2^n.
    const unsigned patterns = 1u << n;
    unsigned count = 0;
    for (unsigned b = 0; b < patterns; ++b) {
      double T2 = 0;
      if (!hotellingT2(d, b, T2)) {
        error = QStringLiteral("Singular covariance matrix in the exact test: exact p not computed");
        return true;
      }
      // A relative margin keeps the observed pattern and its mirror counted despite rounding.
      if (T2 >= r.T2 * (1 - 1e-12)) ++count;
    }
    r.exactp = double(count) / patterns;
  }
  return true;
}

QString pairreport(const PairResult& r)
{
  QString s = "<b><i>T</i><sup>2</sup>:</b><ind x=\"120\">" + gen(r.T2, 5) + "<br>";
  s += "<b><i>F</i>:</b><ind x=\"120\">" + gen(r.F, 5) + "<br>";
  s += "<b>df1:</b><ind x=\"120\">" + QString::number(r.df1) + "<br>";
  s += "<b>df2:</b><ind x=\"120\">" + QString::number(r.df2) + "<br>";
  s += "<b><i>p</i> (same):</b><ind x=\"120\">" + gen(r.p, 5) + "<br>";
  if (r.exactp >= 0) s += "<b>Exact <i>p</i> (same):</b><ind x=\"120\">" + gen(r.exactp, 4) + "<br>";
  return s;
}

// ---------------------------------------------------------------- Multivariate normality

QString normrefusal(const Tmyarray& sel)
{
  if (sel.numrows < 4 || sel.numcolumns < 2) return QStringLiteral("At least 4 rows and 2 columns required");
  if (multistats::hasmissing(sel)) return missingtext;
  return {};
}

namespace {

// Mardia's sums over the whitened rows z_1..z_n: sum3 = sum over all pairs (i, j) of
// (z_i'z_j)^3 and sum2 = sum over i of (z_i'z_i)^2. False when keepgoing (asked with the share
// done) stops them.
//
// The pairs grow with the square of the rows. As sum_ij (z_i'z_j)^3 = sum_abc m_abc^2 with the
// third moments m_abc = sum_i z_ia z_ib z_ic, the sum is taken from the moments over a <= b <= c
// (each counted as often as its indices can be ordered) in n p^3 / 6 steps where that is fewer
// than the pairs' n^2 p / 2, and from the pairs where not. Either way blocks of rows on several
// threads, whose sums are added in block order, so that the result does not depend on the
// threads; the number of blocks keeps the moments' copies within half the rows' numbers.
bool mardiasums(const TarrayDD& X, int n, int p, double& sum3, double& sum2, const std::function<bool(double)>& keepgoing)
{
  const double nn = n;
  const std::size_t triples = static_cast<std::size_t>(p) * (p + 1) * (p + 2) / 6;
  const bool bymoments = static_cast<double>(triples) < nn * p / 2;
  int blockrows = 64;
  if (bymoments) {
    const double blocks = std::clamp(std::floor(nn * p / 2 / static_cast<double>(triples)), 1.0, 256.0);
    blockrows = static_cast<int>(std::ceil(nn / blocks));
  }
  const int blocks = (n + blockrows - 1) / blockrows;
  std::vector<double> moments(bymoments ? static_cast<std::size_t>(blocks) * triples : 0);
  std::vector<double> block3(static_cast<std::size_t>(blocks)), block2(static_cast<std::size_t>(blocks));
  // The share done is that of the steps; a check every few milliseconds of them.
  const double rowsteps = bymoments ? static_cast<double>(triples) : nn / 2 * p;
  const double allsteps = bymoments ? nn * rowsteps : nn * (nn + 1) / 2 * p;
  std::atomic<double> stepsdone{0};
  std::atomic<bool> stopped{false};
  parallelfor(blocks, [&](int b) {
    if (stopped.load(std::memory_order_relaxed)) return;
    const int first = 1 + b * blockrows, last = std::min(n, first + blockrows - 1);
    double* const m = bymoments ? moments.data() + static_cast<std::size_t>(b) * triples : nullptr;
    double s3 = 0, s2 = 0, steps = 0;
    for (int i = first; i <= last; ++i) {
      const TarrayD& zi = X[i];
      double gii = 0;
      for (int a = 1; a <= p; ++a) gii += zi[a] * zi[a];
      s2 += gii * gii;
      if (bymoments) {
        std::size_t k = 0;
        for (int a = 1; a <= p; ++a)
          for (int c = a; c <= p; ++c) {
            const double ac = zi[a] * zi[c];
            for (int e = c; e <= p; ++e) m[k++] += ac * zi[e];
          }
        steps += rowsteps;
      } else {
        s3 += gii * gii * gii;
        for (int j = 1; j < i; ++j) {
          const TarrayD& zj = X[j];
          double gij = 0;
          for (int a = 1; a <= p; ++a) gij += zi[a] * zj[a];
          s3 += 2 * gij * gij * gij;
        }
        steps += static_cast<double>(i) * p;
      }
      if (keepgoing && (steps >= 4e6 || i == last)) {
        const double done = stepsdone.fetch_add(steps) + steps;
        steps = 0;
        if (!keepgoing(done / allsteps)) {
          stopped = true;
          return;
        }
      }
    }
    block3[static_cast<std::size_t>(b)] = s3;
    block2[static_cast<std::size_t>(b)] = s2;
  }, static_cast<double>(blockrows) * (bymoments ? rowsteps : nn / 2 * p));
  if (stopped) return false;
  sum3 = sum2 = 0;
  for (int b = 0; b < blocks; ++b) {
    sum3 += block3[static_cast<std::size_t>(b)];
    sum2 += block2[static_cast<std::size_t>(b)];
  }
  if (!bymoments) return true;
  std::size_t k = 0;
  for (int a = 1; a <= p; ++a)
    for (int c = a; c <= p; ++c)
      for (int e = c; e <= p; ++e, ++k) {
        double mk = 0;
        for (int b = 0; b < blocks; ++b) mk += moments[static_cast<std::size_t>(b) * triples + k];
        const double orders = a == e ? 1 : a == c || c == e ? 3 : 6;
        sum3 += orders * mk * mk;
      }
  return true;
}

} // namespace

bool normtest(const Tmyarray& sel, bool withingroups, NormResult& r, QString& error, const std::function<bool(double)>& keepgoing)
{
  const int n = sel.numrows, p = sel.numcolumns;
  TarrayDD X = newmatrix(n, p);
  const int every = checkstride(p);
  for (int i = 1; i <= n; ++i) {
    if (keepgoing && i % every == 0 && !keepgoing(0.0)) return false;
    for (int j = 1; j <= p; ++j) X[i][j] = sel.arr[i][j];
  }
  return normtest(sel, std::move(X), withingroups, r, error, keepgoing);
}

bool normtest(const Tmyarray& sel, TarrayDD&& numbers, bool withingroups, NormResult& r, QString& error,
              const std::function<bool(double)>& keepgoing)
{
  const int n = sel.numrows, p = sel.numcolumns;
  TarrayDD X = std::move(numbers);
  // The passes over the rows before Mardia's sums look at whether to stop by their work: a row
  // costs up to p^2 steps.
  const int every = checkstride(static_cast<double>(p) * p);
  const auto stopped = [&](int i) { return keepgoing && i % every == 0 && !keepgoing(0.0); };
  if (withingroups) {
    TarrayI size;
    TarrayDD mean, W;
    if (!multistats::groupscatter(X, n, p, sel.group1nums, sel.numgroups1, size, mean, W,
                                  [&] { return keepgoing && !keepgoing(0.0); })) {
      error.clear();
      return false;
    }
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= p; ++j) X[i][j] -= mean[sel.group1nums[i]][j];
  }
  // The tests depend on neither a shift nor a scale of a variable; a deviation within rounding of
  // the values' magnitude is no variance.
  TarrayD scale = newvector(p);
  for (int j = 1; j <= p; ++j)
    for (int i = 1; i <= n; ++i) scale[j] = std::max(scale[j], std::fabs(X[i][j]));
  const TarrayD units = multistats::unitcolumns(X, n, p, true);
  for (int j = 1; j <= p; ++j) scale[j] *= units[j];
  TarrayDD S = newmatrix(p, p);
  for (int i = 1; i <= n; ++i) {
    if (stopped(i)) return false;
    for (int a = 1; a <= p; ++a)
      for (int b = 1; b <= p; ++b) S[a][b] += X[i][a] * X[i][b] / (n - 1);
  }
  for (int j = 1; j <= p; ++j)
    if (!(S[j][j] > 1e-24 * scale[j] * scale[j])) {
      error = QStringLiteral("Data contains column with zero variance");
      return false;
    }
  TarrayDD C = newmatrix(p, p);
  for (int a = 1; a <= p; ++a)
    for (int b = 1; b <= p; ++b) C[a][b] = S[a][b] / (std::sqrt(S[a][a]) * std::sqrt(S[b][b]));
  TarrayD lam;
  TarrayDD H;
  multistats::eigen(C, p, lam, H);
  for (int k = 1; k <= p; ++k)
    if (lam[k] < 1e-10) {
      error = QStringLiteral("Data do not have full rank. Suggest run test on PCA scores, first %1 axes").arg(k - 1);
      return false;
    }
  // Doornik-Hansen: the transformed variables y = T x.
  TarrayDD T = newmatrix(p, p);
  for (int i = 1; i <= p; ++i)
    for (int j = 1; j <= p; ++j) {
      double s = 0;
      for (int k = 1; k <= p; ++k) s += H[i][k] * H[j][k] / std::sqrt(lam[k]);
      T[i][j] = s / std::sqrt(S[j][j]);
    }
  const double nn = n;
  r.Ep = 0;
  r.omnibus = true;
  for (int j = 1; j <= p && r.omnibus; ++j) {
    double s2 = 0, s3 = 0, s4 = 0;
    for (int i = 1; i <= n; ++i) {
      if (stopped(i)) return false;
      double y = 0;
      for (int l = 1; l <= p; ++l) y += T[j][l] * X[i][l];
      s2 += y * y;
      s3 += y * y * y;
      s4 += y * y * y * y;
    }
    const double rb1 = std::sqrt(nn) * s3 / std::pow(s2, 1.5), b2 = nn * s4 / (s2 * s2);
    double beta = 3 * (nn * nn + 27 * nn - 70) * (nn + 1) * (nn + 3) / ((nn - 2) * (nn + 5) * (nn + 7) * (nn + 9));
    if (beta < 1) beta = 1;
    const double omega2 = std::sqrt(2 * (beta - 1)) - 1;
    if (omega2 <= 1) {
      r.omnibus = false;
      break;
    }
    const double delta = 1 / std::sqrt(std::log(std::sqrt(omega2)));
    const double yv = rb1 * std::sqrt((omega2 - 1) / 2 * (nn + 1) * (nn + 3) / (6 * (nn - 2)));
    const double z1 = delta * std::log(yv + std::sqrt(yv * yv + 1));
    const double dk = (nn - 3) * (nn + 1) * (nn * nn + 15 * nn - 4);
    const double a = (nn - 2) * (nn + 5) * (nn + 7) * (nn * nn + 27 * nn - 70) / (6 * dk);
    const double c = (nn - 7) * (nn + 5) * (nn + 7) * (nn * nn + 2 * nn - 5) / (6 * dk);
    const double k = (nn + 5) * (nn + 7) * (nn * nn * nn + 37 * nn * nn + 11 * nn - 313) / (12 * dk);
    const double b1 = rb1 * rb1;
    const double alpha = a + b1 * c;
    if (alpha <= 0) {
      r.omnibus = false;
      break;
    }
    const double chi = std::fabs(2 * k * (b2 - 1 - b1));
    const double z2 = (std::cbrt(chi / (2 * alpha)) - 1 + 1 / (9 * alpha)) * std::sqrt(9 * alpha);
    r.Ep += z1 * z1 + z2 * z2;
  }
  if (!r.omnibus) r.warnings << QStringLiteral("Omnibus test failed");

  // Mardia: g_ij = x_i' S^-1 x_j = z_i' z_j with z = L^-1 x (S = L L'), summed without holding
  // the n x n matrix. The rows are whitened in place, so that they are held once.
  TarrayDD L;
  double logdet = 0;
  if (!multistats::cholesky(S, p, L, logdet)) {
    error = QStringLiteral("Singular covariance matrix");
    return false;
  }
  for (int i = 1; i <= n; ++i) {
    if (stopped(i)) return false;
    TarrayD& z = X[i];
    for (int a = 1; a <= p; ++a) {
      double s = z[a];
      for (int k = 1; k < a; ++k) s -= L[a][k] * z[k];
      z[a] = s / L[a][a];
    }
  }
  double sum3 = 0, sum2 = 0;
  if (!mardiasums(X, n, p, sum3, sum2, keepgoing)) {
    error.clear();
    return false;
  }
  r.b1p = sum3 / (nn * nn);
  if (r.b1p < 0) {
    r.b1p = 1e-4;
    r.warnings << QStringLiteral("Ill-conditioned data, p for skewness may be inaccurate");
  }
  r.b2p = sum2 / nn;
  r.df = p * (p + 1) * (p + 2) / 6;
  r.A = nn * r.b1p / 6;
  r.pA = GAMMQ(r.df / 2.0, r.A / 2);
  const double kc = (p + 1) * (nn + 1) * (nn + 3) / (nn * ((nn + 1) * (p + 1) - 6));
  r.Ac = nn * r.b1p * kc / 6;
  r.pAc = GAMMQ(r.df / 2.0, r.Ac / 2);
  r.z = (r.b2p - p * (p + 2)) / std::sqrt(8.0 * p * (p + 2) / nn);
  r.pz = erfcomp(std::fabs(r.z) / std::sqrt(2.0));
  if (r.omnibus) r.pDH = GAMMQ(p, r.Ep / 2);
  return true;
}

QString normreport(const NormResult& r)
{
  auto g = [](double x) { return gen(x, 4); };
  QString s = "<b>Mardia tests</b><br><br><b>Parameter<ind x=\"100\">Value<ind x=\"200\">Statistic<ind x=\"300\">df"
              "<ind x=\"350\"><i>p</i> (normal)</b><br><b>Skewness:</b><ind x=\"100\">" +
              g(r.b1p) + "<ind x=\"200\">" + g(r.A) + "<ind x=\"300\">" + QString::number(r.df) + "<ind x=\"350\">" +
              g(r.pA) + "<br>";
  s += "<b>Skewness, small<br>sample corrected:</b><ind x=\"200\">" + g(r.Ac) + "<ind x=\"300\">" +
       QString::number(r.df) + "<ind x=\"350\">" + g(r.pAc) + "<br>";
  s += "<b>Kurtosis:</b><ind x=\"100\">" + g(r.b2p) + "<ind x=\"200\">" + g(r.z) + "<ind x=\"350\">" + g(r.pz) + "<br><br>";
  s += "<b>Doornik and Hansen omnibus</b><br><b><i>E<sub>p</sub></i>:</b><ind x=\"100\">";
  if (r.omnibus)
    s += g(r.Ep) + "<br><b><i>p</i> (normal):</b><ind x=\"100\">" + g(r.pDH) + "<br>";
  else
    s += "N/A<br><b><i>p</i> (normal):</b><ind x=\"100\">N/A<br>";
  return s;
}

} // namespace multitests
