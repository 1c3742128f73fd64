#pragma once
// Diversity profiles: Hill numbers of orders 0, 0.04, ..., 3.96 of every sample, with 95 %
// bootstrap limits from 2000 resampled samples.

#include <QString>
#include <QStringList>
#include <functional>

#include "graphics/grcontext.h"
#include "numerics/types.h"

class CellGrid;

namespace divfamily {

inline constexpr int orders = 100;
inline constexpr int replicates = 2000;
inline double order(int l) { return (l - 1) / 25.0; }

// The Hill number of order alpha of the proportions x / total (positive x only).
double hill(const double* x, int m, double total, double alpha);

struct Profiles {
  int samples = 0;
  TarrayDD dxy;               // [1..100][1..samples]
  TarrayDD lo, hi;            // the same, when haveboot
  bool haveboot = false;
};

// An empty string when every sample has a positive total; otherwise the refusal.
QString check(const TarrayDD& data, int taxa, int samples);
Profiles compute(const TarrayDD& data, int taxa, int samples);
// The limits: trunc(total) individuals per replicate, each taxon with its share of the total;
// replicates are drawn side by side on private generators seeded from the platform's in order.
// `progress` gets the percentage before each sample; `cancelled` stops the draws (false, p as it
// was).
bool bootstrap(const TarrayDD& data, int taxa, int samples, Profiles& p, const std::function<void(int)>& progress = {},
               const std::function<bool()>& cancelled = {});

void fillgrid(CellGrid& grid, const Profiles& p, const QStringList& names);
void columnsplot(grcontextP grc, const Profiles& p, const QStringList& names, bool limits);

} // namespace divfamily
