/*
 * Computes unitary associations from samples grouped in sections: each sample becomes a set of
 * taxa, and run drives the steps in a fixed order, each building on the lists and matrices left by
 * earlier ones. Samples (BGA, smallest index at the top of a section) are thinned to maximal
 * horizons (BGB, BGC) and grown to cliques (BGE), while BGD orders the taxa and BGF and BGG order
 * the cliques. The longest path through BGG gives rows that are filled, stretched and split into
 * the associations in BGI, numbered from the bottom up. In BGD, BGF, BGG and Bp a positive entry
 * [i][j] puts i below j.
 */
#include "analyses/stratigraphy/unitary.h"

#include <algorithm>
#include <climits>
#include <numeric>

#include "numerics/hooks.h"
#include "numerics/numbers.h"
#include "numerics/sorting.h"
#include "workbench/dialogs.h"
#include "workbench/selectionreaders.h"
#include "workbench/reportmarkup.h"
#include "workbench/sheetcommands.h"

namespace unitary {

namespace {

std::size_t ix(int i) { return static_cast<std::size_t>(i); }

// Calls f(k) for every member k of s, in increasing order.
template <class F>
void eachmember(const setofbyte16& s, F f)
{
  // Member k is bit k % 256 of block k / 256, so 300 is bit 44 of block 1. _Find_first and
  // _Find_next return 256 when a block has no further bit, which ends the inner loop.
  for (int c = 0; c < 16; ++c) {
    const auto& b = s.sets[ix(c)];
    for (std::size_t k = b._Find_first(); k < 256; k = b._Find_next(k)) f(c * 256 + static_cast<int>(k));
  }
}

// k must lie in 0..4095: k / 256 picks one of the 16 blocks and is not checked here.
bool isin(int k, const setofbyte16& s) { return s.sets[ix(k / 256)].test(ix(k % 256)); }

// Union of rows[u] over the members u of `from`.
setofbyte16 unionrows(const setofbyte16& from, const std::vector<setofbyte16>& rows)
{
  setofbyte16 out{};
  eachmember(from, [&](int u) { addtoset(out, rows[ix(u)]); });
  return out;
}

// The transitive closure of `start` along rows (start included).
setofbyte16 closure(int start, const std::vector<setofbyte16>& rows)
{
  setofbyte16 seen{};
  includeset16(seen, start);
  setofbyte16 frontier = seen;
  // Each round expands only the members that were new in the last one, so a vertex is expanded
  // once and a cycle simply leaves the frontier empty.
  while (!empty(frontier)) {
    setofbyte16 next = unionrows(frontier, rows);
    subtractsets(frontier, next, seen);
    addtoset(seen, frontier);
  }
  return seen;
}

// Rows of the arcs of an adjacency matrix: above[v] = {w : adj[v][w] > 0}, below[v] = {w : adj[v][w] < 0}.
void arcrows(const TarrayII& adj, int M, std::vector<setofbyte16>& above, std::vector<setofbyte16>& below)
{
  // Entry 0 stays empty so that vertex numbers 1..M index directly. The rows are copies of the
  // matrix: whoever clears an arc later has to clear it here too, as connexe does.
  above.assign(ix(M) + 1, setofbyte16{});
  below.assign(ix(M) + 1, setofbyte16{});
  for (int v = 1; v <= M; ++v)
    for (int w = 1; w <= M; ++w) {
      if (adj[ix(v)][ix(w)] > 0) includeset16(above[ix(v)], w);
      else if (adj[ix(v)][ix(w)] < 0) includeset16(below[ix(v)], w);
    }
}

} // namespace

// Sets ------------------------------------------------------------------------------------------

bool setsetin(const setofbyte16& set1, const setofbyte16& set2)
{
  // set1 lies in set2 when no block has a bit left over. Equal sets contain each other and an
  // empty set1 lies in every set, and the loops that drop contained sets have to allow for both.
  for (std::size_t k = 0; k < 16; ++k)
    if ((set1.sets[k] & ~set2.sets[k]).any()) return false;
  return true;
}
bool equalset(const setofbyte16& set1, const setofbyte16& set2) { return set1.sets == set2.sets; }
bool empty(const setofbyte16& sett)
{
  for (const auto& b : sett.sets)
    if (b.any()) return false;
  return true;
}
void addtoset(setofbyte16& sett, const setofbyte16& addset)
{
  for (std::size_t k = 0; k < 16; ++k) sett.sets[k] |= addset.sets[k];
}
void addsets(setofbyte16& sett, const setofbyte16& set1, const setofbyte16& set2)
{
  for (std::size_t k = 0; k < 16; ++k) sett.sets[k] = set1.sets[k] | set2.sets[k];
}
void subtractsets(setofbyte16& sett, const setofbyte16& set1, const setofbyte16& set2)
{
  for (std::size_t k = 0; k < 16; ++k) sett.sets[k] = set1.sets[k] & ~set2.sets[k];
}
void intersect(setofbyte16& sett, const setofbyte16& set1, const setofbyte16& set2)
{
  for (std::size_t k = 0; k < 16; ++k) sett.sets[k] = set1.sets[k] & set2.sets[k];
}
void subtractfrom(setofbyte16& sett, int el) { sett.sets[ix(el / 256)].reset(ix(el % 256)); }
int countset(const setofbyte16& sett)
{
  int n = 0;
  for (const auto& b : sett.sets) n += static_cast<int>(b.count());
  return n;
}

levelT newlevel(int section, int level, int gridrow)
{
  levelT p;
  p.section = section;
  p.level = level;
  p.gridrow = gridrow;
  return p;
}

void setcardinality(levelList& list, int N)
{
  for (auto& p : list) {
    int n = 0;
    for (int t = 1; t <= N; ++t)
      if (isin(t, p.taxa)) ++n;
    p.cardinality = n;
  }
}

void sort4(int n, TarrayI& ra, TarrayI& rb, TarrayI& rc, TarrayI& rd)
{
  // Positions 1..n are ordered by falling ra and the same permutation is applied to all four
  // vectors, so the values at one index stay together. The order among equal ra values is left
  // open by std::sort.
  if (n < 2) return;
  std::vector<int> order(ix(n));
  std::iota(order.begin(), order.end(), 1);
  std::sort(order.begin(), order.end(), [&](int a, int b) { return ra[ix(a)] > ra[ix(b)]; });
  auto apply = [&](TarrayI& v) {
    TarrayI old = v;
    for (int k = 1; k <= n; ++k) v[ix(k)] = old[ix(order[ix(k - 1)])];
  };
  apply(ra);
  apply(rb);
  apply(rc);
  apply(rd);
}

// Selection ---------------------------------------------------------------------------------------

bool checkselection(const Tmyarray& arr)
{
  // A set has 16 blocks of 256 bits, numbers 0 to 4095, and taxa count from 1, which is where the
  // limit comes from. Cliques and associations are kept in the same kind of set, so run checks
  // them against it as well.
  if (arr.numcolumns > maxitems) {
    dialogs().error(QStringLiteral("Too many taxa (max 4095)"));
    return false;
  }
  if (arr.numcolumns < 2) {
    dialogs().error(QStringLiteral("Too few taxa (min 2)"));
    return false;
  }
  if (arr.numgroups < 1) {
    dialogs().error(QStringLiteral("Need one group column (sections)"));
    return false;
  }
  // Sections are contiguous blocks of rows in the order of their labels; the walk over the rows
  // relies on it.
  int previous = 0;
  for (int r = 1; r <= arr.numrows; ++r) {
    const int g = arr.group1nums[ix(r)];
    if (g == MISSING_GROUP) {
      dialogs().error(QStringLiteral("Missing section name in row %1").arg(r));
      return false;
    }
    // The number may stay or rise by one. Rows numbered 1, 1, 2, 1 fail at the fourth, since 1 is
    // neither 2 nor 3.
    if (g != previous && g != previous + 1) {
      dialogs().error(QStringLiteral("The rows of section %1 are not contiguous").arg(onelinetext(arr.group1names.value(g - 1))));
      return false;
    }
    previous = g;
  }
  return true;
}

// Driver ------------------------------------------------------------------------------------------

namespace {

// A message of the run: at once on the user-interface thread, collected in a background task.
void tell(const QString& text) { librarymessage(text.toStdString()); }

// Thrown by a check that was told to stop; compute catches it.
struct Stopped {};

} // namespace

void Computation::reached(double done)
{
  // The share is stored before the check, so the callback sees the new value, and later calls of
  // check inside a step repeat it.
  share = done;
  check();
}

void Computation::check()
{
  // Throwing lets a stop leave from any depth of loops without each step handing back a flag.
  // Without a callback the run cannot be stopped.
  if (keepgoing && !keepgoing(share)) throw Stopped{};
}

int Computation::count(Counter which) const
{
  switch (which) {
  case Counter::reshor: return reshorcount;
  case Counter::maxcliq: return maxcliqcount;
  case Counter::ua: return uacount;
  case Counter::contra: return contracount;
  case Counter::cycles: return cyclescount;
  case Counter::virtua: return virtuacount;
  }
  return 0;
}

void Computation::setcounter(Counter which, int value)
{
  switch (which) {
  case Counter::reshor: reshorcount = value; break;
  case Counter::maxcliq: maxcliqcount = value; break;
  case Counter::ua: uacount = value; break;
  case Counter::contra: contracount = value; break;
  case Counter::cycles: cyclescount = value; break;
  case Counter::virtua: virtuacount = value; break;
  }
}

void Computation::clear()
{
  computed = false;
  for (levelList* l : {&BGA, &BGB, &BGC, &BGE, &BG1, &BGM, &BGI}) l->clear();
  contralist.clear();
  pathmax.clear();
  markerlinklist.clear();
  haslinks = false;
  // superpos_level rebuilds this only when its size differs from BGA, so a closure left from
  // another selection with the same number of samples would be taken as current if it were not
  // cleared.
  reach.clear();
  MMM = 0;
  bghM = 0;
  reshorcount = maxcliqcount = uacount = contracount = cyclescount = virtuacount = 0;
}

bool Computation::compute(const Tmyarray& arr, const Options& options, const KeepGoing& keepgoing)
{
  this->keepgoing = keepgoing;
  share = 0;
  bool done = false;
  try {
    done = run(arr, options);
  } catch (const Stopped&) {
    done = false;
  }
  // The results outlive the run that asked.
  this->keepgoing = {};
  return done;
}

bool Computation::run(const Tmyarray& arr, const Options& options)
{
  const int N = arr.numcolumns;
  ntaxa = N;
  taxonnames = arr.colnames;
  hardrows = options.hardrows;

  // 1. Duplicated names are reported and do not stop the computation.
  for (int c = 2; c <= N; ++c) {
    const QString name = arr.colnames.value(c - 1);
    for (int d = 1; d < c; ++d)
      if (arr.colnames.value(d - 1) == name) {
        tell(QStringLiteral("Taxon ") + onelinetext(name) + QStringLiteral(" duplicated"));
        break;
      }
  }

  // 2, 3.
  reached(0);
  clear();

  auto selected = [&](int section) {
    // Sections past the end of the list count as selected, so an empty list selects them all.
    return section - 1 >= static_cast<int>(options.selected.size()) || options.selected[ix(section - 1)];
  };
  int anyselected = 0;
  for (int s = 1; s <= arr.numgroups1; ++s)
    if (selected(s)) ++anyselected;
  if (anyselected == 0) {
    tell(QStringLiteral("No sections selected"));
    return false;
  }

  // 4. Samples; a missing cell is no evidence of presence.
  seclist.clear();
  int S = 0, section = 0, rowinsection = 0, previousgroup = INT_MIN;
  for (int r = 1; r <= arr.numrows; ++r) {
    const int g = arr.group1nums[ix(r)];
    // Two numberings run side by side: section counts every block of rows, S only the selected
    // ones. With sections 1 and 3 selected the samples carry section numbers 1 and 2, and seclist
    // holds 1 and 3 to lead back to the original blocks.
    if (g != previousgroup) {
      ++section;
      rowinsection = 0;
      previousgroup = g;
      if (selected(section)) {
        ++S;
        seclist.push_back(section);
      }
    }
    ++rowinsection;
    if (!selected(section)) continue;
    levelT p = newlevel(S, rowinsection, r);
    p.levelabel = arr.rownames.value(r - 1);
    p.levetag = g;
    p.orglevel = r - 1;
    // The index in BGA travels with the horizons made from this sample, so that findfadlad can
    // later ask for its place among all the samples.
    p.bgapos = static_cast<int>(BGA.size());
    for (int c = 1; c <= N; ++c) {
      const double x = arr.arr[ix(r)][ix(c)];
      if (x > 0 && !ismissing(x)) includeset16(p.taxa, c);
    }
    BGA.push_back(std::move(p));
  }
  numsections = S;

  // 6. Marker beds; an error in them stops the run.
  setupmarkers(options.markerrows);
  // The links store indexes into BGA, so the list must be complete here and keep its order and
  // length afterwards. Later steps change the taxa of a sample but drop no sample.
  if (hasmarkers && !makemarkerlinklist()) return false;

  // 7. Taxa found in one selected section only.
  if (options.endemic) {
    // Only selected sections count: a taxon found in sections 1 and 2 is removed when just section
    // 1 is selected. Removal comes before origtaxa is copied, so the taxon disappears from the
    // observed set as well.
    for (int t = 1; t <= N; ++t) {
      int first = 0;
      bool several = false, found = false;
      for (const auto& p : BGA)
        if (isin(t, p.taxa)) {
          if (!found) {
            found = true;
            first = p.section;
          } else if (p.section != first) {
            several = true;
            break;
          }
        }
      if (found && !several)
        for (auto& p : BGA) subtractfrom(p.taxa, t);
    }
  }

  // 8, 9.
  for (auto& p : BGA) p.origtaxa = p.taxa;
  // origtaxa has to be copied before this call, which adds inferred presences to taxa. prepareUA
  // needs the observed set to tell seen taxa from inferred ones.
  if (!rangethrough(N)) return false;

  // 10, 11.
  local_maximal_horizons(static_cast<int>(BGA.size()), N);
  reached(0.1);
  residual_maximal_horizons(N);
  setcounter(Counter::reshor, static_cast<int>(BGC.size()));
  if (BGC.size() < 2) {
    tell(QStringLiteral("Only one residual horizon - no stratigraphic information"));
    return false;
  }

  // 12.
  if (haslinks) makematrix_A(N);
  else makematrix_A_fast(N);

  // 13.
  reached(0.4);
  if (options.skipmax) copyBGCtoBGE();
  else maximal_cliques(N);
  if (static_cast<int>(BGE.size()) > maxitems) {
    tell(QStringLiteral("Too many maximal cliques (max 4095)"));
    return false;
  }
  setcounter(Counter::maxcliq, static_cast<int>(BGE.size()));

  // 14, 15.
  reached(0.5);
  setcounter(Counter::contra, makematrix_h(N));
  setcounter(Counter::cycles, connexe(N));

  // 16.
  int threshold = 0;
  if (!parseinteger(options.merge.trimmed().toStdString(), threshold)) {
    tell(QStringLiteral("'%1' is not a valid integer value").arg(options.merge.trimmed()));
    return false;
  }
  reached(0.7);
  // Zero is the lowest usable threshold. With a negative one a clique sharing no taxon with the
  // path would pass the percentage test while having no target to be merged into.
  if (maximumpath(N, std::max(threshold, 0)) != 0) return false;

  // 17.
  reached(0.8);
  continuity(N);
  setcounter(Counter::virtua, insertedge(N));
  residualarcs(N);
  if (static_cast<int>(BGI.size()) > maxitems) {
    tell(QStringLiteral("Too many unitary associations (max 4095)"));
    return false;
  }
  setcounter(Counter::ua, static_cast<int>(BGI.size()));

  // 18.
  reached(0.9);
  correlate();
  reproducibility();
  computeBp(N);
  reducebiozones(N);

  // 19, 20.
  numspecies = N;
  reached(0.95);
  prepareUA(N);
  // Set last, so a run that ends early once the old results are cleared leaves it false.
  computed = true;
  return true;
}

// Marker beds and range-through -----------------------------------------------------------------

bool Computation::samesection(int a, int b) const { return BGA[ix(a)].section == BGA[ix(b)].section; }

void Computation::setupmarkers(const std::vector<QStringList>& rows)
{
  markerlist.clear();
  hasmarkers = false;
  // Only blank rows after the last filled one are dropped. A blank row in between is kept and goes
  // through the checks of makemarkerlinklist like the others.
  int last = -1;
  for (int r = 0; r < static_cast<int>(rows.size()); ++r)
    if (!rows[ix(r)].value(0).isEmpty() || !rows[ix(r)].value(1).isEmpty()) last = r;
  if (last < 0) return;
  hasmarkers = true;
  for (int r = 0; r <= last; ++r) {
    markerT m;
    m.abovesample = rows[ix(r)].value(1);
    m.belowsample = rows[ix(r)].value(0);
    m.markername = rows[ix(r)].value(2);
    markerlist.push_back(m);
  }
}

bool Computation::makemarkerlinklist()
{
  markerlinklist.clear();
  haslinks = hasmarkers;
  if (!hasmarkers) return true;
  const int n = static_cast<int>(BGA.size());
  for (auto& m : markerlist) {
    // After the checks below exactly one of na and nb is 1: the bed is fixed by the sample
    // directly above it or the one directly below it, and the other side follows from the
    // neighbouring row.
    int na = 0, nb = 0, a = -1, b = -1;
    for (int k = 0; k < n; ++k) {
      if (BGA[ix(k)].levelabel == m.abovesample) {
        ++na;
        a = k;
      }
      if (BGA[ix(k)].levelabel == m.belowsample) {
        ++nb;
        b = k;
      }
    }
    QString error;
    if (na == 0 && nb == 0) {
      if (!m.abovesample.isEmpty()) error = QStringLiteral("Marker bed sample ") + m.abovesample + QStringLiteral(" not found");
      else if (!m.belowsample.isEmpty()) error = QStringLiteral("Marker bed sample ") + m.belowsample + QStringLiteral(" not found");
      else error = QStringLiteral("Marker bed above and below sample are blank");
    } else if (na >= 2) {
      error = QStringLiteral("Marker bed sample ") + m.abovesample + QStringLiteral(" not unique");
    } else if (nb >= 2) {
      error = QStringLiteral("Marker bed sample ") + m.belowsample + QStringLiteral(" not unique");
    } else if (na == 1 && nb == 1) {
      error = QStringLiteral("Both below and above sample given for marker bed - exiting");
    }
    if (!error.isEmpty()) {
      tell(error);
      return false;
    }
    if (na == 1) {
      // With the above sample at index 4 the below side is index 5 if that row is in the same
      // section, else 99999 for none. In the other branch a missing above side is -1.
      m.abovelevel = a;
      m.belowlevel = (a + 1 < n && samesection(a + 1, a)) ? a + 1 : 99999;
    } else {
      m.belowlevel = b;
      m.abovelevel = (b > 0 && samesection(b - 1, b)) ? b - 1 : -1;
    }
  }
  // Beds of one name are taken as the same level, so what lies above it in one entry overlies what
  // lies below it in another. Entries with sides 4/5 and 8/9 give the links 4 above 9 and 8 above
  // 5. Entries lacking the side needed give no link.
  for (const auto& p : markerlist)
    for (const auto& q : markerlist)
      if (&p != &q && p.markername == q.markername && p.abovelevel >= 0 && q.belowlevel < 99999)
        markerlinklist.push_back({p.abovelevel, q.belowlevel});
  return true;
}

bool Computation::foundabove(int tax, int level, bool& err)
{
  // Searches for tax at this sample or higher, first up the section and then across the marker
  // links. Once err is set every pending call returns false, so the caller must test err before
  // trusting a negative answer.
  if (err) return false;
  levelT& s = BGA[ix(level)];
  if (s.visited) {
    tell(QStringLiteral("Cycle in section superpositions"));
    err = true;
    return false;
  }
  if (isin(tax, s.taxa)) return true;
  s.visited = true;
  bool found = level > 0 && samesection(level - 1, level) && foundabove(tax, level - 1, err);
  if (!found && haslinks)
    for (const auto& link : markerlinklist)
      if (link.below == level && foundabove(tax, link.above, err)) {
        found = true;
        break;
      }
  // The mark covers only the samples on the current search path. Clearing it on the way back lets
  // another route visit the sample without being taken for a cycle.
  BGA[ix(level)].visited = false;
  return found;
}

bool Computation::foundbelow(int tax, int level, bool& err)
{
  // The mirror image of foundabove: it steps to the next higher index and follows links from their
  // upper to their lower end, with the same use of visited and err.
  if (err) return false;
  levelT& s = BGA[ix(level)];
  if (s.visited) {
    tell(QStringLiteral("Cycle in section superpositions"));
    err = true;
    return false;
  }
  if (isin(tax, s.taxa)) return true;
  s.visited = true;
  const int n = static_cast<int>(BGA.size());
  bool found = level + 1 < n && samesection(level + 1, level) && foundbelow(tax, level + 1, err);
  if (!found && haslinks)
    for (const auto& link : markerlinklist)
      if (link.above == level && foundbelow(tax, link.below, err)) {
        found = true;
        break;
      }
  BGA[ix(level)].visited = false;
  return found;
}

bool Computation::rangethrough(int N)
{
  const int n = static_cast<int>(BGA.size());
  using Bits = std::vector<unsigned long long>;
  const std::size_t words = (ix(n) + 63) / 64;
  std::vector<Bits> reachup;
  if (haslinks) {
    // The searches up and down along the sections and the links come to the closure of those
    // links; a sample that reaches itself through another one lies on a cycle, which no order of
    // the samples can satisfy.
    buildreach();
    // reach[a] holds the samples at or below a; reachup is its transpose and holds for each sample
    // those at or above it. One bit per sample is kept in 64-bit words, so 100 samples take 2
    // words.
    reachup.assign(ix(n), Bits(words, 0));
    for (int a = 0; a < n; ++a)
      for (int b = 0; b < n; ++b)
        if (reach[ix(a)][ix(b) / 64] >> (b % 64) & 1ULL) {
          if (a != b && (reach[ix(b)][ix(a) / 64] >> (a % 64) & 1ULL)) {
            tell(QStringLiteral("Cycle in section superpositions"));
            return false;
          }
          reachup[ix(b)][ix(a) / 64] |= 1ULL << (a % 64);
        }
  }
  for (int t = 1; t <= N; ++t) {
    int start = 0;
    while (start < n) {
      int end = start;
      while (end + 1 < n && samesection(end + 1, start)) ++end;
      // These start values make the filling loop below run zero times when the taxon is unknown in
      // the section.
      int v = 99999, w = -1;
      if (!haslinks) {
        // Within a section alone the searches reduce to the highest and lowest occurrence.
        for (int k = start; k <= end; ++k)
          if (isin(t, BGA[ix(k)].taxa)) {
            v = std::min(v, k);
            w = k;
          }
      } else {
        // Known at or above sample k: some sample holding t from which k is reached; at or below:
        // some sample holding t reached from k.
        Bits have(words, 0);
        for (int k = 0; k < n; ++k)
          if (isin(t, BGA[ix(k)].taxa)) have[ix(k) / 64] |= 1ULL << (k % 64);
        auto meets = [&](const Bits& r) {
          for (std::size_t w2 = 0; w2 < words; ++w2)
            if (r[w2] & have[w2]) return true;
          return false;
        };
        for (int k = start; k <= end; ++k) {
          // v becomes the highest sample with the taxon known at or above it and w the lowest with
          // it known at or below it. The evidence may come from another section through a link, so
          // a section can be filled between v and w even where the taxon was never found in it.
          if (v == 99999 && meets(reachup[ix(k)])) v = k;
          if (meets(reach[ix(k)])) w = k;
        }
      }
      // A taxon found at samples 4 and 6 of a section is added to sample 5.
      for (int k = v; k <= w; ++k) includeset16(BGA[ix(k)].taxa, t);
      start = end + 1;
    }
  }
  return true;
}

// Horizons and the taxon superposition matrix ---------------------------------------------------

void Computation::local_maximal_horizons(int M, int /*N*/)
{
  // Keeps the samples whose taxa are not all contained in another sample of the same section.
  // Samples already dropped are skipped as containers, so of several equal samples the last one
  // survives instead of all removing each other. An empty sample survives only if its section has
  // nothing but empty ones.
  BGB.clear();
  for (int p = 0; p < M; ++p) {
    check();
    auto& sp = BGA[ix(p)];
    sp.notmax = false;
    for (int q = 0; q < M; ++q) {
      if (q == p || BGA[ix(q)].section != sp.section || BGA[ix(q)].notmax) continue;
      if (setsetin(sp.taxa, BGA[ix(q)].taxa)) {
        sp.notmax = true;
        break;
      }
    }
    if (sp.notmax) continue;
    levelT h = newlevel(sp.section, sp.level, sp.gridrow);
    h.taxa = sp.taxa;
    h.levelabel = sp.levelabel;
    h.orglevel = sp.orglevel;
    h.bgapos = p;
    BGB.push_back(std::move(h));
  }
}

void Computation::residual_maximal_horizons(int /*N*/)
{
  // The same test over the whole selection, so a horizon contained in one from another section
  // goes too. BGB is kept beside the result because the superposition matrices need the horizons
  // of every section.
  BGC.clear();
  const int n = static_cast<int>(BGB.size());
  for (int p = 0; p < n; ++p) {
    check();
    auto& hp = BGB[ix(p)];
    hp.notmax = false;
    for (int q = 0; q < n; ++q) {
      if (q == p || BGB[ix(q)].notmax) continue;
      if (setsetin(hp.taxa, BGB[ix(q)].taxa)) {
        hp.notmax = true;
        break;
      }
    }
    if (hp.notmax) continue;
    levelT h = newlevel(hp.section, hp.level, hp.gridrow);
    h.taxa = hp.taxa;
    h.levelabel = hp.levelabel;
    h.bgapos = hp.bgapos;
    BGC.push_back(std::move(h));
  }
}

void Computation::hardsuperpositions(const std::vector<QStringList>& rows, int N)
{
  // The forced pairs are written before any evidence is counted, and both matrix builders skip a
  // pair with hardsuper in either direction, so observations cannot overrule them. A name matching
  // no taxon maps to index 0, which the loops over taxa 1..N do not read.
  hardsupertaxlist.clear();
  int last = -1;
  for (int r = 0; r < static_cast<int>(rows.size()); ++r)
    if (!rows[ix(r)].value(0).isEmpty() && !rows[ix(r)].value(1).isEmpty()) last = r;
  for (int r = 0; r <= last; ++r) hardsupertaxlist.push_back({rows[ix(r)].value(0), rows[ix(r)].value(1)});
  BGD = newimatrix(N, N);
  revers.assign(ix(N) + 1, std::vector<char>(ix(N) + 1, 0));
  auto taxon = [&](const QString& name) {
    for (int t = 1; t <= N; ++t)
      if (taxonnames.value(t - 1) == name) return t;
    return 0;
  };
  for (const auto& h : hardsupertaxlist) BGD[ix(taxon(h.belowtaxon))][ix(taxon(h.abovetaxon))] = hardsuper;
}

namespace {

// BGDOrig keeps the counts; pairs found in both orders become virtual co-occurrences.
void virtualcooccurrences(TarrayII& BGD, TarrayII& BGDOrig, const std::vector<std::vector<char>>& revers, int N)
{
  // The copy must come first, since the loop overwrites counts. If i lies below j in 3 places and
  // above it in 1, both entries of BGD become -1 while BGDOrig keeps 3 and 1, which insertedge
  // needs later.
  BGDOrig = BGD;
  for (int i = 1; i <= N; ++i)
    for (int j = 1; j <= N; ++j)
      if (BGD[ix(i)][ix(j)] > 0 && revers[ix(i)][ix(j)]) BGD[ix(i)][ix(j)] = -1;
}

} // namespace

void Computation::makematrix_A_fast(int N)
{
  reached(0.2);
  hardsuperpositions(hardrows, N);
  const int S = numsections;
  // First and last position in BGB of the horizons of each section holding each taxon.
  TarrayII first(ix(S) + 1, TarrayI(ix(N) + 1, -1)), last(ix(S) + 1, TarrayI(ix(N) + 1, -1));
  // BGB runs section by section from the top down, so the first index met is the highest
  // occurrence in the section and the last one the lowest; -1 means the taxon is not there.
  for (int k = 0; k < static_cast<int>(BGB.size()); ++k) {
    const auto& h = BGB[ix(k)];
    eachmember(h.taxa, [&](int t) {
      if (t > N) return;
      auto& f = first[ix(h.section)][ix(t)];
      if (f < 0) f = k;
      last[ix(h.section)][ix(t)] = k;
    });
  }
  for (int i = 1; i <= N; ++i)
    for (int j = 1; j <= N; ++j) {
      if (j == 1) check();
      if (BGD[ix(i)][ix(j)] == hardsuper || BGD[ix(j)][ix(i)] == hardsuper) continue;
      int& d = BGD[ix(i)][ix(j)];
      d = 0;
      revers[ix(i)][ix(j)] = 0;
      // One section with overlapping ranges settles the pair as co-occurring, whatever order other
      // sections show, so the loop ends as soon as d is -1.
      for (int s = 1; s <= S && d >= 0; ++s) {
        const int imin = first[ix(s)][ix(i)], jmin = first[ix(s)][ix(j)];
        if (imin < 0 || jmin < 0) continue;
        const int imax = last[ix(s)][ix(i)], jmax = last[ix(s)][ix(j)];
        // Positions 2..3 for i and 5..6 for j do not overlap, and i is the higher one, so
        // revers[i][j] is set. When the loops reach the pair as (j, i), the same section adds 1 to
        // BGD[j][i].
        if (!(jmax < imin || imax < jmin)) d = -1;
        else if (imin < jmin && imax < jmax) revers[ix(i)][ix(j)] = 1;
        else ++d;
      }
    }
  virtualcooccurrences(BGD, BGDOrig, revers, N);
}

void Computation::findfadlad(int taxon, int section, int& fad, int& lad) const
{
  // fad ends as the largest index, the lowest occurrence, and lad as the smallest, the highest
  // one. If the section lacks the taxon they stay at -1 and 99999, which makematrix_A tests for.
  // Indexes are those of BGA because reach is built on them.
  fad = -1;
  lad = 99999;
  for (const auto& h : BGB)
    if (h.section == section && isin(taxon, h.taxa)) {
      fad = std::max(fad, h.bgapos);
      lad = std::min(lad, h.bgapos);
    }
}

void Computation::buildreach()
{
  // Following the links without marks could go round a cycle for ever; a closure cannot.
  const int n = static_cast<int>(BGA.size());
  const std::size_t words = (ix(n) + 63) / 64;
  reach.assign(ix(n), std::vector<unsigned long long>(words, 0));
  std::vector<std::vector<int>> next(ix(n));
  // An arc leads from each sample to the next lower one of its section, and a link from the sample
  // above the bed to the one below. The search from a then collects all samples at or below a,
  // with a itself included.
  for (int a = 0; a + 1 < n; ++a)
    if (samesection(a, a + 1)) next[ix(a)].push_back(a + 1);
  if (haslinks)
    for (const auto& l : markerlinklist) next[ix(l.above)].push_back(l.below);
  std::vector<int> stack;
  for (int a = 0; a < n; ++a) {
    auto& r = reach[ix(a)];
    stack.assign(1, a);
    r[ix(a) / 64] |= 1ULL << (a % 64);
    while (!stack.empty()) {
      const int u = stack.back();
      stack.pop_back();
      for (int w : next[ix(u)])
        if (!(r[ix(w) / 64] >> (w % 64) & 1ULL)) {
          r[ix(w) / 64] |= 1ULL << (w % 64);
          stack.push_back(w);
        }
    }
  }
}

bool Computation::superpos_level(int alevel, int blevel) const
{
  if (alevel == blevel) return true;
  // The closure is built on first use behind a const interface, so this call can change the object
  // and must not run on two threads at once.
  if (reach.size() != BGA.size()) const_cast<Computation*>(this)->buildreach();
  return reach[ix(alevel)][ix(blevel) / 64] >> (blevel % 64) & 1ULL;
}

void Computation::makematrix_A(int N)
{
  reached(0.2);
  hardsuperpositions(hardrows, N);
  buildreach();
  const int S = numsections;
  TarrayII fad(ix(N) + 1, TarrayI(ix(S) + 1, -1)), lad(ix(N) + 1, TarrayI(ix(S) + 1, 99999));
  for (int t = 1; t <= N; ++t)
    for (int s = 1; s <= S; ++s) findfadlad(t, s, fad[ix(t)][ix(s)], lad[ix(t)][ix(s)]);
  for (int i = 1; i <= N; ++i) {
    check();
    for (int j = 1; j <= N; ++j) {
      if (BGD[ix(i)][ix(j)] == hardsuper || BGD[ix(j)][ix(i)] == hardsuper) continue;
      int& d = BGD[ix(i)][ix(j)];
      d = 0;
      revers[ix(i)][ix(j)] = 0;
      // Unlike the fast version, every section with i is compared with every section with j,
      // because marker links can order samples of different sections. The count in BGD is
      // therefore one of section pairs.
      for (int k = 1; k <= S && d >= 0; ++k) {
        const int fadI = fad[ix(i)][ix(k)], ladI = lad[ix(i)][ix(k)];
        if (fadI < 0 || ladI >= 99999) continue;
        for (int l = 1; l <= S && d >= 0; ++l) {
          const int fadJ = fad[ix(j)][ix(l)], ladJ = lad[ix(j)][ix(l)];
          if (fadJ < 0 || ladJ >= 99999) continue;
          if (k == l) {
            // Within one section the indexes decide: ranges that meet give co-occurrence,
            // otherwise the taxon with the larger indexes lies below. Between sections the order
            // counts only if it holds for the whole ranges: the lowest find of one must overlie
            // the highest find of the other. Where no link settles that, the pair of sections says
            // nothing.
            if (ladI <= fadJ && fadI >= ladJ) d = -1;
            else if (ladI >= ladJ || fadI >= fadJ) ++d;
            else revers[ix(i)][ix(j)] = 1;
          } else if (superpos_level(fadJ, ladI)) {
            ++d;
          } else if (superpos_level(fadI, ladJ)) {
            revers[ix(i)][ix(j)] = 1;
          }
        }
      }
    }
  }
  virtualcooccurrences(BGD, BGDOrig, revers, N);
}

// Cliques ---------------------------------------------------------------------------------------

void Computation::maximal_cliques(int N)
{
  BGE.clear();
  setcardinality(BGC, N);
  // cooc[t]: the taxa that co-occur with t.
  std::vector<setofbyte16> cooc(ix(N) + 1);
  for (int t = 1; t <= N; ++t)
    for (int m = 1; m <= N; ++m)
      if (BGD[ix(t)][ix(m)] == -1) includeset16(cooc[ix(t)], m);
  // The horizons are taken from the richest to the poorest, the first of equals first, and marked
  // as done by a cardinality of -1. This sets the order of BGE, and with it the clique numbers
  // that decide ties in later steps.
  for (std::size_t rep = 0; rep < BGC.size(); ++rep) {
    std::size_t best = 0;
    for (std::size_t k = 1; k < BGC.size(); ++k)
      if (BGC[k].cardinality > BGC[best].cardinality) best = k;
    auto& h = BGC[best];
    setofbyte16 C = h.taxa;
    // Taxa are tried by rising number, and each must co-occur with everything already in C,
    // including those just added. Of two candidates that exclude each other the lower number wins,
    // so each horizon grows into one clique, not into all possible ones.
    for (int t = 1; t <= N; ++t)
      if (!isin(t, C) && setsetin(C, cooc[ix(t)])) includeset16(C, t);
    levelT q = newlevel(h.section, h.level, 0);
    q.taxa = C;
    // The asterisk marks a clique that holds more taxa than the horizon it came from.
    q.levelabel = h.levelabel + (equalset(C, h.taxa) ? QString() : QStringLiteral("*"));
    BGE.push_back(std::move(q));
    check();
    h.cardinality = -1;
  }
  compactlist2(BGE);
}

void Computation::copyBGCtoBGE()
{
  // Stands in for maximal_cliques when that step is skipped: the residual horizons serve as the
  // cliques as they are, without added taxa.
  BGE.clear();
  for (const auto& h : BGC) {
    levelT q = newlevel(h.section, h.level, 0);
    q.taxa = h.taxa;
    q.levelabel = h.levelabel;
    BGE.push_back(std::move(q));
  }
}

void Computation::compactlist2(levelList& list)
{
  // Different horizons can grow into the same clique, and one clique can contain another. The
  // marks are set first and the entries erased afterwards, so positions stay valid during the
  // comparison, and the last of equal sets remains.
  const std::size_t n = list.size();
  for (std::size_t p = 0; p < n; ++p) {
    list[p].notmax = false;
    for (std::size_t q = 0; q < n; ++q)
      if (q != p && !list[q].notmax && setsetin(list[p].taxa, list[q].taxa)) {
        list[p].notmax = true;
        break;
      }
  }
  std::erase_if(list, [](const levelT& p) { return p.notmax; });
}

// a sums the evidence for clique i below clique j, b that for the reverse, each ordered pair of
// taxa giving its count plus one: counts of 3 and 1 make 4 + 2 = 6. A forced pair replaces the
// whole sum of its side. The taxlist of both cliques must be filled, which makematrix_h does and
// connexe undoes at its end.
void Computation::cliqueweights(int i, int j, long long& a, long long& b, bool& hard) const
{
  a = b = 0;
  bool hard1 = false, hard2 = false;
  for (int x : BGE[ix(i - 1)].taxlist)
    for (int y : BGE[ix(j - 1)].taxlist) {
      const int xy = BGD[ix(x)][ix(y)], yx = BGD[ix(y)][ix(x)];
      if (xy >= 1) {
        if (xy == hardsuper) hard1 = true;
        else a += xy + 1LL;
      } else if (yx >= 1) {
        if (yx == hardsuper) hard2 = true;
        else b += yx + 1LL;
      }
    }
  hard = hard1 || hard2;
  if (hard1) a = hardsuper;
  if (hard2) b = hardsuper;
}

int Computation::makematrix_h(int N)
{
  const int M = static_cast<int>(BGE.size());
  BGF = newimatrix(M, M);
  contralist.clear();
  for (auto& q : BGE) {
    q.taxlist.clear();
    for (int t = 1; t <= N; ++t)
      if (isin(t, q.taxa)) q.taxlist.push_back(t);
  }
  // Each contradiction is met twice, as (i, j) and as (j, i), so the count is halved on return and
  // only the case i > j is recorded.
  int count = 0;
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= M; ++j) {
      if (j == 1) check();
      long long a = 0, b = 0;
      bool hard = false;
      cliqueweights(i, j, a, b, hard);
      int ca = 0, cb = 0;
      if (a > 0 && b > 0) {
        ++count;
        if (i > j) {
          contraT c;
          c.levelabel1 = BGE[ix(i - 1)].levelabel.toStdString();
          c.levelabel2 = BGE[ix(j - 1)].levelabel.toStdString();
          c.cliq1 = i;
          c.cliq2 = j;
          for (int x : BGE[ix(i - 1)].taxlist)
            for (int y : BGE[ix(j - 1)].taxlist) {
              const int xy = BGD[ix(x)][ix(y)], yx = BGD[ix(y)][ix(x)];
              if (xy >= 1) {
                ++ca;
                c.arcs.push_back({x, y, xy});
              } else if (yx >= 1) {
                ++cb;
                // The negative sign marks a pair that speaks for clique j below clique i.
                c.arcs.push_back({x, y, -yx});
              }
            }
          c.ibelowj = ca;
          c.jbelowi = cb;
          contralist.push_back(std::move(c));
        }
      }
      // Contradicted arcs are capped one below 2147483646, the value for evidence in one direction
      // only, so the two kinds stay distinct. Sums of 6 and 2 give 6 at [i][j] and -6 at [j][i],
      // and equal sums give 0, no arc.
      constexpr long long cap = 2147483645;
      int& f = BGF[ix(i)][ix(j)];
      if (a == b) f = 0;
      else if (a == hardsuper) f = hardsuper;
      else if (b == hardsuper) f = -hardsuper;
      else if (a >= 1 && b == 0) f = 2147483646;
      else if (a == 0 && b >= 1) f = -2147483646;
      else if (b < a) f = static_cast<int>(std::min(a, cap));
      else f = -static_cast<int>(std::min(b, cap));
    }
  return count / 2;
}

