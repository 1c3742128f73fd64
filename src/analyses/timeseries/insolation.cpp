/*
 * Turns a request given as texts into a table of times and insolation values. The options are
 * checked, the records covering the span are loaded into a store in blocks of 100, and the times
 * are then walked from oldest to youngest, with the orbital elements interpolated at each and
 * handed to the chosen formula. Loading comes first, then the number of the oldest record, then
 * the reset of the interpolation state, since each step relies on what the previous one left in
 * the store. Monthly means use Romberg integration, which shares the Neville scheme with the
 * element interpolation.
 */
#include "analyses/timeseries/insolation.h"

#include <QFile>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "numerics/hooks.h"
#include "numerics/numbers.h"

namespace insolation {

namespace {

constexpr double pi = 3.141592653589793;
constexpr int blocklen = 100;

// A refusal: a dialog on the UI thread, collected for the window inside its background task.
void tell(const QString& message) { librarymessage(message.toStdString()); }

// The numbers of the file as a stream of tokens, with "." as the decimal point whatever the
// locale. A failure keeps its message for the caller.
class TokenReader {
public:
  // Keeps bare pointers into the array, so the bytes must outlive the reader.
  explicit TokenReader(const QByteArray& bytes) : p(bytes.constData()), end(bytes.constData() + bytes.size()) {}

  // Skips the rest of the current line, its line end included.
  bool skipline()
  {
    if (p >= end) return fail(endmessage());
    while (p < end && *p != '\n' && *p != '\r') ++p;
    // "\r\n" is consumed as one line end, while a lone "\r" or "\n" also counts as one.
    if (p < end && *p == '\r') ++p;
    if (p < end && *p == '\n') ++p;
    ++line;
    return true;
  }

  // Reads the next blank-separated token, moving on to later lines if need be, so a record is
  // simply four tokens in a row. On failure the message is left in `error`.
  bool number(double& v)
  {
    // The cast keeps bytes above 127 from being negative and passing as blanks. A "\r" followed by
    // "\n" is not counted, because the "\n" counts that line.
    while (p < end && static_cast<unsigned char>(*p) <= 32) {
      if (*p == '\n' || (*p == '\r' && (p + 1 == end || p[1] != '\n'))) ++line;
      ++p;
    }
    if (p >= end) return fail(endmessage());
    tokenline = line + 1;
    const char* first = p;
    while (p < end && static_cast<unsigned char>(*p) > 32) ++p;
    const std::string_view token(first, static_cast<std::size_t>(p - first));
    // The shape is checked first because from_chars would also accept words such as "inf" and
    // "nan".
    if (token.size() > 64 || !wellformed(token)) {
      const QString shown = QString::fromLatin1(token.data(), static_cast<qsizetype>(std::min<std::size_t>(token.size(), 64)));
      return fail(QStringLiteral("The orbital parameters file holds an invalid number \"%1\" in line %2").arg(shown).arg(line + 1));
    }
    const char* s = token.data();
    // from_chars takes a leading "-" but not a "+".
    if (*s == '+') ++s;
    std::from_chars(s, token.data() + token.size(), v);
    return true;
  }

  QString error;
  long long tokenline = 0;   // the line of the last number read, from 1

private:
  const char* p;
  const char* end;
  long long line = 0;

  static QString endmessage() { return QStringLiteral("The orbital parameters file ends before the requested time span"); }
  bool fail(const QString& text)
  {
    error = text;
    return false;
  }
  // Sign, digits with at most one ".", at least one digit, an optional exponent.
  static bool wellformed(std::string_view t)
  {
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    int digits = 0;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i, ++digits;
    if (i < t.size() && t[i] == '.') {
      ++i;
      while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i, ++digits;
    }
    // "5.", "-.5" and "1e-3" pass; ".", "1e" and "1.5D+00" do not.
    if (digits == 0) return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
      ++i;
      if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
      int exp = 0;
      while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i, ++exp;
      if (exp == 0) return false;
    }
    return i == t.size();
  }
};

// The span of a request in kyr: u the oldest record, w one past the youngest.
void spanof(double start, double end, long long& u, long long& w)
{
  // Example: start -1.5 and end 0 give u = -1000 - 100 = -1100 and w = 0 + 100 = 100. The record
  // needed first is -1503, so u steps back by whole blocks to -1600. The extra block at the young
  // end covers the four younger records the interpolation reads.
  u = static_cast<long long>(std::trunc(start)) * 1000 - blocklen;
  w = static_cast<long long>(std::trunc(end)) * 1000 + blocklen;
  // The interpolation at the start needs the three records before it: a start far into its
  // whole Myr reads as many more blocks as those records need.
  const long long first = static_cast<long long>(std::floor(start * 1000)) - 3;
  while (first < u) u -= blocklen;
}

} // namespace

