/*
 * Combines one distance measure per column type into a single row-by-row distance matrix. The
 * chosen indices come from the caller or, through choosemixedmeasures, from a replaceable hook.
 * dist_mixed then sorts the columns by type, runs the chosen routine on a copy of each group's
 * columns and averages the partial matrices, weighted by column count. sim_mixed runs the same
 * path and then converts the cells. The name lists and the routine tables are tied together by
 * position alone, so an index means the same measure in both. The hook is shared state behind a
 * mutex.
 */
#include "numerics/mixeddistance.h"

#include <cmath>
#include <mutex>

#include "numerics/distanceinternal.h"
#include "numerics/distances.h"
#include "numerics/hooks.h"

using namespace distanceinternal;

namespace {

// Guards chooseHook, which is replaced and copied under this lock but called outside it.
std::mutex hookMutex;
ChooseMixedMeasuresHook chooseHook;

// Every measure the dialog offers, called the same way; those that can fail for a single pair
// mark it undefined and go on, so that one pair never drops a type for all the others.
using Routine = void (*)(const TarrayDD&, TarrayDD&, int, int, int&, const Keepgoing&);

// Wraps a measure with one flag in the common Routine signature. The measure is a template
// argument rather than a captured value, so each wrapper is an ordinary function whose address
// fits in a table.
template <void (*F)(const TarrayDD&, TarrayDD&, int, int, int&, bool, const Keepgoing&)>
void plain(const TarrayDD& d, TarrayDD& o, int n, int m, int& err, const Keepgoing& keepgoing)
{
  F(d, o, n, m, err, true, keepgoing);
}

// Same adapter for the measures that take two flags before keepgoing; both are fixed to true.
template <void (*F)(const TarrayDD&, TarrayDD&, int, int, int&, bool, bool, const Keepgoing&)>
void pairwise(const TarrayDD& d, TarrayDD& o, int n, int m, int& err, const Keepgoing& keepgoing)
{
  F(d, o, n, m, err, true, true, keepgoing);
}

// Returns the routine table for type 0..3 in the order of kTypeNames; the argument is not checked.
// Each table must keep the order of the matching mixed...Measures() list: ordinal index 3, for
// instance, is "Hamming" there and pairwise<hamming> here. Adding or moving an entry in one place
// alone would run a different measure from the one named.
const std::vector<Routine>& routines(int type)
{
  static const std::vector<Routine> continuous = {
      pairwise<gower>,          plain<dist_chord>,       plain<dist_braycurtis>, plain<dist_cosine>,
      plain<dist_morisita>,     plain<dist_horn>,        plain<dist_correlation>, plain<dist_rho>,
      plain<dist_dice>,         plain<dist_jaccard>,     plain<dist_ochiai>,     plain<dist_kulczynski>,
      plain<dist_simpson>,      plain<dist_raupcrick>,   pairwise<hamming>,      pairwise<jukescantor>,
      pairwise<kimura>,         pairwise<tajimanei>};
  static const std::vector<Routine> ordinal = {pairwise<gower>, plain<dist_correlation>, plain<dist_rho>,
                                               pairwise<hamming>, plain<dist_chord>};
  static const std::vector<Routine> nominal = {pairwise<hamming>, pairwise<jukescantor>, pairwise<kimura>,
                                               pairwise<tajimanei>};
  static const std::vector<Routine> binary = {plain<dist_jaccard>, plain<dist_dice>,     plain<dist_ochiai>,
                                              plain<dist_kulczynski>, plain<dist_simpson>, plain<dist_raupcrick>,
                                              pairwise<hamming>};
  static const std::vector<Routine>* all[4] = {&continuous, &ordinal, &nominal, &binary};
  return *all[type];
}

// The position is the type number used for routines(), columns, chosen and weight. Columns are
// matched by exact, case-sensitive comparison.
const char* const kTypeNames[4] = {"-", "Ordinal", "Nominal", "Binary"};

} // namespace

const std::vector<std::string>& mixedContinuousMeasures()
{
  static const std::vector<std::string> list = {
      "Gower",   "Chord",   "Bray-Curtis", "Cosine",     "Morisita", "Horn",
      "Correlation", "Rho", "Dice",        "Jaccard",    "Ochiai",   "Kulczynski",
      "Simpson", "Raup-Crick", "Hamming/p-distance", "Jukes-Cantor", "Kimura", "Tajima-Nei"};
  return list;
}

const std::vector<std::string>& mixedOrdinalMeasures()
{
  static const std::vector<std::string> list = {"Gower", "Correlation", "Rho", "Hamming", "Chord"};
  return list;
}

const std::vector<std::string>& mixedNominalMeasures()
{
  static const std::vector<std::string> list = {"Hamming/p-distance", "Jukes-Cantor", "Kimura", "Tajima-Nei"};
  return list;
}

const std::vector<std::string>& mixedBinaryMeasures()
{
  static const std::vector<std::string> list = {"Jaccard", "Dice",       "Ochiai",            "Kulczynski",
                                                "Simpson", "Raup-Crick", "Hamming/p-distance"};
  return list;
}

