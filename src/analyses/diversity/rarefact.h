#pragma once
// Individual rarefaction: for every sample the expected number of taxa E(S_n) in random
// subsamples of n individuals drawn without replacement, its conditional and unconditional
// standard deviations, and the expected Shannon and Simpson diversities of such subsamples, at
// sizes n = 1, 1 + step, 1 + 2 step, ...

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "graphics/grcontext.h"
#include "numerics/types.h"

class CellGrid;

namespace rarefact {

// ln(n! / (n - r)!) and the log of the binomial coefficient C(a, b), through lngamma9.
double LnPermute(int n, int r);
double bico(double a, double b);

// The size step for the largest sample total w: 1, 10, 100, 1000 or 10000.
int stepfor(long long w, bool stepbyone);

// An empty string when every cell of data (taxa x samples, from 1) is a non-negative whole count
// and no sample holds more than maxtotal individuals; otherwise the message that refuses the
// selection.
inline constexpr long long maxtotal = 10'000'000;
// The largest number of sizes x samples computed at once (five doubles each).
inline constexpr double maxcells = 1e7;
QString checkcounts(const TarrayDD& data, int taxa, int samples);

// Rows 1..K of the matrices belong to the sizes nv[1..K], columns 1..samples to the samples;
// sample i fills rows 1..veclens[i].
struct Curves {
  int K = 0, samples = 0, step = 1;
  std::vector<long long> nv, veclens;
  TarrayDD rfv, sdv, sdvopen, hrfv, drfv;
  QString error;        // why nothing was computed (too many sizes)
  bool stopped = false; // keepgoing said stop: the curves are incomplete
};

// Whole counts only (checkcounts); the sizes are independent and computed on threads.
// keepgoing, when given, hears the fraction done and stops the work when it answers false.
Curves compute(const TarrayDD& data, int taxa, int samples, bool stepbyone,
               const std::function<bool(double)>& keepgoing = {});

enum class Index { Richness = 0, ShannonExp = 1, SimpsonInv = 2, ShannonH = 3 };
enum class Conf { None = 0, Conditional = 1, Unconditional = 2 };
enum class GridError { OneSigma = 0, TwoSigma = 1, None = 2 };

// The value of index at row k of sample i.
double indexvalue(const Curves& c, Index index, int k, int i);

void fillgrid(CellGrid& grid, const Curves& c, const QStringList& names, Index index, Conf conf, GridError error);
// sample 0 draws every sample, i one sample.
void columnsplot(grcontextP grc, const Curves& c, const QStringList& names, int sample, Index index, Conf conf);

} // namespace rarefact