namespace {
// Neville's scheme through the points (xa[i], ya[i]), i = 1..n (n <= 100), at x; dy the last
// correction.
double neville(const double* xa, const double* ya, int n, double x, double& dy)
{
  double c[101], d[101];
  int ns = 1;
  // Finds the tabulated point nearest x; its value is the first estimate, which the loop below
  // corrects.
  double dif = std::fabs(x - xa[1]);
  for (int i = 1; i <= n; ++i) {
    const double dift = std::fabs(x - xa[i]);
    if (dift < dif) {
      ns = i;
      dif = dift;
    }
    c[i] = d[i] = ya[i];
  }
  double y = ya[ns];
  --ns;
  dy = 0;
  for (int m = 1; m < n; ++m) {
    for (int j = 1; j <= n - m; ++j) {
      const double ho = xa[j] - x, hp = xa[j + m] - x;
      double den = ho - hp;
      // Two equal abscissae would divide by zero here.
      if (den == 0) den = 1e-7;
      den = (c[j + 1] - d[j]) / den;
      d[j] = hp * den;
      c[j] = ho * den;
    }
    // Takes the correction from c or d, whichever keeps the path through the tableau centred on x.
    // Example with points (1, 10) and (2, 20) at x = 1.25: y starts at 10, c[1] becomes 2.5, and y
    // ends at 12.5.
    dy = 2 * ns < n - m ? c[ns + 1] : d[ns--];
    y += dy;
  }
  return y;
}
} // namespace

void PINT(const TarrayD& xa, const TarrayDD& ya, int n, double x, int nseries, TarrayD& results)
{
  double dy;
  for (int s = 1; s <= nseries; ++s)
    results[static_cast<std::size_t>(s)] = neville(xa.data(), ya[static_cast<std::size_t>(s)].data(), n, x, dy);
}

void POLINT(int offset, const TarrayD& xa, const TarrayD& ya, int n, double x, double& y, double& dy)
{
  y = neville(xa.data() + offset, ya.data() + offset, n, x, dy);
}

// ---- The orbital-parameter file and its store ----

OrbitalStore::OrbitalStore(std::vector<OrbitalRow> rows) : table(std::move(rows))
{
  // Pads a shorter table with rows that are not given, so the fixed row numbers used below stay in
  // range.
  table.resize(102);
}