void setChooseMixedMeasuresHook(ChooseMixedMeasuresHook hook)
{
  // Taken so that a concurrent choosemixedmeasures never copies a half-assigned function. Passing
  // an empty function removes the hook.
  std::lock_guard lock(hookMutex);
  chooseHook = std::move(hook);
}

void choosemixedmeasures(const std::vector<std::string>& types, int m, void* owner, int& continuous, int& ordinal,
                         int& nominal, int& binary)
{
  continuous = ordinal = nominal = binary = 0;
  // Takes the smaller of m and the list length; the max with 0 below keeps a negative m from
  // forming an iterator before the start.
  const int listed = std::min<int>(m, static_cast<int>(types.size()));
  const std::vector<std::string> columnTypes(types.begin(), types.begin() + std::max(listed, 0));
  ChooseMixedMeasuresHook hook;
  {
    // The hook is copied under the lock and called after its release. It may stay open as long as
    // a modal dialog does, and holding the mutex would block setChooseMixedMeasuresHook meanwhile,
    // or deadlock if the hook itself called it.
    std::lock_guard lock(hookMutex);
    hook = chooseHook;
  }
  if (hook) hook(columnTypes, owner, continuous, ordinal, nominal, binary);
}

void dist_mixed(const TarrayDD& data, TarrayDD& out, int n, int m, const std::vector<std::string>& types, int& err,
                bool keep, int& continuous, int& ordinal, int& nominal, int& binary, void* owner,
                const Keepgoing& keepgoing)
{
  if (!keep) choosemixedmeasures(types, m, owner, continuous, ordinal, nominal, binary);
  out = newmatrix(n, n);

  // Only the entries of existing columns are read, so a longer list never reaches past the data.
  const int listed = std::min<int>(m, static_cast<int>(types.size()));
  std::vector<std::string> columnTypes(types.begin(), types.begin() + std::max(listed, 0));
  // Data column numbers, 1-based, per type. The types "-", "Nominal", "-" give columns[0] = {1, 3}
  // and columns[2] = {2}. A column with another type string joins no group and has no influence on
  // the result.
  std::vector<int> columns[4];
  for (int k = 1; k <= listed; ++k)
    for (int t = 0; t < 4; ++t)
      if (columnTypes[static_cast<std::size_t>(k) - 1] == kTypeNames[t]) columns[t].push_back(k);
  int* const chosen[4] = {&continuous, &ordinal, &nominal, &binary};

  // Stays 0 for a type without columns, without a valid index or whose routine failed; the
  // combining loop relies on this to avoid reading an unfilled part.
  double weight[4] = {0, 0, 0, 0};
  TarrayDD part[4];
  // Each type's measure takes the share of the work of its columns.
  Poll poll(keepgoing, err);
  double before = 0;
  for (int t = 0; t < 4; ++t) {
    const int w = static_cast<int>(columns[t].size());
    // The progress share runs from the columns already passed to those including this type. With
    // two continuous and one nominal column, the continuous measure covers 0 to 2/3 and the
    // nominal one 2/3 to 1.
    const double from = listed > 0 ? before / listed : 0;
    before += w;
    if (w == 0) continue;
    const auto& list = routines(t);
    const int index = *chosen[t];
    if (index < 0 || index >= static_cast<int>(list.size())) continue;   // no such measure
    TarrayDD sub = newmatrix(n, w);
    for (int r = 1; r <= n; ++r)
      for (int c = 1; c <= w; ++c) sub[r][c] = data[r][columns[t][static_cast<std::size_t>(c) - 1]];
    // A separate error code, so a routine that fails as a whole costs its type the weight without
    // failing the whole matrix.
    int localErr = 0;
    list[static_cast<std::size_t>(index)](sub, part[t], n, w, localErr, poll.part(from, before / listed));
    if (poll.stopped()) return;
    if (localErr == 0) weight[t] = w;
  }

  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      double total = 0, sum = 0;
      for (int t = 0; t < 4; ++t) {
        // The weight test comes first because part[t] may be empty. An undefined cell drops the
        // type for this pair alone: three continuous columns at 0.2 and one nominal at 0.6 give
        // (0.6 + 0.6) / 4 = 0.3, but 0.2 if the nominal cell is NaN.
        if (weight[t] == 0 || std::isnan(part[t][i][j])) continue;
        total += weight[t];
        sum += weight[t] * part[t][i][j];
      }
      // Weights are whole column counts of at least 1, so a total below 1 means that no type
      // contributed. The return leaves the later cells of out uncomputed.
      if (total < 1) {
        librarymessage("Matrix contains too many unknowns");
        err = 1;
        return;
      }
      out[i][j] = sum / total;
    }
}

void sim_mixed(const TarrayDD& data, TarrayDD& out, int n, int m, const std::vector<std::string>& types, int& err,
               bool keep, int& continuous, int& ordinal, int& nominal, int& binary, void* owner,
               const Keepgoing& keepgoing)
{
  dist_mixed(data, out, n, m, types, err, keep, continuous, ordinal, nominal, binary, owner, keepgoing);
  // Skipped after a failure, when out may be only partly filled. A nonzero err passed in by the
  // caller skips it too.
  if (err == 0) oneminuscells(out, n, err, keepgoing);
}
