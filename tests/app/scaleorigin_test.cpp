// Every window of the menus that computes numbers, and every command that writes computed numbers
// into the sheet, at the units and origins researchers have. Each row of the table runs one window
// with its default settings on a small data set of R's, at unit scale and transformed:
// - measurements times 2^k (k = 1, +-600), 1e-6 and 1e6: every number shown (grid cells, report
//   lines, labels, edits, the coordinates and texts of its graphs, the cells it writes) must be
//   the unit-scale number times 2^(k p) for one power p per number, found at k = 1 (or, for a
//   logarithm, the number plus k c); exactly for powers of two, to the accuracy the rounding
//   leaves otherwise;
// - times 1e-150, 1e150, 1e-300 and 1e300: the same, or "not computable" where the scaled value
//   truly leaves the doubles, or a refusal with its message; never another number;
// - the origins users have added to the coordinate and time columns (map coordinates in metres,
//   seconds since 1970, calendar years), and 5e6 added to the measurements too: each number as
//   before, or moved by the origin, to the accuracy the origin leaves; numbers that legitimately
//   change otherwise (intercepts, coefficients of variation) are declared with the window;
// - the rows reversed, for windows whose results do not depend on the rows' order;
// - counts times 1000 ("counts in thousands") for windows of counts.
// Each number is compared at its own size and printed digits, down to the rounding that the
// largest number of its power in its place leaves (a small p beside a large F is compared).
// Then every value of every control that selects a method, measure, model, family or number of
// components, read from the window, runs with the window's other settings at their defaults at
// unit scale, x 2^600, x 1e-6, + 1.7e9, + 5e6, reversed and in thousands (`notrun` lists the
// controls that only choose what is drawn, and values for other data); a choice whose numbers
// leave the doubles at 2^+-600 runs at x 1e6 instead. Every check box in its other state and every
// numeric parameter (spin boxes, edits that hold a number) at two values besides its default runs
// at unit scale, x 2^600, + 5e6 and in thousands; a number in the data's units is set in the units
// the window's default follows. A value that shows exactly what the defaults show checks nothing:
// it runs in the mode it acts in (`prerequisites`) or is listed with the reason (`inert`).
// The windows and commands come from the menu table: one that computes numbers is in the table or
// listed, with its reason, among those without such results.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <vector>

#include "ScriptedDialogs.h"
#include "app/menudispatch.h"
#include "graphics/grcontext.h"
#include "mainwindowtest.h"
#include "numerics/numbers.h"
#include "numerics/random.h"
#include "windowcontrols.h"
#include "widgets/AnalysisForm.h"
#include "widgets/GraphView.h"
#include "widgets/ReportView.h"
#include "widgets/ResultGrid.h"
#include "widgets/formregistry.h"

