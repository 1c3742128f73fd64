/*
 * Searches for the one sequence of first (FAD) and last (LAD) appearances that fits several
 * sections with the least penalty. After checkselection accepts the cells, build turns them into
 * ranked lists, target rows, weights and a coexistence matrix. Then simana takes a first order
 * from START and lets ANNEAL try neighbours from NABR, each scored by FNABR, which places the
 * sequence in every section. Problem carries the shared state: EVENTS is overwritten by each
 * scoring, so the plots show whichever order was scored last. Arrays are used from index 1, and
 * events are numbered 1 to NSPC for FADs and NSPC+1 to TWOSPC for LADs.
 */
#include "analyses/stratigraphy/conop.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "graphics/grdrawers.h"
#include "graphics/grseries.h"
#include "numerics/random.h"
#include "workbench/cellgrid.h"
#include "workbench/selectionreaders.h"
#include "workbench/reportmarkup.h"

namespace conop {

namespace {

std::size_t ix(int i) { return static_cast<std::size_t>(i); }

constexpr TAlphaColor red = 0xFFFF0000, blue = 0xFF0000FF;

// Level at rank r of section a: each section owns three columns of BLDSCT, and the third, 3a,
// holds the level.
double levelof(const Problem& p, int r, int a) { return p.BLDSCT[ix(r)][ix(3 * a)]; }

} // namespace

// Returns an empty string for a usable selection, else the message to show. A cell of 0 means not
// observed, and the rest of the code relies on each section and each column having at least one
// observation.
QString checkselection(const Tmyarray& arr)
{
  const int M = arr.numrows, C = arr.numcolumns;
  if (C < 2) return QStringLiteral("At least two columns are needed: the first and the last appearance of each taxon");
  if (C % 2 != 0)
    return QStringLiteral("The columns must come in pairs: the first and the last appearance of each taxon");
  for (int i = 1; i <= M; ++i) {
    bool any = false;
    for (int j = 1; j <= C && !any; ++j) any = arr.arr[ix(i)][ix(j)] != 0;
    if (!any) return QStringLiteral("Section %1 holds no observed event").arg(arr.rownames.value(i - 1));
  }
  for (int j = 1; j <= C; ++j) {
    bool any = false;
    for (int i = 1; i <= M && !any; ++i) any = arr.arr[ix(i)][ix(j)] != 0;
    if (!any) {
      // Both columns of a pair give the name above the first one: j = 3 and j = 4 both lead to
      // index 2.
      const QString taxon = onelinetext(arr.colnames.value(j - 1 - (j - 1) % 2));
      return (j % 2 == 1 ? QStringLiteral("The first appearance of taxon %1 is observed in no section")
                         : QStringLiteral("The last appearance of taxon %1 is observed in no section"))
          .arg(taxon);
    }
  }
  // Tests section 1, from which START takes the first order. NABR keeps a FAD below its own LAD by
  // the partner's position, which presumes an order that begins that way.
  for (int t = 1; t <= C / 2; ++t) {
    const double fad = arr.arr[1][ix(2 * t - 1)], lad = arr.arr[1][ix(2 * t)];
    if (fad != 0 && lad != 0 && fad > lad)
      return QStringLiteral("In section %1 the first appearance of taxon %2 lies above its last appearance")
          .arg(onelinetext(arr.rownames.value(0)), onelinetext(arr.colnames.value(2 * t - 2)));
  }
  return {};
}

// Shell sort of an index: X stays as it is, and L lists its subscripts so that X[L[1]], X[L[2]]
// and so on ascend.
void ASORT(const TarrayD& X, TarrayI& L, int N)
{
  L = newivector(N);
  for (int i = 1; i <= N; ++i) L[ix(i)] = i;
  if (N < 2) return;
  // The first gap is one less than the largest power of two not above N, and halving keeps that
  // form: N = 10 gives 7, 3, 1.
  int g = (1 << static_cast<int>(std::log(static_cast<double>(N)) / std::log(2.0))) - 1;
  while (g >= 1) {
    for (int j = 1; j <= N - g; ++j) {
      if (!(X[ix(L[ix(j)])] > X[ix(L[ix(j + g)])])) continue;
      const int T = L[ix(j + g)];
      L[ix(j + g)] = L[ix(j)];
      if (j <= g) {
        L[ix(j)] = T;
        continue;
      }
      int h = j - g;
      while (true) {
        // The strict comparison lets an entry pass its equals, so ties do not keep their order: X
        // = 1, 2, 1 gives L = 3, 1, 2.
        if (X[ix(T)] > X[ix(L[ix(h)])]) {
          L[ix(h + g)] = T;
          break;
        }
        L[ix(h + g)] = L[ix(h)];
        h -= g;
        if (h < 1) {
          L[ix(h + g)] = T;
          break;
        }
      }
    }
    g /= 2;
  }
}

// Sorts a copy as doubles, which represent every int exactly, so the order is that of the
// integers.
void IASORT(const TarrayI& IX, TarrayI& L, int N)
{
  TarrayD X = newvector(N);
  for (int i = 1; i <= N; ++i) X[ix(i)] = IX[ix(i)];
  ASORT(X, L, N);
}

// Ranks the observed events of each section by level into BLDSCT as taxon, kind (1 FAD, 2 LAD) and
// level, lowest first. On a section without events it stops, puts the section's number in empty
// and returns false.
bool BBSCT(Problem& p, int& empty)
{
  const int cols = 3 * p.NSCT + 1;
  p.BLDSCT = newmatrix(p.TWOSPC, cols);
  p.NSE = newivector(p.NSCT);
  empty = 0;
  TarrayD X = newvector(p.TWOSPC);
  TarrayI L;
  for (int i = 1; i <= p.NSCT; ++i) {
    for (int t = 1; t <= p.NSPC; ++t) {
      X[ix(t)] = p.A[ix(t)][ix(i)];
      X[ix(p.NSPC + t)] = p.B[ix(t)][ix(i)];
    }
    ASORT(X, L, p.TWOSPC);
    // Unobserved events are zeros and sort below the positive levels. With six events and the
    // first non-zero at k = 3, four remain and take ranks 1 to 4.
    int k = 1;
    while (k <= p.TWOSPC && X[ix(L[ix(k)])] == 0) ++k;
    if (k > p.TWOSPC) {
      empty = i;
      return false;
    }
    p.NSE[ix(i)] = p.TWOSPC - k + 1;
    for (int r = 1; r <= p.NSE[ix(i)]; ++r) {
      const int e = L[ix(k + r - 1)];
      double* row = &p.BLDSCT[ix(r)][ix(3 * i - 2)];
      // The event number tells the kind: with NSPC = 3, event 5 is the LAD of taxon 2.
      if (e > p.NSPC) {
        row[0] = e - p.NSPC;
        row[1] = 2;
        row[2] = p.B[ix(e - p.NSPC)][ix(i)];
      } else {
        row[0] = e;
        row[1] = 1;
        row[2] = p.A[ix(e)][ix(i)];
      }
    }
  }
  return true;
}

// Finds for each section the lowest row with a LAD and the highest row with a FAD; kinds 1, 1, 2,
// 1, 2 give LOLROW 3 and HOFROW 4. Without any LAD the bottom row stands in, without any FAD the
// top row.
void FTGTS(Problem& p)
{
  p.HOFROW = newivector(p.NSCT);
  p.LOLROW = newivector(p.NSCT);
  for (int i = 1; i <= p.NSCT; ++i) {
    const int n = p.NSE[ix(i)];
    int lol = 1, hof = n;
    for (int r = 1; r <= n; ++r)
      if (p.BLDSCT[ix(r)][ix(3 * i - 1)] == 2) {
        lol = r;
        break;
      }
    for (int r = n; r >= 1; --r)
      if (p.BLDSCT[ix(r)][ix(3 * i - 1)] == 1) {
        hof = r;
        break;
      }
    p.LOLROW[ix(i)] = lol;
    p.HOFROW[ix(i)] = hof;
  }
}

void BROREF(Problem& p)
{
  p.ROWREF = newimatrix(p.NSPC, 2 * p.NSCT);
  for (int t = 1; t <= p.NSPC; ++t)
    for (int s = 1; s <= p.NSCT; ++s) {
      if (p.EXIST[ix(t)][1] == 1) p.ROWREF[ix(t)][ix(2 * s - 1)] = p.HOFROW[ix(s)];
      if (p.EXIST[ix(t)][2] == 1) p.ROWREF[ix(t)][ix(2 * s)] = p.LOLROW[ix(s)];
    }
  for (int s = 1; s <= p.NSCT; ++s)
    for (int r = 1; r <= p.NSE[ix(s)]; ++r) {
      const int taxon = static_cast<int>(p.BLDSCT[ix(r)][ix(3 * s - 2)]);
      const int kind = static_cast<int>(p.BLDSCT[ix(r)][ix(3 * s - 1)]);
      p.ROWREF[ix(taxon)][ix(kind == 1 ? 2 * s - 1 : 2 * s)] = r;
    }
}

// Marks pairs of taxa whose ranges overlap in some section, or must overlap when all sections are
// taken together. The matrix is symmetric, so a range lying inside another is found when the roles
// of i and k change.
void BCOXST(Problem& p)
{
  const int n = p.NSPC;
  p.COEXST = newimatrix(n, n);
  auto mark = [&](int i, int k) { p.COEXST[ix(i)][ix(k)] = p.COEXST[ix(k)][ix(i)] = 1; };
  for (int c = 1; c <= p.NSCT; ++c)
    for (int i = 1; i <= n; ++i) {
      const double Ai = p.A[ix(i)][ix(c)], Bi = p.B[ix(i)][ix(c)];
      for (int k = 1; k <= n; ++k) {
        const double Ak = p.A[ix(k)][ix(c)], Bk = p.B[ix(k)][ix(c)];
        // A FAD or LAD of k within the observed range of i counts, ends included: range 2 to 5 and
        // a FAD at 4 coexist. If the LAD of i is unobserved here, its range is taken as open
        // upwards.
        if (Ai > 0 && (Ai == Ak || Ai == Bk || (Ai < Ak && Ak <= Bi) || (Ai < Bk && Bk <= Bi) || (Bi == 0 && Ak > Ai) ||
                       (Bi == 0 && Ak <= Ai && Ai < Bk)))
          mark(i, k);
        if (Bi > 0) {
          if (Bi == Bk) mark(i, k);
          else if (Ai == 0) {
            if (Bk > 0 && Bk < Bi) mark(i, k);
            else if (Ak > 0 && Ak < Bi) mark(i, k);
          }
        }
      }
    }
  // Each wholly below the other somewhere: their true ranges must overlap.
  for (int i = 1; i <= n; ++i)
    for (int k = i + 1; k <= n; ++k) {
      if (p.COEXST[ix(i)][ix(k)]) continue;
      bool ibelow = false, kbelow = false;
      for (int c = 1; c <= p.NSCT; ++c) {
        const double Bi = p.B[ix(i)][ix(c)], Bk = p.B[ix(k)][ix(c)];
        // An unobserved FAD is 0 and can never exceed a positive LAD, so missing values prove
        // nothing here. Example: i ends at 3 below k starting at 5 in one section, while k ends at
        // 2 below i starting at 4 in another.
        if (Bi > 0 && Bi < p.A[ix(k)][ix(c)]) ibelow = true;
        if (Bk > 0 && Bk < p.A[ix(i)][ix(c)]) kbelow = true;
      }
      if (ibelow && kbelow) mark(i, k);
    }
}

// Fills a fresh Problem from cells with sections as rows and FAD, LAD pairs as columns. Every row
// must hold an event, as checkselection demands. The steps depend on each other: FTGTS reads the
// ranks of BBSCT, and BROREF reads the rows of FTGTS.
void build(Problem& p, const TarrayDD& cells, int numrows, int numcolumns)
{
  p = Problem{};
  p.NSCT = numrows;
  p.NSPC = numcolumns / 2;
  p.TWOSPC = 2 * p.NSPC;
  p.A = newmatrix(p.NSPC, p.NSCT);
  p.B = newmatrix(p.NSPC, p.NSCT);
  p.EXIST = newimatrix(p.NSPC, 2);
  for (int i = 1; i <= p.NSCT; ++i)
    for (int j = 1; j <= 2 * p.NSPC; ++j) {
      const double v = cells[ix(i)][ix(j)];
      if (v == 0) continue;
      // Columns 5 and 6 both belong to taxon 3, as kinds 1 and 2.
      const int taxon = (j - 1) / 2 + 1, kind = (j - 1) % 2 + 1;
      (kind == 1 ? p.A : p.B)[ix(taxon)][ix(i)] = v;
      p.EXIST[ix(taxon)][ix(kind)] = 1;
    }
  int empty = 0;
  BBSCT(p, empty);
  FTGTS(p);
  BROREF(p);
  // An event unobserved in a section has weight 0 there: it is still placed, but adds no penalty.
  p.W1 = newmatrix(p.NSPC, p.NSCT);
  p.W2 = newmatrix(p.NSPC, p.NSCT);
  for (int t = 1; t <= p.NSPC; ++t)
    for (int s = 1; s <= p.NSCT; ++s) {
      p.W1[ix(t)][ix(s)] = p.A[ix(t)][ix(s)] != 0 ? 1 : 0;
      p.W2[ix(t)][ix(s)] = p.B[ix(t)][ix(s)] != 0 ? 1 : 0;
    }
  p.NOBS = 0;
  // Counts events seen in at least one section; for a selection passed by checkselection this
  // equals TWOSPC.
  for (int t = 1; t <= p.NSPC; ++t) p.NOBS += (p.EXIST[ix(t)][1] == 1) + (p.EXIST[ix(t)][2] == 1);
  // The value 1 makes NABR reject every order that breaks a coexistence.
  p.COXSTF = 1;
  p.LARGE = 77;
  BCOXST(p);
  // Columns 1 to 5 hold taxon, kind, target level, target row and placed row; column 5 + a holds
  // the level given in section a.
  p.EVENTS = newmatrix(p.TWOSPC, p.NSCT + 5);
}

// Lists the events of a sequence in EVENTS from the highest position down, so row 1 is the topmost
// event. Only the top NOBS positions are listed.
void BVENT(Problem& p, const TarrayI& perm)
{
  for (int r = 1; r <= p.TWOSPC; ++r) std::fill(p.EVENTS[ix(r)].begin() + 1, p.EVENTS[ix(r)].end(), 0.0);
  // The positions of a complete sequence are 1..TWOSPC, each once: the ascending order is the
  // inverse permutation, which is what the index sort gives for distinct keys.
  TarrayI L = newivector(p.TWOSPC);
  bool complete = true;
  for (int e = 1; e <= p.TWOSPC && complete; ++e) {
    const int q = perm[ix(e)];
    if (q < 1 || q > p.TWOSPC || L[ix(q)] != 0) complete = false;
    else L[ix(q)] = e;
  }
  if (!complete) IASORT(perm, L, p.TWOSPC);
  int l = 0;
  for (int j = p.TWOSPC; j >= p.TWOSPC - p.NOBS + 1; --j) {
    const int e = L[ix(j)];
    TarrayD& row = p.EVENTS[ix(++l)];
    if (e > p.NSPC) {
      row[1] = e - p.NSPC;
      row[2] = 2;
    } else {
      row[1] = e;
      row[2] = 1;
    }
  }
}

// Loads the targets of section a into columns 3 and 4 and clears the placed row. The level columns
// of other sections are left alone, so they survive until the next BVENT.
void BTGT(Problem& p, int a)
{
  for (int d = 1; d <= p.NOBS; ++d) {
    TarrayD& row = p.EVENTS[ix(d)];
    const int t = static_cast<int>(row[1]);
    const int r = p.ROWREF[ix(t)][ix(row[2] == 1 ? 2 * a - 1 : 2 * a)];
    row[3] = levelof(p, r, a);
    row[4] = r;
    row[5] = 0;
  }
}

// Penalty for putting event d at level g instead of its target f. Extending a range costs the
// distance, shortening it costs LARGE times as much: for a FAD with target 5, level 3 costs 2 and
// level 6 costs 77, and for a LAD level 6 costs 1 and level 3 costs 154.
double EPEN(const Problem& p, int d, double g, int a)
{
  const TarrayD& row = p.EVENTS[ix(d)];
  const int t = static_cast<int>(row[1]);
  const bool fad = row[2] == 1;
  const double f = row[3];
  double m;
  if (fad) m = f >= g ? -1 : p.LARGE;
  else m = f >= g ? -p.LARGE : 1;
  const double w = fad ? p.W1[ix(t)][ix(a)] : p.W2[ix(t)][ix(a)];
  return w * m * (g - f);
}

// Sums the penalty of moving event d, with the unbroken run of events before it that share row
// cur, to row nxt.
double DPPEN(const Problem& p, int d, int cur, int nxt, int a)
{
  const double e = levelof(p, nxt, a);
  double sum = 0;
  for (int j = d; j >= 1 && p.EVENTS[ix(j)][5] == cur; --j) sum += EPEN(p, j, e, a);
  return sum;
}

// Places the sequence from the top down, so no event may lie above the one before it. An event
// whose target is too high joins the current row, and the whole block then climbs while that costs
// no more. With levels 1, 2, 3 and two LADs with targets 1 and 3, the block costs 154 at level 1,
// 78 at level 2 and 2 at level 3, where it stays.
void PLACES(Problem& p, int a, double& pen)
{
  // The placement keeps the runs of events that share a row as blocks (first event row, row,
  // accumulated penalty) and writes each event's row at the end; a block's penalty at a level is
  // summed from each event's two slopes in the order of the rows, as EPEN gives it.
  const int accol = 3 * p.NSCT + 1, n = p.NSE[ix(a)], nobs = p.NOBS;
  for (int r = 1; r <= p.TWOSPC; ++r) p.BLDSCT[ix(r)][ix(accol)] = 0;
  // Kept between calls to spare allocations, one set for each thread; every call clears or
  // rewrites the entries it uses.
  thread_local std::vector<double> lev, f, below, above;
  thread_local std::vector<int> home;
  struct Block {
    int first, row;
    double acc;
  };
  thread_local std::vector<Block> blocks;
  lev.assign(ix(n) + 2, 0.0);
  for (int r = 1; r <= n; ++r) lev[ix(r)] = levelof(p, r, a);
  f.resize(ix(nobs) + 1);
  below.resize(ix(nobs) + 1);
  above.resize(ix(nobs) + 1);
  home.resize(ix(nobs) + 1);
  for (int d = 1; d <= nobs; ++d) {
    const TarrayD& row = p.EVENTS[ix(d)];
    const int t = static_cast<int>(row[1]);
    const bool fad = row[2] == 1;
    const double w = fad ? p.W1[ix(t)][ix(a)] : p.W2[ix(t)][ix(a)];
    f[ix(d)] = row[3];
    home[ix(d)] = static_cast<int>(row[4]);
    // EPEN's factor for a level at or below the target, and above it.
    below[ix(d)] = w * (fad ? -1.0 : -static_cast<double>(p.LARGE));
    above[ix(d)] = w * (fad ? static_cast<double>(p.LARGE) : 1.0);
  }
  auto epen = [&](int d, double g) { return (f[ix(d)] >= g ? below[ix(d)] : above[ix(d)]) * (g - f[ix(d)]); };
  blocks.clear();
  int cur = n;
  for (int d = 1; d <= nobs; ++d) {
    const int h = home[ix(d)];
    // The target is not above the current row, so the event takes it without penalty and the
    // ceiling for later events drops to it.
    if (h <= cur) {
      if (!blocks.empty() && blocks.back().row == h) continue;  // joins the run at its own row
      blocks.push_back({d, h, 0.0});
      cur = h;
      continue;
    }
    if (blocks.empty() || blocks.back().row != cur) blocks.push_back({d, cur, 0.0});
    Block* top = &blocks.back();
    top->acc += epen(d, lev[ix(cur)]);
    while (true) {
      const int nxt = cur + 1;
      if (nxt > n) break;
      const double L = lev[ix(nxt)];
      double G = 0;
      for (int j = d; j >= top->first; --j) G += epen(j, L);
      // Only a dearer row stops the climb; at equal cost the block still moves up.
      if (top->acc < G) break;
      top->acc = 0;
      cur = nxt;
      // Merging keeps one block to a row, with rows falling along the sequence. The write-out
      // needs this, as it stores one penalty for each row.
      if (blocks.size() >= 2 && blocks[blocks.size() - 2].row == nxt) {
        // The run at the row above takes the lifted events in.
        blocks.pop_back();
        top = &blocks.back();
        top->acc += G;
      } else {
        top->row = nxt;
        top->acc = G;
      }
    }
  }
  pen = 0;
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    const Block& k = blocks[b];
    const int last = b + 1 < blocks.size() ? blocks[b + 1].first - 1 : nobs;
    const double placed = lev[ix(k.row)];
    for (int j = k.first; j <= last; ++j) {
      TarrayD& row = p.EVENTS[ix(j)];
      row[5] = k.row;
      row[ix(5 + a)] = placed;
    }
    p.BLDSCT[ix(k.row)][ix(accol)] = k.acc;
  }
  for (int r = 1; r <= n; ++r) pen += p.BLDSCT[ix(r)][ix(accol)];
}

