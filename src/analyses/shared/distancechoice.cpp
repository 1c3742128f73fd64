/*
 * Turns a position in one of the four measure lists into a measure, says whether the data suit it,
 * and runs the matching routine. listMeasures alone fixes the order of each list; the captions and
 * measureAt both draw on it, so a caption and the routine behind it stay in step. A background
 * computation first goes through preparemeasure, which leaves the mixed-data choices in the
 * caller's MixedMeasures, and then passes that same object to computeMeasure.
 */
#include "analyses/shared/distancechoice.h"

#include <QObject>
#include <string>

#include "numerics/distances.h"
#include "numerics/hooks.h"
#include "numerics/mixeddistance.h"
#include "workbench/dialogs.h"

namespace {

// The enum value is the index, so the table must keep the order of Measure. None has no entry and
// must not be passed.
const char* caption(Measure m)
{
  static const char* const captions[] = {
      "Euclidean",   "Gower",   "Chord",   "Manhattan",  "Bray-Curtis", "Cosine",     "Morisita",
      "Horn",        "Mahalanobis", "Correlation", "Rho", "Dice",      "Jaccard",    "Ochiai",
      "Kulczynski",  "Simpson", "Raup-Crick", "Hamming/p-distance", "Jukes-Cantor", "Kimura", "Tajima-Nei",
      "Tamura",      "Geographical distance", "Mixed", "User-supplied similarity", "User-supplied distance"};
  return captions[static_cast<int>(m)];
}

// The same position can mean different measures: 22 is Mixed in lists A and C, Geographic in B and
// UserSimilarity in D. A position is therefore meaningful only together with its list.
std::vector<Measure> listMeasures(MeasureList list)
{
  std::vector<Measure> v;
  // Relies on the enum running without gaps from 0 to TajimaNei; a measure inserted in that range
  // joins all four lists and shifts the positions after it.
  for (int k = 0; k <= static_cast<int>(Measure::TajimaNei); ++k) v.push_back(static_cast<Measure>(k));
  if (list != MeasureList::C) v.push_back(Measure::Tamura);
  if (list == MeasureList::B || list == MeasureList::C) v.push_back(Measure::Geographic);
  if (list != MeasureList::D) v.push_back(Measure::Mixed);
  v.push_back(Measure::UserSimilarity);
  v.push_back(Measure::UserDistance);
  return v;
}

using Five = void (*)(const TarrayDD&, TarrayDD&, int, int, int&, const Keepgoing&);
using Six = void (*)(const TarrayDD&, TarrayDD&, int, int, int&, bool, const Keepgoing&);
using Four = void (*)(const TarrayDD&, TarrayDD&, int, int);

} // namespace

QStringList measureCaptions(MeasureList list)
{
  QStringList captions;
  for (Measure m : listMeasures(list)) captions << QString::fromLatin1(caption(m));
  return captions;
}

// A negative position, or one past the end, gives None, which the refusal checks let through and
// computeMeasure turns into an error.
Measure measureAt(MeasureList list, int position)
{
  const auto measures = listMeasures(list);
  if (position < 0 || position >= static_cast<int>(measures.size())) return Measure::None;
  return measures[static_cast<std::size_t>(position)];
}

bool isUserSupplied(Measure measure) { return measure == Measure::UserSimilarity || measure == Measure::UserDistance; }

// Decides only by measure, so a position outside the list falls to the default and gives false.
bool isDistanceType(MeasureList list, int position)
{
  switch (measureAt(list, position)) {
  case Measure::Euclidean:
  case Measure::Gower:
  case Measure::Chord:
  case Measure::Manhattan:
  case Measure::Mahalanobis:
  case Measure::Hamming:
  case Measure::JukesCantor:
  case Measure::Kimura:
  case Measure::TajimaNei:
  case Measure::Tamura:
  case Measure::Geographic:
  case Measure::UserSimilarity:
  case Measure::UserDistance:
    return true;
  default:
    return false;
  }
}

