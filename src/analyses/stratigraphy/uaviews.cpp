/*
 * Fills the result grids from a Computation, and some from the data array too. Most functions
 * follow one course: derive the values, resize the grid, write the header, then the rows. Numbers
 * of taxa, UAs, cliques and sections count from 1, while BGA, BGB, BGE and BGI start at 0, hence
 * the many index shifts. Tables with a row per UA or clique put the highest number on top, so row
 * and number add up to the count plus 1. Only drawUAtable and fillcontrasgrid change the
 * computation.
 */
#include "analyses/stratigraphy/uaviews.h"

#include <algorithm>
#include <climits>

#include "numerics/numbers.h"
#include "workbench/cellgrid.h"
#include "workbench/selectionreaders.h"

namespace unitary {

namespace {

std::size_t ix(int i) { return static_cast<std::size_t>(i); }

// Replaces the whole content of a grid.
void reset(CellGrid& g, int rows, int cols)
{
  g.setSize(0, 0);
  g.setSize(rows, cols);
}

} // namespace

void drawUAtable(CellGrid& g, Computation& c, bool sort, bool discontinuities, QStringList& headers)
{
  const int U = c.uaM, T = c.uaN;
  CellGridUpdate batch(g);
  reset(g, U + 1, T + 3);
  g.setCell(0, 0, QStringLiteral("UA"));
  g.setCell(0, 1, QStringLiteral("N"));
  g.setCell(0, 2, QStringLiteral("D"));
  // Starts from uar2 again, so that a sort from an earlier call does not persist. The names are
  // rebuilt in the same unsorted order before uasort gets them, and the caller receives them in
  // headers in the order of the columns shown.
  c.uaarray = c.uar2;
  headers.clear();
  for (int j = 1; j <= T; ++j) headers << c.taxonnames.value(j - 1);
  if (sort) c.uasort(headers);
  for (int j = 1; j <= T; ++j) g.setCell(0, j + 2, headers[j - 1]);
  // Codes 2 and 3 count as present; code 1 does not, although it has a colour of its own below.
  auto count = [&](int u) {
    int n = 0;
    for (int j = 1; j <= T; ++j)
      if (c.uaarray[ix(u)][ix(j)] >= 2) ++n;
    return n;
  };
  for (int u = 1; u <= U; ++u) {
    const int r = U - u + 1, n = count(u);
    g.setCell(r, 0, QString::number(u));
    g.setCell(r, 1, QString::number(n));
    // The lowest UA has no UA below it to compare with, so its D stays empty.
    if (u >= 2) {
      int a = 0, b = 0;
      for (int j = 1; j <= T; ++j) {
        const int now = c.uaarray[ix(u)][ix(j)], before = c.uaarray[ix(u - 1)][ix(j)];
        // A change between code 1 and a code of 2 or more counts neither as an arrival nor as a
        // loss, because the other side must be 0.
        if (now >= 2 && before == 0) ++a;
        if (before >= 2 && now == 0) ++b;
      }
      const int nbefore = count(u - 1);
      // The share of newcomers in this UA plus the share of losses in the one below. With 5 taxa
      // here, 2 of them new, and 4 below, 1 of them lost, D = 2/5 + 1/4 = 0.65. An UA without taxa
      // adds 0 instead of dividing by zero.
      const double d = (n > 0 ? static_cast<double>(a) / n : 0.0) + (nbefore > 0 ? static_cast<double>(b) / nbefore : 0.0);
      g.setCell(r, 2, QString::fromStdString(formatresult(d, 4, decimalseparator())));
    }
    for (int j = 1; j <= T; ++j) {
      const int v = c.uaarray[ix(u)][ix(j)];
      g.setCell(r, j + 2, v >= 2 ? QStringLiteral("1") : QStringLiteral("0"));
      // The colour tells more than the text: code 1 reads "0" but gets rangecolor, and code 3
      // reads "1" but gets absentcolor when discontinuities are on.
      const bool black = v == 2 || (v == 3 && !discontinuities);
      g.setBackground(r, j + 2, black ? presentcolor : v == 1 ? rangecolor : absentcolor);
    }
  }
}

void fillcorrtable(CellGrid& g, const Computation& c, const Tmyarray& arr)
{
  CellGridUpdate batch(g);
  reset(g, static_cast<int>(c.BGA.size()) + 1, 4);
  const QStringList header{"Section", "Level", "First UA", "Last UA"};
  for (int k = 0; k < 4; ++k) g.setCell(0, k, header[k]);
  int r = 0;
  for (const auto& p : c.BGA) {
    ++r;
    // group1nums is read from index 1. A grid row outside it gives group 0, and the lookup at -1
    // below then yields an empty name.
    const int group = p.gridrow >= 1 && p.gridrow < static_cast<int>(arr.group1nums.size()) ? arr.group1nums[ix(p.gridrow)] : 0;
    g.setCell(r, 0, arr.group1names.value(group - 1));
    g.setCell(r, 1, p.levelabel);
    // The two ends mark a missing UA differently: ua1 holds noua and ua2 holds 0. Both are shown
    // as "?".
    g.setCell(r, 2, p.ua1 == noua ? QStringLiteral("?") : QString::number(p.ua1));
    g.setCell(r, 3, p.ua2 == 0 ? QStringLiteral("?") : QString::number(p.ua2));
  }
}

void uareprofillgrid(CellGrid& g, const Computation& c)
{
  const int U = static_cast<int>(c.BGI.size()), S = c.numsections;
  CellGridUpdate batch(g);
  reset(g, U + 1, S + 1);
  // The grid is already resized here, so without results it is left blank instead of showing old
  // values.
  if (U == 0 || c.BGL.empty()) return;
  for (int s = 1; s <= S; ++s) g.setCell(0, s, QString::number(s - 1 < static_cast<int>(c.seclist.size()) ? c.seclist[ix(s - 1)] : 0));
  for (int r = 1; r <= U; ++r) {
    const int u = U - r + 1;
    g.setCell(r, 0, QString::number(u));
    for (int s = 1; s <= S; ++s) {
      const int v = c.BGL[ix(u)][ix(s)];
      g.setCell(r, s, v == 2 || v == 1 ? QString::number(v) : QStringLiteral("0"));
      g.setBackground(r, s, v == 2 ? presentcolor : v == 1 ? rangecolor : absentcolor);
    }
  }
}

void fillrealarcsgrid(CellGrid& g, const Computation& c)
{
  const int U = static_cast<int>(c.BGI.size());
  CellGridUpdate batch(g);
  // U associations make U - 1 neighbouring pairs, and the header fills up to U rows. At least one
  // row is kept, as the header is written even when U is 0.
  reset(g, std::max(U, 1), 3);
  g.setCell(0, 0, QStringLiteral("UA above"));
  g.setCell(0, 1, QStringLiteral("UA below"));
  g.setCell(0, 2, QStringLiteral("Frequency"));
  const int N = c.numspecies;
  for (int k = 1; k <= U - 1; ++k) {
    setofbyte16 lower, upper;
    // lower holds the taxa that end with UA k and upper those that begin with UA k + 1. The
    // frequency counts the pairs of one taxon from each with a positive BGD entry from lower to
    // upper: 2 and 3 taxa give at most 6.
    subtractsets(lower, c.BGI[ix(k - 1)].taxa, c.BGI[ix(k)].taxa);
    subtractsets(upper, c.BGI[ix(k)].taxa, c.BGI[ix(k - 1)].taxa);
    int frequency = 0;
    for (int a = 1; a <= N; ++a) {
      if (!inset16(a, lower)) continue;
      for (int b = 1; b <= N; ++b)
        if (inset16(b, upper) && c.BGD[ix(a)][ix(b)] > 0) ++frequency;
    }
    // The highest pair, k = U - 1, goes to row 1 and the lowest to row U - 1.
    const int r = U - k;
    g.setCell(r, 0, QString::number(k + 1));
    g.setCell(r, 1, QString::number(k));
    g.setCell(r, 2, QString::number(frequency));
  }
}

void fillcontrasgrid(CellGrid& g, Computation& c)
{
  for (auto& k : c.contralist) {
    // A contradiction with a zero on one side gets ratio 1.0, which also keeps the division below
    // from meeting a zero.
    if (k.ibelowj == 0 || k.jbelowi == 0) {
      k.ratio = 1.0;
    } else {
      // Brings the ratio to at most 1, whichever direction is stronger: 12 against 3 gives 4, then
      // 0.25, the same as 3 against 12.
      k.ratio = static_cast<double>(k.ibelowj) / k.jbelowi;
      if (k.ratio > 1) k.ratio = 1.0 / k.ratio;
    }
  }
  // The list itself is sorted, so that grid row r stays tied to contralist[r - 1]. The most
  // balanced contradictions come first, and equal ratios keep their order.
  std::stable_sort(c.contralist.begin(), c.contralist.end(), [](const contraT& a, const contraT& b) { return a.ratio > b.ratio; });
  CellGridUpdate batch(g);
  reset(g, static_cast<int>(c.contralist.size()) + 1, 6);
  const QStringList header{"Clique i", "Clique j", "i below j", "j below i", "Ratio", "Details"};
  for (int k = 0; k < 6; ++k) g.setCell(0, k, header[k]);
  int r = 0;
  for (const auto& k : c.contralist) {
    ++r;
    g.setCell(r, 0, QString::number(k.cliq1) + QStringLiteral(": ") + QString::fromStdString(k.levelabel1));
    g.setCell(r, 1, QString::number(k.cliq2) + QStringLiteral(": ") + QString::fromStdString(k.levelabel2));
    g.setCell(r, 2, QString::number(k.ibelowj));
    g.setCell(r, 3, QString::number(k.jbelowi));
    g.setCell(r, 4, QString::fromStdString(formatresult(k.ratio, 4, decimalseparator())));
    g.setCell(r, 5, QStringLiteral("Click"));
  }
}

void maxcliqfillgrid(CellGrid& g, const Computation& c, int T)
{
  const int K = static_cast<int>(c.BGE.size());
  CellGridUpdate batch(g);
  reset(g, K + 1, T + 2);
  for (int k = 1; k <= T; ++k) g.setCell(0, k + 1, c.taxonnames.value(k - 1));
  for (int i = 1; i <= K; ++i) {
    const int r = K - i + 1;
    const levelT& q = c.BGE[ix(i - 1)];
    g.setCell(r, 0, QString::number(i));
    g.setCell(r, 1, q.levelabel);
    for (int k = 1; k <= T; ++k) {
      const bool in = inset16(k, q.taxa);
      g.setCell(r, k + 1, in ? QStringLiteral("1") : QStringLiteral("0"));
      g.setBackground(r, k + 1, in ? presentcolor : absentcolor);
    }
  }
}

namespace {

// Rows from 0 of clique numbers and labels; one empty row when there is none.
void cliquelist(CellGrid& g, const Computation& c, const std::vector<int>& cliques)
{
  CellGridUpdate batch(g);
  // The numbers in cliques must lie in 1..K, as the labels are read from BGE without a check.
  reset(g, std::max(static_cast<int>(cliques.size()), 1), 2);
  int r = 0;
  for (int k : cliques) {
    g.setCell(r, 0, QString::number(k));
    g.setCell(r, 1, c.BGE[ix(k - 1)].levelabel);
    ++r;
  }
}

} // namespace

void longestfillgrid(CellGrid& g, const Computation& c)
{
  if (c.BGE.empty()) return;
  // pathmax is listed from its end, so its last clique stands in row 0.
  cliquelist(g, c, std::vector<int>(c.pathmax.rbegin(), c.pathmax.rend()));
}

void fillcherrygrid(CellGrid& g, const Computation& c)
{
  std::vector<int> list;
  for (int k = 1; k <= static_cast<int>(c.BGE.size()); ++k)
    if (c.BGE[ix(k - 1)].cherry) list.push_back(k);
  cliquelist(g, c, list);
}

void fillunmergedgrid(CellGrid& g, const Computation& c)
{
  std::vector<int> list;
  for (int k = 1; k <= static_cast<int>(c.BGE.size()); ++k)
    if (c.BGE[ix(k - 1)].notmerged) list.push_back(k);
  cliquelist(g, c, list);
}

void setupdistribution(CellGrid& g, const Computation& c)
{
  const int U = static_cast<int>(c.BGI.size()), S = c.numsections;
  CellGridUpdate batch(g);
  reset(g, U + 1, S + 1);
  for (int s = 1; s <= S; ++s) g.setCell(0, s, QString::number(s - 1 < static_cast<int>(c.seclist.size()) ? c.seclist[ix(s - 1)] : 0));
  for (int r = 1; r <= U; ++r) g.setCell(r, 0, QString::number(U - r + 1));
}

void filldistributiongrid(CellGrid& g, const Computation& c, int t)
{
  const int U = static_cast<int>(c.BGI.size()), S = c.numsections;
  // The headers are written again only when the size does not fit, so choosing another taxon
  // rewrites just the cells. A new computation with the same numbers of UAs and sections needs
  // setupdistribution first, or the old section numbers stay.
  if (g.rows() != U + 1 || g.cols() != S + 1) setupdistribution(g, c);
  CellGridUpdate batch(g);
  for (int u = 1; u <= U; ++u)
    for (int s = 1; s <= S; ++s) {
      // 0 when UA u lacks the taxon or the section never has it. 1 when some level of the section
      // holds the taxon, whatever UAs that level is assigned to. 2 when such a level is assigned
      // to exactly UA u. A t below 1 gives zeros throughout.
      int v = 0;
      if (t >= 1 && inset16(t, c.BGI[ix(u - 1)].taxa))
        for (const auto& p : c.BGA) {
          if (p.section != s || !inset16(t, p.taxa)) continue;
          if (p.ua1 == u && p.ua2 == u) {
            v = 2;
            // Nothing exceeds 2, and a later level of the section would set the value back to 1.
            break;
          }
          v = 1;
        }
      const int r = U - u + 1;
      g.setCell(r, s, QString::number(v));
      g.setBackground(r, s, v == 2 ? presentcolor : v == 1 ? rangecolor : absentcolor);
    }
}

TarrayI chordlesscycles(const TarrayII& BGD, int N)
{
  // Bit rows over taxa: co-occurrence (either direction) and BGD >= 0, so that the innermost
  // search is a word-wise AND.
  const std::size_t words = ix(N) / 64 + 1;
  using Bits = std::vector<unsigned long long>;
  std::vector<Bits> cooc(ix(N) + 1, Bits(words, 0)), nonneg(ix(N) + 1, Bits(words, 0));
  auto set = [](Bits& b, int k) { b[ix(k) / 64] |= 1ULL << (k % 64); };
  for (int x = 1; x <= N; ++x)
    for (int y = 1; y <= N; ++y) {
      if (BGD[ix(x)][ix(y)] == -1) set(cooc[ix(x)], y);
      if (BGD[ix(x)][ix(y)] >= 0) set(nonneg[ix(x)], y);
    }
  TarrayI Z = newivector(N);
  Bits candidates(words);
  // Counts for each taxon the four-cycles s, j, m, n in which neighbours co-occur and the opposite
  // pairs s, m and j, n do not. With s the smallest and n above j, a cycle is met once and not
  // once per start and direction: the ring 1, 2, 3, 4 is found as s = 1, j = 2, m = 3, n = 4,
  // while 1, 4, 3, 2 is passed over as 2 is not above 4.
  for (int s = 1; s <= N; ++s) {
    Bits closing(words, 0);   // E(n, s) or E(s, n)
    for (int n = 1; n <= N; ++n)
      if (BGD[ix(n)][ix(s)] == -1 || BGD[ix(s)][ix(n)] == -1) set(closing, n);
    for (int j = s + 1; j <= N; ++j) {
      if (BGD[ix(s)][ix(j)] != -1) continue;
      for (int m = s + 1; m <= N; ++m) {
        if (m == j || BGD[ix(j)][ix(m)] != -1 || BGD[ix(s)][ix(m)] < 0) continue;
        const int above = std::max(s, j);
        for (std::size_t w = 0; w < words; ++w) {
          // The bits left are the n that co-occur with m and with s and whose entry in the row of
          // j is not negative, 64 taxa at a time.
          unsigned long long b = cooc[ix(m)][w] & closing[w] & nonneg[ix(j)][w];
          // n > max(s, j) and n != m
          const int lo = static_cast<int>(w * 64);
          // Clears the taxa up to above. With above = 5 in the first word, (2 << 5) - 1 = 63
          // covers bits 0 to 5. A word that lies wholly at or below above is emptied first, which
          // keeps the shift within 62 and so defined.
          if (above >= lo + 63) b = 0;
          else if (above >= lo) b &= ~((2ULL << (above - lo)) - 1);
          if (m >= lo && m < lo + 64) b &= ~(1ULL << (m - lo));
          while (b) {
            const int n = lo + __builtin_ctzll(b);
            // Removes the lowest set bit, so each n is taken once and the loop ends. The loop test
            // also keeps __builtin_ctzll from getting 0, for which it is undefined.
            b &= b - 1;
            ++Z[ix(s)];
            ++Z[ix(j)];
            ++Z[ix(m)];
            ++Z[ix(n)];
          }
        }
      }
    }
  }
  return Z;
}

void fillstatsgrid(CellGrid& g, const Computation& c)
{
  const int K = static_cast<int>(c.BGE.size()), N = c.numspecies, U = static_cast<int>(c.BGI.size());
  const TarrayI Z = chordlesscycles(c.BGD, N);
  TarrayI D = newivector(N), V = newivector(N);
  // Collects per UA the taxa of the levels assigned to that UA alone. Levels that span several UAs
  // or have none are left out.
  std::vector<setofbyte16> exact(ix(U) + 1);
  for (const auto& p : c.BGA)
    if (p.ua1 == p.ua2 && p.ua1 >= 1 && p.ua1 <= U) addtoset(exact[ix(p.ua1)], p.taxa);
  // D counts, for each taxon, the UAs that contain it without a level assigned to exactly that UA
  // to show it.
  for (int u = 1; u <= U; ++u)
    for (int t = 1; t <= N; ++t)
      if (inset16(t, c.BGI[ix(u - 1)].taxa) && !inset16(t, exact[ix(u)])) ++D[ix(t)];
  // A pair counts for both of its taxa when BGDOrig is positive and revers is set. The lower half
  // alone is read, so no pair counts twice; fillvirtualedges lists the same pairs.
  for (int i = 1; i <= N; ++i)
    for (int j = 1; j < i; ++j)
      if (c.BGDOrig[ix(i)][ix(j)] > 0 && c.revers[ix(i)][ix(j)]) {
        ++V[ix(i)];
        ++V[ix(j)];
      }
  std::vector<double> C(ix(K) + 1, 0.0);
  for (const auto& k : c.contralist) {
    const double lo = std::min(k.ibelowj, k.jbelowi), hi = std::max(k.ibelowj, k.jbelowi);
    // The weight grows with the size and the balance of the two sides: 3 against 12 gives 9 / 12 =
    // 0.75, and 12 against 12 gives 12. A one-sided contradiction weighs 0. Both cliques receive
    // the full weight.
    const double w = hi > 0 ? lo * lo / hi : 0.0;
    if (k.cliq1 >= 1 && k.cliq1 <= K) C[ix(k.cliq1)] += w;
    if (k.cliq2 >= 1 && k.cliq2 <= K) C[ix(k.cliq2)] += w;
  }
  const char sep = decimalseparator();
  auto general = [&](double x, int digits) { return QString::fromStdString(formatresult(x, digits, sep)); };
  CellGridUpdate batch(g);
  reset(g, K + 1, 9);
  const QStringList header{"Clique", "Z", "Zfrac", "D", "Dfrac", "V", "Vfrac", "C", "Cfrac"};
  for (int k = 0; k < 9; ++k) g.setCell(0, k, header[k]);
  for (int q = 1; q <= K; ++q) {
    const levelT& cl = c.BGE[ix(q - 1)];
    long long z = 0, d = 0, v = 0;
    int m = 0;
    for (int t = 1; t <= N; ++t)
      if (inset16(t, cl.taxa)) {
        ++m;
        z += Z[ix(t)];
        d += D[ix(t)];
        v += V[ix(t)];
      }
    // The columns ending in "frac" are means per taxon of the clique; a clique without taxa gets 0
    // instead of a division by zero.
    const double per = m > 0 ? 1.0 / m : 0.0;
    const int r = K - q + 1;
    g.setCell(r, 0, cl.levelabel);
    g.setCell(r, 1, QString::number(z));
    g.setCell(r, 2, general(z * per, 5));
    g.setCell(r, 3, QString::number(d));
    g.setCell(r, 4, general(d * per, 5));
    g.setCell(r, 5, QString::number(v));
    g.setCell(r, 6, general(v * per, 5));
    g.setCell(r, 7, general(C[ix(q)], 4));
    g.setCell(r, 8, general(C[ix(q)] * per, 4));
  }
}

void fillsecsimgrid(CellGrid& g, const Tmyarray& arr)
{
  const int N = arr.numcolumns;
  std::vector<setofbyte16> taxa;
  QStringList names;
  int previous = INT_MIN;
  for (int r = 1; r <= arr.numrows; ++r) {
    const int grp = arr.group1nums[ix(r)];
    // A section is a run of rows with one group number, so a number that returns after another
    // starts a new section. The test on an empty list makes the first row open a section whatever
    // its number.
    if (grp != previous || taxa.empty()) {
      taxa.emplace_back();
      names << (grp == MISSING_GROUP ? QStringLiteral("?") : arr.group1names.value(grp - 1));
      previous = grp;
    }
    // Taxa beyond maxitems are passed over, and missing values count as absent.
    for (int t = 1; t <= N && t <= maxitems; ++t) {
      const double x = arr.arr[ix(r)][ix(t)];
      if (x > 0 && !ismissing(x)) includeset16(taxa.back(), t);
    }
  }
  const int S = static_cast<int>(taxa.size());
  // The entries start at index 1 and index 0 is a filler, hence n = size - 1 below.
  TarrayI percent(1, 0), common(1, 0), first(1, 0), second(1, 0);
  for (int p = 0; p < S; ++p)
    for (int q = p + 1; q < S; ++q) {
      setofbyte16 both, either;
      intersect(both, taxa[ix(p)], taxa[ix(q)]);
      addsets(either, taxa[ix(p)], taxa[ix(q)]);
      const int cnt = countset(both), u = countset(either);
      // Common taxa as a percentage of the taxa in either section, cut to a whole number: 2 common
      // among 3 gives 66. Two sections without taxa give 0.
      percent.push_back(u > 0 ? 100 * cnt / u : 0);
      common.push_back(cnt);
      first.push_back(p);
      second.push_back(q);
    }
  const int n = static_cast<int>(percent.size()) - 1;
  // All four lists go in together, because index k has to mean the same pair of sections in each.
  if (n >= 2) sort4(n, percent, common, first, second);
  CellGridUpdate batch(g);
  reset(g, n + 1, 4);
  const QStringList header{"Section 1", "Section 2", "Common species", "Percentage"};
  for (int k = 0; k < 4; ++k) g.setCell(0, k, header[k]);
  for (int k = 1; k <= n; ++k) {
    g.setCell(k, 0, names[first[ix(k)]]);
    g.setCell(k, 1, names[second[ix(k)]]);
    g.setCell(k, 2, QString::number(common[ix(k)]));
    g.setCell(k, 3, QString::number(percent[ix(k)]));
  }
}

void cooccurfillgrid(CellGrid& g, const Computation& c, const Tmyarray& arr)
{
  const int N = c.numspecies, H = static_cast<int>(c.BGB.size());
  // Runs of one section in the local maximal horizons, and the first and last position of each
  // taxon in each run.
  std::vector<std::pair<int, int>> runs;
  for (int j = 0; j < H; ++j)
    if (j == 0 || c.BGB[ix(j)].section != c.BGB[ix(j - 1)].section) runs.push_back({j, j});
    else runs.back().second = j;
  const std::size_t R = runs.size();
  // -1 marks a taxon that does not occur in the run; the pair loop passes over such runs.
  std::vector<TarrayI> lo(R, TarrayI(ix(N) + 1, -1)), hi(R, TarrayI(ix(N) + 1, -1));
  for (std::size_t k = 0; k < R; ++k)
    for (int j = runs[k].first; j <= runs[k].second; ++j)
      for (int t = 1; t <= N; ++t)
        if (inset16(t, c.BGB[ix(j)].taxa)) {
          if (lo[k][ix(t)] < 0) lo[k][ix(t)] = j;
          hi[k][ix(t)] = j;
        }
  struct Pair {
    int a, b, cooc, super, fad;
  };
  std::vector<Pair> pairs;
  for (int A = 2; A <= N; ++A)
    for (int B = 1; B < A; ++B) {
      Pair p{A, B, 0, 0, -1};
      for (std::size_t k = 0; k < R; ++k) {
        const int minA = lo[k][ix(A)], maxA = hi[k][ix(A)], minB = lo[k][ix(B)], maxB = hi[k][ix(B)];
        if (minA < 0 || minB < 0) continue;
        // The ranges from first to last position overlap, so the run counts once even if no single
        // horizon holds both taxa: A at 1 and 5 with B at 3 counts.
        if (minA <= maxB && maxA >= minB) {
          ++p.cooc;
          p.fad = maxA;
        }
        // Counted also in runs without an overlap, so super can exceed cooc and the ratio can go
        // above 1.
        if (minA >= minB || maxA >= maxB) ++p.super;
      }
      if (p.cooc > 0) pairs.push_back(p);
    }
  CellGridUpdate batch(g);
  reset(g, static_cast<int>(pairs.size()) + 1, 6);
  const QStringList header{"Taxon 1", "Taxon 2", "Cooccurrences", "Superpositions", "Ratio", "FAD tax 1 (sol)"};
  for (int k = 0; k < 6; ++k) g.setCell(0, k, header[k]);
  int r = 0;
  for (const auto& p : pairs) {
    ++r;
    g.setCell(r, 0, c.taxonnames.value(p.a - 1));
    g.setCell(r, 1, c.taxonnames.value(p.b - 1));
    g.setCell(r, 2, QString::number(p.cooc));
    // Without a BGDOrig entry from the first taxon to the second, the superposition and ratio
    // cells stay empty.
    if (c.BGDOrig[ix(p.a)][ix(p.b)] != 0) {
      g.setCell(r, 3, QString::number(p.super));
      g.setCell(r, 4, QString::fromStdString(formatresult(static_cast<double>(p.super) / p.cooc, 4, decimalseparator())));
    }
    // fad holds the position from the last overlapping run. It is shown when there was just one
    // such run, since it is unambiguous then.
    if (p.cooc == 1) g.setCell(r, 5, arr.rownames.value(c.BGB[ix(p.fad)].gridrow - 1));
  }
}

void fillvirtualedges(CellGrid& g, const Computation& c)
{
  const int N = c.numspecies;
  std::vector<std::pair<int, int>> pairs;
  // Lists each unordered pair once, with the larger number first, and takes the frequency from
  // that half of BGDOrig.
  for (int i = 2; i <= N; ++i)
    for (int j = 1; j < i; ++j)
      if (c.BGDOrig[ix(i)][ix(j)] >= 1 && c.revers[ix(i)][ix(j)]) pairs.push_back({i, j});
  CellGridUpdate batch(g);
  reset(g, static_cast<int>(pairs.size()) + 1, 3);
  g.setCell(0, 0, QStringLiteral("Taxon 1"));
  g.setCell(0, 1, QStringLiteral("Taxon 2"));
  g.setCell(0, 2, QStringLiteral("Frequency"));
  int r = 0;
  for (auto [i, j] : pairs) {
    ++r;
    g.setCell(r, 0, c.taxonnames.value(i - 1));
    g.setCell(r, 1, c.taxonnames.value(j - 1));
    g.setCell(r, 2, QString::number(c.BGDOrig[ix(i)][ix(j)]));
  }
}

void filltaxfreqgrid(CellGrid& g, const Computation& c)
{
  const int N = c.numspecies;
  CellGridUpdate batch(g);
  reset(g, N + 1, 2);
  g.setCell(0, 0, QStringLiteral("Taxon"));
  g.setCell(0, 1, QStringLiteral("Localities"));
  for (int t = 1; t <= N; ++t) {
    // One flag per section, so a taxon found at several levels of a section counts as one
    // locality. Flag 0 belongs to no section and stays 0.
    std::vector<char> found(ix(c.numsections) + 1, 0);
    for (const auto& p : c.BGA)
      if (inset16(t, p.taxa) && p.section >= 1 && p.section <= c.numsections) found[ix(p.section)] = 1;
    g.setCell(t, 0, c.taxonnames.value(t - 1));
    g.setCell(t, 1, QString::number(std::count(found.begin(), found.end(), 1)));
  }
}

void filldiachrongrid(CellGrid& g, const Computation& c)
{
  // Without levels the grid is left as it was.
  if (c.BGA.empty()) return;
  const int N = c.numspecies;
  CellGridUpdate batch(g);
  reset(g, N + 1, 17);
  const QStringList header{"Taxon", "", "FADmin", "", "Section", "FADmax", "", "Section", "Da",
                           "LADmin", "", "Section", "LADmax", "", "Section", "Dd", "Dt"};
  for (int k = 0; k < 17; ++k) g.setCell(0, k, header[k]);
  std::vector<std::pair<int, int>> runs;
  for (int j = 0; j < static_cast<int>(c.BGA.size()); ++j)
    if (j == 0 || c.BGA[ix(j)].section != c.BGA[ix(j - 1)].section) runs.push_back({j, j});
    else runs.back().second = j;
  struct Extreme {
    int a, b, section;
  };
  for (int t = 1; t <= N; ++t) {
    g.setCell(t, 0, QString::number(t));
    g.setCell(t, 1, c.taxonnames.value(t - 1));
    // The starting values lose against real UA numbers: the minima start high and the maxima at 0.
    // Each entry holds the ua1 and ua2 of one level together with its section.
    Extreme fadmin{99999, 99999, 0}, fadmax{0, 0, 0}, ladmin{99999, 0, 0}, ladmax{0, 0, 0};
    for (std::size_t k = 0; k < runs.size(); ++k) {
      const levelT *lowest = nullptr, *highest = nullptr;
      for (int j = runs[k].first; j <= runs[k].second; ++j) {
        const levelT& p = c.BGA[ix(j)];
        if (!inset16(t, p.taxa)) continue;
        // Levels count downwards, so the largest number is the lowest bed and gives the first
        // appearance, the smallest the last. At equal levels the earlier entry stays.
        if (!lowest || p.level > lowest->level) lowest = &p;
        if (!highest || p.level < highest->level) highest = &p;
      }
      // A run without the taxon gives noua and -1; the -1 cannot beat the 0 from which the two
      // maxima start.
      const int f1 = lowest ? lowest->ua1 : noua, f2 = lowest ? lowest->ua2 : -1;
      const int l1 = highest ? highest->ua1 : noua, l2 = highest ? highest->ua2 : -1;
      const int section = c.BGA[ix(runs[k].first)].section;
      const bool last = k + 1 == runs.size();   // compared on the first key alone
      // The minima look for the smallest ua1 and settle ties by the smaller ua2; the maxima look
      // for the largest ua2 and settle ties by the larger ua1.
      if (f1 < fadmin.a || (!last && f1 == fadmin.a && f2 < fadmin.b)) fadmin = {f1, f2, section};
      if (f2 > fadmax.b || (!last && f2 == fadmax.b && f1 > fadmax.a)) fadmax = {f1, f2, section};
      if (l1 < ladmin.a || (!last && l1 == ladmin.a && l2 < ladmin.b)) ladmin = {l1, l2, section};
      if (l2 > ladmax.b || (!last && l2 == ladmax.b && l1 > ladmax.a)) ladmax = {l1, l2, section};
    }
    // No run gave a first appearance, so the row keeps just the number and the name of the taxon.
    if (fadmin.a == 99999) continue;
    // The gap that remains between the earliest and the latest range: with 2 to 3 as the minimum
    // and 5 to 7 as the maximum, Da = 5 - 3 = 2. Ranges that overlap, such as 2 to 4 and 3 to 7,
    // give 0.
    const int Da = std::max(0, fadmax.a - fadmin.b), Dd = std::max(0, ladmax.a - ladmin.b);
    // The order has to follow the header from column 2 on: 15 values after the number and the name
    // fill the 17 columns.
    const std::vector<int> values{fadmin.a, fadmin.b, fadmin.section, fadmax.a, fadmax.b, fadmax.section, Da,
                                  ladmin.a, ladmin.b, ladmin.section, ladmax.a, ladmax.b, ladmax.section, Dd, Da + Dd};
    for (int k = 0; k < 15; ++k) g.setCell(t, k + 2, QString::number(values[ix(k)]));
  }
}

} // namespace unitary
