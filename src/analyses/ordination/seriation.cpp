#include "analyses/ordination/seriation.h"

#include <QIODevice>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "graphics/grexport.h"
#include "graphics/grsave.h"
#include "numerics/descriptive.h"
#include "numerics/random.h"
#include "numerics/specialfunctions.h"

namespace seriation {

namespace {

constexpr int maxpasses = 50;
constexpr double nopresence = 1e10; // the centre of a line without presences: it goes last

// The order of `n` lines by ascending centre. Lines with equal centres keep their order, so that
// a settled matrix stays as it is.
std::vector<int> byscentre(const TarrayD& centre, int n)
{
  std::vector<int> order(static_cast<std::size_t>(n));
  std::iota(order.begin(), order.end(), 1);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return centre[a] < centre[b]; });
  return order;
}

template <class Move>
bool applyorder(const std::vector<int>& order, Move move)
{
  bool changed = false;
  for (std::size_t k = 0; k < order.size(); ++k)
    if (order[k] != static_cast<int>(k) + 1) changed = true;
  if (changed) move();
  return changed;
}

// One pass over the rows (columns when `columns`); true when it changed the matrix. `ask`, when
// given, hears the share of the pass done every few tens of thousands of values; false stops the
// pass with the matrix as it was (`stopped` set).
bool pass(Matrix& m, bool columns, bool movenames, const std::function<bool(double)>& ask, bool& stopped)
{
  const int lines = columns ? m.N : m.M, across = columns ? m.M : m.N;
  const int linesperask = std::max(1, 32768 / std::max(across, 1));
  const auto going = [&](int l, double from) {
    if (!ask || l % linesperask != 0 || ask(from + 0.5 * l / lines)) return true;
    stopped = true;
    return false;
  };
  auto at = [&](int line, int pos) -> double& { return columns ? m.data[pos][line] : m.data[line][pos]; };
  TarrayD centre = newvector(lines);
  for (int l = 1; l <= lines; ++l) {
    if (!going(l, 0)) return false;
    double s = 0;
    int c = 0;
    for (int p = 1; p <= across; ++p)
      if (at(l, p) > 0) {
        s += p;
        ++c;
      }
    centre[l] = c == 0 ? nopresence : s / c;
  }
  const std::vector<int> order = byscentre(centre, lines);
  const auto from = [&](int l) { return order[static_cast<std::size_t>(l - 1)]; };
  bool changed = false;
  for (int l = 1; l <= lines && !changed; ++l) {
    if (!going(l, 0.5)) return false;
    for (int p = 1; p <= across; ++p)
      if (at(l, p) != at(from(l), p)) {
        changed = true;
        break;
      }
  }
  // The lines move without a copy of the matrix, through one line's buffer. Unchanged, every line
  // already holds the values of the line it would take.
  if (changed && columns) {
    TarrayD buffer = newvector(lines);
    for (int p = 1; p <= across; ++p) {
      double* row = m.data[p];
      for (int l = 1; l <= lines; ++l) buffer[static_cast<std::size_t>(l)] = row[from(l)];
      std::copy(buffer.begin() + 1, buffer.end(), row + 1);
    }
  } else if (changed) {
    // Row l takes row from(l): each cycle of the order moves its rows along it, one held aside.
    std::vector<bool> placed(static_cast<std::size_t>(lines) + 1, false);
    std::vector<double> first(static_cast<std::size_t>(across));
    for (int start = 1; start <= lines; ++start) {
      if (placed[static_cast<std::size_t>(start)] || from(start) == start) continue;
      std::copy_n(m.data[start] + 1, across, first.data());
      int l = start;
      for (;;) {
        placed[static_cast<std::size_t>(l)] = true;
        const int f = from(l);
        if (f == start) {
          std::copy_n(first.data(), across, m.data[l] + 1);
          break;
        }
        std::copy_n(m.data[f] + 1, across, m.data[l] + 1);
        l = f;
      }
    }
  }
  if (movenames) {
    QStringList& names = columns ? m.colnames : m.rownames;
    // In place along the cycles of the order, as the rows: a copy of a million names is tens of
    // megabytes beside the matrix.
    applyorder(order, [&] {
      // One name a line, an empty one for a line without.
      if (names.size() != lines) {
        names.reserve(lines);
        names.resize(lines);
      }
      const auto name = [&](int l) -> QString& { return names[l - 1]; };
      std::vector<bool> placed(static_cast<std::size_t>(lines) + 1, false);
      for (int start = 1; start <= lines; ++start) {
        if (placed[static_cast<std::size_t>(start)]) continue;
        QString first = std::move(name(start));
        int l = start;
        for (;;) {
          placed[static_cast<std::size_t>(l)] = true;
          const int f = from(l);
          if (f == start) {
            name(l) = std::move(first);
            break;
          }
          name(l) = std::move(name(f));
          l = f;
        }
      }
    });
  }
  return changed;
}

} // namespace

int reorder(Matrix& m, bool unconstrained, bool movenames, const std::function<bool(double)>& keepgoing)
{
  int level = 0;
  bool changed = true, stopped = false;
  // Within a pass the share of the passes' maximum.
  const double parts = unconstrained ? 2 : 1;
  const auto within = [&](int part) -> std::function<bool(double)> {
    if (!keepgoing) return {};
    return [&keepgoing, &level, part, parts](double f) { return keepgoing((level + (part + f) / parts) / maxpasses); };
  };
  while (changed && level < maxpasses) {
    if (keepgoing && !keepgoing(static_cast<double>(level) / maxpasses)) break;
    changed = pass(m, false, movenames, within(0), stopped);
    if (stopped) break;
    if (unconstrained && pass(m, true, movenames, within(1), stopped)) changed = true;
    if (stopped) break;
    ++level;
  }
  return level;
}