bool OrbitalStore::TRANSBIN(double start, double end, const QString& filename, int colsread, int colsstored,
                            double& spacing)
{
  (void)colsread;
  (void)colsstored;
  long long u, w;
  spanof(start, end, u, w);
  // True when the end lies less than 1 Myr back, as w is then 100. The records 0..99 kyr come from
  // the built-in table and the file supplies those from -1 back.
  const bool builtin = w > 0;
  const long long P = builtin ? -u / blocklen : (w - u) / blocklen;
  // H is the last entry, which describes the span instead of holding records. For u = -1600 and w
  // = 100, entries 1..16 come from the file, 17 from the table, and H is 18. For u = -2100 and w =
  // -900, entries 1..12 come from the file and H is 13.
  const int H = static_cast<int>(P + (builtin ? 2 : 1));
  // The same kyr span is answered from the spacing kept in entry H, without opening the file.
  if (numbinfile == H + 1 && spanu == u && spanw == w) {
    spacing = binfile(H, 1, 3);
    return true;
  }

  QFile file(filename);
  if (filename.isEmpty() || !file.open(QIODevice::ReadOnly)) {
    tell(QStringLiteral("La04 orbital file not found"));
    return false;
  }
  ++filereads;
  const QByteArray bytes = file.readAll();
  file.close();

  // Index 0 of the columns and records is unused, hence 6 and 101 for 5 and 100. Filling a local
  // vector leaves the current store usable if any later step refuses the file.
  std::vector<double> fresh(static_cast<std::size_t>(H + 1) * 6 * 101, 0.0);
  auto put = [&](int entry, int col, int rec) -> double& { return fresh[at(entry, col, rec)]; };
  double stage[6][101] = {};
  double pas = 0;
  auto badspacing = [&] {
    if (pas > 0 && std::isfinite(pas)) return false;
    tell(QStringLiteral("The orbital parameters file holds two consecutive records of the same time"));
    return true;
  };

  TokenReader in(bytes);
  // The first line is the record of 0 kyr, which the table supplies or the span does not reach.
  // For w = -900, another 900 lines are skipped and reading starts at the record of -901.
  bool ok = in.skipline();
  for (long long i = 0; ok && !builtin && i < -w; ++i) ok = in.skipline();
  // Line k + 1 holds the record of -k kyr: records out of order or at another spacing would be
  // placed at the wrong times (and slow the interpolation down), so the file is refused at the
  // first record whose time is not its line's.
  long long due = builtin ? -1 : w - 1;
  // The file runs back in time while the store runs forward, so both the entries and the positions
  // are filled from the top down. Entry 1, record 1 ends up with the time u.
  for (long long b = P; ok && b >= 1; --b) {
    for (int pos = blocklen; ok && pos >= 1; --pos, --due) {
      double v[4];
      for (int k = 0; ok && k < 4; ++k) {
        ok = in.number(v[k]);
        // Since numbers are read without regard to line ends, a missing or extra column shifts the
        // tokens and is caught here as a wrong time.
        if (ok && k == 0 && !(std::fabs(v[0] - static_cast<double>(due)) <= 1e-3)) {
          tell(QStringLiteral("Line %1 of the orbital parameters file holds the time %2 where the record of %3 kyr is due")
                              .arg(in.tokenline)
                              .arg(v[0], 0, 'g', 12)
                              .arg(due));
          return false;
        }
      }
      if (!ok) break;
      stage[1][pos] = v[0];
      stage[2][pos] = v[1];
      stage[3][pos] = v[2];
      // The angle is stored as sine and cosine because interpolating it directly would go wrong
      // where it jumps by a full turn.
      stage[5][pos] = std::sin(v[3]);
      stage[4][pos] = std::cos(v[3]);
    }
    if (!ok) break;
    pas = std::fabs(stage[1][2] - stage[1][1]) * 1000;
    if (badspacing()) return false;
    for (int c = 1; c <= 5; ++c)
      for (int r = 1; r <= blocklen; ++r) put(static_cast<int>(b), c, r) = stage[c][r];
  }
  if (!ok) {
    tell(in.error);
    return false;
  }
  if (builtin) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (int r = 0; r < blocklen; ++r) {
      const OrbitalRow& row = table[static_cast<std::size_t>(r)];
      // A row that is not given still gets its time, as the spacing below is taken from the first
      // two rows. Its elements are NaN, so a result computed from them would show it.
      stage[1][r + 1] = row.given ? row.time : r;
      stage[2][r + 1] = row.given ? row.ecc : nan;
      stage[3][r + 1] = row.given ? row.obl : nan;
      stage[4][r + 1] = row.given ? std::cos(row.peri) : nan;
      stage[5][r + 1] = row.given ? std::sin(row.peri) : nan;
    }
    pas = std::fabs(stage[1][2] - stage[1][1]) * 1000;
    if (badspacing()) return false;
    for (int c = 1; c <= 5; ++c)
      for (int r = 1; r <= blocklen; ++r) put(static_cast<int>(P + 1), c, r) = stage[c][r];
  }
  put(H, 1, 1) = start;
  put(H, 1, 2) = end;
  put(H, 1, 3) = pas;
  // The store changes from here on, after the last possible refusal.
  bin = std::move(fresh);
  numbinfile = H + 1;
  spanu = u;
  spanw = w;
  spacing = pas;
  return true;
}

void OrbitalStore::setitdebut()
{
  // Turns the oldest time from kyr to years and then to a record number: -1600 kyr at a spacing of
  // 1000 years gives -1600. It needs `ddate_pas` to be set already.
  ddate_itdebut = static_cast<int>(std::trunc(binfile(1, 1, 1) * 1000 / ddate_pas));
}