// A user-supplied matrix is compared row against row, so 5 rows need at least 5 columns; further
// columns are accepted.
QString measureRefusal(MeasureList list, int position, int rows, int columns)
{
  const Measure measure = measureAt(list, position);
  if (isUserSupplied(measure) && columns < rows)
    return QStringLiteral("A user-supplied matrix needs at least as many columns as rows");
  if (measure == Measure::Geographic && columns < 2)
    return QStringLiteral("Geographical distance needs latitude and longitude in two columns");
  return {};
}

QString bootstrapRefusal(TreeWindow window, MeasureList list, int position)
{
  const Measure measure = measureAt(list, position);
  const bool clustering = window == TreeWindow::Clustering;
  if (isUserSupplied(measure))
    return clustering ? QStringLiteral("Can not bootstrap a user-defined distance matrix")
                      : QStringLiteral("Cannot bootstrap a user-defined distance matrix");
  if (measure == Measure::Mixed)
    return clustering ? QStringLiteral("Bootstrapping not supported for mixed data")
                      : QStringLiteral("Cannot bootstrap in mixed-distance mode");
  return {};
}

QString twoWayRefusal(MeasureList list, int position)
{
  if (measureAt(list, position) == Measure::Mixed) return QStringLiteral("Mixed data not supported in two-way mode");
  return {};
}

// Shows the refusal in a dialog directly, where computeMeasure sends the same text through the
// library's messages. The choices go into mixed, which must then outlive the computation that
// reuses them.
bool preparemeasure(MeasureList list, int position, int rows, int columns, const QStringList& datatypes,
                    QObject* owner, MixedMeasures& mixed)
{
  const QString refusal = measureRefusal(list, position, rows, columns);
  if (!refusal.isEmpty()) {
    dialogs().error(refusal);
    return false;
  }
  if (measureAt(list, position) == Measure::Mixed) {
    std::vector<std::string> types;
    for (const QString& t : datatypes) types.push_back(t.toStdString());
    choosemixedmeasures(types, columns, static_cast<void*>(owner), mixed.continuous, mixed.ordinal, mixed.nominal,
                        mixed.binary);
  }
  return true;
}