namespace {

struct Dataset {
  const char* name;
  std::vector<std::pair<const char*, std::vector<double>>> columns;
};
#include "scaleorigin/datasets.inc"

// ---- The transforms ----------------------------------------------------------------------------

// Decimal and Binary mark, among the kinds a choice is not run under (`notrun`), the scales by
// powers of ten and by 2^+-600.
enum Kind : unsigned { Scale = 1, Extreme = 2, Origin = 4, Reverse = 8, Thousand = 16, Measured = 32, Decimal = 64, Binary = 128 };
struct Transform {
  Kind kind;
  const char* name;
  double factor = 1;   // measurements (and coordinates) times this
  double origin = 0;   // added to the coordinate and time columns (Measured: to the measurements too)
  bool choices = false;   // also run for every value of a selecting control
  // Also run for each value of a check box and numeric parameter. A parameter changes a method's
  // settings, not which method runs: one scale that is exact in binary, the origin far from zero
  // that moves the measurements too (the one that cancels digits) and counts in thousands tell
  // whether the setting follows the data; the rows' order and the other origins are the method's,
  // run with its choices.
  bool parameters = false;
};
const std::vector<Transform>& transforms()
{
  static const std::vector<Transform> all = {
      {Scale, "x 2^-600", std::ldexp(1.0, -600)},
      {Scale, "x 2^600", std::ldexp(1.0, 600), 0, true, true},
      {Scale, "x 1e-6", 1e-6, 0, true},
      // Run for the choices left out at 2^+-600 (their numbers leave the doubles there).
      {Scale, "x 1e6", 1e6},
      {Extreme, "x 1e-150", 1e-150},
      {Extreme, "x 1e150", 1e150},
      {Extreme, "x 1e-300", 1e-300},
      {Extreme, "x 1e300", 1e300},
      {Origin, "+ 1e6 (map coordinates in metres)", 1, 1e6},
      {Origin, "+ 1.7e9 (seconds since 1970)", 1, 1.7e9, true},
      {Origin, "+ 2000 (calendar years)", 1, 2000},
      {Measured, "+ 5e6 (measured far from zero)", 1, 5e6, true, true},
      {Reverse, "rows reversed", 1, 0, true},
      {Thousand, "counts x 1000", 1000, 0, true, true},
  };
  return all;
}

// ---- The table ---------------------------------------------------------------------------------

// Numbers that legitimately follow a transform otherwise than the rule says, with the reason: those
// whose context (grid row and column headers, report line, label or graph object) holds `context`
// are not compared under the transforms of `kinds` (those of Origin also under Measured, which
// moves the coordinates too), in the runs whose choice (below) holds `choice` ("" every run). A
// context "count " and a place ("count report stats_HTMLText") lets that place show another number
// of words and numbers, compared up to the first word in which they differ.
struct Except {
  unsigned kinds;
  const char* context;
  const char* reason;
  const char* choice = "";
};

struct Row {
  const char* item;   // the menu item (window or sheet command)
  const Dataset* data;
  // One letter per column of the data set: m a measurement (scaled), o a coordinate or time
  // (scaled and moved by the origins), c a count, C a count whose statistics are those of the
  // proportions (also taken times 1000), g a group, k kept as it is (angles, codes), - left out;
  // a last * repeats the letter before it for the remaining columns.
  const char* roles;
  bool ordered = false;   // the results depend on the rows' order: not reversed
  std::vector<Except> except = {};
  std::function<void()> then = {};   // after the menu command: a button that computes
  QStringList answers = {};           // answers to the menu command's questions
  // A relative accuracy the scaled runs leave beyond the transform's own: a default setting in
  // the data's units that the window shows in a few digits and computes from as shown, or a
  // search that stops within a tolerance of its own.
  double looser = 0;
  bool lines = false;   // the graph draws the data as lines: their ends are compared too
  bool sheet = false;   // a command that writes its results into the selected cells
  // A dialog whose button (`then`) writes the results and closes it: its controls are read and set
  // before the button is pressed.
  bool dialog = false;
};

// Faults this table found that are not mended yet, skipped and named when skipped: the numbers
// whose context holds `context` ("" every number, and then the runs are left out) under `kinds`,
// in the runs whose choice holds `choice` ("" every run).
struct Pending {
  const char* item;
  unsigned kinds;
  const char* context;
  const char* what;
  const char* choice = "";
};
const std::vector<Pending>& notyetmended();

// Values of a window's controls that are not run, with the reason: those of the window `item`
// ("" every window) whose label ("control = caption", "radio (caption)") matches `pattern`; or,
// given `kinds`, run but not under the transforms of those kinds.
struct NotRun {
  const char* item;
  const char* pattern;
  const char* reason;
  unsigned kinds = 0;
};
const std::vector<NotRun>& notrun();
// Values of check boxes and numeric parameters that change nothing shown, with the reason: those
// of the window `item` whose label matches `pattern`. Each line must match a value that is run,
// and every value it matches must change nothing shown.
struct Inert {
  const char* item;
  const char* pattern;
  const char* reason;
};
const std::vector<Inert>& inert();

// Values of check boxes and numeric parameters that act only in another mode of their window (a
// width used by one method, a box that acts when another is ticked): before a value of the window
// `item` whose label matches `pattern`, the window's values whose labels match `with` are set, in
// the order the window shows them, and the value is judged against the run of that mode alone.
struct Prerequisite {
  const char* item;
  const char* pattern;
  const char* with;
};
const std::vector<Prerequisite>& prerequisites();

// The spin boxes that choose a number of components (or of a model's terms), by name.
const char* componentspins();

// ---- What a window shows -----------------------------------------------------------------------

// One number or piece of text shown, in order, with where it stands.
struct Token {
  bool number = false;
  double value = 0;   // NaN for "not computable"
  double ulp = 0;     // the unit of its last printed digit (0 for a coordinate of a graph)
  int digits = 0;     // significant digits printed
  QString text;       // the text of a word that is no number
  QString context;
};
struct Shown {
  std::map<QString, std::vector<Token>> places;   // by grid, report, graph, label, edit
  QStringList messages;
};

// A number written against the letter x of an equation ("0.0999x^2", "-85.5x / (") is a
// coefficient: a number, and the x a word after it.
const QRegularExpression numberpattern(
    QStringLiteral(R"((not computable)|(?<![A-Za-z0-9_.])([-+]?(?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:[eE][-+]?[0-9]+)?)(?:(?=x(?![A-Za-z]))|(?![A-Za-z0-9_])))"));

// Digits and last-digit unit of a printed number.
void printed(const QString& t, Token& k)
{
  QString mantissa = t;
  int exp10 = 0;
  static const QRegularExpression exponent(QStringLiteral("[eE]"));
  if (int e = t.indexOf(exponent); e >= 0) {
    mantissa = t.left(e);
    exp10 = t.mid(e + 1).toInt();
  }
  mantissa.remove(QLatin1Char('+'));
  mantissa.remove(QLatin1Char('-'));
  const int point = mantissa.indexOf(QLatin1Char('.'));
  const int decimals = point < 0 ? 0 : static_cast<int>(mantissa.size()) - point - 1;
  QString digits = mantissa;
  digits.remove(QLatin1Char('.'));
  while (digits.startsWith(QLatin1Char('0'))) digits.remove(0, 1);
  k.digits = std::max(1, static_cast<int>(digits.size()));
  k.ulp = std::pow(10.0, exp10 - decimals);
}

void tokenize(const QString& text, const QString& context, std::vector<Token>& out)
{
  // Compiled once: a window's tables hold hundreds of thousands of words.
  static const QRegularExpression blanks(QStringLiteral("\\s+"));
  qsizetype at = 0;
  auto words = [&](const QString& s) {
    for (const QString& w : s.split(blanks, Qt::SkipEmptyParts)) {
      Token k;
      k.text = w;
      k.context = context;
      out.push_back(k);
    }
  };
  for (auto it = numberpattern.globalMatch(text); it.hasNext();) {
    const auto m = it.next();
    words(text.mid(at, m.capturedStart() - at));
    at = m.capturedEnd();
    Token k;
    k.number = true;
    k.context = context;
    if (m.capturedLength(1) > 0) {
      k.value = std::nan("");
    } else {
      k.value = m.captured(2).toDouble();
      printed(m.captured(2), k);
    }
    out.push_back(k);
  }
  words(text.mid(at));
}

void graphtokens(const grcontext& g, const QString& name, std::vector<Token>& out, bool lines)
{
  tokenize(g.title + " " + g.xlabeltext + " " + g.ylabeltext, name + " labels", out);
  auto coordinate = [&](double v, const QString& context) {
    Token k;
    k.number = true;
    k.value = v;
    k.digits = 17;
    k.context = context;
    out.push_back(k);
  };
  int i = 0;
  // A run's members are read as the objects they stand for.
  grforeachobject(g, [&](const grobject& object) {
    const grobject* const o = &object;
    const QString context = QStringLiteral("%1 object %2 kind %3").arg(name).arg(i++).arg(static_cast<int>(o->otyp));
    // A text object that is one number is a tick label: a round number in the data's units.
    const bool textobject = o->otyp == otype::Txt || o->otyp == otype::TxtRot || o->otyp == otype::TxtRight ||
                            o->otyp == otype::TxtCenter || o->otyp == otype::Toplabel;
    bool ok = false;
    o->text.trimmed().toDouble(&ok);
    if (ok && textobject) return;
    if (!o->text.isEmpty()) tokenize(o->text, context + " text", out);
    // The places of the data's marks: symbols, bubbles, curves and outlines, and the angles of
    // sectors. Lines, boxes and texts are also placed by the axes' round numbers and the room.
    const int kind = static_cast<int>(o->otyp);
    if (o->otyp == otype::Sector) {
      coordinate(o->a1, context);
      coordinate(o->a2, context);
    } else if (o->otyp == otype::Bar || (lines && o->otyp == otype::Line)) {
      for (double v : {o->x1, o->y1, o->x2, o->y2}) coordinate(v, context);
    } else if ((kind >= 1 && kind <= 8) || kind == 11 || (kind >= 22 && kind <= 26) || o->otyp == otype::Polyline) {
      for (double v : {o->x1, o->y1}) coordinate(v, context);
      for (std::size_t j = 0; j < o->pointlistx.size(); ++j) {
        coordinate(o->pointlistx[j], context);
        coordinate(o->pointlisty[j], context);
      }
    }
  });
}

// whole: the selected cells too (a command that writes its results there).
Shown shownby(const QList<QWidget*>& windows, const DataSheet& sheet, int rows, int cols, bool lines, bool whole)
{
  Shown s;
  for (int r = 1; r < sheet.rowcount(); ++r)
    for (int c = 1; c < sheet.colcount(); ++c) {
      const bool input = whole ? (r <= 2 || c <= 3) && r <= 2 + rows && c <= 3 + cols : (r >= 1 && r <= 2 + rows && c >= 3 && c <= 3 + cols);
      const QString t = input ? QString() : sheet.cell(r, c);
      if (!t.isEmpty()) tokenize(t, QStringLiteral("sheet row %1").arg(r), s.places[QStringLiteral("sheet")]);
    }
  std::map<QString, int> seen;
  auto place = [&](const QString& what, const QObject* o) {
    const QString base = what + " " + o->objectName();
    return base + " " + QString::number(seen[base]++);
  };
  for (QWidget* w : windows) {
    for (const ResultGrid* g : w->findChildren<ResultGrid*>()) {
      auto& out = s.places[place(QStringLiteral("grid"), g)];
      const CellGrid& c = g->grid();
      for (int r = 0; r < c.rows(); ++r)
        for (int col = 0; col < c.cols(); ++col)
          tokenize(c.cell(r, col), g->objectName() + " " + c.cell(r, 0) + " | " + c.cell(0, col), out);
    }
    for (const ReportView* r : w->findChildren<ReportView*>()) {
      auto& out = s.places[place(QStringLiteral("report"), r)];
      for (const QString& line : r->plainText().split(QLatin1Char('\n'))) tokenize(line, line, out);
    }
    for (const GraphView* v : w->findChildren<GraphView*>())
      if (v->graph()) {
        const QString name = place(QStringLiteral("graph"), v);
        graphtokens(*v->graph(), name, s.places[name], lines);
      }
    for (const QLabel* l : w->findChildren<QLabel*>())
      if (!l->text().isEmpty()) tokenize(l->text(), l->objectName(), s.places[place(QStringLiteral("label"), l)]);
    for (const QLineEdit* e : w->findChildren<QLineEdit*>())
      if (!e->text().isEmpty() && !e->objectName().startsWith(QLatin1String("qt_"))) tokenize(e->text(), e->objectName(), s.places[place(QStringLiteral("edit"), e)]);
  }
  s.messages = scripted().messageTexts();
  return s;
}

// ---- How each number follows the transforms ----------------------------------------------------

// Found from the run at unit scale and the run with the measurements doubled: the number times
// 2^(k power) for the data times 2^k, or (a logarithm) the number plus k step.
struct Law {
  enum { Same, Zero, Power, Step } kind = Same;   // Same: not a number, or not computable
  double power = 0, step = 0;
  double steperror = 0;   // what the printed digits of the two numbers leave of the step
};

double ulpof(double v, int digits)
{
  if (v == 0 || !std::isfinite(v) || digits >= 17) return 0;
  return std::pow(10.0, std::floor(std::log10(std::fabs(v))) - digits + 1);
}

Law lawof(const Token& unit, const Token& doubled)
{
  Law l;
  if (!unit.number || std::isnan(unit.value) || std::isnan(doubled.value)) return l;
  if (unit.value == 0) {
    l.kind = Law::Zero;
    return l;
  }
  const int digits = std::max(unit.digits, doubled.digits);
  const double r = doubled.value / unit.value;
  const double e = 0.5 * (ulpof(unit.value, digits) / std::fabs(unit.value) + ulpof(doubled.value, digits) / std::fabs(doubled.value)) + 1e-12;
  if (r > 0) {
    const double q = std::log2(r), p = std::round(2 * q) / 2;
    if (std::fabs(q - p) <= 1.5 * e && std::fabs(p) <= 6) {
      l.kind = Law::Power;
      l.power = p;
      return l;
    }
  }
  l.kind = Law::Step;
  l.step = doubled.value - unit.value;
  l.steperror = 0.5 * (unit.ulp + doubled.ulp);
  return l;
}

// The accuracy a transform leaves, relative to the numbers compared.
double relative(const Transform& t)
{
  switch (t.kind) {
  case Scale: return std::ldexp(1.0, std::ilogb(t.factor)) == t.factor ? 1e-12 : 1e-9;
  case Origin:
  case Measured: return 1e-6;
  default: return 1e-9;
  }
}

// Whether `shown` is what `unit` becomes under the transform, and what was expected.
bool follows(const Token& unit, const Law& law, const Token& shown, const Transform& t, double floor, QString& expected,
             double setting)
{
  const int digits = std::max(unit.digits, shown.digits);
  const double rel = relative(t) + (t.kind == Scale || t.kind == Extreme ? setting : 0);
  const double a = unit.value, b = shown.value;
  const double ua = 0.5 * ulpof(a, digits), ub = 0.5 * ulpof(b, digits);
  expected = QString::number(a, 'g', 10);
  if (law.kind == Law::Same) return std::isnan(a) ? std::isnan(b) : a == b;
  if (t.kind == Origin || t.kind == Measured || t.kind == Reverse) {
    if (std::isnan(b)) return false;
    const double tol = ua + ub + rel * std::fabs(a) + floor;
    if (std::fabs(b - a) <= tol) return true;
    if (t.kind != Reverse) {
      expected += QStringLiteral(" or ") + QString::number(a + t.origin, 'g', 12);
      return std::fabs(b - (a + t.origin)) <= tol + ua + 1e-12 * t.origin;
    }
    return false;
  }
  const double k = std::log2(t.factor);
  if (law.kind == Law::Zero) {
    expected = QStringLiteral("0");
    return !std::isnan(b) && std::fabs(b) <= floor;
  }
  if (law.kind == Law::Step) {
    const double e = a + k * law.step;
    expected = QString::number(e, 'g', 10);
    return !std::isnan(b) && std::fabs(b - e) <= (ua + ub + law.steperror) * (1 + std::fabs(k)) + rel * std::fabs(e) + floor;
  }
  const double exponent = std::log2(std::fabs(a)) + k * law.power;
  expected = QStringLiteral("%1 x 2^%2").arg(a, 0, 'g', 10).arg(k * law.power);
  // Beyond the doubles: "not computable" (a curve's point at infinity).
  if (exponent >= 1024) return std::isnan(b) || std::isinf(b);
  if (exponent < -1022) return std::isnan(b) || std::fabs(b) < 0x1p-1000;   // among the subnormal numbers
  if (std::isnan(b)) return false;
  const double s = std::exp2(k * law.power), e = a * s;
  return std::fabs(b - e) <= ua * s + ub + rel * std::fabs(e) + floor * s;
}

// ---- Running a window ---------------------------------------------------------------------------

// The role of each column of a row's data set.
std::vector<char> rolesof(const Row& row)
{
  std::vector<char> r;
  const std::string spec = row.roles;
  for (std::size_t j = 0; j < row.data->columns.size(); ++j) {
    if (j < spec.size() && spec[j] != '*') r.push_back(spec[j]);
    else if (!spec.empty() && spec.back() == '*' && spec.size() >= 2) r.push_back(spec[spec.size() - 2]);
    else r.push_back('-');
  }
  return r;
}

unsigned kindsof(const Row& row)
{
  unsigned k = 0;
  for (char c : rolesof(row)) {
    if (c == 'm' || c == 'o') k |= Scale | Extreme;
    if (c == 'o') k |= Origin | Measured;
    if (c == 'm') k |= Measured;
    if (c == 'C') k |= Thousand;
  }
  if (!row.ordered) k |= Reverse;
  return k;
}

// One value of a control of a window: its control's name and the value set (the index of a
// drop-down list's item, a spin box's value, a check box's state; a radio button is clicked).
struct Choice {
  QString control;
  char kind = 'c';   // c a drop-down list, r a radio button, s a spin box, l a list's row, b a check box,
                     // d a spin box of decimals, e a numeric edit
  int value = 0;
  QString label;   // "control = caption", as it is named in the lists and messages
  bool parameter = false;   // a check box or numeric parameter: run under the parameters' transforms
  // A number set (d, e) and the window's own default at unit scale: a default that follows the
  // data's transform (a width in the data's units, a start at the data's origin) marks a setting
  // in the data's units, and the number set follows it as the default does.
  double number = 0, base = 0;
  // Values of the window's other controls set before this one, in order: the mode in which it
  // acts (`prerequisites`).
  std::vector<Choice> with = {};
};

// How a run transforms the row's data.
struct Transformed {
  double factor = 1;      // measurements and coordinates times this
  double origin = 0;      // added to the coordinates
  bool measured = false;  // and to the measurements
  double counts = 1;      // counts times this
  bool reversed = false;  // the rows in reverse order
};
Transformed transformedby(const Transform& t)
{
  Transformed s;
  if (t.kind == Thousand) {
    s.counts = t.factor;
  } else {
    s.factor = t.factor;
    s.origin = t.origin;
    s.measured = t.kind == Measured;
    s.reversed = t.kind == Reverse;
  }
  return s;
}

// The controls of the windows that may select a method, by name (see windowcontrols): those the
// user can reach (enabled and not hidden).
std::vector<std::pair<QString, QWidget*>> controlsof(const QList<QWidget*>& windows)
{
  std::vector<std::pair<QString, QWidget*>> found;
  for (QWidget* w : windows)
    for (const auto& [name, c] : windowcontrols(w))
      if (c->isEnabled() && !c->isHidden()) found.emplace_back(name, c);
  return found;
}

// Two values of a numeric parameter besides its default `v`, within its range: near ones, and below
// a large default (a count of permutations or of bootstrap samples: no run gets longer). Each as a
// spin box of `decimals` holds it (-1: as it is), so that no value is the default rounded.
std::vector<double> besides(double v, double lo, double hi, bool whole, int decimals = -1)
{
  std::vector<double> candidates;
  if (whole) candidates = std::fabs(v) >= 10 ? std::vector<double>{std::round(v / 2), std::round(v * 3 / 4)} : std::vector<double>{v + 1, v + 2, v - 1};
  else candidates = v == 0 ? std::vector<double>{1, 0.5} : std::vector<double>{v / 2, v * 3 / 4, v * 2};
  // A range about the default (a value of the data's own).
  if (std::isfinite(hi - lo)) candidates.insert(candidates.end(), {v - (hi - lo) / 4, v + (hi - lo) / 4});
  std::vector<double> found;
  for (double c : candidates) {
    if (decimals >= 0) c = std::round(c * std::pow(10.0, decimals)) / std::pow(10.0, decimals);
    if (c >= lo && c <= hi && c != v && std::find(found.begin(), found.end(), c) == found.end() && found.size() < 2) found.push_back(c);
  }
  return found;
}

QString numbertext(double v)
{
  QString t = QString::number(v, 'g', QLocale::FloatingPointShortest);
  return t.replace(QLatin1Char('.'), QLatin1Char(decimalseparator()));
}

// Sets control `w` to the value `m` as the user does, pressing no button after it; returns what
// puts back the value it had.
std::function<void()> change(QWidget* w, const Choice& m)
{
  if (auto* c = qobject_cast<QComboBox*>(w)) {
    const int was = c->currentIndex();
    c->setCurrentIndex(m.value);
    return [c, was] { c->setCurrentIndex(was); };
  }
  if (auto* l = qobject_cast<QListWidget*>(w)) {
    const int was = l->currentRow();
    l->setCurrentRow(m.value);
    return [l, was] { l->setCurrentRow(was); };
  }
  if (auto* box = qobject_cast<QCheckBox*>(w)) {
    box->click();
    return [box] { box->click(); };
  }
  if (auto* b = qobject_cast<QRadioButton*>(w)) {
    QRadioButton* was = nullptr;
    for (QRadioButton* r : w->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
      if (r->isChecked() && r->group() == b->group()) was = r;
    b->click();
    return [was] {
      if (was) was->click();
    };
  }
  if (auto* sp = qobject_cast<QSpinBox*>(w)) {
    const int was = sp->value();
    sp->setValue(m.value);
    return [sp, was] { sp->setValue(was); };
  }
  if (auto* d = qobject_cast<QDoubleSpinBox*>(w)) {
    const double was = d->value();
    d->setValue(m.number);
    return [d, was] { d->setValue(was); };
  }
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    auto type = [e](const QString& t) {
      e->setText(t);
      emit e->textEdited(t);
      emit e->editingFinished();
    };
    const QString was = e->text();
    type(numbertext(m.number));
    return [type, was] { type(was); };
  }
  return {};
}

class ScaleOrigin : public MainWindowTest {
public:
  // Fills the sheet with the row's data as `setup` transforms it, runs the window (with `choice`
  // set after its first results, when given) and returns what it shows; `controls` receives the
  // window's controls, before the choice is set.
  Shown run(const Row& row, const Transformed& setup, const Choice* choice = nullptr, std::vector<Choice>* controls = nullptr)
  {
    const std::vector<char> roles = rolesof(row);
    DataSheet& d = main->sheet;
    chosen = false;
    std::vector<int> used;
    for (std::size_t j = 0; j < roles.size(); ++j)
      if (roles[j] != '-') used.push_back(static_cast<int>(j));
    const int n = static_cast<int>(row.data->columns[0].second.size());
    const int cols = static_cast<int>(used.size());
    // What an earlier run wrote is gone, the columns' names too (a command that inserts a column
    // moves them); the rows' colours and symbols stay.
    for (int r = 1; r < d.rowcount(); ++r)
      for (int c = 4; c < d.colcount(); ++c)
        if (!d.cell(r, c).isEmpty()) d.setcell(r, c, QString());
    d.setsize(std::max(n + 3, d.rowcount()), std::max(cols + 5, d.colcount()));
    for (int c = 0; c < cols; ++c) {
      const auto& [name, values] = row.data->columns[static_cast<std::size_t>(used[static_cast<std::size_t>(c)])];
      const char role = roles[static_cast<std::size_t>(used[static_cast<std::size_t>(c)])];
      d.setcell(1, 4 + c, role == 'g' ? QStringLiteral("Group") : QString());
      d.setcell(2, 4 + c, QString::fromLatin1(name));
      for (int r = 0; r < n; ++r) {
        double v = values[static_cast<std::size_t>(setup.reversed ? n - 1 - r : r)];
        if (role == 'm' || role == 'o') v *= setup.factor;
        if (role == 'o' || (role == 'm' && setup.measured)) v += setup.origin;
        if (role == 'c' || role == 'C') v *= setup.counts;
        d.setcell(3 + r, 4 + c, std::isnan(v) ? QString() : QString::number(v, 'g', 17));
      }
    }
    for (int r = 0; r < n; ++r) d.setcell(3 + r, 3, QStringLiteral("r%1").arg(setup.reversed ? n - r : r + 1));
    main->selectrange(3, 4, 2 + n, 3 + cols);
    scripted().clear();
    for (const QString& a : row.answers) scripted().inputAnswers.push_back(a);
    setrandomseed(-2);
    seedPlatformRandom(7);
    choose(row.item);
    settle();
    if (row.then && !row.dialog) {
      row.then();
      settle();
    }
    QList<QWidget*> windows;
    for (QWidget* w : openforms())
      if (w != main) windows << w;
    if (controls) controls->clear();
    unvalued.clear();
    othermodes.clear();
    if (controls)
      for (const auto& [name, w] : controlsof(windows)) valuesof(name, w, *controls);
    if (choice) {
      // The prerequisites, then the value; each found again, as setting one may rebuild the
      // window's controls or open another window.
      std::vector<const Choice*> steps;
      for (const Choice& p : choice->with) steps.push_back(&p);
      steps.push_back(choice);
      chosen = true;
      for (const Choice* step : steps) {
        windows.clear();
        for (QWidget* w : openforms())
          if (w != main) windows << w;
        QWidget* found = nullptr;
        for (const auto& [name, w] : controlsof(windows))
          if (name == step->control) {
            found = w;
            break;
          }
        if (!found) {
          chosen = false;
          break;
        }
        set(row, setup, *step, found);
        settle();
      }
      if (row.then) {
        row.then();
        settle();
      }
      // The choice may open another window.
      windows.clear();
      for (QWidget* w : openforms())
        if (w != main) windows << w;
    } else if (row.then && row.dialog) {
      row.then();
      settle();
      windows.clear();
      for (QWidget* w : openforms())
        if (w != main) windows << w;
    }
    Shown shown = shownby(windows, d, n, cols, row.lines, row.sheet);
    if (controls && !row.dialog) {
      discover(windows, *controls);
      windows.clear();
      for (QWidget* w : openforms())
        if (w != main) windows << w;
    }
    if (!keep)
      for (QWidget* w : windows) delete w;
    QApplication::processEvents();
    main->dirtyflag = false;
    return shown;
  }
  bool keep = false;   // run leaves the windows open
  // The controls disabled or hidden at the defaults (`othermodes`), and the mode in which each is
  // run: every value of `controls` (of a drop-down list, radio button, list, check box or
  // numeric parameter) is set in turn and put back, and the values of the controls it enables and shows
  // are added to `controls`, to be run with it set first (their defaults read once the mode's
  // results are in).
  void discover(const QList<QWidget*>& windows, std::vector<Choice>& controls)
  {
    std::set<QString> reachable;
    for (const auto& [name, w] : controlsof(windows)) reachable.insert(name);
    for (QWidget* w : windows)
      for (const auto& [name, c] : windowcontrols(w))
        if (!reachable.count(name)) othermodes[name] = QString();
    if (othermodes.empty()) return;
    const std::vector<Choice> modes = controls;
    auto current = [this] {
      QList<QWidget*> now;
      for (QWidget* w : openforms())
        if (w != main) now << w;
      return controlsof(now);
    };
    for (const Choice& m : modes) {
      QWidget* w = nullptr;
      for (const auto& [name, c] : current())
        if (name == m.control) w = c;
      if (!w) continue;
      // What to put back.
      const std::function<void()> back = change(w, m);
      settle();
      for (const auto& [name, c] : current()) {
        const auto at = othermodes.find(name);
        if (at == othermodes.end() || !at->second.isEmpty()) continue;
        at->second = m.label;
        std::vector<Choice> values;
        valuesof(name, c, values);
        for (Choice& v : values) {
          v.with = {m};
          controls.push_back(v);
        }
      }
      // The window may have been closed or rebuilt by the value: found again to be put back.
      if (back) {
        bool alive = false;
        for (const auto& [name, c] : current()) alive |= c == w;
        if (alive) back();
        settle();
      }
    }
  }
  // The values run of one control `w` (see `Choice`), added to `out`; a parameter for which no
  // other value is found goes to `unvalued`.
  void valuesof(const QString& name, QWidget* w, std::vector<Choice>& out)
  {
    static const QRegularExpression components(QString::fromLatin1(componentspins()));
    if (auto* c = qobject_cast<QComboBox*>(w)) {
      for (int i = 0; i < c->count(); ++i)
        if (i != c->currentIndex()) out.push_back({name, 'c', i, name + QStringLiteral(" = ") + c->itemText(i)});
    } else if (auto* b = qobject_cast<QRadioButton*>(w)) {
      if (!b->isChecked()) out.push_back({name, 'r', 0, name + QStringLiteral(" (") + b->text() + QLatin1Char(')')});
    } else if (auto* l = qobject_cast<QListWidget*>(w)) {
      for (int i = 0; i < l->count(); ++i)
        if (i != l->currentRow()) out.push_back({name, 'l', i, name + QStringLiteral(" = ") + l->item(i)->text()});
    } else if (auto* sp = qobject_cast<QSpinBox*>(w); sp && components.match(name).hasMatch()) {
      for (int v = std::max(1, sp->minimum()); v <= std::min(3, sp->maximum()); ++v)
        if (v != sp->value()) out.push_back({name, 's', v, name + QStringLiteral(" = ") + QString::number(v)});
    } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
      const bool on = !box->isChecked();
      out.push_back({name, 'b', on, name + QStringLiteral(" (") + box->text() + QStringLiteral(") = ") + (on ? "on" : "off"), true});
    } else {
      // A numeric parameter: a spin box of another count, a spin box of decimals, an edit
      // that holds a number.
      double v = 0, lo = -std::numeric_limits<double>::infinity(), hi = -lo;
      bool whole = true, numeric = true;
      char kind = 's';
      int decimals = -1;
      if (auto* i = qobject_cast<QSpinBox*>(w)) {
        v = i->value(), lo = i->minimum(), hi = i->maximum();
      } else if (auto* d = qobject_cast<QDoubleSpinBox*>(w)) {
        v = d->value(), lo = d->minimum(), hi = d->maximum(), whole = false, kind = 'd';
        decimals = d->decimals();
      } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
        static const QRegularExpression integer(QStringLiteral("^\\s*[-+]?[0-9]+\\s*$"));
        numeric = parsenumber(e->text().toStdString(), v) && std::isfinite(v);
        whole = integer.match(e->text()).hasMatch(), kind = 'e';
      }
      const std::vector<double> values = numeric ? besides(v, lo, hi, whole, decimals) : std::vector<double>{};
      if (values.empty()) unvalued << name + QStringLiteral(" = ") + (kind == 'e' ? qobject_cast<QLineEdit*>(w)->text() : QString::number(v));
      for (double x : values) {
        Choice c{name, kind, static_cast<int>(x), name + QStringLiteral(" = ") + QString::number(x, 'g', 12), true, x, v};
        out.push_back(c);
      }
    }
  }
  // Sets one value of a control `w` of the window.
  void set(const Row& row, const Transformed& setup, const Choice& choice, QWidget* w)
  {
    // A number in the data's units (or their square or inverse) follows the data as the
    // window's default does; the default may be shown in a few digits (three: 182.8 shows 183).
    auto setting = [&](double now) {
      const double scale = setup.counts != 1 ? setup.counts : setup.factor;
      for (double p : {1.0, 2.0, -1.0, -2.0}) {
        const double e = choice.base * std::pow(scale, p);
        if (scale != 1 && e != 0 && std::isfinite(e) && std::fabs(now - e) <= 5e-3 * std::fabs(e)) return choice.number * std::pow(scale, p);
      }
      if (std::fabs(now - (choice.base + setup.origin)) < std::fabs(now - choice.base)) return choice.number + setup.origin;
      return choice.number;
    };
    if (auto* c = qobject_cast<QComboBox*>(w)) c->setCurrentIndex(choice.value);
    else if (auto* b = qobject_cast<QRadioButton*>(w)) b->click();
    else if (auto* box = qobject_cast<QCheckBox*>(w)) {
      if (box->isChecked() != (choice.value != 0)) box->click();
    } else if (auto* sp = qobject_cast<QSpinBox*>(w)) sp->setValue(choice.value);
    else if (auto* d = qobject_cast<QDoubleSpinBox*>(w)) d->setValue(setting(d->value()));
    else if (auto* e = qobject_cast<QLineEdit*>(w)) {
      double now = 0;
      parsenumber(e->text().toStdString(), now);
      const QString t = numbertext(setting(now));
      e->setText(t);
      emit e->textEdited(t);
      emit e->editingFinished();
    }
    else if (auto* l = qobject_cast<QListWidget*>(w)) l->setCurrentRow(choice.value);
    // A parameter typed or set is taken by the window's button nearest to it, where it has one
    // (and the row's own button is not pressed after it), once what setting it started is done.
    if (choice.parameter && !row.then) {
      settle();
      static const QStringList takes = {QStringLiteral("Compute"), QStringLiteral("Recompute"), QStringLiteral("Redraw"),
                                        QStringLiteral("Apply filter")};
      bool pressed = false;
      for (QWidget* up = w->parentWidget(); up && !pressed; up = up == up->window() ? nullptr : up->parentWidget())
        for (QPushButton* b : up->findChildren<QPushButton*>())
          if (takes.contains(b->text()) && b->isEnabled() && !b->isHidden() && b->window() == up->window()) {
            b->click();
            pressed = true;
            break;
          }
    }
  }
  bool chosen = false;   // the last run found the control of its choice
  QStringList unvalued;   // the parameters of the last run's controls for which no other value is found
  // The controls of the last run's window disabled or hidden at its defaults, by name, with the
  // value that enables and shows them ("": none the table sets).
  std::map<QString, QString> othermodes;
};