// BTGT must come first, because PLACES reads the target levels and rows it writes.
void SCTPEN(Problem& p, int a, double& pen)
{
  BTGT(p, a);
  PLACES(p, a, pen);
}

// The score to be minimised: the sum of the section penalties for one order. As a side effect
// EVENTS keeps the placement of this order.
double FNABR(Problem& p, const TarrayI& perm)
{
  BVENT(p, perm);
  double total = 0;
  for (int a = 1; a <= p.NSCT; ++a) {
    double pen = 0;
    SCTPEN(p, a, pen);
    total += pen;
  }
  return total;
}

// Gives a whole number from 1 to n; an empty range gives 1 without drawing a random number.
int IRAND(int n) { return n < 1 ? 1 : platformRandomInt(n) + 1; }
double UNIF() { return platformRandom(); }

// Builds the first order from the levels of section s, where perm[e] is the position of event e.
void START(Problem& p, int s, int, TarrayI& perm)
{
  const int n = p.NSPC, two = p.TWOSPC;
  perm = newivector(two);
  TarrayD X = newvector(two);
  int j = 0, l = 0;
  for (int t = 1; t <= n; ++t) {
    X[ix(t)] = p.A[ix(t)][ix(s)];
    X[ix(n + t)] = p.B[ix(t)][ix(s)];
    if (X[ix(t)] == 0 && p.EXIST[ix(t)][1] == 1) ++j;
    if (X[ix(n + t)] == 0 && p.EXIST[ix(t)][2] == 1) ++l;
  }
  TarrayI L;
  ASORT(X, L, two);
  // The observed events take positions j+1 to two-l: with two = 6 and one absent event of each
  // kind, ranks 3 to 6 become positions 2 to 5, leaving 1 for the FAD and 6 for the LAD.
  for (int m = j + l + 1; m <= two; ++m) perm[ix(L[ix(m)])] = m - l;
  // The events absent from the section: FADs at the bottom, LADs at the top, in random order.
  auto randomorder = [](int count) {
    TarrayD u = newvector(count);
    for (int i = 1; i <= count; ++i) u[ix(i)] = UNIF();
    TarrayI R;
    ASORT(u, R, count);
    return R;
  };
  if (j > 0) {
    const TarrayI R = randomorder(j);
    int next = 1;
    for (int e = 1; e <= n && next <= j; ++e)
      if (perm[ix(e)] == 0) perm[ix(e)] = R[ix(next++)];
  }
  if (l > 0) {
    const TarrayI R = randomorder(l);
    int next = 1;
    for (int e = n + 1; e <= two && next <= l; ++e)
      if (perm[ix(e)] == 0) perm[ix(e)] = R[ix(next++)] + two - l;
  }
  // Where a LAD lies below the FAD of a coexisting taxon, the two change places, which raises the
  // LAD and lowers the FAD. This is a single pass; violations counts what is left.
  for (int d = 1; d <= n; ++d) {
    if (perm[ix(n + d)] <= 0) continue;
    for (int e = 1; e <= n; ++e)
      if (d != e && p.COEXST[ix(d)][ix(e)] == 1 && perm[ix(n + d)] < perm[ix(e)]) std::swap(perm[ix(n + d)], perm[ix(e)]);
  }
}

