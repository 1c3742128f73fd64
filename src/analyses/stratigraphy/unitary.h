#pragma once
// The method of unitary associations: from the presence of taxa in the samples of several
// sections to a sequence of unitary associations (UAs). The steps run in the order of
// `Computation::compute`, each filling one list or matrix from the ones before:
// samples with range-through filling (also across marker beds), maximal horizons, the taxon
// superposition matrix, maximal cliques and their superpositions, cycle removal, the longest
// path with the placement of the other cliques, the UAs, the identification of the samples,
// reproducibility, suggested merges, and the UA-by-taxon codes.
//
// Matrices are indexed from 1. A positive superposition entry means that the row item lies below
// the column item. Taxa, clique numbers and UA numbers live in `setofbyte16` sets, so each of
// them is bounded by 4095; larger problems are refused with a message.

#include <QString>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

#include "analyses/stratigraphy/uacontradiction.h"
#include "numerics/bitsets.h"
#include "numerics/types.h"

struct Tmyarray;

namespace unitary {

inline constexpr int maxitems = 4095;   // the last element of a setofbyte16
inline constexpr int hardsuper = 2147483647;
inline constexpr int noua = 2147483647;

// Set routines on taxon, clique and UA sets.
bool setsetin(const setofbyte16& set1, const setofbyte16& set2);   // set1 is a subset of set2
inline bool emptydiff(const setofbyte16& set1, const setofbyte16& set2) { return setsetin(set1, set2); }
bool equalset(const setofbyte16& set1, const setofbyte16& set2);
bool empty(const setofbyte16& sett);
void addtoset(setofbyte16& sett, const setofbyte16& addset);
void addsets(setofbyte16& sett, const setofbyte16& set1, const setofbyte16& set2);
void subtractsets(setofbyte16& sett, const setofbyte16& set1, const setofbyte16& set2);
void intersect(setofbyte16& sett, const setofbyte16& set1, const setofbyte16& set2);
void subtractfrom(setofbyte16& sett, int el);
int countset(const setofbyte16& sett);   // the number of members

// One record for samples, horizons, cliques, path positions and UAs.
struct levelT {
  int section = 0;
  int level = 0;
  int orglevel = 0;
  int gridrow = 0;
  int bgapos = -1;        // for samples and horizons: the 0-based position in BGA of the sample
  int cardinality = 0;
  int ua1 = 0, ua2 = 0;
  int levetag = 0;
  setofbyte16 taxa{};
  setofbyte16 origtaxa{};
  std::vector<int> taxlist;
  bool notmax = false, deleted = false, cherry = false, island = false, notmerged = false, visited = false;
  QString levelabel;
};
using levelList = std::vector<levelT>;
levelT newlevel(int section, int level, int gridrow);
void setcardinality(levelList& list, int N);

struct markerT {
  QString abovesample, belowsample, markername;
  int abovelevel = -1, belowlevel = 99999;
};
struct hardsupertaxT {
  QString abovetaxon, belowtaxon;
};
// A marker-bed link: the sample `above` (a position in BGA) lies above the sample `below`.
struct markerlink {
  int above = 0, below = 0;
};

// Sorts ra[1..n] into descending order, moving rb, rc and rd along.
void sort4(int n, TarrayI& ra, TarrayI& rb, TarrayI& rc, TarrayI& rd);

// What a computation reads besides the selection.
struct Options {
  std::vector<bool> selected;   // per section of the data, in list order; empty: all selected
  bool endemic = false;         // "Null endemic taxa"
  bool skipmax = false;         // "Skip max cliques step"
  QString merge = QStringLiteral("0");   // "Gk merge threshold"
  // Rows 1.. of the marker-bed grid: column 0 "Sample below", column 1 "Sample above", column 2
  // "Marker name".
  std::vector<QStringList> markerrows;
  // Rows 1.. of the hard-superposition grid: column 0 "Taxon above", column 1 "Taxon below".
  std::vector<QStringList> hardrows;
};

// The counts of a run that the window shows.
enum class Counter { reshor, maxcliq, ua, contra, cycles, virtua };
// Asked with the share of the run done (0 to 1) between the steps and within the long ones; false
// to stop. An empty one never stops.
using KeepGoing = std::function<bool(double)>;

// The refusals of the selection (one message each); true when it can be used.
bool checkselection(const Tmyarray& arr);

class Computation {
public:
  // Runs the whole chain on the selection. Messages go out as library messages (shown at once on
  // the user-interface thread, collected in a background task); true when a complete set of
  // results exists. False too, without a message, when keepgoing said stop.
  bool compute(const Tmyarray& arr, const Options& options, const KeepGoing& keepgoing = {});
  void clear();   // releases the results

