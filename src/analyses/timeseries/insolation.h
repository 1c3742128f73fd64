#pragma once
// Astronomical insolation at the top of the atmosphere from the Earth's orbital elements: the
// orbital-parameter file with its store of 100-record blocks and the built-in table of the recent
// future, the interpolation of the elements at any time, and the four insolation quantities.
// The reader and `insola` report their refusals as library messages (a dialog on the UI thread).

#include <QString>
#include <functional>
#include <vector>

#include "numerics/types.h"

namespace insolation {

// One row of an orbital table, in the columns of a file record: time (kyr), eccentricity,
// obliquity (radians), longitude of perihelion (radians). A row the program does not know is
// not given and never read.
struct OrbitalRow {
  double time = 0, ecc = 0, obl = 0, peri = 0;
  bool given = false;
};
// The built-in table of the solution's recent future, rows 0..101 for the times 0..101 kyr
// (insolationtable.cpp).
std::vector<OrbitalRow> builtintable();

// Neville interpolation at x of `nseries` series through the n points (xa[i], ya[s][i]),
// i = 1..n; results[s] receives series s. At most 100 points and 20 series.
void PINT(const TarrayD& xa, const TarrayDD& ya, int n, double x, int nseries, TarrayD& results);
// Neville interpolation of one series through the points xa[offset + i], ya[offset + i],
// i = 1..n (at most 10), with dy the last correction.
void POLINT(int offset, const TarrayD& xa, const TarrayD& ya, int n, double x, double& y, double& dy);

// The most rows one computation tabulates.
inline constexpr double maxrows = 1000000;

// The orbital elements of one window: the block store read from the file, reused while the span
// stays the same, and the interpolation state.
class OrbitalStore {
public:
  explicit OrbitalStore(std::vector<OrbitalRow> table = builtintable());

  // Fills or reuses the store for the span start..end (Myr, -250 <= start <= end <= 0) and gives
  // the record spacing in years. False after its own error dialog when the file cannot be
  // opened, ends before the span is complete or holds something that is not a number; the store
  // then stays as it was.
  bool TRANSBIN(double start, double end, const QString& filename, int colsread, int colsstored, double& spacing);
  // The elements at time t (years): result[1..4] = eccentricity, obliquity, cosine and sine of
  // the perihelion longitude. False when the store does not hold the records around t.
  bool Telor(double t, TarrayD& result);
  // Record number of the oldest record held, from the store (after each reading).
  void setitdebut();

  // The youngest time (years) whose interpolation reads only given rows of the built-in table,
  // or +infinity when every row that can be read is given.
  double youngestknown() const;

  // binfile[entry][column][record]: entries 1..numbinfile - 1, columns 1..5, records 1..100.
  double binfile(int entry, int column, int record) const { return bin[at(entry, column, record)]; }
  int numbinfile = 0;
  double ddate_pas = 0;
  int ddate_itdebut = 0;
  bool telor_firstcall = true;
  // How often a file has been opened and read (the store reused counts nothing).
  int filereads = 0;

private:
  static std::size_t at(int entry, int column, int record)
  {
    return (static_cast<std::size_t>(entry) * 6 + static_cast<std::size_t>(column)) * 101 + static_cast<std::size_t>(record);
  }
  std::vector<OrbitalRow> table;
  std::vector<double> bin;
  long long spanu = 0, spanw = 0; // the span held, in kyr

  // Working copies of two entries for the interpolation.
  double telor_ttprev = -2e9;
  int telor_ittprev = -2000000;
  std::vector<double> telor_Taux; // [slot 1..2][column][record]
  int telor_ncour1 = 1, telor_ncour2 = 2, telor_nreccour1 = -1, telor_nreccour2 = -1;
  TarrayD telor_ta, telor_y;
  TarrayDD telor_ya;
  bool telor_ok = false;

  void Listableau(int slot, int entry);
  void Remplistableau(int slot1, int rec1, int m, int slot2, int rec2);
  static void calncour(int slot, int& other) { other = slot == 1 ? 2 : 1; }
  int slotof(int entry);
};

// Longitude conversions (radians), pb the perihelion longitude shifted by pi.
void vraimoy(double lambda, double e, double pb, double& lm);
void moyvrai(double lm, double e, double pb, double& lambda);

// The insolation quantities (W/m2). The perihelion longitude `peri` is the file's; angles in
// radians unless a name says degrees.
class Insolator {
public:
  double cdo_so = 1368;
  // Monthly means that did not converge within 20 Romberg stages since the last reset.
  int toomanysteps = 0;

  double cwj(double lambda, double e, double pb, double eps, double phi) const;
  double wjour(double truelongdeg, double e, double eps, double peri, double phi) const;
  double wjcal(double meanlongdeg, double e, double eps, double peri, double phi) const;
  double wmcal(int month, double e, double eps, double peri, double phi);
  double wam(double e) const;

  double F(double lm) const;
  double QROMB(double a, double b);
  void TRAPZD(double a, double b, double& s, int n);

private:
  double cfunc_phi = 0, cfunc_eps = 0, cfunc_e = 0, cfunc_pibar = 0;
  int trapzd_it = 0;
};

// What the window asks for, as the texts of its edits.
struct InsolaRequest {
  QString start, end, step, latitude, truelongitude, meanlongitude;
  int quantity = 3; // 1 daily/true longitude, 2 daily/mean longitude, 3 month, 4 annual mean
  int month = 1;
  QString filename;
};
struct InsolaResult {
  std::vector<double> kyr, W;
};

// The "Compute" of the insolation window: checks the options, reads the orbital data and
// tabulates the quantity. False after one library message (the result is then untouched).
// `status` receives "Reading file", "Computing" and, in every case, "Done". keepgoing(fraction
// done) is asked every 1024 rows; false stops (false returned, no message).
bool insola(const InsolaRequest& request, OrbitalStore& store, InsolaResult& result,
            const std::function<void(const QString&)>& status, const std::function<bool(double)>& keepgoing = {});

} // namespace insolation