// Counts the coexisting pairs in which the LAD of one lies below the FAD of the other; 0 means
// that the order respects the matrix.
int violations(const Problem& p, const TarrayI& perm)
{
  int count = 0;
  for (int i = 1; i <= p.NSPC; ++i) {
    const int lad = perm[ix(p.NSPC + i)];
    if (lad <= 0) continue;
    for (int k = 1; k <= p.NSPC; ++k)
      if (k != i && p.COEXST[ix(i)][ix(k)] == 1 && lad < perm[ix(k)]) ++count;
  }
  return count;
}

// Draws a neighbour of perm by moving one event to another position and shifting those between by
// one. The caller must pass in current the violations of perm, since only the change is computed
// here. Returns false, with newperm equal to perm, when no draw is accepted within maxdraws.
bool NABR(const Problem& p, const TarrayI& perm, int current, TarrayI& newperm, long long maxdraws)
{
  const int n = p.NSPC, two = p.TWOSPC, nobs = p.NOBS;
  TarrayI L = newivector(two);
  for (int e = 1; e <= two; ++e)
    if (perm[ix(e)] >= 1 && perm[ix(e)] <= two) L[ix(perm[ix(e)])] = e;
  newperm = perm;
  for (long long draw = 0; draw < maxdraws; ++draw) {
    const int f = IRAND(nobs);
    const int ev = L[ix(f + two - nobs)];
    const bool fad = ev <= n;
    const int taxon = fad ? ev : ev - n;
    // The partner event bounds the move: a FAD whose LAD is at 6 may go to 1 to 5, and a LAD whose
    // FAD is at 6 to 7 and above.
    const int pp = perm[ix(fad ? ev + n : ev - n)];
    int nw;
    if (pp == 0) nw = IRAND(nobs);
    else if (fad) nw = IRAND(pp - 1);
    else nw = pp + IRAND(nobs - pp);
    if (nw == f) continue;
    // Only the pairs with the moved event change their order.
    auto after = [&](int e) {
      const int q = perm[ix(e)];
      if (e == ev) return nw;
      if (f < nw && q > f && q <= nw) return q - 1;
      if (nw < f && q >= nw && q < f) return q + 1;
      return q;
    };
    int changed = current;
    for (int other = 1; other <= n; ++other) {
      if (other == taxon) continue;
      if (fad) {
        if (p.COEXST[ix(other)][ix(taxon)] != 1) continue;
        const int lad = perm[ix(n + other)];
        if (lad <= 0) continue;
        // Adds a pair broken by the move and subtracts one broken before it, which spares a full
        // count by violations for each draw.
        changed += (after(n + other) < nw) - (lad < f);
      } else {
        if (p.COEXST[ix(taxon)][ix(other)] != 1) continue;
        changed += (nw < after(other)) - (f < perm[ix(other)]);
      }
    }
    if (p.COXSTF == 1 && changed != 0) continue;
    if (f < nw)
      for (int q = f + 1; q <= nw; ++q) newperm[ix(L[ix(q)])] = q - 1;
    else
      for (int q = nw; q < f; ++q) newperm[ix(L[ix(q)])] = q + 1;
    newperm[ix(ev)] = nw;
    return true;
  }
  return false;
}