// The largest unit-scale magnitude among the numbers of each power in a place.
std::map<double, double> largest(const std::vector<Token>& unit, const std::vector<Law>& laws)
{
  std::map<double, double> m;
  for (std::size_t i = 0; i < unit.size(); ++i)
    if (laws[i].kind == Law::Power) m[laws[i].power] = std::max(m[laws[i].power], std::fabs(unit[i].value));
  return m;
}

// The differences described for one transform (QARN_SCALE_SHOW sets another count).
const int shownmost = qEnvironmentVariableIsSet("QARN_SCALE_SHOW") ? qEnvironmentVariableIntValue("QARN_SCALE_SHOW") : 6;

// Whether a number is not compared: declared with the window, or not yet mended (noted in
// `pending`).
bool ofchoice(const char* choice, const QString& label) { return !*choice || label.contains(QString::fromLatin1(choice)); }
unsigned widened(unsigned kinds) { return kinds & Origin ? kinds | Measured : kinds; }

// A context that begins with the kind of a place ("report cvar") names numbers by their place.
bool inplace(const char* context, const QString& place, const QString& shown)
{
  static const QRegularExpression placed(QStringLiteral("^(grid|report|graph|label|edit) "));
  const QString c = QString::fromLatin1(context);
  if (c.startsWith(QStringLiteral("count "))) return place.startsWith(c);
  return placed.match(c).hasMatch() ? place.startsWith(c) : shown.contains(c);
}

bool excepted(const Row& row, const Transform& t, const QString& label, const QString& place, const QString& context, bool& pending)
{
  for (const Except& e : row.except)
    if ((widened(e.kinds) & t.kind) && ofchoice(e.choice, label) && inplace(e.context, place, context)) return true;
  for (const Pending& p : notyetmended())
    if (QLatin1String(p.item) == QLatin1String(row.item) && (p.kinds & t.kind) && ofchoice(p.choice, label) &&
        inplace(p.context, place, context)) {
      pending = true;
      return true;
    }
  return false;
}

// The differences between what a window shows at unit scale and under a transform (none: it
// follows the rule), at most a few of them described.
QStringList differences(const Row& row, const QString& label, const Shown& unit, const std::map<QString, std::vector<Law>>& laws, const Shown& other,
                        const Transform& t, bool& pending)
{
  // What the origin's digits leave, relative to the narrowest range of the columns it moves.
  double originrounding = 0;
  if (t.kind == Origin || t.kind == Measured) {
    const std::vector<char> roles = rolesof(row);
    for (std::size_t j = 0; j < roles.size(); ++j) {
      if (roles[j] != 'o' && !(roles[j] == 'm' && t.kind == Measured)) continue;
      double lo = std::numeric_limits<double>::infinity(), hi = -lo;
      for (double v : row.data->columns[j].second)
        if (!std::isnan(v)) {
          lo = std::min(lo, v);
          hi = std::max(hi, v);
        }
      if (hi > lo) originrounding = std::max(originrounding, 256 * std::numeric_limits<double>::epsilon() * t.origin / (hi - lo));
    }
  }
  QStringList found;
  const bool refused = other.messages.size() > unit.messages.size();
  if (refused) {
    if (t.kind != Extreme) found << QStringLiteral("refused: ") + other.messages.join(QStringLiteral("; "));
    return found;
  }
  for (const auto& [place, tokens] : unit.places) {
    const auto at = other.places.find(place);
    if (at == other.places.end()) {
      if (!refused) found << place + QStringLiteral(" is not shown");
      continue;
    }
    const std::vector<Token>& shown = at->second;
    if (shown.empty() && !tokens.empty()) {
      found << place + QStringLiteral(" shows nothing, and no message says why");
      continue;
    }
    const std::vector<Law>& law = laws.at(place);
    const std::map<double, double> big = largest(tokens, law);
    double bigzero = 0;
    for (const auto& [p, v] : big) bigzero = std::max(bigzero, v * std::exp2(std::log2(t.factor) * p));
    auto compare = [&](const std::vector<Token>& tu, const std::vector<Token>& ts, const std::vector<std::size_t>& ua,
                       const std::vector<std::size_t>& ub, QStringList& out) {
      std::size_t count = ua.size();
      if (ua.size() != ub.size()) {
        // A text that legitimately says more under the transform (an equation written about the
        // fit's origin) is compared up to the first word in which the two differ.
        if (!excepted(row, t, label, QStringLiteral("count ") + place, QString(), pending)) {
          out << QStringLiteral("%1: %2 words and numbers, %3 at unit scale").arg(place).arg(ub.size()).arg(ua.size());
          return;
        }
        count = 0;
        while (count < std::min(ua.size(), ub.size()) && tu[ua[count]].number == ts[ub[count]].number &&
               (tu[ua[count]].number || tu[ua[count]].text == ts[ub[count]].text))
          ++count;
      }
      for (std::size_t i = 0; i < count && out.size() < shownmost; ++i) {
        const Token &a = tu[ua[i]], &b = ts[ub[i]];
        if (excepted(row, t, label, place, a.context, pending)) continue;
        if (!a.number || !b.number) {
          if (a.number != b.number || a.text != b.text)
            out << QStringLiteral("%1 [%2]: \"%3\" where unit scale shows \"%4\"").arg(place, a.context.left(80), b.number ? QString::number(b.value) : b.text, a.number ? QString::number(a.value) : a.text);
          continue;
        }
        const Law& l = law[ua[i]];
        const double setting = t.kind == Scale || t.kind == Extreme || t.kind == Reverse ? row.looser : 0;
        // Each number is compared at its own size and printed digits (in `follows`), down to
        // the rounding its place's largest number of its power leaves (a difference of large
        // numbers carries it): about ten thousand of its units in the last place, and under an
        // origin what the origin's digits leave of the data's range.
        const double rounding = std::max(1e-12, originrounding);
        double floor = l.kind == Law::Power ? (rounding + setting) * big.at(l.power) : 0;
        if (l.kind == Law::Zero) floor = std::max(1e-9, rounding) * bigzero;
        QString expected;
        if (!follows(a, l, b, t, floor, expected, row.looser))
          out << QStringLiteral("%1 [%2]: %3 where %4 is expected").arg(place, a.context.left(80), std::isnan(b.value) ? QStringLiteral("not computable") : QString::number(b.value, 'g', 12), expected);
      }
    };
    std::vector<std::size_t> ia(tokens.size()), ib(shown.size());
    for (std::size_t i = 0; i < ia.size(); ++i) ia[i] = i;
    for (std::size_t i = 0; i < ib.size(); ++i) ib[i] = i;
    QStringList here;
    compare(tokens, shown, ia, ib, here);
    if (!here.isEmpty() && t.kind == Reverse) {
      // Results listed row by row come in the other order, and an axis of an ordination may come
      // the other way round: compare them as sets, and then as sets of magnitudes.
      auto order = [](const std::vector<Token>& v) {
        return [&v](std::size_t x, std::size_t y) {
          if (v[x].number != v[y].number) return v[x].number < v[y].number;
          if (v[x].number) return v[x].value < v[y].value || (std::isnan(v[y].value) && !std::isnan(v[x].value));
          return v[x].text < v[y].text;
        };
      };
      std::stable_sort(ia.begin(), ia.end(), order(tokens));
      std::stable_sort(ib.begin(), ib.end(), order(shown));
      here.clear();
      compare(tokens, shown, ia, ib, here);
      if (!here.isEmpty()) {
        std::vector<Token> au = tokens, as = shown;
        for (Token& k : au) k.value = std::fabs(k.value);
        for (Token& k : as) k.value = std::fabs(k.value);
        std::stable_sort(ia.begin(), ia.end(), order(au));
        std::stable_sort(ib.begin(), ib.end(), order(as));
        QStringList magnitudes;
        compare(au, as, ia, ib, magnitudes);
        if (magnitudes.isEmpty()) here.clear();
      }
    }
    found << here;
    if (found.size() >= shownmost) break;
  }
  return found;
}