double OrbitalStore::youngestknown() const
{
  // Times before the present read the table rows 0..4 at most.
  for (int r = 0; r <= 4; ++r)
    if (!table[static_cast<std::size_t>(r)].given) {
      const double pas = table[0].given && table[1].given ? std::fabs(table[1].time - table[0].time) * 1000 : 1000;
      // A time in record k reads up to record k + 4, so times before (r - 4) spacings stop short
      // of row r. With row 0 missing and a spacing of 1000 years the limit is -4000 years, itself
      // excluded.
      return (r - 4) * pas;
    }
  return std::numeric_limits<double>::infinity();
}

// Copies one block of the store into a working slot; the caller records which entry the slot now
// holds.
void OrbitalStore::Listableau(int slot, int entry)
{
  for (int c = 1; c <= 5; ++c)
    for (int r = 1; r <= blocklen; ++r)
      telor_Taux[(static_cast<std::size_t>(slot) * 6 + static_cast<std::size_t>(c)) * 101 + static_cast<std::size_t>(r)] =
          binfile(entry, c, r);
}

// Collects the 8 interpolation points: the first m from slot1 starting at rec1, the rest from
// slot2 starting at rec2. With m = 8 the second slot is not read. Times become years, to match the
// t given to `Telor`, and columns 2..5 become series 1..4.
void OrbitalStore::Remplistableau(int slot1, int rec1, int m, int slot2, int rec2)
{
  auto T = [&](int slot, int c, int r) {
    return telor_Taux[(static_cast<std::size_t>(slot) * 6 + static_cast<std::size_t>(c)) * 101 + static_cast<std::size_t>(r)];
  };
  for (int i = 1; i <= 8; ++i) {
    const int slot = i <= m ? slot1 : slot2;
    const int r = i <= m ? rec1 + i - 1 : rec2 + i - m - 1;
    telor_ta[static_cast<std::size_t>(i)] = T(slot, 1, r) * 1000;
    for (int s = 1; s <= 4; ++s) telor_ya[static_cast<std::size_t>(s)][static_cast<std::size_t>(i)] = T(slot, s + 1, r);
  }
}

// Returns the slot holding an entry, or 0 when neither does.
int OrbitalStore::slotof(int entry)
{
  if (telor_nreccour1 == entry) return telor_ncour1;
  if (telor_nreccour2 == entry) return telor_ncour2;
  return 0;
}

// Works in three levels: the same time reuses the last result, a time within the same record
// interval reuses the 8 points, and another interval gathers new points, copying a block if no
// slot holds it. Walking forward in time therefore copies few blocks.
bool OrbitalStore::Telor(double t, TarrayD& result)
{
  if (telor_firstcall) {
    telor_ittprev = -2000000;
    telor_ttprev = -2e9;
    telor_ncour1 = 1;
    telor_ncour2 = 2;
    // Entries are numbered from 1, so -1 matches none and forces the first copy.
    telor_nreccour1 = telor_nreccour2 = -1;
    telor_ta = newvector(8);
    telor_ya = newmatrix(4, 8);
    telor_y = newvector(4);
    telor_Taux.assign(3 * 6 * 101, 0.0);
    telor_ok = false;
    telor_firstcall = false;
  }
  const double x = t / ddate_pas;
  if (x != telor_ttprev) {
    telor_ttprev = x;
    // Times are negative, so rounding must go down: x = -1500.5 belongs to record -1501, the older
    // neighbour.
    const double kf = std::floor(x);
    if (kf != telor_ittprev) {
      const int data = numbinfile - 2; // entries holding records
      const double off = kf - ddate_itdebut;
      telor_ittprev = std::fabs(kf) < 2e9 ? static_cast<int>(kf) : -2000000;
      telor_ok = off >= 0 && off < 1e9;
      // Example with the oldest record -1600: record -1500 has off = 100, so b = 2 and p = 1. Its
      // points are records 98..100 of entry 1 and 1..5 of entry 2.
      const int b = telor_ok ? static_cast<int>(off) / blocklen + 1 : 0;
      const int p = telor_ok ? static_cast<int>(off) - blocklen * (b - 1) + 1 : 0;
      // Record k is the 4th of the 8 points; near a block's ends they reach into its neighbour.
      const int older = p <= 3 ? b - 1 : b, newer = p >= 97 ? b + 1 : b;
      // Refuses a point set reaching past either end of the stored blocks.
      telor_ok = telor_ok && older >= 1 && newer <= data;
      if (telor_ok && older == newer) {
        int s = slotof(b);
        if (s == 0) {
          s = telor_ncour1;
          Listableau(s, b);
          telor_nreccour1 = b;
        }
        Remplistableau(s, p - 3, 8, s, 1);
      } else if (telor_ok) {
        int s1 = slotof(older), s2 = slotof(newer);
        if (s1 != 0 && s2 == 0) {
          // The neighbour goes into the other slot, so the block still in use is not overwritten.
          calncour(s1, s2);
          Listableau(s2, newer);
        } else if (s1 == 0 && s2 != 0) {
          calncour(s2, s1);
          Listableau(s1, older);
        } else if (s1 == 0) {
          // Slot 1 takes the entry of the record, slot 2 its neighbour.
          s1 = older == b ? 1 : 2;
          s2 = newer == b ? 1 : 2;
          Listableau(s1, older);
          Listableau(s2, newer);
        }
        telor_ncour1 = s1;
        telor_nreccour1 = older;
        telor_ncour2 = s2;
        telor_nreccour2 = newer;
        if (p <= 3)
          Remplistableau(s1, p + 97, 4 - p, s2, 1);
        else
          Remplistableau(s1, p - 3, 104 - p, s2, 1);
      }
    }
    if (telor_ok) PINT(telor_ta, telor_ya, 8, t, 4, telor_y);
  }
  // Copied even on failure, so the values mean something only when true is returned.
  for (int s = 1; s <= 4; ++s) result[static_cast<std::size_t>(s)] = telor_y[static_cast<std::size_t>(s)];
  return telor_ok;
}