  // Steps, in the order compute calls them (public so that each can be run and tested alone).
  void setupmarkers(const std::vector<QStringList>& rows);
  bool makemarkerlinklist();   // false after a marker-bed error (reported)
  bool foundabove(int tax, int level, bool& err);
  bool foundbelow(int tax, int level, bool& err);
  bool rangethrough(int N);   // false on a cycle among the marker-bed links (reported)
  void local_maximal_horizons(int M, int N);
  void residual_maximal_horizons(int N);
  void hardsuperpositions(const std::vector<QStringList>& rows, int N);
  void makematrix_A_fast(int N);
  void makematrix_A(int N);
  void findfadlad(int taxon, int section, int& fad, int& lad) const;
  bool superpos_level(int alevel, int blevel) const;
  void maximal_cliques(int N);
  void copyBGCtoBGE();
  static void compactlist2(levelList& list);
  int makematrix_h(int N);
  int connexe(int N);
  int maximumpath(int N, int threshold);
  void continuity(int N);
  int insertedge(int N);
  void residualarcs(int N);
  void compactlist(levelList& list);
  void correlate();
  void reproducibility();
  void computeBp(int N);
  void reducebiozones(int N);
  void prepareUA(int N);
  // Sorts the taxon columns of uaarray (and the headers along) by first, then last UA.
  void uasort(QStringList& headers);

  // Graph routines shared by the clique path and the biozone reduction.
  static int vertex_wo_incoming(TarrayII& adjacency, int M);
  static TarrayI topologicalorder(const TarrayII& adjacency, int M);
  static void setlengths(int s, int M, const TarrayII& adjacency, const TarrayI& ordering, TarrayI& lengths);
  // The longest path (vertices from its lowest to its highest); empty when there is no arc.
  static std::vector<int> longestpath(const TarrayII& adjacency, int M);
  static void findpredecessors(int vertex, setofbyte16& pred, int M, const TarrayII& adjacency);
  static void findsuccessors(int vertex, setofbyte16& succ, int M, const TarrayII& adjacency);
  static void findpredecessors_rev(int vertex, setofbyte16& pred, int M, const TarrayII& adjacency);
  static void findsuccessors_rev(int vertex, setofbyte16& succ, int M, const TarrayII& adjacency)
  {
    findsuccessors(vertex, succ, M, adjacency);
  }

  int numsections = 0;
  int numspecies = 0;
  int MMM = 0;
  int bghM = 0;
  int uaM = 0, uaN = 0;
  levelList BGA, BGB, BGC, BGE, BG1, BGM, BGI;
  std::vector<contraT> contralist;
  std::vector<int> pathmax;
  std::vector<markerT> markerlist;
  bool hasmarkers = false;           // markerlist is set
  std::vector<markerlink> markerlinklist;
  bool haslinks = false;             // markerlinklist is set (possibly empty)
  std::vector<hardsupertaxT> hardsupertaxlist;
  TarrayII BGD, BGDOrig;
  std::vector<std::vector<char>> revers;
  TarrayII BGF, BGG, BGH, BGL, Bp, uar2, uaarray;
  TarrayI seclist;
  bool computed = false;
  QStringList taxonnames;                  // the column names, taxon t at t - 1
  std::vector<QStringList> hardrows;       // the hard-superposition grid rows read by the matrix steps

  // The counters as the window shows them after a run.
  int reshorcount = 0, maxcliqcount = 0, uacount = 0, contracount = 0, cyclescount = 0, virtuacount = 0;
  int count(Counter which) const;

private:
  bool samesection(int a, int b) const;
  void cliqueweights(int i, int j, long long& a, long long& b, bool& hard) const;
  void buildreach();
  bool run(const Tmyarray& arr, const Options& options);
  // The run has reached the share `done` of its work: a stop leaves it (through an exception that
  // compute catches). check asks again at the share last reached, from the loops of a step.
  void reached(double done);
  void check();
  void setcounter(Counter which, int value);
  KeepGoing keepgoing;
  double share = 0;
  int ntaxa = 0;
  std::vector<std::vector<unsigned long long>> reach;   // reach[a]: the samples at or below sample a
};

} // namespace unitary