// The laws of every number of `unit`, from the run with the measurements (or counts) doubled;
// without such a run every number stays as it is.
std::map<QString, std::vector<Law>> lawsof(const Shown& unit, const Shown* doubled, double looser, QStringList& problems)
{
  std::map<QString, std::vector<Law>> laws;
  for (const auto& [place, tokens] : unit.places) {
    std::vector<Law>& l = laws[place];
    const auto at = doubled ? doubled->places.find(place) : unit.places.end();
    const bool paired = doubled && at != doubled->places.end() && at->second.size() == tokens.size();
    if (doubled && !paired) problems << place + QStringLiteral(" differs in its layout with the data doubled");
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      if (paired) {
        l.push_back(lawof(tokens[i], at->second[i]));
      } else {
        Law x;
        if (tokens[i].number && !std::isnan(tokens[i].value)) x.kind = tokens[i].value == 0 ? Law::Zero : Law::Power;
        l.push_back(x);
      }
    }
    if (!paired || looser == 0) continue;
    // A row of its own accuracy (`looser`: a setting shown in a few digits is computed from as
    // shown, and 99/7 shows 14.14 but doubled 28.29) doubles its numbers only to that accuracy of
    // the largest number of their power in the place (or itself), as they are compared: a number
    // that seems a step is one of those powers when it doubles within it.
    std::map<double, double> big;
    for (std::size_t i = 0; i < tokens.size(); ++i)
      if (l[i].kind == Law::Power) big[l[i].power] = std::max(big[l[i].power], std::fabs(tokens[i].value));
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      if (l[i].kind != Law::Step) continue;
      const double a = tokens[i].value, d = at->second[i].value;
      const double e = 0.5 * (ulpof(a, tokens[i].digits) + ulpof(d, at->second[i].digits));
      // The powers of the place, and the nearest power of the number's own ratio.
      std::map<double, double> powers = big;
      if (d / a > 0) {
        const double p = std::round(2 * std::log2(d / a)) / 2;
        if (std::fabs(p) <= 6) powers[p] = std::max(powers[p], std::fabs(a));
      }
      double closest = std::numeric_limits<double>::infinity();
      for (const auto& [power, largest] : powers) {
        const double s = std::exp2(power), miss = std::fabs(d - a * s);
        if (miss <= e + 1.5 * looser * largest * s && miss < closest) {
          closest = miss;
          l[i] = Law{Law::Power, power};
        }
      }
    }
  }
  return laws;
}

QString rowname(const Row& r) { return QString::fromLatin1(r.item); }

const std::vector<Row>& table();
const std::map<QString, const char*>& withoutresults();
const std::map<QString, const char*>& notcomputing();

class EachWindow : public ScaleOrigin, public ::testing::WithParamInterface<std::size_t> {};
constexpr std::size_t choiceparts = 4;
class EachChoice : public ScaleOrigin, public ::testing::WithParamInterface<std::size_t> {};

// Runs the row (with `choice` set, when given: then under the transforms run for the choices) at
// unit scale and under the transforms, adding what does not follow to `problems` and the
// transforms left out as not yet mended to `skipped`.
// Whether two runs show the same words and numbers.
bool sameshown(const Shown& a, const Shown& b)
{
  if (a.places.size() != b.places.size()) return false;
  for (const auto& [place, tokens] : a.places) {
    const auto at = b.places.find(place);
    if (at == b.places.end() || at->second.size() != tokens.size()) return false;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      const Token &x = tokens[i], &y = at->second[i];
      if (x.number != y.number || x.text != y.text || (x.value != y.value && !(std::isnan(x.value) && std::isnan(y.value)))) return false;
    }
  }
  return true;
}

// QARN_SCALE_INERT set: each value of a parameter runs at unit scale only, and those that change
// nothing shown are printed ("unchanged: item | value", "listed" when `inert` lists them).
const bool survey = qEnvironmentVariableIsSet("QARN_SCALE_INERT");

// A value of a parameter whose unit-scale run shows what `baseline` shows (the defaults, or its
// prerequisites set alone) checks nothing: it fails unless `listed` in `inert`, and a listed one
// that changes what is shown fails too. Neither runs under the transforms.
void checkrow(ScaleOrigin& test, const Row& row, const Choice* choice, QStringList& problems, QStringList& skipped, unsigned left = 0,
              const Shown* baseline = nullptr, bool listed = false)
{
  const QString label = choice ? choice->label : QString();
  const unsigned kinds = kindsof(row);
  const auto whole = [&](const Pending& p, unsigned k) {
    return rowname(row) == QLatin1String(p.item) && (p.kinds & k) == k && !*p.context && ofchoice(p.choice, label);
  };
  for (const Pending& p : notyetmended())
    if (whole(p, kinds)) {
      skipped << QString::fromLatin1(p.what);
      return;
    }
  QString prefix = choice ? label + QStringLiteral(": ") : QString();
  if (choice && !choice->with.empty()) {
    QStringList with;
    for (const Choice& w : choice->with) with << w.label;
    prefix = label + QStringLiteral(" (with ") + with.join(QStringLiteral(", ")) + QStringLiteral("): ");
  }
  const Shown unit = test.run(row, Transformed{}, choice);
  if (choice && !test.chosen) {
    problems << prefix + QStringLiteral("the control is not found again");
    return;
  }
  if (!unit.messages.isEmpty()) {
    problems << prefix + QStringLiteral("the window refuses the unit-scale data: ") + unit.messages.join(QStringLiteral("; "));
    return;
  }
  if (baseline && choice && choice->parameter) {
    const bool same = sameshown(unit, *baseline);
    if (survey) {
      if (same) std::printf("unchanged: %s | %s%s\n", row.item, prefix.chopped(2).toUtf8().constData(), listed ? " (listed)" : "");
      return;
    }
    if (same && !listed) {
      problems << prefix + QStringLiteral("changes nothing shown: run it in the mode it acts in (`prerequisites`), or list it in `inert` with the reason");
      return;
    }
    if (listed) {
      if (!same) problems << prefix + QStringLiteral("listed in `inert`, but changes what is shown");
      return;
    }
  }
  std::size_t numbers = 0;
  for (const auto& [place, tokens] : unit.places)
    for (const Token& t : tokens) numbers += t.number;
  if (numbers == 0) {
    problems << prefix + QStringLiteral("the window shows no number");
    return;
  }
  std::map<QString, std::vector<Law>> scalelaws, countlaws;
  QStringList layout;
  if ((kinds & Scale) && (~left & (Scale | Extreme))) {
    Transformed doubled;
    doubled.factor = 2;
    const Shown other = test.run(row, doubled, choice);
    scalelaws = lawsof(unit, &other, row.looser, layout);
  } else {
    scalelaws = lawsof(unit, nullptr, row.looser, layout);
  }
  if ((kinds & Thousand) && !(left & Thousand)) {
    Transformed doubled;
    doubled.counts = 2;
    const Shown other = test.run(row, doubled, choice);
    countlaws = lawsof(unit, &other, row.looser, layout);
  }
  for (const QString& l : layout) problems << prefix + l;
  for (const Transform& t : transforms()) {
    const bool decimal = t.kind == Scale && std::ldexp(1.0, std::ilogb(t.factor)) != t.factor;
    const bool binary = t.kind == Scale && !decimal;
    bool runs = !choice || (choice->parameter ? t.parameters : t.choices);
    // A choice left out at 2^+-600 runs at x 1e6 too.
    if (choice && (left & Binary) && decimal && t.factor > 1) runs = true;
    if (!(kinds & t.kind) || (left & t.kind) || (decimal && (left & Decimal)) || (binary && (left & Binary)) || !runs) continue;
    if (std::any_of(notyetmended().begin(), notyetmended().end(), [&](const Pending& p) { return whole(p, t.kind); })) {
      skipped << prefix + QString::fromLatin1(t.name);
      continue;
    }
    const Shown other = test.run(row, transformedby(t), choice);
    bool pending = false;
    const QStringList d = differences(row, label, unit, t.kind == Thousand ? countlaws : scalelaws, other, t, pending);
    if (pending) skipped << prefix + QString::fromLatin1(t.name) + QStringLiteral(" (in part)");
    if (!d.isEmpty()) problems << prefix + QString::fromLatin1(t.name) + QStringLiteral(":\n    ") + d.join(QStringLiteral("\n    "));
  }
}

TEST_P(EachWindow, NumbersFollowTheScaleAndOriginOfTheData)
{
  QStringList problems, skipped;
  checkrow(*this, table()[GetParam()], nullptr, problems, skipped);
  EXPECT_TRUE(problems.isEmpty()) << problems.join(QStringLiteral("\n")).toStdString();
  if (problems.isEmpty() && !skipped.isEmpty())
    GTEST_SKIP() << "not yet mended: " << skipped.join(", ").toStdString();
}

// The transforms under which a value of a control is not run (every kind: it is not run at all).
unsigned notrunkinds(const Row& row, const Choice& c)
{
  struct Compiled {
    QString item;
    QRegularExpression pattern;
    unsigned kinds;
  };
  static const std::vector<Compiled> compiled = [] {
    std::vector<Compiled> v;
    for (const NotRun& n : notrun())
      v.push_back({QString::fromLatin1(n.item), QRegularExpression(QString::fromLatin1(n.pattern)), n.kinds ? n.kinds : ~0U});
    return v;
  }();
  unsigned kinds = 0;
  for (const Compiled& n : compiled)
    if ((n.item.isEmpty() || n.item == QLatin1String(row.item)) && n.pattern.match(c.label).hasMatch()) kinds |= n.kinds;
  return kinds;
}

bool inertvalue(const Row& row, const Choice& c)
{
  return std::any_of(inert().begin(), inert().end(), [&](const Inert& n) {
    return QLatin1String(n.item) == QLatin1String(row.item) && QRegularExpression(QString::fromLatin1(n.pattern)).match(c.label).hasMatch();
  });
}

// The values set before `c`: those among the window's `controls` that its line of
// `prerequisites` names.
std::vector<Choice> prerequisitesof(const Row& row, const Choice& c, const std::vector<Choice>& controls)
{
  std::vector<Choice> with;
  for (const Prerequisite& p : prerequisites()) {
    if (QLatin1String(p.item) != QLatin1String(row.item) || !QRegularExpression(QString::fromLatin1(p.pattern)).match(c.label).hasMatch())
      continue;
    const QRegularExpression mode(QString::fromLatin1(p.with));
    for (const Choice& o : controls)
      if (o.control != c.control && mode.match(o.label).hasMatch()) {
        with.push_back(o);
        with.back().with.clear();
      }
  }
  return with;
}

// The lines of `inert` and `prerequisites` for the row's window that name no value it runs.
QStringList unmatchedlines(const Row& row, const std::vector<Choice>& controls)
{
  QStringList found;
  auto any = [&](const char* pattern, bool parameter) {
    const QRegularExpression re(QString::fromLatin1(pattern));
    return std::any_of(controls.begin(), controls.end(), [&](const Choice& c) {
      return (!parameter || c.parameter) && notrunkinds(row, c) != ~0U && re.match(c.label).hasMatch();
    });
  };
  for (const Inert& n : inert())
    if (QLatin1String(n.item) == QLatin1String(row.item) && !any(n.pattern, true))
      found << QStringLiteral("the line of `inert` \"%1\" matches no value that is run").arg(QString::fromLatin1(n.pattern));
  for (const Prerequisite& p : prerequisites())
    if (QLatin1String(p.item) == QLatin1String(row.item) && (!any(p.pattern, true) || !any(p.with, false)))
      found << QStringLiteral("the line of `prerequisites` \"%1\" (with \"%2\") matches no value that is run")
                   .arg(QString::fromLatin1(p.pattern), QString::fromLatin1(p.with));
  return found;
}

// Every value of every control that selects a method, model, measure, family or number of
// components, with the window's other settings at their defaults, under the transforms marked
// for the choices; and the other state of every check box and two values besides the default of
// every numeric parameter (spin boxes other than `componentspins`, spin boxes of decimals, edits
// that hold a number), under the transforms marked for the parameters. The controls are read
// from the window: each is run unless listed in `notrun` with the reason, and a parameter for
// which no other value is found (an edit of text, a spin box of one value) is listed.
TEST_P(EachChoice, NumbersFollowTheScaleAndOriginOfTheData)
{
  // Each window's choices in parts, so that the shards share the long lists of measures.
  const Row& row = table()[GetParam() / choiceparts];
  const std::size_t part = GetParam() % choiceparts;
  std::vector<Choice> controls;
  const Shown defaults = run(row, Transformed{}, nullptr, &controls);
  QStringList problems, skipped, unlisted;
  for (const QString& u : unvalued) {
    Choice c;
    c.label = u;
    if (notrunkinds(row, c) != ~0U) unlisted << u;
  }
  // The modes set before a value (`prerequisites`) and the values listed in `inert`, each run once
  // alone: what a value changes is judged against the run of its mode.
  std::map<QString, Shown> modes;
  // Counted for the record: the check boxes' states and the numeric parameters' values run, and
  // those listed.
  int boxesrun = 0, numbersrun = 0, parameterslisted = 0, inertlisted = 0, moded = 0, othermoderun = 0, othermodelisted = 0;
  // The controls of another mode that no value the table sets reaches are listed in `notrun`
  // ("control = (another mode)").
  QStringList unreached;
  const int othercontrols = static_cast<int>(othermodes.size());
  int othersunreached = 0;
  for (const auto& [name, mode] : othermodes) {
    Choice c;
    c.label = name + QStringLiteral(" = (another mode)");
    othersunreached += mode.isEmpty();
    if (mode.isEmpty() && notrunkinds(row, c) != ~0U) unreached << name;
  }
  for (std::size_t i = 0; i < controls.size(); ++i) {
    Choice c = controls[i];
    unsigned left = notrunkinds(row, c);
    // A value of a control of another mode whose mode is not run is not run either.
    const bool othermode = !c.with.empty();
    if (othermode && notrunkinds(row, c.with.front()) == ~0U) left = ~0U;
    if (c.parameter) ++(left == ~0U ? parameterslisted : c.kind == 'b' ? boxesrun : numbersrun);
    if (othermode) ++(left == ~0U ? othermodelisted : othermoderun);
    if (left == ~0U) continue;
    const bool listed = c.parameter && inertvalue(row, c);
    inertlisted += listed;
    if (c.parameter && !othermode) c.with = prerequisitesof(row, c, controls);
    moded += !c.with.empty();
    for (const Choice& w : c.with) {
      // The mode's own exceptions hold for the value run in it.
      const unsigned more = notrunkinds(row, w);
      if (more != ~0U) left |= more;
    }
    if (i % choiceparts != part) continue;
    const Shown* baseline = &defaults;
    if (!c.with.empty()) {
      QString key;
      for (const Choice& w : c.with) key += w.label + QLatin1Char('\n');
      auto at = modes.find(key);
      if (at == modes.end()) {
        Choice mode = c.with.back();
        mode.with.assign(c.with.begin(), c.with.end() - 1);
        at = modes.emplace(key, run(row, Transformed{}, &mode)).first;
      }
      baseline = &at->second;
    }
    checkrow(*this, row, &c, problems, skipped, left, baseline, listed);
  }
  if (part == 0) {
    RecordProperty("checkboxes_run", boxesrun);
    RecordProperty("numbers_run", numbersrun);
    RecordProperty("parameters_listed", parameterslisted + static_cast<int>(unvalued.size()));
    RecordProperty("inert_listed", inertlisted);
    RecordProperty("run_in_their_mode", moded);
    RecordProperty("othermode_controls", othercontrols);
    RecordProperty("othermode_controls_unreached", othersunreached);
    RecordProperty("othermode_values_run", othermoderun);
    RecordProperty("othermode_values_listed", othermodelisted);
    // Each line of `inert` and `prerequisites` for this window names values it shows.
    for (const QString& l : unmatchedlines(row, controls)) problems << l;
  }
  EXPECT_TRUE(unlisted.isEmpty()) << "parameters without another value, not listed in notrun: " << unlisted.join(", ").toStdString();
  EXPECT_TRUE(unreached.isEmpty()) << "controls disabled or hidden at the defaults that no value the table sets enables and "
                                       "shows, not listed in notrun: "
                                    << unreached.join(", ").toStdString();
  EXPECT_TRUE(problems.isEmpty()) << problems.join(QStringLiteral("\n")).toStdString();
  if (problems.isEmpty() && !skipped.isEmpty())
    GTEST_SKIP() << "not yet mended: " << skipped.join(", ").toStdString();
}