// Cycles ----------------------------------------------------------------------------------------

int Computation::connexe(int N)
{
  (void)N;
  const int M = static_cast<int>(BGE.size());
  MMM = M;
  // The arcs are cut in BGG alone; BGF keeps the order of the cliques as it was found.
  BGG = BGF;
  // The balance of each arc: 0 without counter-evidence, near 1 when evenly contradicted, -1 for
  // a hard superposition, so that hard arcs go last.
  std::vector<std::vector<double>> R(ix(M) + 1, std::vector<double>(ix(M) + 1, 0.0));
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= M; ++j) {
      if (j == 1) check();
      if (BGG[ix(i)][ix(j)] == 0) continue;
      long long a = 0, b = 0;
      bool hard = false;
      cliqueweights(i, j, a, b, hard);
      if (hard) R[ix(i)][ix(j)] = -1.0;
      else if (std::max(a, b) > 0) R[ix(i)][ix(j)] = static_cast<double>(std::min(a, b)) / static_cast<double>(std::max(a, b));
    }
  std::vector<setofbyte16> above, below;
  arcrows(BGG, M, above, below);
  setofbyte16 incycles{};
  for (int pass = 1;; ++pass) {
    int removals = 0;
    for (int v = 1; v <= M; ++v) {
      check();
      setofbyte16 C;
      // Cliques both below and above v, directly or through others, form its cycle group. v itself
      // is in both closures, so a group of one means no cycle.
      intersect(C, closure(v, below), closure(v, above));
      if (countset(C) < 2) continue;
      addtoset(incycles, C);
      ++removals;
      // Starting under -1 lets a forced arc be cut when a group has nothing else left. Balances of
      // 6 against 5 (0.83) go before 6 against 2 (0.33), and of equals the first one met is taken.
      double best = -2.0;
      int bp = 0, bq = 0;
      eachmember(C, [&](int p) {
        eachmember(C, [&](int q) {
          if (BGG[ix(p)][ix(q)] != 0 && R[ix(p)][ix(q)] > best) {
            best = R[ix(p)][ix(q)];
            bp = p;
            bq = q;
          }
        });
      });
      if (bp == 0) continue;
      // Both directions and both row sets are cleared together, as the closures for the next
      // vertices read the rows and the search for the weakest arc reads BGG.
      BGG[ix(bp)][ix(bq)] = 0;
      BGG[ix(bq)][ix(bp)] = 0;
      for (auto [p, q] : {std::pair{bp, bq}, std::pair{bq, bp}}) {
        subtractfrom(above[ix(p)], q);
        subtractfrom(below[ix(p)], q);
      }
    }
    // One cut may leave a group still cyclic, so passes repeat until no vertex is in a cycle. Each
    // cut removes an arc for good, which ends the loop.
    if (removals == 0) break;
  }
  for (auto& q : BGE) q.taxlist.clear();
  // The result counts the cliques that were in a cycle at some time, not the cycles or the cut
  // arcs.
  return countset(incycles);
}

