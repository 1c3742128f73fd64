// Every equation a window prints gives the curve the window draws: the printed text is read back
// as a formula, evaluated at the curve's x and compared with the drawn curve, within a thousandth
// of its range, at unit scale and over x where the terms about x = 0 cancel (seconds since 1970,
// map northings, spreadsheet serial days, hourly readings over seconds). The windows come from
// the menu table: one whose results show an equation is run here or listed with its reason.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QRegularExpression>
#include <QSpinBox>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <set>

#include "ScriptedDialogs.h"
#include "app/menudispatch.h"
#include "graphics/grcontext.h"
#include "mainwindowtest.h"
#include "widgets/AnalysisForm.h"
#include "widgets/GraphView.h"
#include "widgets/ReportView.h"
#include "widgets/formregistry.h"

namespace {

// ---- The printed formula, read back ----------------------------------------------------------

// "y = 8035.5 / (1 + 2.1496*exp(-0.24502(x - 43915)))", "3x2-2x+1", "3t2-2t+1, t = x-1700000150":
// numbers with their exponents, x, exp(), + - * / ^, implicit products ("0.3(x", "2.5x"), and a
// polynomial's powers written as a digit after the variable.
class Formula {
public:
  explicit Formula(QString text)
  {
    if (text.startsWith(QStringLiteral("y = "))) text = text.mid(4);
    static const QRegularExpression about(QStringLiteral("^(.*), t = (x[-+][0-9.Ee+-]+)$"));
    static const QRegularExpression powers(QStringLiteral("([xt])([0-9])"));
    QString var;
    if (const auto m = about.match(text); m.hasMatch()) {
      text = m.captured(1);
      var = QStringLiteral("(") + m.captured(2) + QStringLiteral(")");
    }
    text.replace(powers, QStringLiteral("\\1^\\2"));
    if (!var.isEmpty()) text.replace(QLatin1Char('t'), var);
    s = text.toStdString();
  }
  // The value at x; NaN where the text is no formula.
  long double at(long double xv)
  {
    x = xv;
    i = 0;
    bad = false;
    const long double v = expr();
    skip();
    return bad || i != s.size() ? std::numeric_limits<long double>::quiet_NaN() : v;
  }
  const std::string& text() const { return s; }

private:
  std::string s;
  std::size_t i = 0;
  long double x = 0;
  bool bad = false;
  void skip()
  {
    while (i < s.size() && s[i] == ' ') ++i;
  }
  char peek()
  {
    skip();
    return i < s.size() ? s[i] : '\0';
  }
  long double expr()
  {
    long double v = term();
    for (char c = peek(); c == '+' || c == '-'; c = peek()) {
      ++i;
      const long double t = term();
      v = c == '+' ? v + t : v - t;
    }
    return v;
  }
  long double term()
  {
    long double v = factor();
    for (;;) {
      const char c = peek();
      if (c == '*' || c == '/') {
        ++i;
        const long double f = factor();
        v = c == '*' ? v * f : v / f;
      } else if (c == 'x' || c == '(' || c == 'e') {
        v *= factor();
      } else {
        return v;
      }
    }
  }
  long double factor()
  {
    const char c = peek();
    if (c == '-' || c == '+') {
      ++i;
      const long double f = factor();
      return c == '-' ? -f : f;
    }
    const long double base = primary();
    if (peek() == '^') {
      ++i;
      return std::pow(base, factor());
    }
    return base;
  }
  long double primary()
  {
    const char c = peek();
    if (c == 'x') {
      ++i;
      return x;
    }
    if (s.compare(i, 4, "exp(") == 0) {
      i += 3;
      return std::exp(primary());
    }
    if (c == '(') {
      ++i;
      const long double v = expr();
      if (peek() != ')') bad = true;
      ++i;
      return v;
    }
    const std::size_t start = i;
    while (i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '.')) ++i;
    // An exponent is E and digits, never the e of exp.
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e') && i + 1 < s.size() &&
        (std::isdigit(static_cast<unsigned char>(s[i + 1])) || s[i + 1] == '-' || s[i + 1] == '+')) {
      i += 2;
      while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    }
    if (i == start) {
      bad = true;
      i = s.size();
      return 0;
    }
    return std::stold(s.substr(start, i - start));
  }
};