std::string itemname(const ::testing::TestParamInfo<std::size_t>& info) { return table()[info.param].item; }

INSTANTIATE_TEST_SUITE_P(Menu, EachWindow, ::testing::Range<std::size_t>(0, table().size()), itemname);
std::string partname(const ::testing::TestParamInfo<std::size_t>& info)
{
  return table()[info.param / choiceparts].item + std::string("_") + std::to_string(info.param % choiceparts);
}
INSTANTIATE_TEST_SUITE_P(Menu, EachChoice, ::testing::Range<std::size_t>(0, choiceparts * table().size()), partname);

// ---- Settings changed without a run ------------------------------------------------------------

// Every control of every window of the table, read from the window, set to another value without
// a run: each result view (grid, report, graph) then shows results of the settings shown, drawn
// again or computed anew, or is marked "Out of date" until a run under them shows its results. A
// view left as it was and unmarked must be one that the run under the new value leaves as it was.
class ShownSettings : public ScaleOrigin, public ::testing::WithParamInterface<std::size_t> {
protected:
  QList<QWidget*> windows() const
  {
    QList<QWidget*> found;
    for (QWidget* w : openforms())
      if (w != main) found << w;
    return found;
  }
  // What each result view shows, by window, kind, name and place among its namesakes.
  static std::map<QString, std::pair<QWidget*, QString>> results(const QList<QWidget*>& windows)
  {
    std::map<QString, std::pair<QWidget*, QString>> shown;
    std::map<QString, int> seen;
    auto key = [&](QWidget* w, const char* kind, const QObject* v) {
      const QString base = w->windowTitle() + QLatin1Char(' ') + QLatin1String(kind) + QLatin1Char(' ') + v->objectName();
      return base + QLatin1Char(' ') + QString::number(seen[base]++);
    };
    for (QWidget* w : windows) {
      for (ResultGrid* g : w->findChildren<ResultGrid*>()) shown[key(w, "grid", g)] = {g, g->text()};
      for (ReportView* r : w->findChildren<ReportView*>()) shown[key(w, "report", r)] = {r, r->plainText()};
      for (GraphView* v : w->findChildren<GraphView*>()) {
        QString text;
        if (v->graph()) {
          std::vector<Token> tokens;
          graphtokens(*v->graph(), QString(), tokens, true);
          for (const Token& t : tokens) text += t.number ? QString::number(t.value, 'g', 17) + QLatin1Char(' ') : t.text + QLatin1Char(' ');
        }
        shown[key(w, "graph", v)] = {v, text};
      }
    }
    return shown;
  }
  // A run under the settings shown: the button nearest to the control that takes its settings,
  // else the menu command again (with the row's own button after it).
  void rerun(const Row& row, const QString& control)
  {
    static const QStringList takes = {QStringLiteral("Compute"), QStringLiteral("Recompute"), QStringLiteral("Redraw"),
                                      QStringLiteral("Apply filter")};
    setrandomseed(-2);
    seedPlatformRandom(7);
    QWidget* w = nullptr;
    for (const auto& [name, c] : controlsof(windows()))
      if (name == control) w = c;
    for (QWidget* up = w ? w->parentWidget() : nullptr; up; up = up == up->window() ? nullptr : up->parentWidget())
      for (QPushButton* b : up->findChildren<QPushButton*>())
        if (takes.contains(b->text()) && b->isEnabled() && !b->isHidden() && b->window() == up->window()) {
          b->click();
          settle();
          return;
        }
    choose(row.item);
    settle();
    if (row.then) {
      row.then();
      settle();
    }
  }
  QWidget* found(const QString& control) const
  {
    for (const auto& [name, c] : controlsof(windows()))
      if (name == control) return c;
    return nullptr;
  }
};

// Values this table found faults with that are not yet mended, skipped and named. `control` is
// matched against the start of the value's label.
struct PendingSetting {
  const char* item;
  const char* control;
  const char* what;
};
const std::vector<PendingSetting>& pendingsettings()
{
  static const std::vector<PendingSetting> list = {
      {"MenuItemSinusoidal", "Edit", "a typed period whose fit fails is refused without a message: the results stay, marked"},
  };
  return list;
}

TEST_P(ShownSettings, ResultsOnScreenAreOfTheSettingsShownOrMarkedOutOfDate)
{
  const Row& row = table()[GetParam()];
  if (row.sheet || row.dialog) GTEST_SKIP() << "a command that writes into the sheet: no window stays with results";
  keep = true;
  run(row, Transformed{});
  if (!scripted().messageTexts().isEmpty()) {
    ADD_FAILURE() << "the window refuses its data: " << scripted().messageTexts().join("; ").toStdString();
    return;
  }
  // One other value of each control the user can reach.
  std::vector<Choice> values;
  std::set<QString> seen;
  QStringList problems;
  for (const auto& [name, w] : controlsof(windows())) {
    if (!seen.insert(name).second) continue;
    std::vector<Choice> all;
    unvalued.clear();
    valuesof(name, w, all);
    if (!all.empty()) values.push_back(all.front());
  }
  QStringList skipped;
  for (const Choice& value : values) {
    const auto pending = std::find_if(pendingsettings().begin(), pendingsettings().end(), [&](const PendingSetting& p) {
      return rowname(row) == QLatin1String(p.item) && value.label.startsWith(QLatin1String(p.control));
    });
    if (pending != pendingsettings().end()) {
      skipped << value.label + QStringLiteral(" (") + QString::fromLatin1(pending->what) + QLatin1Char(')');
      continue;
    }
    QWidget* w = found(value.control);
    if (!w) continue;   // another value before it hid or rebuilt it
    const auto before = results(windows());
    scripted().clear();
    const std::function<void()> back = change(w, value);
    settle();
    if (!scripted().messageTexts().isEmpty()) {
      // Refused as it was set: the window said why, and the value went back.
      if (back && found(value.control) == w) back();
      rerun(row, value.control);
      continue;
    }
    const auto after = results(windows());
    std::vector<QString> unmarked;
    for (const auto& [key, view] : after) {
      const auto was = before.find(key);
      if (was != before.end() && was->second.second == view.second && !AnalysisForm::outofdate(view.first)) unmarked.push_back(key);
    }
    scripted().clear();
    rerun(row, value.control);
    const auto ran = results(windows());
    // A run refused under the value ("Please select two different groups") leaves the results of
    // the settings before, marked.
    const bool refused = !scripted().messageTexts().isEmpty();
    for (const auto& [key, view] : refused ? decltype(ran){} : ran)
      if (AnalysisForm::outofdate(view.first)) problems << value.label + QStringLiteral(": still marked \"Out of date\" after a run: ") + key;
    // Back to the defaults, with their results: the same run under them (the same random draws)
    // is what the view shown unmarked must equal.
    if (QWidget* again = found(value.control); again == w && back) back();
    rerun(row, value.control);
    const auto restored = results(windows());
    for (const QString& key : refused ? std::vector<QString>{} : unmarked) {
      const auto now = ran.find(key), was = restored.find(key);
      if (now != ran.end() && was != restored.end() && now->second.second != was->second.second)
        problems << value.label + QStringLiteral(": results of the setting before, unmarked: ") + key;
    }
  }
  EXPECT_TRUE(problems.isEmpty()) << problems.join(QStringLiteral("\n")).toStdString();
  if (problems.isEmpty() && !skipped.isEmpty()) GTEST_SKIP() << "not yet mended: " << skipped.join(", ").toStdString();
}
INSTANTIATE_TEST_SUITE_P(Menu, ShownSettings, ::testing::Range<std::size_t>(0, table().size()), itemname);

// The aligned shapes the Procrustes fit writes have unit centroid size, whatever the data's unit;
// with "Keep size" they keep the data's size and so follow its unit.
TEST_F(ScaleOrigin, ProcrustesShapesHaveUnitSizeUnlessSizeIsKept)
{
  const auto at = std::find_if(table().begin(), table().end(), [](const Row& r) { return rowname(r) == QLatin1String("MenuItemProcrustes"); });
  ASSERT_NE(at, table().end());
  const Choice keep{"rescaleCheck", 'b', 1, "rescaleCheck = on", true};
  for (const double power : {0.0, 1.0}) {
    const Choice* choice = power == 0 ? nullptr : &keep;
    Transformed doubled;
    doubled.factor = 2;
    const Shown unit = run(*at, Transformed{}, choice), other = run(*at, doubled, choice);
    ASSERT_TRUE(unit.messages.isEmpty() && other.messages.isEmpty()) << unit.messages.join("; ").toStdString();
    const std::vector<Token>& a = unit.places.at(QStringLiteral("sheet"));
    const std::vector<Token>& b = other.places.at(QStringLiteral("sheet"));
    ASSERT_EQ(a.size(), b.size());
    double big = 0;
    for (const Token& t : a) big = std::max(big, t.number && t.value != std::round(t.value) ? std::fabs(t.value) : 0.0);
    int compared = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
      // The rows' numbers beside the data stay (an aligned coordinate is no whole number).
      if (a[i].number && b[i].number && !(a[i].value == b[i].value && a[i].value == std::round(a[i].value) && a[i].value != 0)) {
        EXPECT_NEAR(b[i].value, a[i].value * std::exp2(power), 1e-6 * big * std::exp2(power)) << "keep size " << power << ", " << a[i].context.toStdString();
        ++compared;
      }
    // Every coordinate of the 2-D digits is written.
    const std::vector<char> roles = rolesof(*at);
    const auto coordinates = std::count(roles.begin(), roles.end(), 'o') * static_cast<std::ptrdiff_t>(at->data->columns[0].second.size());
    EXPECT_GE(compared, coordinates) << "keep size " << power;
  }
}

// At unit scale the windows show R's values (datasets.R), each to the digits it prints, with
// their defaults and with an option set (a control clicked, checked or set to a value).
TEST_F(ScaleOrigin, UnitScaleAgreesWithR)
{
  const struct {
    const char* item;
    const Dataset* data;
    const char* roles;
    std::vector<double> values;
    const char* control = nullptr;
    int value = 1;
  } peers[] = {
      {"MenuItemUnisummary", &cars, "-m", carsdist},
      {"MenuItemLinmod", &cars, "om", carsfit},
      {"MenuItemTwosample", &sepals, "mm", sepalst},
      {"MenuItemANOVA", &spraytable, "m*", spraysF},
      {"MenuItemPCA", &swiss, "m*", swisseigen},
      {"MenuItemContingency", &haireye, "c*", haireyechi},
      {"MenuItemDiversity", &dunesamples, "C*", duneshannon},
      {"MenuItemLinmod", &cars, "om", carszero, "zeroCheck"},
      {"MenuItemLinmod", &cars, "om", carsloglog, "loglogCheck"},
      {"MenuItemPolynomial", &cars, "om", carsorder2, "orderSpin", 2},
      {"MenuItemPolynomial", &cars, "om", carsorder3, "orderSpin", 3},
      {"MenuItemPolynomial", &cars, "om", carsorder4, "orderSpin", 4},
      {"MenuItemPolynomial", &cars, "om", carsorder5, "orderSpin", 5},
      {"MenuItemCorrelation", &trees, "m*", treesspearman, "spearmanRSRadio"},
      {"MenuItemCorrelation", &trees, "m*", treeskendall, "kendallRadio"},
  };
  for (const auto& p : peers) {
    SCOPED_TRACE(std::string(p.item) + " " + (p.control ? p.control : ""));
    Row row{p.item, p.data, p.roles};
    Choice choice;
    if (p.control) {
      choice.control = QString::fromLatin1(p.control);
      choice.value = p.value;
    }
    const Shown shown = run(row, Transformed{}, p.control ? &choice : nullptr);
    EXPECT_TRUE(!p.control || chosen);
    for (double v : p.values) {
      bool found = false;
      for (const auto& [place, tokens] : shown.places)
        for (const Token& t : tokens)
          if (t.number && !std::isnan(t.value) && t.ulp > 0 && std::fabs(t.value - v) <= 0.5 * t.ulp + 1e-12 * std::fabs(v))
            found = true;
      EXPECT_TRUE(found) << "R's " << v << " is not shown";
    }
  }
}

// Every menu item that opens a window is in the table or among the windows without such results;
// every other command is in the table (it writes computed numbers into the sheet) or among the
// commands that compute none.
TEST_F(ScaleOrigin, EveryWindowOfTheMenusIsCovered)
{
  std::set<QString> covered;
  for (const Row& r : table()) covered.insert(rowname(r));
  QStringList missing, twice, commands;
  const QStringList windows = windowitems();
  for (const QString& item : covered)
    if (withoutresults().count(item) || notcomputing().count(item)) twice << item;
  for (const QString& item : windows)
    if (!covered.count(item) && !withoutresults().count(item)) missing << item;
  for (const MenuEntry& e : menuentries()) {
    const QString item = QString::fromLatin1(e.field);
    if (!e.handler || e.handler == donothing || windows.contains(item) || withoutresults().count(item) || item == QLatin1String("MenuExit"))
      continue;
    if (!covered.count(item) && !notcomputing().count(item)) commands << item;
  }
  EXPECT_TRUE(missing.isEmpty()) << "windows neither in the table nor among those without such results: "
                                 << missing.join(", ").toStdString();
  EXPECT_TRUE(commands.isEmpty()) << "commands neither in the table nor among those that compute no numbers: "
                                  << commands.join(", ").toStdString();
  EXPECT_TRUE(twice.isEmpty()) << "in the table and listed without results: " << twice.join(", ").toStdString();
  // The lines of `inert` and `prerequisites` name windows of the table (their values are matched
  // by the window's own run).
  QStringList strays;
  for (const Inert& n : inert())
    if (!covered.count(QString::fromLatin1(n.item))) strays << QString::fromLatin1(n.item);
  for (const Prerequisite& p : prerequisites())
    if (!covered.count(QString::fromLatin1(p.item))) strays << QString::fromLatin1(p.item);
  EXPECT_TRUE(strays.isEmpty()) << "lines of inert or prerequisites for windows not in the table: " << strays.join(", ").toStdString();
}

