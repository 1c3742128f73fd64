// Insolation: the formulas against first principles integrated with scipy, the interpolation
// against numpy's polynomial, and the orbital file with its block store on synthetic files.
#include <gtest/gtest.h>

#include <QFile>
#include <cmath>

#include "ScriptedDialogs.h"
#include "analyses/timeseries/insolation.h"
#include "numerics/numbers.h"
#include "orbitalfiles.h"
#include "scratchfiles.h"

namespace {
#include "timeseries/insolation.inc"

using namespace insolation;
constexpr double deg = M_PI / 180;

TEST(InsolationFormulas, DailyAtTrueLongitudeMatchesTheHourAngleIntegral)
{
  Insolator ins;
  for (const DailyCase& c : dailycases)
    EXPECT_NEAR(ins.wjour(c.longdeg, c.e, c.eps, c.peri, c.latdeg * deg), c.W, 1e-9 * std::max(1.0, c.W))
        << c.e << " lat " << c.latdeg << " long " << c.longdeg;
}

// The equinox's mean longitude comes from a series that differs from Kepler's equation at the
// order e^2: the results follow the peer computed with that series, and stand off the exact
// peer by that much. The true longitude itself comes from a series of third order in e, hence
// the e^4 in the tolerance.
TEST(InsolationFormulas, MeanLongitudeAndMonthsFollowTheEquinoxSeries)
{
  Insolator ins;
  const double scale = 500; // W/m2
  double farthest = 0;
  for (const MeanLongCase& c : meanlongcases) {
    const double w = ins.wjcal(c.longdeg, c.e, c.eps, c.peri, c.latdeg * deg);
    const double tol = (1e-6 + std::pow(c.e, 4)) * scale;
    EXPECT_NEAR(w, c.series, tol) << c.e << " lat " << c.latdeg << " long " << c.longdeg;
    farthest = std::max(farthest, std::fabs(w - c.exact));
  }
  for (const MonthCase& c : monthcases) {
    const double w = ins.wmcal(c.month, c.e, c.eps, c.peri, c.latdeg * deg);
    EXPECT_NEAR(w, c.series, (1e-6 + std::pow(c.e, 4)) * scale) << c.e << " lat " << c.latdeg << " month " << c.month;
    farthest = std::max(farthest, std::fabs(w - c.exact));
  }
  EXPECT_EQ(ins.toomanysteps, 0);
  EXPECT_GT(farthest, 0.01);
  EXPECT_LT(farthest, 2.0);
}

TEST(InsolationFormulas, AnnualMeanAndPolarCases)
{
  Insolator ins;
  for (const AnnualCase& c : annualcases) EXPECT_NEAR(ins.wam(c.e), c.W, 1e-9 * c.W);
  const double e = 0.01670236225492288, eps = 0.4090928042223415, peri = 1.796256991128036;
  EXPECT_EQ(formatgeneral(ins.wam(e), 6, '.'), "342.048");
  EXPECT_EQ(formatgeneral(ins.wjour(0, e, eps, peri, 0), 6, '.'), "438.951");
  EXPECT_EQ(formatgeneral(ins.wjour(90, e, eps, peri, 90 * deg), 6, '.'), "526.88");
  EXPECT_EQ(ins.wjour(270, e, eps, peri, 90 * deg), 0.0);
}

TEST(InsolationFormulas, NevilleMatchesTheInterpolatingPolynomial)
{
  for (const PintCase& c : pintcases) {
    TarrayD xa = newvector(8), r = newvector(2);
    TarrayDD ya = newmatrix(2, 8);
    double scale = 0;
    for (int i = 1; i <= 8; ++i) {
      xa[i] = c.xa[i - 1];
      ya[1][i] = c.ya[i - 1];
      ya[2][i] = -2 * c.ya[i - 1];
      scale = std::max(scale, std::fabs(c.ya[i - 1]));
    }
    PINT(xa, ya, 8, c.x, 2, r);
    EXPECT_NEAR(r[1], c.y, 1e-8 * scale);
    EXPECT_NEAR(r[2], -2 * c.y, 2e-8 * scale);
    double y, dy;
    POLINT(0, xa, ya[1], 8, c.x, y, dy);
    EXPECT_NEAR(y, c.y, 1e-8 * scale);
    // At a node the interpolation gives the node's value.
    PINT(xa, ya, 8, c.xa[5], 1, r);
    EXPECT_NEAR(r[1], c.ya[5], 1e-9 * scale);
  }
}

class OrbitalFile : public ::testing::Test, public ScratchFiles {
protected:
  void SetUp() override
  {
    scripted().clear();
    numberSettings().decimalSeparator = '.';
  }
  QString put(const QByteArray& bytes) { return ScratchFiles::put(QStringLiteral("La04.txt"), bytes); }
  static InsolaRequest request(const QString& file, const char* start, const char* end, const char* step, int quantity)
  {
    InsolaRequest rq;
    rq.filename = file;
    rq.start = QString::fromLatin1(start);
    rq.end = QString::fromLatin1(end);
    rq.step = QString::fromLatin1(step);
    rq.latitude = QStringLiteral("0");
    rq.truelongitude = QStringLiteral("0");
    rq.meanlongitude = QStringLiteral("0");
    rq.quantity = quantity;
    return rq;
  }
  static double annual(double e) { return 1368 / (4 * std::sqrt(1 - e * e)); }
};

// The spans: blocks and entries of the store, where the records come from, and the
// interpolation across block seams and across the seam between file and table.
TEST_F(OrbitalFile, SpansFillTheStoreInBlocks)
{
  const orbitaltest::Elements el = orbitaltest::polynomial();
  const QString f = put(orbitaltest::file(el, 5200));
  const struct {
    double start, end;
    int numbinfile, oldest; // oldest record held, kyr
    bool builtin;
  } cases[] = {{-2, 0, 24, -2100, true}, {-5, -3, 24, -5100, false}, {0, 0, 4, -100, true}, {-2.5, -2.2, 9, -2600, false},
               {-2.098, -2.0, 5, -2200, false}};
  for (const auto& c : cases) {
    OrbitalStore s(orbitaltest::table(el));
    ASSERT_TRUE(s.TRANSBIN(c.start, c.end, f, 4, 5, s.ddate_pas)) << c.start;
    s.setitdebut();
    EXPECT_EQ(s.numbinfile, c.numbinfile) << c.start;
    EXPECT_EQ(s.ddate_pas, 1000);
    EXPECT_EQ(s.ddate_itdebut, c.oldest);
    const int H = s.numbinfile - 1;
    EXPECT_EQ(s.binfile(H, 1, 1), c.start);
    EXPECT_EQ(s.binfile(H, 1, 2), c.end);
    EXPECT_EQ(s.binfile(H, 1, 3), 1000);
    EXPECT_EQ(s.binfile(1, 1, 1), c.oldest);
    EXPECT_EQ(s.binfile(1, 1, 100), c.oldest + 99);
    // The last data entry: the table (0 .. 99 kyr) or the youngest file block.
    EXPECT_EQ(s.binfile(H - 1, 1, 100), c.builtin ? 99 : std::trunc(c.end) * 1000 + 99);
    EXPECT_DOUBLE_EQ(s.binfile(H - 1, 2, 1), el.ecc(s.binfile(H - 1, 1, 1)));
    // Any time of the span interpolates the polynomial elements exactly.
    s.telor_firstcall = true;
    TarrayD r = newvector(5);
    for (double t = c.start * 1e6; t <= c.end * 1e6; t += 3137) {
      ASSERT_TRUE(s.Telor(t, r)) << t;
      EXPECT_NEAR(r[1], el.ecc(t / 1000), 1e-12) << t;
      EXPECT_NEAR(r[2], el.obl(t / 1000), 1e-11) << t;
      const double d = std::remainder(std::atan2(r[4], r[3]) - el.peri(t / 1000), 2 * M_PI);
      EXPECT_NEAR(d, 0, 1e-7) << t;
    }
  }
  EXPECT_TRUE(scripted().messages.empty());
}

TEST_F(OrbitalFile, SameSpanReadsTheFileOnce)
{
  const orbitaltest::Elements el = orbitaltest::polynomial();
  const QString f = put(orbitaltest::file(el, 2300));
  OrbitalStore s(orbitaltest::table(el));
  InsolaResult res;
  // The options follow the program's decimal separator, the file always reads ".".
  numberSettings().decimalSeparator = ',';
  ASSERT_TRUE(insola(request(f, "-2", "0", "1000", 4), s, res, {}));
  EXPECT_EQ(res.kyr.size(), 2001u);
  EXPECT_EQ(res.kyr.front(), -2000);
  EXPECT_EQ(res.kyr.back(), 0);
  EXPECT_NEAR(res.W[500], annual(el.ecc(-1500)), 1e-9);
  InsolaRequest rq = request(f, "-2", "0", "250", 1);
  rq.latitude = QStringLiteral("30");
  ASSERT_TRUE(insola(rq, s, res, {}));
  ASSERT_TRUE(insola(request(f, "-2,05", "-0,5", "500", 4), s, res, {})); // the same blocks
  EXPECT_EQ(s.filereads, 1);
  ASSERT_TRUE(insola(request(f, "-1", "0", "1000", 4), s, res, {}));
  EXPECT_EQ(s.filereads, 2);
  EXPECT_EQ(s.numbinfile, 14);
}

// The rows ask whether to go on: a stop leaves at once with no result and no message.
TEST_F(OrbitalFile, TheRowsAskWhetherToGoOn)
{
  const orbitaltest::Elements el = orbitaltest::polynomial();
  const QString f = put(orbitaltest::file(el, 2300));
  OrbitalStore s(orbitaltest::table(el));
  InsolaResult res;
  res.W = {1.5};
  int asked = 0;
  EXPECT_FALSE(insola(request(f, "-2", "0", "100", 4), s, res, {}, [&](double) { return ++asked, false; }));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(res.W, std::vector<double>{1.5});
  EXPECT_TRUE(scripted().messages.empty());
  asked = 0;
  ASSERT_TRUE(insola(request(f, "-2", "0", "100", 4), s, res, {}, [&](double) { return ++asked, true; }));
  EXPECT_EQ(res.W.size(), 20001u);
  EXPECT_EQ(asked, 20001 / 1024);
}

TEST_F(OrbitalFile, PresentValuesOfConstantElements)
{
  const orbitaltest::Elements el = orbitaltest::constant(0.01670236225492288, 0.4090928042223415, 1.796256991128036);
  const QString f = put(orbitaltest::file(el, 300));
  OrbitalStore s(orbitaltest::table(el));
  InsolaResult res;
  QStringList statuses;
  const struct {
    int quantity;
    const char *lat, *lon;
    const char* W;
  } cases[] = {{4, "0", "0", "342.048"}, {1, "0", "0", "438.951"}, {1, "90", "90", "526.88"}, {1, "90", "270", "0"}};
  for (const auto& c : cases) {
    InsolaRequest rq = request(f, "0", "0", "1000", c.quantity);
    rq.latitude = QString::fromLatin1(c.lat);
    rq.truelongitude = QString::fromLatin1(c.lon);
    ASSERT_TRUE(insola(rq, s, res, [&](const QString& t) { statuses << t; }));
    ASSERT_EQ(res.W.size(), 1u);
    EXPECT_EQ(res.kyr[0], 0);
    EXPECT_EQ(formatgeneral(res.W[0], 6, '.'), c.W);
  }
  EXPECT_EQ(statuses.mid(0, 3), (QStringList{"Reading file", "Computing", "Done"}));
}

// The refusals, in the order of the checks, each followed by "Done".
TEST_F(OrbitalFile, RefusedOptions)
{
  const orbitaltest::Elements el = orbitaltest::polynomial();
  const QString f = put(orbitaltest::file(el, 300));
  const struct {
    const char *start, *end, *step, *lat;
    const char* message;
  } cases[] = {
      {"0", "0", "x", "0", "Invalid numerical value for step size"},
      {"0", "0", "0.5", "0", "Step size must be greater than 1 year"},
      {"a", "0", "1", "0", "Invalid numerical value for start time"},
      {"0", "", "1", "0", "Invalid numerical value for end time"},
      {"-251", "0", "1000", "0", "Oldest possible age is -250 myr"},
      {"0", "0.1", "1000", "0", "The future is not implemented in QARN (use negative time values)"},
      {"-0.1", "-0.2", "1000", "0", "The start time must not be later than the end time"},
      {"-2", "0", "1", "0", "Too many rows (more than 1000000): use a larger step size or a shorter span"},
      {"-0.2", "0", "1000", "north", "Invalid numerical value for latitude"},
  };
  for (const auto& c : cases) {
    scripted().clear();
    OrbitalStore s(orbitaltest::table(el));
    InsolaRequest rq = request(f, c.start, c.end, c.step, 3);
    rq.latitude = QString::fromLatin1(c.lat);
    InsolaResult res;
    QStringList statuses;
    EXPECT_FALSE(insola(rq, s, res, [&](const QString& t) { statuses << t; }));
    EXPECT_EQ(scripted().messageTexts(), QStringList{QString::fromLatin1(c.message)}) << c.message;
    EXPECT_EQ(statuses.last(), "Done");
    // The latitude is checked only after the file has been read.
    EXPECT_EQ(statuses.contains("Reading file"), QString::fromLatin1(c.message).contains("latitude")) << c.message;
  }
  // A step of one year is accepted.
  OrbitalStore s(orbitaltest::table(el));
  InsolaResult res;
  EXPECT_TRUE(insola(request(f, "-0.01", "0", "1", 4), s, res, {}));
  EXPECT_EQ(res.W.size(), 10001u);
}

// Files that cannot be used: one message each, the store stays as it was, and a good file
// computes afterwards.
TEST_F(OrbitalFile, BadFilesAreRefusedAndLeaveTheStore)
{
  const orbitaltest::Elements el = orbitaltest::polynomial();
  QByteArray good = orbitaltest::file(el, 300);
  QByteArray badtoken = good;
  badtoken.replace(badtoken.indexOf("-57.0"), 5, "-5x.0");
  QByteArray sametime = good;
  sametime.replace(sametime.indexOf(" -100.0 "), 8, " -99.0 ");
  // Two records swapped: each is read where the other's time is due.
  QByteArray swapped = good;
  {
    QList<QByteArray> lines = swapped.split('\n');
    std::swap(lines[120], lines[121]);
    swapped = lines.join('\n');
  }
  const struct {
    QByteArray bytes;
    bool nofile;
    const char* message;
  } cases[] = {
      {QByteArray(), true, "La04 orbital file not found"},
      {good.left(good.indexOf("-150.0")), false, "The orbital parameters file ends before the requested time span"},
      {badtoken, false, "The orbital parameters file holds an invalid number \"-5x.0\" in line 58"},
      {sametime, false, "Line 101 of the orbital parameters file holds the time -99 where the record of -100 kyr is due"},
      {swapped, false, "Line 121 of the orbital parameters file holds the time -121 where the record of -120 kyr is due"},
  };
  const QString goodfile = ScratchFiles::put(QStringLiteral("good.txt"), good);
  for (const auto& c : cases) {
    scripted().clear();
    OrbitalStore s(orbitaltest::table(el));
    InsolaResult res;
    ASSERT_TRUE(insola(request(goodfile, "0", "0", "1000", 4), s, res, {}));
    const QString f = c.nofile ? QString() : put(c.bytes);
    EXPECT_FALSE(insola(request(f, "-0.2", "0", "1000", 4), s, res, {}));
    EXPECT_EQ(scripted().messageTexts(), QStringList{QString::fromLatin1(c.message)});
    EXPECT_EQ(s.numbinfile, 4);
    EXPECT_EQ(res.W.size(), 1u);
    ASSERT_TRUE(insola(request(goodfile, "-0.2", "0", "1000", 4), s, res, {}));
    EXPECT_EQ(res.W.size(), 201u);
    EXPECT_NEAR(res.W[0], annual(el.ecc(-200)), 1e-9);
  }
}

// A file whose time column does not count one kyr per line (here years, or half kyr) is refused at
// its first record: one message naming the line, no values. The records of a span that starts
// further back are checked from the first one read.
TEST_F(OrbitalFile, TimesThatDoNotFollowTheLinesAreRefused)
{
  const orbitaltest::Elements el = orbitaltest::polynomial();
  QByteArray years("header\n"), halves("header\n");
  for (int k = 1; k <= 300; ++k) {
    years += QByteArray::number(-1000.0 * k) + " 0.02 0.4 1.0\n";
    halves += QByteArray::number(-0.5 * k) + " 0.02 0.4 1.0\n";
  }
  QByteArray late = orbitaltest::file(el, 5200);
  late.replace(late.indexOf(" -3500.0 "), 9, " -3499.5 ");
  const struct {
    QByteArray bytes;
    const char* start;
    const char* end;
    const char* message;
  } cases[] = {
      {years, "-0.2", "0", "Line 2 of the orbital parameters file holds the time -1000 where the record of -1 kyr is due"},
      {halves, "-0.2", "0", "Line 2 of the orbital parameters file holds the time -0.5 where the record of -1 kyr is due"},
      {late, "-5", "-3", "Line 3501 of the orbital parameters file holds the time -3499.5 where the record of -3500 kyr is due"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    scripted().clear();
    OrbitalStore s(orbitaltest::table(el));
    InsolaResult res;
    EXPECT_FALSE(insola(request(put(c.bytes), c.start, c.end, "1000", 4), s, res, {}));
    EXPECT_EQ(scripted().messageTexts(), QStringList{QString::fromLatin1(c.message)});
    EXPECT_TRUE(res.W.empty());
    EXPECT_EQ(s.numbinfile, 0);
  }
}

// The program knows only some rows of the table of the recent future: times that would read an
// unknown row are refused, older ones are computed.
TEST_F(OrbitalFile, UnknownTableRowsAreNeverRead)
{
  const orbitaltest::Elements el = orbitaltest::constant(0.0167, 0.409, 1.8);
  const QString f = put(orbitaltest::file(el, 2200));
  OrbitalStore s;
  EXPECT_EQ(s.youngestknown(), -2000);
  const char* refused = "The orbital elements near the present are not built in: the times must lie more than 2 kyr before "
                        "the present";
  const struct {
    const char *start, *end, *step;
    bool ok;
  } cases[] = {{"-0.1", "0", "1000", false}, {"-0.1", "-0.002", "1000", false}, {"-0.1", "-0.0021", "1000", true},
               {"-0.1", "-0.003", "2000", true}, {"-2", "-1", "1000", true}};
  for (const auto& c : cases) {
    scripted().clear();
    InsolaResult res;
    EXPECT_EQ(insola(request(f, c.start, c.end, c.step, 4), s, res, {}), c.ok) << c.end;
    EXPECT_EQ(scripted().messageTexts(), c.ok ? QStringList() : QStringList{QString::fromLatin1(refused)}) << c.end;
    if (c.ok) {
      for (double w : res.W) EXPECT_NEAR(w, annual(0.0167), 1e-6);
    }
  }
}

TEST_F(OrbitalFile, TooManyStepsIsShownOncePerComputation)
{
  // An eccentricity above 1 leaves the monthly integrand without a value: no row converges.
  const QString f = put(orbitaltest::file(orbitaltest::constant(1.5, 0.4, 1.0), 1200));
  OrbitalStore s(orbitaltest::table(orbitaltest::constant(1.5, 0.4, 1.0)));
  InsolaResult res;
  EXPECT_TRUE(insola(request(f, "-1.001", "-1", "1000", 3), s, res, {}));
  EXPECT_EQ(res.W.size(), 2u);
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Too many steps"});
}

} // namespace