// ---- Insolation ----

void vraimoy(double lambda, double e, double pb, double& lm)
{
  const double x = lambda - pb, beta = std::sqrt(1 - e * e), e2 = e * e, e3 = e2 * e;
  lm = lambda - 2 * (e / 2 + e3 / 8) * (1 + beta) * std::sin(x) - e2 / 4 * (0.5 + beta) * std::sin(2 * x) +
       e3 * (1.0 / 3 + beta) * std::sin(3 * x);
}

// Series of the equation of centre up to the third power of e. With e = 0.0167 and lm a quarter
// turn past pb, lambda leads lm by about 0.033 radians, or 1.9 degrees.
void moyvrai(double lm, double e, double pb, double& lambda)
{
  const double x = lm - pb, e2 = e * e, e3 = e2 * e;
  lambda = lm + (2 * e - e3 / 4) * std::sin(x) + 1.25 * e2 * std::sin(2 * x) + 13.0 / 12 * e3 * std::sin(3 * x);
}

double Insolator::cwj(double lambda, double e, double pb, double eps, double phi) const
{
  // Distance to the sun in units of the semi-major axis; the flux goes with its inverse square.
  // `delta` is the sun's declination.
  const double rho = (1 - e * e) / (1 + e * std::cos(lambda - pb));
  const double delta = std::asin(std::sin(eps) * std::sin(lambda));
  const double half = pi / 2;
  // The sun rises and sets on this day, and H0 is half the day length as an angle. The clamp keeps
  // rounding from pushing the argument outside the domain of acos. At the equator with delta = 0
  // and rho = 1, H0 is pi / 2 and the mean is 1368 / pi, about 435 W/m2.
  if (-(half - std::fabs(delta)) < phi && phi < half - std::fabs(delta)) {
    const double H0 = std::acos(std::clamp(-std::tan(phi) * std::tan(delta), -1.0, 1.0));
    return cdo_so / (pi * rho * rho) * (H0 * std::sin(phi) * std::sin(delta) + std::cos(phi) * std::cos(delta) * std::sin(H0));
  }
  // Sun above the horizon for the whole day, near the north pole for positive delta and the south
  // pole for negative. What remains after this is polar night, with 0.
  if (phi >= half - delta || phi <= -(half + delta)) return cdo_so * std::sin(phi) * std::sin(delta) / (rho * rho);
  return 0;
}

double Insolator::wjour(double truelongdeg, double e, double eps, double peri, double phi) const
{
  return cwj(truelongdeg * pi / 180, e, peri + pi, eps, phi);
}