// ---- The windows -------------------------------------------------------------------------------

// A button of the open window, pressed after the menu command.
std::function<void()> press(const char* button)
{
  return [button] {
    for (QWidget* w : openforms())
      if (auto* b = w->findChild<QAbstractButton*>(QString::fromLatin1(button))) {
        b->click();
        return;
      }
    ADD_FAILURE() << button;
  };
}

const std::vector<Row>& table()
{
  const Except intercepts{Origin, "ntercept", "the intercept is the value at x = 0"};
  const char* bootstrap = "bootstrap intervals: another order or number of individuals draws other samples";
  const char* perindividual = "an index of the number of individuals, not of their proportions";
  const char* fromzero = "a ratio or product of the values, taken from zero";
  const Except montecarlo{Reverse, "p (same", "a Monte Carlo p: another order draws other permutations"};
  const Except bootstrapped{Reverse, "(", "bootstrapped intervals: another order draws other samples"};
  static const std::vector<Row> rows = {
      // Univariate, ANOVA, association and survival.
      {"MenuItemUnisummary", &trees, "m*", false,
       {{Measured, "Sum", fromzero}, {Measured, "Geom. mean", fromzero}, {Measured, "Harm. mean", fromzero}, {Measured, "Coeff. var", fromzero}}},
      {"MenuItemOnesample", &sleep, "m-"},
      {"MenuItemTwosample", &sepals, "mm", false, {montecarlo, {Measured, "report cvar", "the coefficients of variation and their test: spreads against the means"}}},
      {"MenuItemTwosamplepaired", &sleep, "mm"},
      {"MenuItemANOVA", &spraytable, "m*"},
      {"MenuItemOnewayrepmeas", &spraytable, "m*"},
      {"MenuItemTwowayANOVA", &warpbreaks, "ggm"},
      {"MenuItemTwowaynorep", &spraytable, "m*"},
      {"MenuItemTwowayrepmeas", &warpsubjects, "gggm"},
      {"MenuItemAncova", &irispairs, "m*"},
      {"MenuItemCorrelation", &trees, "m*"},
      {"MenuItemIntraclass", &spraytable, "m*"},
      {"MenuItemNormality", &nile40, "-m"},
      {"MenuItemContingency", &haireye, "c*"},
      {"MenuItemMantelcochran", &ucb, "c*", true},
      {"MenuItemMultipleprop", &ucbrates, "kc"},
      // The rows are the two groups in their order; the risks and the odds are those of the
      // proportions, their intervals and p values those of the numbers of individuals.
      {"MenuItemRiskodds", &ucbtotal, "C*", true,
       {{Thousand, "confidence", perindividual}, {Thousand, "(same)", perindividual}, {Thousand, "(ratio=1)", perindividual}}},
      {"MenuItemSurvival", &gehan, "gmk", false, {{Measured, "hazard", "the hazard is events per time from zero"}}},
      {"MenuItemCombineErrors", &spraymeans, "om", false, {{Measured, "", "the second column holds spreads: moved, they are other spreads"}}},
      // Multivariate.
      {"MenuItemPCA", &swiss, "m*"},
      {"MenuItemPCoA", &swiss, "m*"},
      {"MenuItemNMDS", &swiss, "m*"},
      {"MenuItemCA", &dune, "C*"},
      {"MenuItemDetrend", &dune, "C*"},
      {"MenuItemCCA", &mitecca, "mmC*", false, {}, {}, {"2"}},
      {"MenuItemSeriation", &dune, "c*", false, {{Reverse, "Label", "a Monte Carlo test: another order draws other permutations"}}},
      {"MenuItemDiscrim", &iris, "gm*"},
      {"MenuItemPLS", &swiss, "m*", false, {{Reverse, "Perm.p", "a Monte Carlo p: another order draws other permutations"}}, {}, {"2"}},
      {"MenuItemCABFAC", &swiss, "m*", false, {}, {}, {"3"}},
      {"MenuItemClassicCluster", &swiss, "m*"},
      {"MenuItemNeighbourJoin", &swiss, "m*"},
      {"MenuItemMultinorm", &trees, "m*"},
      {"MenuItemBoxM", &iris, "gm*", false, {{Reverse, "Monte Carlo p", "a Monte Carlo p: another order draws other permutations"}}},
      {"MenuItemMANOVA", &iris, "gm*"},
      {"MenuItemOneANOSIM", &iris, "gm*"},
      {"MenuItemOnePermanova", &iris, "gm*", false, {{Reverse, "pairGrid", "Monte Carlo p: another order draws other permutations"}}},
      {"MenuItemTwoANOSIM", &dunemanaged, "ggC*", false, {montecarlo}},
      {"MenuItemtwowayANOSIMnorep", &spraycrossed, "ggm*", false, {montecarlo}},
      {"MenuItemTwoPermanova", &warpbreaks, "ggm", false, {{Reverse, "", "the Monte Carlo p of each line: another order draws other permutations"}}},
      // The groups of rows are the matrices in their order (the third one held constant).
      {"MenuItemMantel", &iris, "gm*", true, {}, press("recomputeButton")},
      {"MenuItemSimper", &dunemanaged, "g-C*", false,
       {{Reverse, "", "a new selection compares its first two groups in the order they appear"}}},
      {"MenuPairhotel", &irispaired, "gm*"},
      {"MenuItemMAT", &mitecores, "mC*", true},
      // The default one component; two and three follow the scale and origin of the water too
      // (CalibrationWindows.WaPLSOfTheMiteCoresFollowsTheScaleAndOriginOfTheWater).
      {"MenuItemWAPLS", &mitecores, "mC*", true},
      {"MenuItemSimilarity", &swiss, "m*"},
      // Models.
      {"MenuItemLinmod", &cars, "om", false, {intercepts, {Origin, "intLabel", "the intercept is the value at x = 0"}, bootstrapped}},
      {"MenuItemLinmultivar", &trees, "om*", false, {intercepts, {Origin, "intLabel", "the intercept is the value at x = 0"}, {Origin, "errb", "the error of the intercept grows with the distance to x = 0"}, {Origin, "| Error", "the error of the intercept grows with the distance to x = 0"}}},
      {"MenuItemMultiple", &stackloss, "m*", false, {{Measured, "Constant", "the constant is the value where every x is 0"}}},
      {"MenuItemLinmultimulti", &stackloss, "m*", false,
       {{Measured, "Air.Flow | ", "the first line of each dependent's table is its constant, the value where x is 0"}}, {}, {"1"}},
      {"MenuItemGlim", &cars, "om", false, {intercepts, {Origin, "labels", "the equation's intercept is the value at x = 0"},
        {Scale, "labels", "the log link's intercept moves by the logarithm of the unit: at x 1e-6 the equation's + becomes a -, "
         "and the report shows the intercept with its sign", "linkCombo = Log"}}},
      {"MenuItemPolynomial", &cars, "om", false,
       {{Origin, "a", "the coefficients of the powers of x change with its origin"}, {Origin, "labels", "the equation's coefficients change with the origin of x"},
        {Origin, "count report stats_HTMLText", "far from x = 0 the coefficients are written about the fit's origin, which the report names"},
        {Origin, "count graph PaintBox1", "far from x = 0 the equation of the title is written about the fit's origin, which it names"},
        {Scale | Extreme, "Akaike", "the criterion adds the count of parameters to the sum of squares in the data's units"},
        {Scale | Extreme, "aic", "the criterion adds the count of parameters to the sum of squares in the data's units"}}},
      // The models are fitted until their sums of squares settle to 1e-14, which leaves their
      // curves to about 1e-8 of themselves (the line is exact).
      {"MenuItemNonlinear", &cars, "om", false,
       {{Origin, "bLabel", "the line's b is its value at x = 0"}, {Origin, "labels", "the equation's b is the line's value at x = 0"},
        {Scale | Extreme, "aicLabel", "the criterion adds the count of parameters to the sum of squares in the data's units"},
        {Origin, "cLabel", "the quadratic's c is its value at x = 0", "= Quadratic"},
        {Origin, "bconfLabel", "the interval of the line's b, its value at x = 0", "confCheck"},
        {Origin, "count graph PaintBox1", "far from x = 0 the title is written about the fit's origin, which it names", "= Quadratic"},
        {Origin, "count label originLabel", "far from x = 0 a line names the origin the parameters are written about", "= Quadratic"},
        // Growth curves far from x = 0 are written about the fit's origin, x - x0 in the title.
        {Origin, "count graph PaintBox1", "far from x = 0 the title is written about the fit's origin, which it names", "= Exponential"},
        {Origin, "count label originLabel", "far from x = 0 a line names the origin the parameters are written about", "= Exponential"},
        {Origin, "aLabel", "the exponential's a is its value at the origin the curve is written about", "= Exponential"},
        {Origin, "count graph PaintBox1", "far from x = 0 the title is written about the fit's origin, which it names", "= Logistic"},
        {Origin, "count label originLabel", "far from x = 0 a line names the origin the parameters are written about", "= Logistic"},
        {Origin, "bLabel", "the logistic's b is e^(c x0) times its b about x = 0, x0 the origin it is written about", "= Logistic"},
        {Origin, "count graph PaintBox1", "far from x = 0 the title is written about the fit's origin, which it names", "= Gompertz"},
        {Origin, "count label originLabel", "far from x = 0 a line names the origin the parameters are written about", "= Gompertz"},
        {Origin, "bLabel", "the Gompertz b is e^(-c x0) times its b about x = 0, x0 the origin it is written about", "= Gompertz"},
        {Scale | Extreme, "aLabel", "the a of a x^b changes by 2^(k (1 - b)) with the data times 2^k: no fixed power of the units when b is fitted", "= Power"},
        {Scale | Extreme, "labels", "the equation's a of a x^b changes by 2^(k (1 - b)) with the data times 2^k", "= Power"}},
       {}, {}, 1e-6},
      // The default periods are fitted as the edits show them, in four digits.
      {"MenuItemSinusoidal", &nile, "om", true,
       {{Scale | Extreme, "akaike", "the criterion adds the count of parameters to the sum of squares in the data's units"}}, {}, {}, 1e-2},
      // The smoothing's search stops within 1 % of its sum of squares.
      {"MenuItemDeboor", &nile, "om", true, {}, {}, {}, 1e-6},
      {"MenuItemLoess", &nile, "om", true},
      {"MenuItemAbundance", &bcitotals, "c"},
      // Each taxon's Gaussian is fitted until its sum of squares settles to 1e-14, which leaves
      // the parameters to about 1e-7 of the scaled data's rounding. Taxa whose response is no
      // Gaussian over the gradient (most of vegan's mites) run out of evaluations wherever the
      // rounding of the data takes them: generated Gaussian responses instead.
      {"MenuItemSpeciespack", &packing, "oc*", false, {}, {}, {}, 1e-6},
      {"MenuItemMixture", &faithful, "-o", false,
       {{Scale | Extreme | Origin, "kind 48", "the component curves are drawn at 100 points across the x axis, whose limits are round numbers of the data's units"}}},
      // The points are taken in order along the curve.
      {"MenuItemLogspiral", &spiral, "oo", true},
      {"MenuItemChangepoint", &nile, "-m", true, {}, press("computeButton")},
      // Diversity.
      {"MenuItemDiversity", &dunesamples, "C*", false,
       {{Reverse | Thousand, "| Lower", bootstrap}, {Reverse | Thousand, "| Upper", bootstrap},
        {Thousand, "Brillouin", perindividual}, {Thousand, "Menhinick", perindividual}, {Thousand, "Margalef", perindividual},
        {Thousand, "Fisher", perindividual}, {Thousand, "Chao", perindividual}, {Thousand, "ACE", perindividual}}},
      {"MenuItemQuadrat", &dune, "c*"},
      {"MenuItemBetadiv", &dunesamples, "c*"},
      {"MenuItemRarefact", &dunesamples, "c*"},
      {"MenuItemSamprarefact", &dune, "c*"},
      {"MenuItemSHE", &dunesamples, "c*"},
      {"MenuItemDivcompare", &dunesamples, "cc-*", false, {{Reverse, "Perm p", "a Monte Carlo test: another order draws other permutations"}}},
      {"MenuItemDivttest", &dunesamples, "cc-*"},
      {"MenuItemDivfamily", &dunesamples, "C*"},
      {"MenuItemDistinct", &dunetaxa, "gggC*", false, {{Thousand, "Diversity", perindividual}, {Thousand, "limit", perindividual}, {Reverse, "limit", bootstrap}}},
      // Time series and spectra.
      {"MenuItemSpectral", &nile, "om", true},
      {"MenuItemRedfit", &nile, "om", true, {}, press("computeButton")},
      {"MenuItemMultitaper", &nile, "-m", true},
      {"MenuItemStft", &nile40, "-m", true},
      {"MenuItemWavelet", &nile40, "-m", true},
      {"MenuItemWaveletUnequal", &nile, "om", true},
      {"MenuItemPointspectrum", &eruptions20, "o", true},
      {"MenuItemAutocorr", &nile, "-m", true},
      {"MenuItemAutoassoc", &nile, "-m", true},
      {"MenuItemCrosscorr", &faithful, "mm", true},
      {"MenuItemMantelcorr", &swiss, "m*", true},
      {"MenuItemRuns", &nile, "-m", true},
      {"MenuItemMannkendall", &nile, "-m", true},
      {"MenuItemPointevents", &eruptions, "o", true},
      {"MenuItemArma", &lynx, "-m", true},
      {"MenuItemSmooth", &nile, "-m", true},
      {"MenuItemFilter", &nile40, "-m", true},
      // Geometry.
      {"MenuItemCircone", &wind, "k", false, {bootstrapped}},
      {"MenuItemCirctwo", &windpairs, "kk"},
      {"MenuItemCirccorr", &windpairs, "kk"},
      {"MenuItemSpherical", &orientations, "kk"},
      {"MenuItemNeighbour", &quakes, "oo"},
      {"MenuItemRipley", &quakes, "oo"},
      {"MenuItemCorrlength", &quakes, "oo"},
      {"MenuItemKerneldens2d", &quakes20, "oo", false, {}, press("computeButton")},
      {"MenuItemPointalign", &quakes, "oo"},
      {"MenuItemQuadratcount", &quakes, "----c"},
      {"MenuItemMST", &quakes, "oo"},
      {"MenuItemSpatautocorr", &quakes, "oo-m"},
      {"MenuItemGridding", &quakes, "oo-m", false, {}, press("computeButton")},
      {"MenuItemLandpca", &digits, "-o*"},
      {"MenuItemLandTPS", &digits, "-o*", true},
      {"MenuItemLandlinreg", &digits, "mo*", false, {{Measured, "| Intercept", "the intercept is the shape at size 0"}, {Measured, "| Error", "the error of the intercept grows with the distance to size 0"},
        {Measured, "interceptLabel", "the intercept is the shape at size 0"}}},
      {"MenuItemLand2dCAC", &digits, "mo*", false, {{Measured, "", "the shapes are regressed on the logarithm of their size"}}},
      {"MenuItemLandpca3d", &dna, "-o*"},
      {"MenuItemLandlinreg3d", &dna, "mo*", false, {{Measured, "| Intercept", "the intercept is the shape at size 0"}, {Measured, "| Error", "the error of the intercept grows with the distance to size 0"},
        {Measured, "interceptLabel", "the intercept is the shape at size 0"}}},
      {"MenuItemLand3dCAC", &dna, "mo*", false, {{Measured, "", "the shapes are regressed on the logarithm of their size"}}},
      // The generalized fit iterates the mean shape until its sum of squares (of unit-size shapes)
      // moves by less than 1e-4: rows in another order stop elsewhere within that.
      {"MenuItemProcrustes", &digits, "-o*", false, {}, press("computeButton"), {}, 1e-6, false, true, true},
      {"MenuItemLandtrans", &digits, "-o*"},
      {"MenuItemRemsizedist", &trees, "m*"},
      {"MenuItemEFA2", &digits, "-o*"},
      {"MenuItemEFAPCA", &digits, "-o*"},
      {"MenuItemCAC", &digits, "-o*"},
      // The outlines' starting points are matched to one another in the order of the rows.
      {"MenuItemHangle2", &outlines, "o*", true},
      {"MenuItemRangeConf", &nile, "-o"},
      {"MenuItemRangeFree", &nile, "-o"},
      // Plots.
      {"Graph", &nile, "-m", true, {}, {}, {}, 0, true},
      {"XYGraph", &cars, "om"},
      {"XYGraphError", &stackloss, "ommm"},
      {"Histogram", &nile, "-o"},
      {"Boxplot", &trees, "m*"},
      {"MenuItemPiechart", &bcitotals, "C", true},
      {"Stackedchart", &dune, "C*"},
      {"Percentiles", &nile, "-o"},
      {"Normalprob", &nile, "-o"},
      {"Ternary", &trees, "mmm", false, {{Measured, "", "shares of each row's sum: values far from zero have other shares"}}},
      {"Bubble", &quakes, "oom"},
      {"Matrixplot", &swiss, "m*"},
      {"MenuItemMosaic", &haireye, "CC--"},
      {"MenuItemRadar", &trees, "m*"},
      {"MenuItemPolar", &orientations, "km", false, {{Measured, "", "the values are radii: moved, the points lie elsewhere"}}},
      {"MenuItemNetwork", &swiss, "m*", false, {{Reverse, "object", "the layout is found from the rows in their order"}}},
      // The program's own windows.
      {"MenuItemBoxcox", &nile, "-m", false, {{Measured, "", "the power transform is of the values from zero"}}},
      {"MenuItemReginterpol", &nile, "om", true},
      // The commands that write computed numbers into the selected cells.
      {"MenuItemLogtrans", &trees, "m*", false, {{Measured, "", "the logarithm of a value far from zero is another"}}, {}, {}, 0, false, true},
      {"MenuItemSubtractmean", &trees, "m*", false, {}, {}, {}, 0, false, true},
      {"MenuItemRemovetrend", &cars, "om", false, {}, {}, {}, 0, false, true},
      {"MenuItemRank", &trees, "m*", false, {}, {}, {}, 0, false, true},
      {"MenuItemRowperc", &trees, "m*", false, {{Measured, "", "shares of a row's sum: a value far from zero has another share"}}, {}, {}, 0, false, true},
      {"MenuItemRownormalize", &trees, "m*", false, {{Measured, "", "a row at unit length: values far from zero point elsewhere"}}, {}, {}, 0, false, true},
      {"MenuItemBookstein", &digits, "-o*", false, {}, {}, {}, 0, false, true},
  };
  return rows;
}

