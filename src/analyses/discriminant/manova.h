#pragma once
// One-way MANOVA of the selection's rows by the first group column: Wilks' lambda and the Pillai
// trace with their F approximations, and Hotelling's two-sample test of every pair of groups on
// the pooled within-group covariance matrix.

#include <QString>
#include <QStringList>
#include <functional>

#include "numerics/types.h"

class CellGrid;
struct Tmyarray;

namespace manova {

struct Model {
  int m = 0, n = 0, G = 0;
  QStringList names;  // group names
  TarrayI sizes;      // [1..G]
  TarrayDD Gmeans;    // [1..G][1..n]
  TarrayD eval;       // [1..n] eigenvalues of W^-1 B, negative ones as 0
  TarrayDD Sinv;      // pooled covariance inverted
  bool inverted = false;
};

struct Tests {
  double wilks = 0, df1 = 0, df2 = 0, F = 0, pW = 0;
  bool Fvalid = false;  // F and pW defined (F >= 0 with df2 > 0)
  double pillai = 0, pdf1 = 0, pdf2 = 0, pF = 0, pP = 0;
  bool big = false;
  TarrayDD p, d2;     // [1..G][1..G]; -1 for a pair that could not be tested
  TarrayII marks;     // sequential Bonferroni
  QStringList warnings;
};

// The refusal text for the selection, empty when it can be analysed.
QString refusal(const Tmyarray& sel);
// W, B, the eigenvalues and the inverted pooled covariance. False with a message in `error` when
// the within-group matrix is singular; false with no message, `out` untouched, when `cancelled`
// said so.
bool prepare(const Tmyarray& sel, Model& out, QString& error, const std::function<bool()>& cancelled = {});
Tests tests(const Model& model, int constraints);
QString report(const Tests& t);
// mode: 0 uncorrected p, 1 sequential Bonferroni marks, 2 Bonferroni-corrected p, 3 squared distances.
void fillgrid(CellGrid& grid, const Model& model, const Tests& t, int mode);

} // namespace manova
