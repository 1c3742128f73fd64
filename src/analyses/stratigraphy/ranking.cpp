/*
 * Orders stratigraphic events from lowest to highest by how often one lies above another in the
 * wells. chooseevents keeps the common events, compute_s counts the pairs, presort makes a first
 * order, and haymethod improves it by exchanges; computeranges then reads how far each position is
 * fixed. The steps share one Ranking and must run in that order. Throughout, s2[p][q] counts the
 * wells where the event at position q lies above the one at p, so s2 and rank must always be
 * rearranged together.
 */
#include "analyses/stratigraphy/ranking.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "workbench/cellgrid.h"

namespace rasc {

namespace {

std::size_t ix(int i) { return static_cast<std::size_t>(i); }

// The position of event e in the sequence, 0 when it is not there.
int positionof(const TarrayD& IPOS, int N, double e)
{
  for (int p = 1; p <= N; ++p)
    if (IPOS[ix(p)] == e) return p;
  return 0;
}

// Swaps two positions in the rows, the columns and rank, so that each frequency stays with its
// pair of events.
void exchange(Ranking& r, int j, int k)
{
  std::swap(r.s2[ix(j)], r.s2[ix(k)]);
  for (int i = 1; i <= r.N; ++i) std::swap(r.s2[ix(i)][ix(j)], r.s2[ix(i)][ix(k)]);
  std::swap(r.rank[ix(j)], r.rank[ix(k)]);
}

} // namespace

// Counts first and copies second, since the arrays need the number of kept events. The order of
// the columns is kept, and eventindices leads back from a kept event to its column.
void chooseevents(const Data& d, int kc, Ranking& r)
{
  const int M = d.M, C = d.numcolumns;
  TarrayI count = newivector(C);
  int n = 0;
  for (int c = 1; c <= C; ++c) {
    for (int g = 1; g <= M; ++g)
      if (d.cells[ix(g)][ix(c)] != 0) ++count[ix(c)];
    if (count[ix(c)] >= kc) ++n;
  }
  // Clears what an earlier ranking left in r, including its limit and counters.
  r = Ranking{};
  r.N = n;
  r.events = newmatrix(M, n);
  r.eventindices = newivector(n);
  r.irange = newimatrix(n, 2);
  int e = 0;
  for (int c = 1; c <= C; ++c) {
    if (count[ix(c)] < kc) continue;
    ++e;
    r.eventindices[ix(e)] = c;
    for (int g = 1; g <= M; ++g) r.events[ix(g)][ix(e)] = d.cells[ix(g)][ix(c)];
  }
}

TarrayDD superpositions(const TarrayDD& events, int M, int N, const TarrayD& order, int threshold,
                        const KeepGoing& keepgoing)
{
  TarrayDD s = newmatrix(N, N);
  std::vector<double> level(ix(N) + 1);
  for (int g = 1; g <= M; ++g) {
    if (keepgoing && !keepgoing(double(g - 1) / M)) return {};
    const TarrayD& row = events[ix(g)];
    // Levels are gathered in the requested order, so the indices of the result are positions in
    // order, not event numbers.
    for (int i = 1; i <= N; ++i) level[ix(i)] = row[ix(static_cast<int>(order[ix(i)]))];
    for (int i = 1; i <= N; ++i) {
      const double a = level[ix(i)];
      if (a == 0) continue;
      TarrayD& si = s[ix(i)];
      for (int j = 1; j <= N; ++j) {
        const double b = level[ix(j)];
        if (j == i || b == 0) continue;
        // Levels 3 for i and 7 for j add 1 to s[i][j]; equal levels add 0.5 both ways. The two
        // entries of a pair therefore add up to the number of wells holding both.
        if (b > a) si[ix(j)] += 1;
        else if (b == a) si[ix(j)] += 0.5;
      }
    }
  }
  // Row by row: once (i, j) is cleared, (j, i) falls below the threshold as well.
  for (int i = 1; i <= N; ++i)
    for (int j = 1; j <= N; ++j)
      if (threshold > s[ix(i)][ix(j)] + s[ix(j)][ix(i)]) s[ix(i)][ix(j)] = 0;
  for (int i = 1; i <= N; ++i) s[ix(i)][ix(i)] = 0;
  return s;
}

bool compute_s(Ranking& r, int M, int mc1, const KeepGoing& keepgoing)
{
  TarrayD identity = newvector(r.N);
  for (int i = 1; i <= r.N; ++i) identity[ix(i)] = i;
  r.s = superpositions(r.events, M, r.N, identity, mc1, keepgoing);
  return !r.s.empty();
}

// Scores each event by the others that lie above it in most wells, then sorts by falling score, so
// position 1 is the lowest event.
void presort(Ranking& r)
{
  const int N = r.N;
  const TarrayDD s = r.s;
  r.Ai = newvector(N);
  r.rank = newvector(N);
  for (int i = 1; i <= N; ++i) {
    int b = 0;
    double score = 0;
    for (int j = 1; j <= N; ++j) {
      if (j == i) continue;
      const double up = s[ix(i)][ix(j)], down = s[ix(j)][ix(i)];
      // A pair with no counts says nothing about order, and its share would be zero divided by
      // zero.
      if (up == 0 && down == 0) continue;
      ++b;
      const double d = up / (up + down);
      if (d > 0.5) score += 1;
      else if (d == 0.5) score += 0.5;
    }
    // Scales the score up to N - 1 comparisons, so events with few usable pairs can compete. With
    // N = 5, one win and one tie in b = 2 pairs give 1.5 * 4 / 2 = 3.
    r.Ai[ix(i)] = b == 0 ? 0 : score * (N - 1) / b;
  }
  for (int p = 1; p <= N; ++p) r.rank[ix(p)] = p;
  for (int p = 1; p <= N - 1; ++p)
    for (int q = p + 1; q <= N; ++q)
      if (r.Ai[ix(q)] > r.Ai[ix(p)]) {
        std::swap(r.rank[ix(p)], r.rank[ix(q)]);
        std::swap(r.Ai[ix(p)], r.Ai[ix(q)]);
      }
  r.s2 = newmatrix(N, N);
  for (int p = 1; p <= N; ++p)
    for (int q = 1; q <= N; ++q) r.s2[ix(p)][ix(q)] = s[ix(static_cast<int>(r.rank[ix(p)]))][ix(static_cast<int>(r.rank[ix(q)]))];
}

void CYCLE(int ICORT, int ICYC, const TarrayD& WVEC, int& IA, TarrayD& A, TarrayD& B, TarrayD& CC, const TarrayD& IPOS,
           TarrayDD& s2, int N)
{
  if (ICORT == 1) {
    // IA is the next free slot and links take two slots each, so IA = 5 means links at 1 and 3.
    // Positions are looked up afresh because events may have moved since.
    for (int i = 1; i <= IA - 2; i += 2) {
      const int a = positionof(IPOS, N, A[ix(i)]), b = positionof(IPOS, N, B[ix(i)]);
      if (a == 0 || b == 0) continue;
      s2[ix(a)][ix(b)] = CC[ix(i)];
      s2[ix(b)][ix(a)] = CC[ix(i + 1)];
    }
    return;
  }
  std::vector<int> p(ix(ICYC) + 1);
  for (int m = 1; m <= ICYC; ++m) {
    p[ix(m)] = positionof(IPOS, N, WVEC[ix(m)]);
    if (p[ix(m)] == 0) return;
  }
  int weakest = 1;
  double least = 0;
  for (int m = 1; m <= ICYC; ++m) {
    // The link after the last event leads back to the first, which closes the cycle.
    const int here = p[ix(m)], next = p[ix(m == ICYC ? 1 : m + 1)];
    const double strength = std::fabs(s2[ix(here)][ix(next)] - s2[ix(next)][ix(here)]);
    // The strict comparison breaks the first of equally weak links: strengths 3, 1, 1 choose the
    // second.
    if (m == 1 || strength < least) {
      least = strength;
      weakest = m;
    }
  }
  const int second = weakest == ICYC ? 1 : weakest + 1;
  const int u = p[ix(weakest)], l = p[ix(second)];
  A[ix(IA)] = WVEC[ix(weakest)];
  B[ix(IA)] = WVEC[ix(second)];
  CC[ix(IA)] = s2[ix(u)][ix(l)];
  CC[ix(IA + 1)] = s2[ix(l)][ix(u)];
  IA += 2;
  // With both directions at zero the pair no longer calls for an exchange, which is what ends the
  // cycling.
  s2[ix(u)][ix(l)] = 0;
  s2[ix(l)][ix(u)] = 0;
}

// Settles positions from the bottom up. For position j it looks for the first later event that
// most wells place below the one at j, exchanges the two, and searches again until none is left.
bool haymethod(Ranking& r, double tol, const KeepGoing& keepgoing)
{
  const int N = r.N;
  TarrayD WVEC = newvector(10);
  TarrayD A = newvector(maxlinkslots), B = newvector(maxlinkslots), CC = newvector(2 * maxlinkslots);
  int IA = 1, counter = 0;
  r.limit = Ranking::Limit::None;
  for (int j = 1; j <= N && r.limit == Ranking::Limit::None; ++j) {
    bool newpass = true;
    int here = 0;
    while (true) {
      if (newpass) {
        // Links take two slots, so after 1,500 broken cycles IA is 3001 and there is no room for
        // another.
        if (IA > maxlinkslots) {
          r.limit = Ranking::Limit::Cycles;
          break;
        }
        std::fill(WVEC.begin(), WVEC.end(), 0.0);
        here = 0;
        newpass = false;
      }
      const TarrayD& row = r.s2[ix(j)];
      int k = 0;
      for (int q = j + 1; q <= N; ++q)
        if (row[ix(q)] < r.s2[ix(q)][ix(j)] - tol) {
          k = q;
          break;
        }
      if (k == 0) break;
      if (keepgoing && counter % 256 == 0 && !keepgoing(double(j - 1) / N)) return false;
      exchange(r, j, k);
      // WVEC is a sliding window of the last ten events brought to position j, the newest in slot
      // 10.
      for (int w = 1; w < 10; ++w) WVEC[ix(w)] = WVEC[ix(w + 1)];
      WVEC[10] = r.rank[ix(j)];
      if (++counter >= maxexchanges) {
        r.limit = Ranking::Limit::Exchanges;
        break;
      }
      // Cycles are sought after more than 100 exchanges in one pass and with a full window; event
      // numbers start at 1, so a zero marks an unused slot.
      if (++here <= 100 || !(WVEC[1] > 0)) continue;
      for (int d = 4; d <= 10; ++d)
        if (WVEC[ix(d)] == WVEC[1]) {
          CYCLE(0, d - 1, WVEC, IA, A, B, CC, r.rank, r.s2, N);
          newpass = true;
          break;
        }
    }
  }
  // The frequencies of broken links are data: they go back also when a limit ended the ranking,
  // so the ranges of a partial sequence are read from the real frequencies.
  CYCLE(1, 0, WVEC, IA, A, B, CC, r.rank, r.s2, N);
  r.exchanges = counter;
  r.cycles = (IA - 1) / 2;
  return true;
}

// Searches outward from each position for the nearest event that most wells really place below it,
// and the nearest above it. These limits lie just outside the range; 0 and N + 1 stand for none
// found.
void computeranges(Ranking& r)
{
  const int N = r.N;
  r.irange = newimatrix(N, 2);
  for (int i = 1; i <= N; ++i) {
    int lo = 0, hi = N + 1;
    for (int p = i - 1; p >= 1; --p)
      if (r.s2[ix(p)][ix(i)] - r.s2[ix(i)][ix(p)] > 0) {
        lo = p;
        break;
      }
    for (int q = i + 1; q <= N; ++q)
      if (r.s2[ix(i)][ix(q)] - r.s2[ix(q)][ix(i)] > 0) {
        hi = q;
        break;
      }
    r.irange[ix(i)][1] = lo;
    r.irange[ix(i)][2] = hi;
  }
}

QString rangetext(const Ranking& r, int p)
{
  // Turns the outer limits into offsets from p: limits 2 and 7 around position 5 give -2 and 1,
  // shown as "-2-1".
  const int lo = r.irange[ix(p)][1] - p + 1, hi = r.irange[ix(p)][2] - p - 1;
  if (lo == 0 && hi == 0) return {};
  return QStringLiteral("%1-%2").arg(lo).arg(hi);
}

void fillranking(CellGrid& g, const Ranking& r, const Data& d)
{
  CellGridUpdate update(g);
  g.clear();
  g.setSize(r.N + 1, 3);
  g.setCell(0, 0, QStringLiteral("Position"));
  g.setCell(0, 1, QStringLiteral("Range"));
  g.setCell(0, 2, QStringLiteral("Event"));
  for (int p = 1; p <= r.N; ++p) {
    // Position N goes to row 1, under the heading, so the table reads from the highest event down.
    const int row = r.N + 1 - p;
    g.setCell(row, 0, QString::number(p));
    g.setCell(row, 1, rangetext(r, p));
    // Goes from position to kept event to selection column; the names count from 0, hence c - 1
    // below.
    const int c = r.eventindices[ix(static_cast<int>(r.rank[ix(p)]))];
    g.setCell(row, 2, d.colnames.value(c - 1));
  }
}

} // namespace rasc