const std::vector<Pending>& notyetmended()
{
  static const std::vector<Pending> found = {
  };
  return found;
}

const char* componentspins() { return "^(ncompSpin|factorsSpin|orderSpin|pSpin|qSpin|groupSpin|modesSpin|modeSpin)$"; }

const std::vector<NotRun>& notrun()
{
  static const std::vector<NotRun> listed = {
      // What is shown of the results.
      {"", "^(pc1Combo|pc2Combo|compoCombo|xCombo|yCombo|axisCombo|xaxisCombo|yaxisCombo|xblockCombo|yblockCombo) = ",
       "which component, axis or block is drawn"},
      {"", "^(block2Radio|ax23Radio) ", "which block or pair of axes is drawn"},
      {"", "^(shapeCombo|fromCombo|toCombo|varCombo|sampleCombo|taxaCombo|explodeCombo) = ", "which specimen, variable, sample or taxon is drawn"},
      {"", "^(groupCombo1|groupCombo2|pairCombo) = ", "which groups are compared: another part of the same results"},
      {"", "^(plotCombo|res_histRadio|countRadio|countsRadio|historyRadio|modelRadio) ", "which graph is drawn"},
      {"", "^(lineRadioButton|coarseRadio|noneRadio|arrowRadio|densityFinebutton|typeNonebutton|typePolarbutton|givenRadio|mapRadio) ",
       "how the graph is drawn: style, grid and labels"},
      {"MenuItemNeighbourJoin", "^rootCombo = ", "which row roots the tree, named by the data"},
      {"MenuItemGridding", "^krigingRadio ", "kriging of z times 2^+-600 is refused: its semivariances (z squared) are beyond the doubles "
       "(the window says so); kriging of z in any unit the doubles hold is checked in gridding_test", Binary},
      {"Graph", "^typeComboBox = Barchart$", "the bars are rectangles, which the table does not read (boxes are also placed by the axes' round numbers)"},
      // Choices for other data.
      {"", "^corrCombo\\d? = (Kimura|Tamura|Tajima-Nei|Jukes-Cantor)$", "distances of nucleotide sequences: the data are numbers"},
      {"", "^corrCombo\\d? = User-supplied", "the sheet holds the data, not a matrix of distances"},
      {"", "^corrCombo\\d? = Mixed$", "the mixed measure takes each column's type from a dialog of its own"},
      {"MenuItemMantel", "^corrCombo\\d = (Rho|Kulczynski|Ochiai|Jaccard|Raup-Crick|Dice|Simpson)$",
       "refused: the matrix of these data has no spread (every value is present; every row ranks its columns alike)"},
      {"MenuItemCorrelation", "^polyserialRadio ", "the polyserial correlation is of two columns; the data have three"},
      {"MenuItemStft", "^winsizeCombo = (64|128|256|512|1024)$", "windows longer than the 40 values"},
      {"MenuItemGlim", "^(distribCombo = Binomial|linkCombo = Logit)$", "the binomial family and the logit link take proportions; the distances are none"},
      {"MenuItemMixture", "^modelCombo = Poisson$", "Poisson components are of counts; the times are none", Scale | Extreme | Origin | Measured},
      // Measures and models of the values from zero: they follow the scale, not an origin.
      {"", "^corrCombo\\d? = (Horn|Cosine|Bray-Curtis|Chord|Morisita)$", "a measure of the rows' shares or directions, taken from zero", Measured},
      {"", "^corrCombo\\d? = Horn$", "Horn's index is of counts: its totals are the values truncated to whole numbers", Scale | Extreme},
      {"", "^corrCombo\\d? = Geographical distance$", "longitudes and latitudes in degrees: they neither scale nor move",
       Scale | Extreme | Origin | Measured},
      {"MenuItemMixture", "^modelCombo = Exponential$", "exponential components start at zero", Origin | Measured},
      {"MenuItemGlim", "^(distribCombo|linkCombo) = ", "a family or link other than the normal identity is of the values from zero", Measured},
      {"MenuItemGlim", "^distribCombo = Poisson$", "the Poisson deviance is of counts, which do not scale", Scale | Extreme},
      {"MenuItemDiversity", "^indexCombo = (Brillouin|Fisher's alpha|Margalef|Menhinick|Chao|ACE)", "an index of the number of individuals", Thousand},
      // Another order draws other samples or joins tied pairs otherwise.
      {"MenuItemCorrelation", "^permutRadio ", "a Monte Carlo p: another order draws other permutations", Reverse},
      {"MenuItemClassicCluster", "= Hamming", "ties among the distances are joined in the rows' order", Reverse},
      {"MenuItemOneANOSIM", "^pairwiseCombo = R values$", "the origin's rounding breaks the ties among the distances that the ranks order", Measured},
      {"MenuItemLinmod", "^praisButton ", "Prais-Winsten's AR(1) takes the rows in their time order: reversed, they are another series", Reverse},
      {"MenuItemPolynomial", "^orderSpin = 3$",
       "the cubic's coefficient of x times 2^+-600 leaves the doubles (times 2^-+1800): it and the equation read not computable, "
       "and the other coefficients are tested at that scale on their own", Scale | Extreme},
      {"MenuItemNonlinear", "^TableView1 = (Michaelis|Power)\\b", "a x / (b + x) and a x^b are curves of x from 0: moved, x gives another curve", Origin | Measured},
      {"MenuItemNonlinear", "^TableView1 = (Logistic|Gompertz)\\b",
       "the logistic and Gompertz curves, without a constant, cannot follow y moved: refused", Measured},
      {"MenuItemNonlinear", "^TableView1 = Gaussian\\b", "a Gaussian without a constant falls to 0 away from its peak: y moved by 5e6 is no Gaussian", Measured},
      {"MenuItemNonlinear", "^TableView1 = (von Bertalanffy|Hill)\\b",
       "curves that level off: the cars' distances grow faster than a line, and their fits run off to a -> infinity (Hill's to the "
       "power curve, von Bertalanffy's from its levelling start towards the exponential): refused as not converged"},
      // Check boxes and parameters.
      {"MenuItemContingency", "^expectedCheck ", "a sample against its expected values takes two columns; the data are a table"},
      {"", "^ellipseCheck ", "the ellipses' covariance, in squared units, leaves the doubles with the data times 2^+-600 (refused "
       "as a degenerate matrix): run at x 1e6", Binary},
      {"", "^(logCheck|loglogCheck) ", "a logarithm of values far from zero is another", Measured},
      {"", "^(logCheck|loglogCheck) ", "a logarithm moves by a step with the scale, which the run with the data doubled cannot "
       "tell from a power where a value is 2 (log 2 doubles to log 4, as one of the cars' distances does)", Scale | Extreme},
      {"", "^zeroCheck ", "a line or curve through the origin is of the values from zero", Origin | Measured},
      {"", "^scaleEdit = ", "the semivariogram's sill, in squared units of the values, leaves the doubles with the values times "
       "2^+-600: run at x 1e6", Binary},
      {"", "^nuggetEdit = ", "the semivariogram's nugget, in squared units of the values, is 0 by default: a value set gives no "
       "unit to follow", Scale | Extreme},
      {"MenuItemRipley", "^areaEdit = ", "the area, in squared units, leaves the doubles with the coordinates times 2^+-600: run at "
       "x 1e6", Binary},
      {"MenuItemLandpca", "^scoreSpin = ", "a score along the component, in the data's units, from the default 0: a value set "
       "gives no unit to follow", Scale | Extreme},
      {"MenuItemLand2dCAC", "^scoreSpin = ", "a score along the component, in the data's units, from the default 0: a value set "
       "gives no unit to follow", Scale | Extreme},
      {"MenuItemLandlinreg", "^scoreSpin = ", "the shape is moved from the middle of x as the spin box shows it, in three decimals "
       "that do not scale (43.8995 shows 43.9, doubled 87.799): the shapes follow to 1e-5", Scale | Extreme},
      {"MenuItemOnesample", "^(meanEdit|medianEdit|singleEdit) = ", "a given mean, median or single case in the data's units, 0 "
       "by default: a value set gives no unit or origin to follow", Scale | Extreme | Measured},
      {"MenuItemOnesample", "^binomEdit = ", "the binomial test counts the values of each sign, taken from zero", Measured},
      {"MenuItemDiversity", "^unbiasCheck ", "the unbiased estimates correct for the number of individuals", Thousand},
      {"MenuItemNMDS", "^envirEdit = ", "the search for the configuration stops within its tolerance: with columns taken as "
       "environmental variables the origin's rounding moves the points by 1e-5 of themselves", Measured},
      {"MenuItemRipley", "^confCheck \\(95% confidence\\) = off$", "without the envelope the curve is recomputed from the area as "
       "its edit shows it, in six digits that do not scale: the curve follows to 1e-6, which the run with the data doubled "
       "reads as no power", Scale | Extreme},
      {"MenuItemRadar", "^pointsCheck ", "the values are radii from zero: moved, the points lie elsewhere", Measured},
      {"MenuItemBoxcox", "^lambdaEdit = ", "the power transform is of the values from zero", Measured},
      {"MenuItemDivfamily", "^bootCheck ", "bootstrap intervals of the number of individuals", Thousand},
      {"MenuItemKerneldens2d", "^contourCheck ", "the density, per squared unit, leaves the doubles with the data times 2^+-600: "
       "no contour is drawn; run at x 1e6", Binary},
      {"MenuItemWavelet", "^sigCheck ", "the power, in squared units, leaves the doubles with the data times 2^+-600 and its "
       "significance contours with it: run at x 1e6", Binary},
      // Controls disabled or hidden at the defaults that no value of the window enables and shows:
      // they act on other data, or once a button has computed more.
      {"Histogram", "^bihistogramCheck = \\(another mode\\)$", "a histogram of two columns back to back: the data are one column"},
      {"MenuItemAutoassoc", "^norepCheck = \\(another mode\\)$", "the exhaustive test is offered for series of at most 40 values; the Nile has 100"},
      {"", "^(groupsCombo|missingCombo) = \\(another mode\\)$", "how groups and missing cells enter: the data have neither"},
      {"", "^(biplotCheck|bootEdit) = \\(another mode\\)$", "a biplot and a bootstrap the window does not offer for these data (outlines "
       "and landmarks: no biplot, no bootstrap; PLS: disabled)"},
      {"MenuItemCABFAC", "^(crossvalCombo|reconellipseCheck|reconvexCheck|reconlabelsCheck|recongroupCheck) = \\(another mode\\)$",
       "the reconstruction's page, enabled with environmental columns to calibrate against: the data hold none"},
      {"", "^mstCheck = \\(another mode\\)$", "hidden in this window: no spanning tree is offered"},
      {"MenuItemProcrustes", "^Radio3D ", "the digits are 2-D landmarks (x, y pairs): 3D is refused, \"Wrong number of columns\""},
      {"MenuItemWavelet", "^lagEdit = [12]$", "the lag-1 autocorrelation of the red noise that the significance is judged "
       "against lies between 0 and 1: the whole numbers besides the default are refused"},
      {"MenuItemDeboor", "^confCheck = \\(another mode\\)$", "the bootstrap band, enabled once its button has run the bootstrap (deboor tests)"},
      {"MenuItemDeboor", "^errorbarCheck = \\(another mode\\)$", "error bars from a third column: the data have two"},
      {"MenuItemDiscrim", "^binsSpin = \\(another mode\\)$", "the histogram of two groups' scores: iris has three"},
      {"MenuItemGridding", "^(stdRadio|valuesRadio) = \\(another mode\\)$", "which map of the kriging is drawn (values or standard "
       "errors), enabled once kriging is computed: coloured cells"},
      {"MenuItemMultinorm", "^groupCheck = \\(another mode\\)$", "a test per group: the data have no groups"},
      {"MenuItemNMDS", "^dataCombo = \\(another mode\\)$", "which environmental variable is drawn: none is given by default"},
      {"MenuItemRedfit", "^mc(80|90|95|99)Check = \\(another mode\\)$", "the Monte Carlo levels, enabled when the Monte Carlo test is "
       "run (its own count): drawn as lines"},
      {"Ternary", "^(bubbleComboTrackBar|subtractCheck) = \\(another mode\\)$", "the bubbles of a fourth column: the data have three"},
      {"XYGraph", "^columnCheck = \\(another mode\\)$", "pairs of columns drawn by column: the data are one pair"},
      {"MenuItemLinmod", "^(pairCombo2|pairCombo3) = \\(another mode\\)$", "which pair of columns of a multiple "
       "regression is shown: the data are one pair"},
      // Each run refits 1999 bootstrap samples by FAST-LTS: seconds a run.
      {"MenuItemLinmod", "^RobustButton ", "each run refits 1999 bootstrap samples by FAST-LTS, a quarter of a minute a run: at x 2^600 only",
       Decimal | Origin | Reverse | Measured},
  };
  return listed;
}