// Longest path ----------------------------------------------------------------------------------

int Computation::vertex_wo_incoming(TarrayII& adjacency, int M)
{
  // A negative entry in row v names something below v. The first vertex without one is returned,
  // or 0 if there is none.
  for (int v = 1; v <= M; ++v) {
    bool negative = false;
    for (int w = 1; w <= M && !negative; ++w) negative = adjacency[ix(v)][ix(w)] < 0;
    if (!negative) return v;
  }
  return 0;
}

TarrayI Computation::topologicalorder(const TarrayII& adjacency, int M)
{
  // vertex_wo_incoming over a shrinking copy, with the negative entries of each row counted.
  TarrayI ordering = newivector(M);
  std::vector<int> negatives(ix(M) + 1, 0);
  std::vector<char> removed(ix(M) + 1, 0);
  for (int v = 1; v <= M; ++v)
    for (int w = 1; w <= M; ++w)
      if (adjacency[ix(v)][ix(w)] < 0) ++negatives[ix(v)];
  // Takes the lowest-numbered vertex with nothing left below it, then lowers the counts of those
  // that lay above it. The order therefore runs from the bottom up and is the same on each run.
  for (int k = 1; k <= M; ++k) {
    int v = 0;
    for (int u = 1; u <= M && v == 0; ++u)
      if (!removed[ix(u)] && negatives[ix(u)] == 0) v = u;
    ordering[ix(k)] = v;
    if (v == 0) continue;   // only on a graph that still holds a cycle
    removed[ix(v)] = 1;
    for (int u = 1; u <= M; ++u)
      if (adjacency[ix(u)][ix(v)] < 0) --negatives[ix(u)];
  }
  return ordering;
}