// Simulated annealing over orders: each step makes the given number of trials at temperature T and
// then multiplies T by R. It returns false only when keepgoing refuses; running out of neighbours
// sets stuck and still returns true with the best order so far.
bool ANNEAL(Problem& p, TarrayI& perm, int steps, int trials, double R, double T, Run& run, const KeepGoing& keepgoing)
{
  double cur = FNABR(p, perm);
  run.best = cur;
  run.BSTPRM = perm;
  run.histnum = steps;
  run.Thistory = newvector(steps);
  run.Phistory = newvector(steps);
  run.stuck = false;
  run.stepsdone = 0;
  int current = violations(p, perm);
  TarrayI trial;
  for (int s = 1; s <= steps; ++s) {
    for (int k = 0; k < trials; ++k) {
      // The fraction counts whole steps plus the part of the current one: step 2 of 4 at trial 10
      // of 20 reports 0.375.
      if (k % 10 == 0 && keepgoing && !keepgoing((s - 1 + static_cast<double>(k) / trials) / steps)) return false;
      if (!NABR(p, perm, current, trial)) {
        run.stuck = true;
        break;
      }
      const double fresh = FNABR(p, trial);
      const double delta = fresh - cur;
      bool accept = delta <= 0;
      // A worse order passes with probability exp(-delta/T), so delta = 2 at T = 2 is accepted
      // about 37 times in 100.
      if (!accept) accept = std::exp(-delta / T) > UNIF();
      if (!accept) continue;
      cur = fresh;
      std::swap(perm, trial);
      // With COXSTF at 1, NABR hands out only orders without violations, so no recount is needed.
      current = 0;
      if (fresh < run.best) {
        run.best = fresh;
        run.BSTPRM = perm;
      }
    }
    if (run.stuck) break;
    T *= R;
    // Recorded after cooling, so the first entry is already the starting temperature times R.
    run.Thistory[ix(s)] = T;
    run.Phistory[ix(s)] = run.best;
    run.stepsdone = s;
  }
  if (run.stuck) {
    // The history ends with the last complete step.
    run.histnum = run.stepsdone;
    run.Thistory.resize(ix(run.stepsdone) + 1);
    run.Phistory.resize(ix(run.stepsdone) + 1);
  }
  return true;
}