void computeMeasure(MeasureList list, MeasureFamily family, int position, const TarrayDD& data, TarrayDD& result,
                    int rows, int columns, const QStringList& datatypes, int& errflag, QObject* owner,
                    MixedMeasures& mixed, bool again, const Keepgoing& keepgoing)
{
  // Cleared first so that a value left from an earlier call cannot pass for a failure; the Tamura
  // case below also tests it after its routine returns.
  errflag = 0;
  // Through the library's messages: a background task shows it with its results.
  const QString refusal = measureRefusal(list, position, rows, columns);
  if (!refusal.isEmpty()) {
    librarymessage(refusal.toStdString());
    errflag = 1;
    return;
  }
  const bool similarity = family == MeasureFamily::Similarity;
  // These three adapters cover the routines' three signatures and pick the one for the family.
  // Each case names the distance routine first and the similarity routine second; both have the
  // same type, so a swapped pair would still compile.
  auto five = [&](Five dist, Five sim) { (similarity ? sim : dist)(data, result, rows, columns, errflag, keepgoing); };
  auto six = [&](Six dist, Six sim) {
    (similarity ? sim : dist)(data, result, rows, columns, errflag, false, keepgoing);
  };
  // This signature has neither an error flag nor a stop callback, so a user-supplied matrix that
  // passes the refusal check leaves errflag at 0.
  auto four = [&](Four dist, Four sim) { (similarity ? sim : dist)(data, result, rows, columns); };

  switch (measureAt(list, position)) {
  case Measure::Euclidean: five(dist_euclidean, sim_euclidean); break;
  case Measure::Gower: six(dist_gower, sim_gower); break;
  case Measure::Chord: six(dist_chord, sim_chord); break;
  case Measure::Manhattan: five(dist_manhattan, sim_manhattan); break;
  case Measure::BrayCurtis: six(dist_braycurtis, sim_braycurtis); break;
  case Measure::Cosine: six(dist_cosine, sim_cosine); break;
  case Measure::Morisita: six(dist_morisita, sim_morisita); break;
  case Measure::Horn: six(dist_horn, sim_horn); break;
  case Measure::Mahalanobis: five(dist_mahalanobis, sim_mahalanobis); break;
  case Measure::Correlation: six(dist_correlation, sim_correlation); break;
  case Measure::Rho: six(dist_rho, sim_rho); break;
  case Measure::Dice: six(dist_dice, sim_dice); break;
  case Measure::Jaccard: six(dist_jaccard, sim_jaccard); break;
  case Measure::Ochiai: six(dist_ochiai, sim_ochiai); break;
  case Measure::Kulczynski: six(dist_kulczynski, sim_kulczynski); break;
  case Measure::Simpson: six(dist_simpson, sim_simpson); break;
  case Measure::RaupCrick: six(dist_raupcrick, sim_raupcrick); break;
  case Measure::Hamming: six(dist_hamming, sim_hamming); break;
  case Measure::JukesCantor: six(dist_jukescantor, sim_jukescantor); break;
  case Measure::Kimura: six(dist_kimura, sim_kimura); break;
  case Measure::TajimaNei: six(dist_tajimanei, sim_tajimanei); break;
  case Measure::Tamura:
    dist_tamura(data, result, rows, columns, errflag, false, keepgoing);
    // The similarity is the negated distance, 0.3 becoming -0.3, which is why isDistanceType lists
    // Tamura. A failed or stopped distance matrix is not negated.
    if (similarity && errflag == 0)
      for (int i = 1; i <= rows; ++i) {
        // Thousands of rows: a stop is heard here too, as in the measure.
        if (keepgoing && i % 64 == 0 && !keepgoing(1)) {
          // By now some rows are negated and others are not, so the flag must mark the result as
          // unusable.
          errflag = 1;
          break;
        }
        for (int j = 1; j <= rows; ++j) result[i][j] = -result[i][j];
      }
    break;
  case Measure::Geographic:
    if (similarity) {
      // Offered by the distance windows only.
      logline("geographical distance asked for as a similarity");
      errflag = 1;
      break;
    }
    dist_geographic(data, result, rows, columns, errflag, keepgoing);
    break;
  case Measure::Mixed: {
    std::vector<std::string> types;
    for (const QString& t : datatypes) types.push_back(t.toStdString());
    (similarity ? sim_mixed : dist_mixed)(data, result, rows, columns, types, errflag, again, mixed.continuous,
                                          mixed.ordinal, mixed.nominal, mixed.binary, static_cast<void*>(owner),
                                          keepgoing);
    break;
  }
  case Measure::UserSimilarity: four(dist_usersim, sim_usersim); break;
  case Measure::UserDistance: four(dist_userdist, sim_userdist); break;
  // Leaves the result untouched and shows the user no message of its own; only the log line and
  // the flag tell of it.
  case Measure::None:
    logline("measure position out of range");
    errflag = 1;
    break;
  }
}

// With subset rows 2 and 5, a user-supplied matrix yields the 2 x 2 block of entries (2,2), (2,5),
// (5,2) and (5,5), while other measures get rows 2 and 5 in full.
TarrayDD measureSubset(MeasureList list, int position, const TarrayDD& data, int columns,
                       const std::vector<int>& subsetRows, int& subColumns)
{
  const int count = static_cast<int>(subsetRows.size());
  const bool user = isUserSupplied(measureAt(list, position));
  subColumns = user ? count : columns;
  TarrayDD sub = newmatrix(count, subColumns);
  for (int a = 1; a <= count; ++a) {
    // The list itself is 0-based but holds 1-based rows, hence the a - 1. The row numbers are not
    // checked and must exist in data.
    const TarrayD& row = data[static_cast<std::size_t>(subsetRows[static_cast<std::size_t>(a) - 1])];
    for (int b = 1; b <= subColumns; ++b) {
      const int column = user ? subsetRows[static_cast<std::size_t>(b) - 1] : b;
      // A row too short for the column gives a missing value instead of a read past its end; its
      // size counts the unused slot 0.
      sub[a][b] = column < static_cast<int>(row.size()) ? row[static_cast<std::size_t>(column)] : MISSING_VALUE;
    }
  }
  return sub;
}