void Computation::setlengths(int s, int M, const TarrayII& adjacency, const TarrayI& ordering, TarrayI& lengths)
{
  lengths.assign(ix(M) + 1, -1);
  lengths[ix(s)] = 0;
  int k = 1;
  while (k <= M && ordering[ix(k)] != s) ++k;
  // Vertices before s in the order cannot lie above it. Going on in that order means the lengths
  // of all lower neighbours are final when a vertex is reached; -1 stays for those that s does not
  // lead to.
  for (++k; k <= M; ++k) {
    const int v = ordering[ix(k)];
    if (v == 0) continue;
    int best = -1;
    for (int u = 1; u <= M; ++u)
      if (adjacency[ix(u)][ix(v)] > 0 && lengths[ix(u)] >= 0) best = std::max(best, lengths[ix(u)]);
    if (best >= 0) lengths[ix(v)] = best + 1;
  }
}

namespace {

// setlengths over lists of arc tails, for the run over every start.
void fastlengths(int s, int M, const std::vector<std::vector<int>>& tails, const TarrayI& ordering, const TarrayI& place,
                 TarrayI& lengths)
{
  lengths.assign(ix(M) + 1, -1);
  lengths[ix(s)] = 0;
  // A start without a place in the order lies on or above a cycle and leads nowhere here.
  if (place[ix(s)] == 0) return;
  for (int k = place[ix(s)] + 1; k <= M; ++k) {
    const int v = ordering[ix(k)];
    if (v == 0) continue;
    int best = -1;
    for (int u : tails[ix(v)])
      if (lengths[ix(u)] > best) best = lengths[ix(u)];
    if (best >= 0) lengths[ix(v)] = best + 1;
  }
}

} // namespace