// One complete run. It returns false when stopped, and otherwise leaves in run the best order with
// its penalty and history.
bool simana(Problem& p, const Options& o, Run& run, const KeepGoing& keepgoing, bool randomstart)
{
  TarrayI perm;
  START(p, 1, 1, perm);
  // Walks through up to 10 * NOBS neighbours without looking at the penalty, so that annealing
  // begins away from the order of section 1.
  if (randomstart) {
    int current = violations(p, perm);
    TarrayI next;
    for (int i = 0; i < 10 * p.NOBS; ++i) {
      if (i % 10 == 0 && keepgoing && !keepgoing(0)) return false;
      if (!NABR(p, perm, current, next)) break;
      std::swap(perm, next);
      current = 0;
    }
  }
  if (!ANNEAL(p, perm, o.steps, o.trials, o.R, o.T, run, keepgoing)) return false;
  // Scored again for its side effect: the last trial left its own placement in EVENTS, and
  // sectionsplot needs that of the best order.
  run.best = FNABR(p, run.BSTPRM);
  return true;
}

// Lists each taxon's FAD and LAD positions in the best order. Names come from the first column of
// each pair, so taxon 3 uses index 4.
void fillrangegrid(CellGrid& g, const Problem& p, const Run& run, const QStringList& colnames)
{
  CellGridUpdate update(g);
  g.clear();
  g.setSize(p.NSPC + 1, 3);
  g.setCell(0, 0, QStringLiteral("Taxon"));
  g.setCell(0, 1, QStringLiteral("FAD"));
  g.setCell(0, 2, QStringLiteral("LAD"));
  for (int r = 1; r <= p.NSPC; ++r) {
    g.setCell(r, 0, colnames.value(2 * r - 2));
    g.setCell(r, 1, QString::number(run.BSTPRM[ix(r)]));
    g.setCell(r, 2, QString::number(run.BSTPRM[ix(p.NSPC + r)]));
  }
}