double Insolator::wjcal(double meanlongdeg, double e, double eps, double peri, double phi) const
{
  const double pb = peri + pi;
  double lm0, lambda;
  // Mean longitude of the March equinox, where the true longitude is 0. Adding it lets the caller
  // count mean longitude from the equinox.
  vraimoy(0, e, pb, lm0);
  moyvrai(meanlongdeg * pi / 180 + lm0, e, pb, lambda);
  return cwj(lambda, e, pb, eps, phi);
}

double Insolator::wmcal(int month, double e, double eps, double peri, double phi)
{
  // `F` takes the longitude alone, so the other arguments travel to it through these members and
  // must be set before `QROMB` runs.
  cfunc_phi = phi;
  cfunc_eps = eps;
  cfunc_e = e;
  cfunc_pibar = peri + pi;
  double lm0;
  vraimoy(0, e, cfunc_pibar, lm0);
  // A month is 30 degrees of mean longitude, and month 4 begins at the equinox; month 3 covers the
  // 30 degrees before it. Mean longitude grows evenly with time, so the integral divided by the
  // width is a mean over time.
  const double a = lm0 + (month - 4) * pi * 30 / 180, b = a + pi * 30 / 180;
  return QROMB(a, b) / 30 / pi * 180;
}

// Mean over the whole globe and year, hence no latitude: 342 W/m2 for e = 0.
double Insolator::wam(double e) const { return cdo_so / (4 * std::sqrt(1 - e * e)); }

double Insolator::F(double lm) const
{
  double lambda;
  moyvrai(lm, cfunc_e, cfunc_pibar, lambda);
  return cwj(lambda, cfunc_e, cfunc_pibar, cfunc_eps, cfunc_phi);
}

// Refines s in place by adding the midpoints of the current intervals. It must be called with n =
// 1, 2, 3 and so on, since `trapzd_it` carries the number of new points: 1, 2, 4, 8 for n = 2..5.
void Insolator::TRAPZD(double a, double b, double& s, int n)
{
  if (n == 1) {
    s = 0.5 * (b - a) * (F(a) + F(b));
    trapzd_it = 1;
    return;
  }
  const double tnm = trapzd_it, del = (b - a) / tnm;
  double x = a + 0.5 * del, sum = 0;
  for (int j = 0; j < trapzd_it; ++j, x += del) sum += F(x);
  s = 0.5 * (s + (b - a) * sum / tnm);
  trapzd_it *= 2;
}

double Insolator::QROMB(double a, double b)
{
  constexpr int jmax = 20, k = 5;
  TarrayD s = newvector(jmax + 1), h = newvector(jmax + 1);
  // h stands for the square of the relative step width, so each halving multiplies it by 0.25. The
  // trapezoid error is a series in that square, which allows extrapolation to h = 0.
  h[1] = 1;
  double ss = 0, dss = 0;
  for (int j = 1; j <= jmax; ++j) {
    TRAPZD(a, b, s[static_cast<std::size_t>(j)], j);
    if (j >= k) {
      // Uses the last 5 stages, so the earliest possible return comes after 17 evaluations of `F`.
      POLINT(j - k, h, s, k, 0, ss, dss);
      // The "<=" lets a month of polar night, with ss and dss both 0, finish at once.
      if (std::fabs(dss) <= 1e-6 * std::fabs(ss)) return ss;
    }
    // The next stage refines this estimate, so it is carried forward. At j = 20 this writes
    // element 21, hence the vector size.
    s[static_cast<std::size_t>(j + 1)] = s[static_cast<std::size_t>(j)];
    h[static_cast<std::size_t>(j + 1)] = 0.25 * h[static_cast<std::size_t>(j)];
  }
  // The last estimate is still returned; the count lets the caller report it once after the table
  // is done.
  ++toomanysteps;
  return ss;
}

// ---- The computation of the window ----

namespace {
bool readoption(const QString& text, double& v, const char* message)
{
  if (parsenumber(text.toStdString(), v)) return true;
  tell(message);
  return false;
}
} // namespace