std::vector<int> Computation::longestpath(const TarrayII& adjacency, int M)
{
  const TarrayI ordering = topologicalorder(adjacency, M);
  TarrayI place = newivector(M);
  for (int k = 1; k <= M; ++k)
    if (ordering[ix(k)] > 0) place[ix(ordering[ix(k)])] = k;
  std::vector<std::vector<int>> tails(ix(M) + 1);
  for (int u = 1; u <= M; ++u)
    for (int v = 1; v <= M; ++v)
      if (adjacency[ix(u)][ix(v)] > 0) tails[ix(v)].push_back(u);
  int bestlength = 0, start = 0, end = 0;
  TarrayI lengths;
  // The comparisons are strict, so among equally long paths the lowest start and then the lowest
  // end are kept. A graph without arcs leaves start at 0 and gives an empty path, never a path of
  // one vertex.
  for (int s = 1; s <= M; ++s) {
    fastlengths(s, M, tails, ordering, place, lengths);
    int e = 0;
    for (int v = 1; v <= M; ++v)
      if (lengths[ix(v)] >= 1 && (e == 0 || lengths[ix(v)] > lengths[ix(e)])) e = v;
    if (e != 0 && lengths[ix(e)] > bestlength) {
      bestlength = lengths[ix(e)];
      start = s;
      end = e;
    }
  }
  std::vector<int> path;
  if (start == 0) return path;
  fastlengths(start, M, tails, ordering, place, lengths);
  int current = end;
  path.push_back(current);
  // Walks down from the end, each time to a lower neighbour whose length is exactly one less, the
  // highest number if several fit. The list is built top first and reversed, so callers get the
  // bottom vertex first.
  while (current != start) {
    int w = 0;
    for (int u = M; u >= 1 && w == 0; --u)
      if (adjacency[ix(current)][ix(u)] < 0 && lengths[ix(u)] == lengths[ix(current)] - 1) w = u;
    if (w == 0) break;
    current = w;
    path.push_back(current);
  }
  std::reverse(path.begin(), path.end());
  return path;
}