const std::vector<Inert>& inert()
{
  // What is only drawn as lines, outlines, areas, colours, sizes or labels, which the table does not
  // read (it reads the places of the data's marks, and texts that hold numbers).
  const char* outlines = "hulls, ellipses, trees and labels of the marks: drawn as lines and texts without numbers";
  const char* ordinationdrawn = "hulls, ellipses, the spanning tree, the broken stick, the scree's scale and row labels: drawn as "
                                "lines and texts without numbers";
  const char* deformation = "the deformation is drawn as lines (the warped grid, its expansion factors, the vectors and links), "
                            "which the table does not read";
  static const std::vector<Inert> listed = {
      {"Boxplot", "^(flipCheck|stderrCheck|stdevCheck) ", "the boxes, whiskers and error bars are rectangles and lines"},
      {"Bubble", "^(bubbleComboTrackBar|subtractCheck|colorCheck) ", "the bubbles' sizes and colours: their places stay"},
      {"Bubble", "^(ellipseCheck|labelsCheck|mstCheck) ", outlines},
      {"Graph", "^(silhouetteCheck|xlabelsCheck) ", "the silhouette is an area and the labels are the rows' names"},
      {"Histogram", "^(confidenceCheck|flipCheck|kernelCheck|normalCheck) ",
       "the bars are rectangles, the fitted normal, the kernel density and its band lines"},
      {"Matrixplot", "^(interCheck|xlabelsCheck|ylabelsCheck) ", "the matrix is drawn as coloured cells and the labels are names"},
      {"MenuItemAncova", "^labelsCheck ", outlines},
      {"MenuItemArma", "^(dataCheck|interventCheck|residualCheck) ", "the series, the residuals and the intervention are drawn as lines"},
      {"MenuItemAutoassoc", "^confCheck ", "the p values are drawn as a line"},
      {"MenuItemAutocorr", "^confCheck ", "the 95 % band is drawn as lines"},
      {"MenuItemCrosscorr", "^confCheck ", "the p values are drawn as a line"},
      {"MenuItemCA", "^(convexCheck|ellipseCheck|labelsCheck) ", outlines},
      {"MenuItemDetrend", "^(convexCheck|ellipseCheck|labelsCheck) ", outlines},
      {"MenuItemCABFAC", "^(convexCheck|ellipseCheck|grouplabelsCheck|labelsCheck|mstCheck) ", outlines},
      {"MenuItemPCA", "^(brstickCheck|convexCheck|ellipseCheck|labelsCheck|mstCheck) ", ordinationdrawn},
      {"MenuItemPCoA", "^(convexCheck|ellipseCheck|labelsCheck|mstCheck) ", outlines},
      {"MenuItemMAT", "^(convexCheck|ellipseCheck|labelsCheck) ", outlines},
      {"MenuItemWAPLS", "^(convexCheck|ellipseCheck|labelsCheck) ", outlines},
      {"MenuItemMAT", "^(nuggetEdit|rangeEdit|scaleEdit) = ",
       "the semivariogram model typed is drawn as a line over the points; the analogues do not use it"},
      {"MenuItemCircone", "^(countsCheck|equalareaCheck|meanCheck) ", "the rose's sectors' radii, its counts' places and the mean's line"},
      {"MenuItemCorrelation", "^(diagonalCheck|ellipseCheck|lowerCheck) ", "which cells of the matrix plot are drawn, as coloured cells and ellipses"},
      {"MenuItemDeboor", "^labelsCheck ", outlines},
      {"MenuItemDeboor", "^monotoneCheck ", "the monotone optimisation acts in the cross-validation and the bootstrap, run by their "
       "buttons (deboor tests)"},
      {"MenuItemDiscrim", "^(ellipseCheck|grouplabelCheck|hullCheck|labelCheck) ", outlines},
      {"MenuItemDiscrim", "^jackCheck ", "on iris the jackknifed confusion matrix is the plain one (R's lda with CV = TRUE too: 48 "
       "and 49 of 50 right in both)"},
      {"MenuItemFilter", "^fromSpin = 0\\.5$", "the lower edge of a band: a low-pass filter has none, and a band from 0.5 is empty "
       "(refused)"},
      {"MenuItemGlim", "^labelsCheck ", outlines},
      {"MenuItemLinmod", "^(labelsCheck|labelsCheck2) ", outlines},
      {"MenuItemLinmultivar", "^labelsCheck ", outlines},
      {"MenuItemLoess", "^labelsCheck ", outlines},
      {"MenuItemLogspiral", "^labelsCheck ", outlines},
      {"MenuItemNonlinear", "^labelsCheck ", outlines},
      {"MenuItemPolynomial", "^labelsCheck ", outlines},
      {"MenuItemKerneldens2d", "^(convexhullCheck|cropCheck|labelsCheck) ", "the density is drawn as coloured cells, the hulls as lines"},
      {"MenuItemLandpca", "^(convexCheck|ellipseCheck|labelsCheck|mstCheck|brstickCheck|eigenvalCheck) ", ordinationdrawn},
      {"MenuItemLandpca3d", "^(convexCheck|ellipseCheck|labelsCheck|mstCheck|brstickCheck|eigenvalCheck) ", ordinationdrawn},
      {"MenuItemLand2dCAC", "^(convexCheck|ellipseCheck|labelsCheck|mstCheck|brstickCheck|eigenvalCheck) ", ordinationdrawn},
      {"MenuItemLand3dCAC", "^(convexCheck|ellipseCheck|labelsCheck|mstCheck|brstickCheck|eigenvalCheck) ", ordinationdrawn},
      {"MenuItemLandpca", "^(gridlinesSpin|jacobiCheck|linkCheck|scoreSpin|splineCheck|vectorCheck) ", deformation},
      {"MenuItemLandpca3d", "^(linkCheck|scoreSpin|vectorCheck) ", deformation},
      {"MenuItemLand2dCAC", "^(gridlinesSpin|jacobiCheck|linkCheck|scoreSpin|splineCheck|vectorCheck) ", deformation},
      {"MenuItemLand3dCAC", "^(linkCheck|scoreSpin|vectorCheck) ", deformation},
      {"MenuItemLandTPS", "^(extendxCheck|extendyCheck|gridlinesSpin|jacobiCheck|linkCheck|splineCheck|strainCheck|vectorCheck) ", deformation},
      {"MenuItemLandlinreg", "^(gridlinesSpin|jacobiCheck|linkCheck|splineCheck|vectorCheck) ", deformation},
      {"MenuItemLandlinreg", "^labelsCheck ", outlines},
      {"MenuItemLandlinreg3d", "^(linkCheck|scoreSpin|vectorCheck) ", deformation},
      {"MenuItemLandlinreg3d", "^labelsCheck ", outlines},
      {"MenuItemMosaic", "^hidezeroCheck ", "the haireye table has no empty cell"},
      {"MenuItemMultipleprop", "^(confidenceCheck|fenceCheck) ", "the intervals and the connecting line are lines"},
      {"MenuItemNetwork", "^(edgelengthCheck|scalenodesCheck) ", "the edges' lengths and the nodes' sizes are drawn: the layout's "
       "places stay"},
      {"MenuItemPiechart", "^(explodeCheck|legendCheck) ", "the sectors' offsets and the legend: the angles stay"},
      {"MenuItemPolar", "^(arrowCheck|columnCheck|convexCheck|labelsCheck|radvalsCheck) ", "spokes, hulls and labels are lines and names, "
       "and the radius values are the axis's round numbers"},
      {"MenuItemRarefact", "^CheckBox1 ", "the dune samples hold fewer than 1000 individuals, where the step is one anyway"},
      {"Boxplot", "^notchCheck ", "the notches are lines of the boxes"},
      {"MenuItemANOVA", "^(binsSpin|kernelCheck|normalCheck) ", "the histogram's bars are rectangles, its fitted curves lines"},
      {"MenuItemClassicCluster", "^collapseCheck ", "the collapsed tree is drawn as lines"},
      {"MenuItemSmooth", "^(flipCheck|origCheck) ", "the original values and the smoothed series are drawn as lines"},
      {"MenuItemSpherical", "^(contourCheck|labelsCheck|mapCheck|meanCheck) ", "the density map and its contours are coloured cells and "
       "lines; the mean's mark and labels are drawn over the same points"},
      {"MenuItemSurvival", "^censorCheck ", "the censoring marks are ticks on the curve's lines"},
      {"MenuItemWavelet", "^filtcoiCheck ", "the cone of influence only greys the scalogram's cells"},
      {"Stackedchart", "^(flipCheck|percCheck) ", "the stacked bars are rectangles, which the table does not read"},
      {"Ternary", "^(convexCheck|densityCheck|finegridCheck|labelsCheck) ", "the density is coloured cells; hulls and the grid are lines"},
      {"XYGraph", "^(convexCheck|ellipseCheck|labelsCheck|mstCheck|silhouetteCheck) ", outlines},
      {"XYGraphError", "^(convexCheck|ellipseCheck|labelsCheck|mstCheck) ", outlines},
  };
  return listed;
}

const std::vector<Prerequisite>& prerequisites()
{
  static const std::vector<Prerequisite> listed = {
      // The lower edge of a pass band or stop band: a low-pass filter has none.
      {"MenuItemFilter", "^fromSpin = 0\\.125$", "^filtertypeCombo = Bandpass$"},
  };
  return listed;
}

const std::map<QString, const char*>& withoutresults()
{
  static const std::map<QString, const char*> listed = {
      {"MenuItemFandt", "computes from the parameters typed into it, not from the sheet"},
      {"MenuItemProportion", "computes from the counts typed into it, not from the sheet"},
      {"MenuItemCountratio", "computes from the counts typed into it, not from the sheet"},
      {"MenuItemGenetic", "sequences of nucleotide codes: nothing scales"},
      {"MenuItemCabrecon", "reconstructs the sheet's samples with a factor model read from a file, which holds the units of "
                           "the data it was made from: a transform of the sheet alone is another question"},
      {"MenuItemMarkov", "transitions between categories: nothing scales, and order is the data"},
      {"MenuItemInsolation", "computes from an orbital solution read from a file and the dates typed into it"},
      {"MenuItemTimetrans", "converts dates and times between calendars: nothing scales"},
      {"MenuItemCoordtrans", "converts between map projections: each has its own origin and scale"},
      {"MenuItemUA", "stratigraphic events: presences in sections, no scale"},
      {"MenuItemRASC", "stratigraphic events: ranks in wells, no scale"},
      {"MenuItemCONOP", "the annealing accepts a worse order by its penalty in level units against a temperature set in "
                        "those units, and draws its moves at random: scaled levels take another path"},
      {"MenuItemStratchart", "draws the result of the stratigraphic windows"},
      {"MenuItem3dPlot", "a 3-D view: its numbers are the ticks of its axes"},
      {"MenuItemSurface", "a 3-D view: its numbers are the ticks of its axes"},
      {"MenuItemParamsurf", "a 3-D view of a surface typed as a formula"},
      {"MenuItemRemovenodata", "removes rows and columns from the sheet"},
      {"MenuItemRowcolsym", "sets the rows' colours and symbols"},
      {"MenuItemCounter", "counts key presses"},
      {"MenuItemExpression", "evaluates a formula typed into it over the sheet"},
      {"MenuItemLandlink2d", "edits the links between landmarks"},
      {"MenuItemLandlink3d", "edits the links between landmarks"},
      {"MenuItemAbout", "the program's version"},
      {"MenuItemWalsh", "the Walsh transform of a binary series: nothing scales, and order is the data"},
      {"MenuItemKmeans", "starts from clusters drawn by the system's generator: every run may number its clusters otherwise"},
  };
  return listed;
}

// The menu's commands that open no window and write no computed number.
const std::map<QString, const char*>& notcomputing()
{
  static const std::map<QString, const char*> listed = {
      {"MenuNew", "empties the sheet"},
      {"MenuOpen", "reads a file"},
      {"MenuSave", "writes the sheet to a file"},
      {"MenuSaveAs", "writes the sheet to a file"},
      {"undoMenuItem", "puts back an earlier state of the sheet"},
      {"redoMenuItem", "puts back a later state of the sheet"},
      {"MenuItemCut", "moves cells to the clipboard"},
      {"MenuItemCopy", "copies cells to the clipboard"},
      {"MenuItemPaste", "writes the clipboard's cells as they are"},
      {"MenuItemSelall", "selects the data"},
      {"MenuItemInsertrows", "inserts empty rows"},
      {"MenuItemInsertcols", "inserts empty columns"},
      {"MenuItemRemove", "removes the selected rows or columns"},
      {"MenuItemFind", "finds text"},
      {"MenuItemReplace", "replaces text typed into it"},
      {"MenuItemFill", "fills the selection with what is typed into it"},
      {"MenuItemTranspose", "rearranges the cells"},
      {"MenuItemGroupcolMulti", "rearranges the cells"},
      {"MenuItemGrouprowMultivar", "rearranges the cells"},
      {"MenuItemNomtoConting", "counts the observations of each pair of categories: categories, nothing scales"},
      {"MenuItemStackGroups", "rearranges the cells"},
      {"MenuItemValuePairs", "rearranges the cells"},
      {"sortascMenuItem", "reorders the rows"},
      {"MenuItemSortdesc", "reorders the rows"},
      {"MenuItemBasket", "shows the graphics basket"},
      {"MenuItemHelp", "shows the help"},
  };
  return listed;
}

}  // namespace