double criterion(const Matrix& m)
{
  long long gaps = 0, range = 0;
  for (int i = 1; i <= m.M; ++i) {
    int a = 0, b = 0;
    for (int j = 1; j <= m.N; ++j)
      if (m.data[i][j] > 0) {
        if (a == 0) a = j;
        b = j;
      }
    if (a == 0) continue;
    range += b - a + 1;
    for (int j = a; j <= b; ++j)
      if (!(m.data[i][j] > 0)) ++gaps;
  }
  return range == 0 ? 0 : 1 - static_cast<double>(gaps) / static_cast<double>(range);
}

bool randomdata(Matrix& m, const std::function<bool()>& keepgoing)
{
  const int rowsperask = std::max(1, 16384 / std::max(m.N, 1));
  for (int i = 1; i <= m.M; ++i) {
    if (keepgoing && i % rowsperask == 0 && !keepgoing()) return false;
    shuffle(m.data[i], m.N, RandomStream::Platform);
  }
  return true;
}

bool wholeparts(const TarrayDD& data, int M, int N)
{
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= N; ++j)
      if (!(std::fabs(data[i][j]) <= 2147483647.0)) return false;
  return true;
}

Result compute(Matrix input, bool unconstrained, const std::function<bool(double)>& keepgoing)
{
  Result r;
  // The data's own order and each randomised matrix's a share of the work.
  const double shares = unconstrained ? 1 : randomisations + 1;
  int share = 0;
  const std::function<bool(double)> going = [&](double passes) {
    if (!keepgoing || keepgoing((share + passes) / shares)) return true;
    r.stopped = true;
    return false;
  };
  r.ordered = std::move(input);
  reorder(r.ordered, unconstrained, true, going);
  if (r.stopped) return r;
  const int M = r.ordered.M, N = r.ordered.N;
  r.serdata = WholeNumbers(M, N);
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= N; ++j) r.serdata[i][j] = static_cast<int>(std::trunc(r.ordered.data[i][j]));
  r.dcrit = criterion(r.ordered);
  // What is shown and saved is serdata: the reordered numbers go to the randomisations, which
  // start from them, without a copy.
  Matrix work;
  work.M = M;
  work.N = N;
  work.data = std::move(r.ordered.data);
  r.ordered.data = RowMatrix();
  if (unconstrained) return r;
  r.montecarlo = true;
  share = 1;
  if (!going(0)) return r;
  TarrayD c = newvector(randomisations);
  for (int k = 1; k <= randomisations; ++k) {
    share = k;
    // The shuffle of thousands of rows takes as long as a pass.
    if (!randomdata(work, [&] { return going(0); })) return r;
    reorder(work, false, false, going);
    if (r.stopped) return r;
    c[k] = criterion(work);
  }
  r.mean = meanknown(c);
  r.sd = stdevknown(c);
  r.z = r.sd > 0 ? (r.mean - r.dcrit) / r.sd : 0;
  r.p = erfcomp(std::fabs(r.z) / std::sqrt(2.0));
  return r;
}

QString svgtext(const Result& r)
{
  const Matrix& m = r.ordered;
  const int C = m.N + 1, R = m.M + 1;
  auto n = [](int v) { return QString::number(v); };
  // Our empty elements end in " />".
  auto element = [](const char* name, std::initializer_list<std::pair<const char*, QString>> attributes) {
    QString s = grsvgelement(name, attributes);
    s.insert(s.size() - 2, QLatin1Char(' '));
    return s;
  };
  QStringList out;
  out << QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.2\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                        "viewBox=\"0 0 %1 %2\" width=\"100%\" height=\"100%\">")
             .arg(20 * C + 200)
             .arg(20 * R + 80);
  const QString black = QStringLiteral("black");
  for (int j = 1; j <= C - 1; ++j) {
    out << element("line", {{"x1", n(20 * j + 200)}, {"y1", n(100)}, {"x2", n(20 * j + 200)}, {"y2", n(20 * R + 80)},
                            {"stroke-width", n(1)}, {"stroke", black}});
    out << QStringLiteral("<text transform=\"translate(%1,96),rotate(90)\" font-size=\"12\" fill=\"black\" font-family=\"Arial\" "
                          "text-anchor=\"end\">%2</text>")
               .arg(20 * j + 197)
               .arg(grxmlescape(m.colnames.value(j - 1)));
  }
  for (int i = 1; i <= R - 1; ++i) {
    out << element("line", {{"x1", n(210)}, {"y1", n(20 * i + 90)}, {"x2", n(20 * C + 190)}, {"y2", n(20 * i + 90)},
                            {"stroke-width", n(1)}, {"stroke", black}});
    out << QStringLiteral("<text x=\"200\" y=\"%1\" font-size=\"12\" fill=\"black\" font-family=\"Arial\" text-anchor=\"end\">%2</text>")
               .arg(20 * i + 95)
               .arg(grxmlescape(m.rownames.value(i - 1)));
    for (int j = 1; j <= C - 1; ++j)
      if (r.serdata[i][j] > 0)
        out << element("rect", {{"x", n(20 * j + 192)}, {"y", n(20 * i + 82)}, {"width", n(16)}, {"height", n(16)},
                                {"fill", black}, {"stroke", QStringLiteral("none")}});
  }
  out << QStringLiteral("</svg>");
  return out.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

bool savesvg(const QString& path, const Result& r, QString& error)
{
  const QByteArray bytes = svgtext(r).toUtf8();
  return grwritesafely(path, error, [&](QIODevice& d) { return d.write(bytes) == bytes.size(); });
}

} // namespace seriation