void Computation::findpredecessors(int vertex, setofbyte16& pred, int M, const TarrayII& adjacency)
{
  // The membership test ends the recursion on cycles and on vertices reached twice. pred has to be
  // passed in empty, or whatever it holds is not followed again.
  if (isin(vertex, pred)) return;
  includeset16(pred, vertex);
  for (int w = 1; w <= M; ++w)
    if (adjacency[ix(vertex)][ix(w)] < 0) findpredecessors(w, pred, M, adjacency);
}

void Computation::findsuccessors(int vertex, setofbyte16& succ, int M, const TarrayII& adjacency)
{
  if (isin(vertex, succ)) return;
  includeset16(succ, vertex);
  for (int w = 1; w <= M; ++w)
    if (adjacency[ix(vertex)][ix(w)] > 0) findsuccessors(w, succ, M, adjacency);
}

void Computation::findpredecessors_rev(int vertex, setofbyte16& pred, int M, const TarrayII& adjacency)
{
  // Finds the same vertices from the other end of the arcs, by positive entries in the column
  // instead of negative ones in the row, so it does not need the negative entries to be present.
  if (isin(vertex, pred)) return;
  includeset16(pred, vertex);
  for (int w = 1; w <= M; ++w)
    if (adjacency[ix(w)][ix(vertex)] > 0) findpredecessors_rev(w, pred, M, adjacency);
}

int Computation::maximumpath(int N, int threshold)
{
  const int M = static_cast<int>(BGE.size());
  pathmax = longestpath(BGG, M);
  // Here 0 means success: run stops on any other value.
  if (pathmax.empty()) {
    tell(QStringLiteral("No superpositions between cliques - no stratigraphic information"));
    return 1;
  }
  const int len = static_cast<int>(pathmax.size());
  // Row k of BGH collects the taxa at path position k, 1 at the bottom. Merged cliques are added
  // to these rows below, while the choice of a target compares the unchanged sets in BGE, so
  // earlier merges do not affect later ones.
  BGH = newimatrix(len, N);
  std::vector<int> position(ix(M) + 1, 0);   // path position of each clique, 0 off the path
  for (int k = 1; k <= len; ++k) {
    const int c = pathmax[ix(k - 1)];
    position[ix(c)] = k;
    for (int t = 1; t <= N; ++t)
      if (isin(t, BGE[ix(c - 1)].taxa)) BGH[ix(k)][ix(t)] = 1;
  }
  std::vector<setofbyte16> above, below;
  arcrows(BGG, M, above, below);
  bool unconnected = false;
  for (int v = 1; v <= M; ++v) {
    check();
    if (position[ix(v)] != 0) continue;
    levelT& cv = BGE[ix(v - 1)];
    const setofbyte16 pred = closure(v, below), succ = closure(v, above);
    bool predonpath = false, succonpath = false;
    for (int c : pathmax) {
      predonpath = predonpath || isin(c, pred);
      succonpath = succonpath || isin(c, succ);
    }
    // Marks a clique with no path clique below it or none above it, a dead end, or an island if
    // both are lacking.
    cv.cherry = !predonpath || !succonpath;
    std::vector<int> parallel;
    // Only path cliques without an order relative to v may take it in; merging with one above or
    // below it would contradict an arc.
    for (int c = 1; c <= M; ++c)
      if (position[ix(c)] != 0 && !isin(c, pred) && !isin(c, succ)) parallel.push_back(c);
    int target = 0, shared = 0, unionsize = 1;
    for (int p : parallel) {
      setofbyte16 both;
      intersect(both, BGE[ix(p - 1)].taxa, cv.taxa);
      const int n = countset(both);
      if (n > shared) {
        shared = n;
        target = p;
      }
    }
    if (target != 0) {
      setofbyte16 either;
      addsets(either, BGE[ix(target - 1)].taxa, cv.taxa);
      unionsize = countset(either);
    }
    // Cliques of 8 and 7 taxa that share 3 have 12 together, which is 25 percent: enough for a
    // threshold of 20 but not of 25. The start value 1 of unionsize keeps the division valid when
    // nothing is shared, and 0 percent never passes.
    bool merged = static_cast<double>(threshold) < shared * 100.0 / unionsize;
    if (!merged) {
      target = 0;
      // Second chance, whatever the likeness: if the path clique below position k is under v and
      // the one above it is over v, then position k is where v belongs.
      for (int k = 2; k <= len - 1; ++k)
        if (isin(pathmax[ix(k - 2)], pred) && isin(pathmax[ix(k)], succ)) target = pathmax[ix(k - 1)];
      merged = target != 0;
    }
    if (merged) {
      const int k = position[ix(target)];
      for (int t = 1; t <= N; ++t)
        if (isin(t, cv.taxa)) BGH[ix(k)][ix(t)] = 1;
      continue;
    }
    unconnected = true;
    cv.notmerged = true;
    if (!cv.cherry) {
      cv.ua1 = 99999;
      cv.ua2 = 0;
      // Unmerged but bounded on both sides, v may belong anywhere among the positions it has no
      // order with, so its range runs from the lowest to the highest of them.
      for (int p : parallel) {
        cv.ua1 = std::min(cv.ua1, position[ix(p)]);
        cv.ua2 = std::max(cv.ua2, position[ix(p)]);
      }
    } else if (predonpath) {
      // With support only from below, the range begins just over the highest path clique under v
      // and stays open to the top: on a path of 6 with that clique at 3 it is 4..6.
      cv.ua2 = len;
      cv.ua1 = 1;
      for (int k = len - 1; k >= 1; --k)
        if (isin(pathmax[ix(k - 1)], pred)) {
          cv.ua1 = k + 1;
          break;
        }
    } else {
      // The reverse case: a lowest path clique over v at position 3 gives 1..2. An island matches
      // nothing and keeps the full path.
      cv.ua1 = 1;
      cv.ua2 = len;
      for (int k = 2; k <= len; ++k)
        if (isin(pathmax[ix(k - 1)], succ)) {
          cv.ua2 = k - 1;
          break;
        }
    }
  }
  if (unconnected) tell(QStringLiteral("Some cliques left unconnected - compositing of sections recommended"));
  bghM = len;
  return 0;
}