TEST(EquationFormula, ReadsThePrintedForms)
{
  struct Case {
    const char* text;
    double x, value;
  };
  const Case cases[] = {
      {"3x2-2x+1", 2, 9},
      {"3t2-2t+1, t = x-1700000150", 1700000152, 9},
      {"-1.5E-3x+2", 1000, 0.5},
      {"y = 2x^2 - 3x + 1", 2, 3},
      {"y = 2*exp(0.5(x - 10)) + 1", 10, 3},
      {"y = 10 / (1 + 1*exp(-2(x + 1)))", -1, 5},
      {"y = 4*exp(-((x - 5)^2) / (2*2.25))", 5, 4},
      {"y = 1 + (3-1) / (1+(2/x)^2)", 2, 2},
      {"y = 2x / (3 + x)", 3, 1},
      {"y = exp(1.5x+0.25) / (1+exp(1.5x+0.25))", 0, 1 / (1 + std::exp(-0.25))},
  };
  for (const Case& c : cases) EXPECT_NEAR(static_cast<double>(Formula(c.text).at(c.x)), c.value, 1e-12) << c.text;
  EXPECT_TRUE(std::isnan(static_cast<double>(Formula("not computable").at(1))));
}

// ---- The data --------------------------------------------------------------------------------

struct Data {
  const char* name;
  std::function<double(int)> x, y;
  int n;
};
// A rise to a plateau with a wiggle, positive (the growth models) over x > 0 (Hill, Michaelis).
double sigmoid(int i) { return 300 + 40 / (1 + std::exp(-(i - 15) / 4.0)) + 0.8 * std::sin(1.3 * i); }
const std::vector<Data>& datasets()
{
  static const std::vector<Data> all = {
      {"unit scale", [](int i) { return 1.0 + i; }, sigmoid, 31},
      {"seconds since 1970 in tens", [](int i) { return 1.7e9 + 10 * i; }, sigmoid, 31},
      {"map northings", [](int i) { return 5.0e6 + 250 * i; }, sigmoid, 31},
      {"spreadsheet serial days", [](int i) { return 43900.0 + i; }, sigmoid, 31},
      {"hourly kelvins over seconds", [](int i) { return 1.7e9 + 3600 * i; },
       [](int i) { return 285 + 5 * std::sin(2 * M_PI * i / 24) + 0.1 * i + 0.3 * std::cos(2.1 * i); }, 48},
  };
  return all;
}

// ---- The windows -----------------------------------------------------------------------------