bool insola(const InsolaRequest& rq, OrbitalStore& store, InsolaResult& result,
            const std::function<void(const QString&)>& status, const std::function<bool(double)>& keepgoing)
{
  // Its destructor sends the final status, which covers each early return below.
  struct Done {
    const std::function<void(const QString&)>& s;
    ~Done()
    {
      if (s) s(QStringLiteral("Done"));
    }
  } done{status};
  auto show = [&](const char* text) {
    if (status) status(QString::fromLatin1(text));
  };

  Insolator ins;
  ins.cdo_so = 1368;
  double step, start, end;
  if (!readoption(rq.step, step, "Invalid numerical value for step size")) return false;
  if (step < 1) {
    tell(QStringLiteral("Step size must be greater than 1 year"));
    return false;
  }
  if (!readoption(rq.start, start, "Invalid numerical value for start time")) return false;
  if (!readoption(rq.end, end, "Invalid numerical value for end time")) return false;
  if (end < -250 || start < -250) {
    tell(QStringLiteral("Oldest possible age is -250 myr"));
    return false;
  }
  if (end > 0 || start > 0) {
    tell(QStringLiteral("The future is not implemented in QARN (use negative time values)"));
    return false;
  }
  if (start > end) {
    tell(QStringLiteral("The start time must not be later than the end time"));
    return false;
  }
  const double startyr = start * 1e6, endyr = end * 1e6;
  const double rows = std::fabs(endyr - startyr) / std::fabs(step) + 1;
  if (rows > maxrows) {
    tell(QStringLiteral("Too many rows (more than %1): use a larger step size or a shorter span").arg(maxrows, 0, 'f', 0));
    return false;
  }
  // Times given in Myr are rarely exact in years: a span that is a whole number of steps keeps
  // its last row.
  const int N = static_cast<int>(std::trunc(rows + 1e-9));
  // Time of the last row, which may lie before the end: a span of 2500 years with a step of 1000
  // gives N = 3 and a last row 2000 years after the start.
  const double youngest = startyr + (N - 1) * step;
  const double known = store.youngestknown();
  if (youngest >= known) {
    tell(QStringLiteral("The orbital elements near the present are not built in: the times must lie more than %1 kyr "
                                   "before the present")
                        .arg(-known / 1000));
    return false;
  }

  show("Reading file");
  if (!store.TRANSBIN(start, end, rq.filename, 4, 5, store.ddate_pas)) return false;
  store.setitdebut();

  double phi = 0, lon = 0;
  // The annual mean needs no latitude, so that text is not even parsed for it.
  if (rq.quantity <= 3) {
    if (!readoption(rq.latitude, phi, "Invalid numerical value for latitude")) return false;
    phi = phi * pi / 180;
  }
  if (rq.quantity == 1 && !readoption(rq.truelongitude, lon, "Invalid numerical value for longitude")) return false;
  if (rq.quantity == 2 && !readoption(rq.meanlongitude, lon, "Invalid numerical value for longitude")) return false;

  // The working slots are known by entry number, and an entry may hold other times after a new
  // reading, so old copies must be dropped.
  store.telor_firstcall = true;
  show("Computing");
  std::vector<double> kyr(static_cast<std::size_t>(N)), W(static_cast<std::size_t>(N));
  TarrayD el = newvector(5);
  for (int i = 1; i <= N; ++i) {
    if (keepgoing && i % 1024 == 0 && !keepgoing(static_cast<double>(i) / N)) return false;
    const double t = startyr + (i - 1) * step;
    if (!store.Telor(t, el)) {
      tell(QStringLiteral("The times of the orbital parameters file do not follow its lines (one record per kyr)"));
      return false;
    }
    // atan2 needs only the ratio and signs, so the interpolated sine and cosine need not have
    // squares that sum to exactly 1.
    const double e = el[1], eps = el[2], peri = std::atan2(el[4], el[3]);
    double w = 0;
    switch (rq.quantity) {
    case 1: w = ins.wjour(lon, e, eps, peri, phi); break;
    case 2: w = ins.wjcal(lon, e, eps, peri, phi); break;
    case 3: w = ins.wmcal(rq.month, e, eps, peri, phi); break;
    default: w = ins.wam(e); break;
    }
    kyr[static_cast<std::size_t>(i - 1)] = t * 0.001;
    W[static_cast<std::size_t>(i - 1)] = w;
  }
  // This does not fail the request: the table is delivered with the unconverged estimates in it.
  if (ins.toomanysteps > 0) tell(QStringLiteral("Too many steps"));
  result.kyr = std::move(kyr);
  result.W = std::move(W);
  return true;
}

} // namespace insolation