// Unitary associations --------------------------------------------------------------------------

void Computation::compactlist(levelList& list)
{
  const std::size_t n = list.size();
  for (std::size_t p = 0; p < n; ++p) {
    check();
    list[p].notmax = false;
    for (std::size_t q = 0; q < n; ++q)
      if (q != p && !list[q].notmax && setsetin(list[p].taxa, list[q].taxa)) {
        list[p].notmax = true;
        break;
      }
  }
  levelList kept;
  int i = 1;
  for (auto& p : list) {
    if (p.notmax) {
      // The ranges of the unmerged cliques follow the positions.
      for (auto& c : BGE) {
        // i is the position the dropped entry would have had among those kept so far. If the entry
        // at 4 goes, a range 3..5 becomes 3..4, because only its upper end lies at or past the
        // gap.
        if (c.ua1 > i) --c.ua1;
        if (c.ua2 >= i) --c.ua2;
      }
      continue;
    }
    kept.push_back(std::move(p));
    ++i;
  }
  list = std::move(kept);
}

void Computation::continuity(int N)
{
  BG1.clear();
  for (int k = 1; k <= bghM; ++k) {
    levelT p = newlevel(0, k, 0);
    for (int t = 1; t <= N; ++t)
      if (BGH[ix(k)][ix(t)] == 1) includeset16(p.taxa, t);
    BG1.push_back(std::move(p));
  }
  // Taxa are made continuous along the path: present at positions 2 and 5, a taxon is added to 3
  // and 4. insertedge depends on this, since it describes each taxon by its first and last
  // position only.
  for (int t = 1; t <= N; ++t) {
    int first = 0, last = 0;
    for (int k = 1; k <= bghM; ++k)
      if (BGH[ix(k)][ix(t)] == 1) {
        if (first == 0) first = k;
        last = k;
      }
    for (int k = first; first > 0 && k <= last; ++k) includeset16(BG1[ix(k - 1)].taxa, t);
  }
  compactlist(BG1);
}

int Computation::insertedge(int N)
{
  BGM.clear();
  // BGM begins as a copy and takes all the changes, while every decision reads BG1. The outcome
  // for one pair thus does not depend on the pairs treated before it.
  for (const auto& p : BG1) {
    levelT q = newlevel(0, p.level, 0);
    q.taxa = p.taxa;
    BGM.push_back(std::move(q));
  }
  const int n = static_cast<int>(BG1.size());
  TarrayI firstpos(ix(N) + 1, 99999), lastpos(ix(N) + 1, 0);
  for (int k = 1; k <= n; ++k)
    eachmember(BG1[ix(k - 1)].taxa, [&](int t) {
      if (t > N) return;
      firstpos[ix(t)] = std::min(firstpos[ix(t)], k);
      lastpos[ix(t)] = k;
    });
  auto taxa1 = [&](int k) -> const setofbyte16& { return BG1[ix(k - 1)].taxa; };
  auto addto = [&](int t, int from, int to) {
    for (int k = from; k <= to; ++k) includeset16(BGM[ix(k - 1)].taxa, t);
  };
  int count = 0;
  for (int i = 1; i <= N; ++i)
    for (int j = 1; j <= N; ++j) {
      if (j == 1) check();
      if (BGDOrig[ix(j)][ix(i)] <= 0) continue;
      // j was seen below i somewhere, yet the whole range of i ends under the start of j. Such a
      // pair is counted, and the ranges are stretched until they meet.
      const int hi = lastpos[ix(i)], lo = firstpos[ix(j)];
      if (!(0 < hi && hi < lo && lo < 99999)) continue;
      ++count;
      setofbyte16 up{}, down{}, tmp{};
      for (int k = hi + 1; k <= lo; ++k) addtoset(up, taxa1(k));
      subtractsets(tmp, up, taxa1(hi));
      up = tmp;
      for (int k = hi; k <= lo - 1; ++k) addtoset(down, taxa1(k));
      subtractsets(tmp, down, taxa1(lo));
      down = tmp;
      // ci counts the observed superpositions of taxa over i that would be lost by stretching i
      // upwards, cj those of taxa under j that would be lost by stretching j downwards. The
      // cheaper stretch is taken.
      int ci = 0, cj = 0;
      eachmember(up, [&](int t) {
        if (t <= N && BGDOrig[ix(i)][ix(t)] > 0) ++ci;
      });
      eachmember(down, [&](int t) {
        if (t <= N && BGDOrig[ix(t)][ix(j)] > 0) ++cj;
      });
      if (cj < ci) {
        addto(j, hi, lo - 1);
      } else if (ci < cj) {
        addto(i, hi + 1, lo);
      } else if (lo == hi + 1) {
        // Equal cost between neighbours: each taxon is added to the position of the other, so
        // neither is favoured.
        addto(j, hi, hi);
        addto(i, lo, lo);
      } else {
        // Equal cost over a gap: the two meet halfway. With hi = 3 and lo = 8, mid is 5, so i
        // gains 4..5, j gains 5..7, and they share position 5.
        const int mid = (lo - hi) / 2 + hi;
        addto(i, hi + 1, mid);
        addto(j, mid, lo - 1);
      }
    }
  compactlist(BGM);
  return count;
}

void Computation::residualarcs(int N)
{
  BGI.clear();
  const int n = static_cast<int>(BGM.size());
  for (int i = 1; i <= n; ++i) {
    check();
    const levelT& cur = BGM[ix(i - 1)];
    levelT lower = newlevel(0, cur.level, 0);
    lower.taxa = cur.taxa;
    setofbyte16 F = cur.taxa, Lst = cur.taxa;
    // F is left with the taxa that start at this position and Lst with those that end here. The
    // lowest position counts all its taxa as starting and the highest all as ending, since there
    // is no neighbour to compare with.
    if (i > 1) subtractsets(F, cur.taxa, BGM[ix(i - 2)].taxa);
    if (i < n) subtractsets(Lst, cur.taxa, BGM[ix(i)].taxa);
    std::vector<std::pair<int, int>> pairs;
    eachmember(Lst, [&](int x) {
      if (x > N) return;
      eachmember(F, [&](int y) {
        if (y <= N && BGD[ix(x)][ix(y)] > 0) pairs.push_back({x, y});
      });
    });
    // A pair means that x, which ends here, was observed below y, which starts here. Keeping them
    // together would hide that order, so the association is split into a lower part without y and
    // an upper part without x. Without such pairs it passes through whole.
    if (pairs.empty()) {
      BGI.push_back(std::move(lower));
      continue;
    }
    levelT upper = lower;
    for (auto& c : BGE) {
      if (c.ua1 > i) ++c.ua1;
      if (c.ua2 > i) ++c.ua2;
    }
    setofbyte16 removedx{}, removedy{};
    for (auto [x, y] : pairs) {
      subtractfrom(upper.taxa, x);
      subtractfrom(lower.taxa, y);
      includeset16(removedx, x);
      includeset16(removedy, y);
    }
    // The cuts can also part taxa that co-occur. If a lies under c and b under d, but c and b
    // co-occur, c returns to the lower part and b to the upper one.
    eachmember(removedy, [&](int y) {
      eachmember(removedx, [&](int x) {
        if (BGD[ix(y)][ix(x)] == -1) {
          includeset16(lower.taxa, y);
          includeset16(upper.taxa, x);
        }
      });
    });
    // The lower part goes in first, which keeps the numbers rising from the bottom.
    BGI.push_back(std::move(lower));
    BGI.push_back(std::move(upper));
  }
  compactlist(BGI);
}