void optimplot(grcontextP grc, const Run& run)
{
  grclear(grc);
  grc->axes = true;
  grc->xlabeltext = QStringLiteral("Cooling step");
  grc->ylabeltext = QStringLiteral("T and penalty");
  grsetscale(grc);
  grlineseries(grc, run.Thistory, 1, red, TStrokeDash::Dash, false);
  grlineseries(grc, run.Phistory, 1, blue, TStrokeDash::Solid, false);
  grautoscale(grc, false, false);
}

// Draws each taxon's placed range in one section, from the FAD level to the LAD level. The levels
// come from EVENTS, so the order to be shown must be the last one scored.
void sectionsplot(grcontextP grc, const Problem& p, int section, const QStringList& colnames)
{
  grclear(grc);
  grc->axes = true;
  grc->ylabeltext = QStringLiteral("Ranked level");
  grc->xlabels = true;
  grsetscale(grc);
  grc->M = p.NSPC;
  grc->xlabelstringlist.clear();
  for (int t = 1; t <= p.NSPC; ++t) grc->xlabelstringlist << colnames.value(2 * t - 2);
  // A section number out of range leaves an empty graph with its axes and taxon names.
  if (section < 1 || section > p.NSCT) return;
  const std::size_t col = ix(5 + section);
  for (int r = 1; r <= p.NOBS; ++r) {
    const TarrayD& row = p.EVENTS[ix(r)];
    if (row[2] != 1) continue;
    const double x = row[1];
    const double y1 = std::trunc(row[col]);
    for (int q = 1; q <= p.NOBS; ++q) {
      const TarrayD& other = p.EVENTS[ix(q)];
      if (other[2] != 2 || other[1] != x) continue;
      const double y2 = other[col];
      if (y1 != y2) graddline(grc, x, y1, x, y2, 1, blue, TStrokeDash::Solid, grc->penwidth);
      else gradddot(grc, x, y1, 1, blue);
      break;
    }
  }
  grautoscale(grc, false, false);
  // Leaves one free place on either side of taxa 1 to NSPC; set after grautoscale so that these
  // limits stand.
  grc->xscalestart = 0;
  grc->xscaleend = p.NSPC + 1;
  grsetscale(grc);
}

} // namespace conop