// A window that prints an equation: its menu item, the control whose values are run (empty: the
// defaults only) with the values, and where the equation is printed (the graph's title).
struct Row {
  const char* item;
  const char* control;
  std::vector<int> values;
};
const Row rows[] = {
    {"MenuItemPolynomial", "orderSpin", {1, 2, 3, 4, 5}},
    {"MenuItemNonlinear", "TableView1", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
    {"MenuItemGlim", "", {0}},
};
// Windows whose texts look like an equation but print none of a curve they draw.
const std::map<QString, const char*> notrun = {};

// Text that reads as an equation of x: "y = ", or a number against x and an operator.
const QRegularExpression equationlike(QStringLiteral("(^|[\\s:>])y = |[0-9][xt][0-9]?[-+]"));

class Equations : public MainWindowTest {
public:
  void fill(const Data& d)
  {
    DataSheet& sheet = main->sheet;
    sheet.setsize(std::max(d.n + 4, sheet.rowcount()), std::max(8, sheet.colcount()));
    sheet.setcell(2, 4, QStringLiteral("x"));
    sheet.setcell(2, 5, QStringLiteral("y"));
    for (int i = 0; i < d.n; ++i) {
      sheet.setcell(3 + i, 4, QString::number(d.x(i), 'g', 17));
      sheet.setcell(3 + i, 5, QString::number(d.y(i), 'g', 17));
    }
    main->selectrange(3, 4, 2 + d.n, 5);
  }
  QList<QWidget*> opened(const std::set<QWidget*>& before)
  {
    QList<QWidget*> w;
    for (QWidget* f : openforms())
      if (!before.count(f) && f != main) w << f;
    return w;
  }
};

// The first red curve of a window's graphs.
const grobject* drawncurve(QWidget* form)
{
  for (const GraphView* v : form->findChildren<GraphView*>())
    for (const auto& o : v->graph()->grobjects)
      if (o->otyp == otype::Polyline && o->Color == 0xFFFF0000u && o->pointlistx.size() >= 20) return o.get();
  return nullptr;
}

TEST_F(Equations, EveryPrintedEquationGivesItsCurve)
{
  QStringList refused;
  int compared = 0;
  for (const Row& row : rows)
    for (const Data& d : datasets()) {
      fill(d);
      const int before = compared;
      const auto forms = openforms();
      const std::set<QWidget*> earlier(forms.begin(), forms.end());
      scripted().clear();
      choose(row.item);
      settle();
      const QList<QWidget*> windows = opened(earlier);
      ASSERT_EQ(windows.size(), 1) << row.item << " " << d.name << ": " << scripted().messageTexts().join('\n').toStdString();
      QWidget* form = windows.front();
      for (const int value : row.values) {
        SCOPED_TRACE(testing::Message() << row.item << " " << row.control << " = " << value << ", " << d.name);
        scripted().clear();
        if (auto* sp = form->findChild<QSpinBox*>(QString::fromLatin1(row.control))) sp->setValue(value);
        if (auto* l = form->findChild<QListWidget*>(QString::fromLatin1(row.control))) l->setCurrentRow(value);
        settle();
        // A model refused for these data says why, and draws nothing new: nothing to compare.
        if (!scripted().messages.empty()) {
          EXPECT_NE(row.item, std::string("MenuItemPolynomial")) << scripted().messageTexts().join('\n').toStdString();
          refused << QStringLiteral("%1 %2 %3: %4").arg(QString::fromLatin1(row.item)).arg(value).arg(QString::fromLatin1(d.name), scripted().messageTexts().join(' '));
          continue;
        }
        ++compared;
        const grobject* curve = drawncurve(form);
        ASSERT_NE(curve, nullptr);
        QString title;
        for (const GraphView* v : form->findChildren<GraphView*>())
          if (!v->graph()->title.isEmpty()) title = v->graph()->title;
        Formula formula(title);
        double lo = INFINITY, hi = -INFINITY;
        for (const double y : curve->pointlisty)
          if (std::isfinite(y) && !ismissing(y)) {
            lo = std::min(lo, y);
            hi = std::max(hi, y);
          }
        const double tolerance = 1e-3 * (hi - lo > 0 ? hi - lo : std::fabs(hi));
        double worst = 0;
        for (std::size_t k = 0; k < curve->pointlistx.size(); ++k) {
          const double y = curve->pointlisty[k];
          if (!std::isfinite(y) || ismissing(y)) continue;
          const double got = static_cast<double>(formula.at(curve->pointlistx[k]));
          worst = std::max(worst, std::isnan(got) ? INFINITY : std::fabs(got - y));
        }
        EXPECT_LE(worst, tolerance) << title.toStdString() << ": off by " << worst / (tolerance * 1e3) << " of the range";
      }
      EXPECT_GT(compared, before) << row.item << " " << d.name << ": nothing compared";
      delete form;
      QApplication::processEvents();
    }
  // The refusals of models that do not suit the data (power, von Bertalanffy) leave most cases run.
  EXPECT_GE(compared, 60) << refused.join('\n').toStdString();
}

// Every window of the menus, on an x, y pair: one whose results read as an equation is in the
// table above or listed with its reason.
TEST_F(Equations, EveryWindowThatPrintsAnEquationIsRun)
{
  std::set<QString> run;
  for (const Row& r : rows) run.insert(QString::fromLatin1(r.item));
  fill(datasets().front());
  QStringList missing;
  std::set<QString> seen;
  for (const MenuEntry& e : menuentries()) {
    const QString item = QString::fromLatin1(e.field);
    if (!e.handler || e.handler == donothing || item == QLatin1String("MenuExit")) continue;
    fill(datasets().front());
    const auto forms = openforms();
    std::set<QWidget*> before(forms.begin(), forms.end());
    scripted().clear();
    scripted().pressEnter = true;
    choose(e.field);
    settle();
    for (QWidget* w : opened(before)) {
      if (qobject_cast<AnalysisForm*>(w) && equationlike.match(showing(w)).hasMatch()) {
        seen.insert(item);
        if (!run.count(item) && !notrun.count(item)) missing << item + QStringLiteral(": ") + showing(w).left(300);
      }
      delete w;
    }
    QApplication::processEvents();
    main->dirtyflag = false;
  }
  EXPECT_TRUE(missing.isEmpty()) << missing.join('\n').toStdString();
  // The windows run are found by the same test of their texts.
  for (const QString& item : run) EXPECT_TRUE(seen.count(item)) << item.toStdString();
  for (const auto& [item, reason] : notrun) EXPECT_FALSE(run.count(item)) << item.toStdString() << ": " << reason;
}

} // namespace