// Identification, reproducibility, merges -------------------------------------------------------

void Computation::correlate()
{
  const int U = static_cast<int>(BGI.size());
  for (auto& p : BGA) {
    p.ua1 = noua;
    p.ua2 = 0;
    // An empty set is contained in every association and would seem to fit all of them, so such
    // samples stay unidentified, with noua and 0.
    if (empty(p.taxa)) continue;
    for (int i = 1; i <= U; ++i)
      if (setsetin(p.taxa, BGI[ix(i - 1)].taxa)) {
        // Only the lowest and highest fit are kept: a sample that fits 3 and 5 but not 4 is given
        // as 3 to 5. The minimum works only if noua is larger than any association number.
        p.ua1 = std::min(p.ua1, i);
        p.ua2 = std::max(p.ua2, i);
      }
  }
}

void Computation::reproducibility()
{
  const int U = static_cast<int>(BGI.size()), S = numsections;
  BGL = newimatrix(U, S);
  for (int s = 1; s <= S; ++s) {
    std::vector<const levelT*> samples;
    for (const auto& p : BGA)
      if (p.section == s) samples.push_back(&p);
    const int n = static_cast<int>(samples.size());
    if (n == 0) continue;
    TarrayI lo = newivector(n), hi = newivector(n), kind = newivector(n);
    TarrayD width = newvector(n), number = newvector(n);
    for (int k = 1; k <= n; ++k) {
      lo[ix(k)] = samples[ix(k - 1)]->ua1;
      hi[ix(k)] = samples[ix(k - 1)]->ua2;
      width[ix(k)] = static_cast<double>(hi[ix(k)]) - static_cast<double>(lo[ix(k)]);
      number[ix(k)] = k;
    }
    // The pass below needs the narrowest ranges first, with number leading back to the sample. An
    // unidentified sample has ua2 at 0 and so writes nothing into BGL in the last loop.
    if (n > 1) sortvector2(n, width, number);
    for (int m = 1; m <= n; ++m) {
      const int k = static_cast<int>(number[ix(m)]);
      if (width[ix(m)] == 0) {
        kind[ix(k)] = 2;
        continue;
      }
      bool overlapped = false;
      for (int e = 1; e < m && !overlapped; ++e) {
        const int q = static_cast<int>(number[ix(e)]);
        if (kind[ix(q)] < 1) continue;
        // Testing the ends of q alone is enough because q is no wider than k: if the two ranges
        // meet, at least one end of q lies within k.
        overlapped = (lo[ix(q)] >= lo[ix(k)] && lo[ix(q)] <= hi[ix(k)]) || (hi[ix(q)] >= lo[ix(k)] && hi[ix(q)] <= hi[ix(k)]);
      }
      // A range that meets a kept one adds nothing and is dropped. Samples identified as 3, 3..5
      // and 6..8 give a 2 at association 3, nothing for the second and 1 at 6 to 8, so a 1 never
      // overwrites a 2.
      kind[ix(k)] = overlapped ? 0 : 1;
    }
    for (int k = 1; k <= n; ++k)
      if (kind[ix(k)] > 0)
        for (int u = std::max(lo[ix(k)], 1); u <= std::min(hi[ix(k)], U); ++u) BGL[ix(u)][ix(s)] = kind[ix(k)];
  }
}

void Computation::computeBp(int /*N*/)
{
  const int U = static_cast<int>(BGI.size()), S = numsections;
  Bp = newimatrix(U, U);
  for (int u = 1; u <= U; ++u) {
    check();
    for (int v = 1; v <= U; ++v)
      for (int s = 1; s <= S; ++s)
        if (BGL[ix(u)][ix(s)] == 2 && BGL[ix(v)][ix(s)] == 2) {
          // Two associations get an arc when one section has samples identified exactly as each.
          // The sign follows the numbering, lower number below, which leaves the matrix free of
          // cycles for longestpath.
          if (u < v) Bp[ix(u)][ix(v)] = 1;
          else if (u > v) Bp[ix(u)][ix(v)] = -1;
        }
  }
}

void Computation::reducebiozones(int /*N*/)
{
  const int U = static_cast<int>(BGI.size());
  // The path is taken before any marking, as the marks 10 and 11 are positive and would otherwise
  // be read as arcs.
  const std::vector<int> path = longestpath(Bp, U);
  if (path.empty()) return;   // no arc at all: nothing to suggest
  std::vector<char> onpath(ix(U) + 1, 0);
  for (int p : path) onpath[ix(p)] = 1;
  // The marks only suggest a merge and change no association. The old entry can be read back from
  // them: 10 was no arc, 11 an arc up and -11 an arc down.
  auto mark = [](int& e) {
    if (e == 0) e = 10;
    else if (e == 1) e = 11;
    else if (e == -1) e = -11;
  };
  for (int v = 1; v <= U; ++v) {
    if (onpath[ix(v)]) continue;
    int best = 0, target = 0;
    for (int p = 1; p <= U; ++p) {
      if (!onpath[ix(p)] || p == v) continue;
      setofbyte16 both;
      intersect(both, BGI[ix(p - 1)].taxa, BGI[ix(v - 1)].taxa);
      const int n = countset(both);
      // The path association sharing the most taxa is suggested, the lowest number among equals.
      // One that shares none with the path gets no mark.
      if (n > best) {
        best = n;
        target = p;
      }
    }
    if (best < 1) continue;
    mark(Bp[ix(v)][ix(target)]);
    mark(Bp[ix(target)][ix(v)]);
  }
}

void Computation::prepareUA(int N)
{
  const int U = static_cast<int>(BGI.size());
  uaM = U;
  uaN = N;
  uaarray = newimatrix(U, N);
  uar2 = newimatrix(U, N);
  // Codes in uar2: 0 absent, 2 present and seen in a sample identified exactly as the association,
  // 3 present but only inferred, 1 a possible range for taxa that occur in no association.
  for (int u = 1; u <= U; ++u)
    for (int t = 1; t <= N; ++t)
      if (isin(t, BGI[ix(u - 1)].taxa)) uar2[ix(u)][ix(t)] = 2;
  for (int t = 1; t <= N; ++t) {
    bool inua = false;
    for (int u = 1; u <= U && !inua; ++u) inua = uar2[ix(u)][ix(t)] == 2;
    if (inua) continue;
    // The ranges of all unmerged cliques holding the taxon are joined into one span, so 2..3 and
    // 6..7 mark 2 to 7. If no such clique holds it, hi stays under lo and nothing is marked.
    int lo = 99999, hi = 0;
    for (const auto& c : BGE)
      if (c.notmerged && isin(t, c.taxa)) {
        lo = std::min(lo, c.ua1);
        hi = std::max(hi, c.ua2);
      }
    for (int u = std::max(lo, 1); hi >= lo && u <= std::min(hi, U); ++u) uar2[ix(u)][ix(t)] = 1;
  }
  // Observed in a sample identified exactly as the UA, or only inferred.
  std::vector<setofbyte16> exact(ix(U) + 1);
  for (const auto& p : BGA)
    if (p.ua1 == p.ua2 && p.ua1 >= 1 && p.ua1 <= U) addtoset(exact[ix(p.ua1)], p.origtaxa);
  for (int u = 1; u <= U; ++u)
    for (int t = 1; t <= N; ++t)
      if (uar2[ix(u)][ix(t)] == 2 && !isin(t, exact[ix(u)])) uar2[ix(u)][ix(t)] = 3;
}

void Computation::uasort(QStringList& headers)
{
  const int U = uaM, N = uaN;
  // Columns are ordered by first and then last association. Codes 0 and 1 do not count, so taxa
  // with only a possible range keep the start key and move to the right end, and the stable sort
  // leaves equal keys in their old order.
  std::vector<std::pair<int, int>> key(ix(N) + 1, {INT_MAX, -1});
  for (int t = 1; t <= N; ++t)
    for (int u = 1; u <= U; ++u)
      if (uaarray[ix(u)][ix(t)] > 1) {
        if (key[ix(t)].first == INT_MAX) key[ix(t)].first = u;
        key[ix(t)].second = u;
      }
  std::vector<int> order(ix(N));
  std::iota(order.begin(), order.end(), 1);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return key[ix(a)] < key[ix(b)]; });
  const TarrayII old = uaarray;
  const QStringList oldheaders = headers;
  for (int k = 1; k <= N; ++k) {
    const int t = order[ix(k - 1)];
    // Row 0 moves along with the others, so whatever it holds stays with its column. Headers count
    // from 0 where columns count from 1, hence the shift in the next line.
    for (int u = 0; u <= U; ++u) uaarray[ix(u)][ix(k)] = old[ix(u)][ix(t)];
    if (t - 1 < oldheaders.size() && k - 1 < headers.size()) headers[k - 1] = oldheaders[t - 1];
  }
}

} // namespace unitary
