/*
 * Works out an expression in one left-to-right pass without building a tree, and applies it cell
 * by cell to the selected columns. Parse drives the work: NextToken delivers one token of
 * lookahead, Shift puts it on a stack of states and values, and Reduce replaces the right side of
 * a grammar rule by its computed value, with GotoState choosing the state that follows. Syntax
 * errors travel in TokenError and end the loop at once, while arithmetic errors only set
 * MathError, so the rest of the text is still checked. evaluate sets the cell's variables and
 * currentrow before each Parse, because names are replaced by their values as they are scanned.
 */
#include "workbench/expression.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "numerics/descriptive.h"
#include "numerics/numbers.h"
#include "numerics/random.h"
#include "numerics/types.h"
#include "workbench/datasheet.h"
#include "workbench/dialogs.h"
#include "workbench/selectionreaders.h"
#include "workbench/sheetresults.h"
#include "workbench/workbook.h"

namespace expression {

namespace {

// ASCII digits only; digits of other scripts fall through to a Bad token.
bool isdigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
bool isletter(QChar c) { return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z')); }
bool isnamechar(QChar c) { return isletter(c) || isdigit(c) || c == QLatin1Char('_'); }

// IsFunc compares whole names, so SQR and SQRT cannot be confused. A name added here needs a
// branch in production 16 of Reduce and must fit the five characters of FuncName.
const char* const functionnames[] = {"ABS", "ATAN", "ASIN", "COS", "EXP", "LN", "ROUND", "SIN", "SQRT", "SQR", "TRUNC"};

// Number of stack entries each production pops.
int rightsidelength(int production)
{
  // These counts must match the grammar: 14 is "( expression )" and 16 is "function ( expression
  // )". A wrong count would uncover the wrong state for GotoState. Productions not listed replace
  // one symbol by another and keep its value.
  switch (production) {
  case 1: case 2: case 4: case 5: case 7: case 14: case 100: return 3;
  case 9: return 2;
  case 16: return 4;
  default: return 1;
  }
}

} // namespace

QString errormessage(int tokenerror)
{
  switch (tokenerror) {
  case 1: return QStringLiteral("Parser stack overflow");
  case 3: return QStringLiteral("Expected expression");
  case 4: return QStringLiteral("Expected operator");
  case 5: return QStringLiteral("Expected opening parenthesis");
  case 6: return QStringLiteral("Expected operator or closing parenthesis.");
  default: return {};
  }
}

void MathParser::Push(const TokenRec& token)
{
  // The start entry that Parse pushes takes one of the 15 places, so 14 are left for pending
  // symbols. Each open parenthesis holds one: 13 nested around a single number still fit, 14 do
  // not.
  if (StackTop >= 15) {
    TokenError = 1;
    return;
  }
  Stack[++StackTop] = token;
}

TokenRec MathParser::Pop()
{
  // An empty stack gives a blank record with state 0 and value 0.
  if (StackTop < 1) return {};
  return Stack[StackTop--];
}

bool MathParser::IsFunc(const QString& name)
{
  const QByteArray up = name.toUpper().toLatin1();
  for (const char* f : functionnames) {
    if (up == f) {
      std::strncpy(CurrToken.FuncName, f, 5);
      CurrToken.FuncName[5] = 0;
      return true;
    }
  }
  return false;
}

// Returns false only for a cell whose text is no number. An absent grid or an unknown column
// counts as success with 0, and an empty cell or "?" as success with a missing value.
bool MathParser::columnvalue(const QString& name, double& value)
{
  value = 0;
  if (!grid) return true;
  // The index is tied to the grid's address, so headers changed in the same grid after the first
  // lookup are not noticed by this parser. Names stand in row 2 and data columns start at 4.
  if (indexedgrid != grid) {
    columnindex.clear();
    for (int c = 4; c < grid->colcount(); ++c) {
      const std::string_view n = grid->cell(2, c);
      const QString key = QString::fromUtf8(n.data(), static_cast<qsizetype>(n.size())).toUpper();
      // Of several columns with the same name, ignoring case, the leftmost one is kept.
      if (!columnindex.contains(key)) columnindex.insert(key, c);
    }
    indexedgrid = grid;
  }
  const auto it = columnindex.constFind(name.toUpper());
  if (it == columnindex.constEnd()) return true;   // no such column: 0
  const std::string_view cell = grid->cell(currentrow, it.value());
  // Either mark is accepted in a cell: "1.5" and "1,5" both end up with the separator that
  // parsenumber is told to expect.
  const char sep = decimalseparator();
  const char other = sep == ',' ? '.' : ',';
  std::string text(cell);
  for (char& ch : text)
    if (ch == other) ch = sep;
  std::size_t b = 0, e = text.size();
  while (b < e && static_cast<unsigned char>(text[b]) < 33) ++b;
  while (e > b && static_cast<unsigned char>(text[e - 1]) < 33) --e;
  const std::string_view t(text.data() + b, e - b);
  if (t.empty() || t == "?") {
    value = MISSING_VALUE;
    return true;
  }
  return parsenumber(text, sep, value);
}

// Returns false only for an unknown name, which NextToken turns into a Bad token. A "%" name is
// always accepted, even where its cell cannot be read.
bool MathParser::MathParserGetVar(const QString& name, double& value)
{
  const QString up = name.toUpper();
  if (up.startsWith(QLatin1Char('%'))) {
    if (!columnvalue(up.mid(1), value)) {
      // A cell that is no number: the cell in work fails like a function outside its range.
      MathError = true;
      value = 0;
    }
    return true;
  }
  struct Entry {
    const char* name;
    const double* value;
  };
  // Pointers to the members, so each lookup sees what was set for the current cell.
  const Entry vars[] = {{"X", &pvarx}, {"L", &pvarxl}, {"R", &pvarxr}, {"U", &pvarxu}, {"D", &pvarxd}, {"I", &pvari},
                        {"J", &pvarj}, {"N", &pn}, {"MEAN", &pmean}, {"STDEV", &pstdev}, {"MIN", &pmin}, {"MAX", &pmax},
                        {"SUM", &psum}, {"INTEGRAL", &pintegral}};
  for (const Entry& v : vars) {
    if (up == QLatin1String(v.name)) {
      value = *v.value;
      return true;
    }
  }
  // Drawn anew at each occurrence in the text and for each cell, so RANDOM-RANDOM is not zero by
  // construction.
  if (up == QLatin1String("RANDOM")) {
    value = platformRandom();
    return true;
  }
  if (up == QLatin1String("NORMAL")) {
    value = randomnormal();
    return true;
  }
  return false;
}

bool MathParser::IsVar(const QString& name, double& value) { return MathParserGetVar(name, value); }

void MathParser::NextToken()
{
  // Position counts from 1, hence the shift by one here and in the calls of mid.
  const int len = static_cast<int>(FInput.size());
  auto at = [&](int pos) { return FInput[pos - 1]; };
  while (Position <= len && at(Position) == QLatin1Char(' ')) ++Position;
  TokenLen = 0;
  if (Position > len) {
    TokenType = EOL;
    return;
  }
  const QChar ch = at(Position).toUpper();
  // "!" stands for an error value: where an operand is expected, Parse ends with MathError and
  // shows no syntax message. Elsewhere it is a syntax error.
  if (ch == QLatin1Char('!')) {
    TokenType = ERR;
    TokenLen = 1;
    ++Position;
    return;
  }
  if (isdigit(ch) || ch == QLatin1Char('.')) {
    int i = Position;
    bool dot = false;
    // A second point ends the number: "1.2.3" gives 1.2 and then .3, which Parse refuses because
    // it wants an operator there.
    while (i <= len && (isdigit(at(i)) || (at(i) == QLatin1Char('.') && !dot))) {
      if (at(i) == QLatin1Char('.')) dot = true;
      ++i;
    }
    // A lone point is no number. Position may stay where it is, since no state shifts a Bad token
    // and the parse ends on it.
    if (i - Position == 1 && dot) {
      TokenType = Bad;
      TokenLen = 1;
      return;
    }
    if (i <= len && at(i).toUpper() == QLatin1Char('E')) {
      ++i;
      if (i <= len && (at(i) == QLatin1Char('+') || at(i) == QLatin1Char('-'))) ++i;
      // At most four exponent digits are taken; a fifth would begin the next token.
      for (int k = 0; k < 4 && i <= len && isdigit(at(i)); ++k) ++i;
    }
    QString text = FInput.mid(Position - 1, i - Position);
    if (text.startsWith(QLatin1Char('.'))) text.prepend(QLatin1Char('0'));
    TokenLen = i - Position;
    Position = i;
    double v = 0;
    if (!parsenumber(text.toStdString(), '.', v)) {
      MathError = true;
      TokenError = 7;
      TokenType = Bad;
      return;
    }
    TokenType = Num;
    CurrToken.Value = v;
    return;
  }
  if (isletter(ch) || ch == QLatin1Char('%')) {
    // The first scan stops at "%", so functions and MOD are recognised by their plain names before
    // variables are tried. For a name that begins with "%" it yields an empty text, and the second
    // scan below takes the whole name.
    int i = Position;
    while (i <= len && isnamechar(at(i))) ++i;
    const QString ident = FInput.mid(Position - 1, i - Position);
    if (!ident.isEmpty() && IsFunc(ident)) {
      TokenType = Func;
      TokenLen = i - Position;
      Position = i;
      return;
    }
    if (ident.compare(QLatin1String("MOD"), Qt::CaseInsensitive) == 0) {
      TokenType = Modu;
      TokenLen = i - Position;
      Position = i;
      return;
    }
    i = Position;
    while (i <= len && (isnamechar(at(i)) || at(i) == QLatin1Char('%'))) ++i;
    const QString name = FInput.mid(Position - 1, i - Position);
    TokenLen = i - Position;
    Position = i;
    double v = 0;
    // Variables become plain numbers here, so the grammar has no rule of its own for them.
    if (IsVar(name, v)) {
      TokenType = Num;
      CurrToken.Value = v;
    } else {
      TokenType = Bad;
    }
    return;
  }
  TokenLen = 1;
  ++Position;
  switch (ch.unicode()) {
  case '(': TokenType = OParen; break;
  case ')': TokenType = CParen; break;
  case '*': TokenType = Times; break;
  case '+': TokenType = Plus; break;
  case '-': TokenType = Minus; break;
  case '/': TokenType = Divide; break;
  case '^': TokenType = Expo; break;
  default: TokenType = Bad; break;
  }
}

void MathParser::Shift(int state)
{
  // The token is pushed before NextToken runs, because that overwrites the value in CurrToken.
  // After a stack overflow no further token is read.
  CurrToken.State = state;
  Push(CurrToken);
  if (TokenError == 0) NextToken();
}

int MathParser::GotoState(int production) const
{
  // The state uncovered by popping the right side tells where the new symbol stands. A finished
  // term leads to 2 at the start of an expression, but to 21 after a plus and 22 after a minus,
  // where an addition or subtraction is waiting. -1 means that the symbol cannot stand there.
  const int s = Stack[StackTop].State;
  if (production <= 3) {   // expression
    if (s == 0) return 1;
    if (s == 9) return 19;
    if (s == 20) return 28;
  } else if (production <= 6) {   // term
    if (s == 0 || s == 9 || s == 20) return 2;
    if (s == 12) return 21;
    if (s == 13) return 22;
  } else if (production <= 8 || production == 100) {   // factor
    if (s == 0 || s == 9 || s == 12 || s == 13 || s == 20) return 3;
    if (s == 14) return 23;
    if (s == 15) return 24;
    if (s == 16) return 25;
    if (s == 40) return 80;
  } else if (production <= 10) {   // power
    return 4;
  } else if (production == 12) {   // unit
    return s == 5 ? 17 : 6;
  } else {   // primary
    return 8;
  }
  return -1;
}

void MathParser::Reduce(int production)
{
  TokenRec popped[5];
  const int n = rightsidelength(production);
  // Popped from right to left, so popped[1] is the leftmost symbol and popped[n] the last; entry 0
  // stays unused.
  for (int k = n; k >= 1; --k) popped[k] = Pop();
  TokenRec result;
  double& v = result.Value;
  const double a = popped[1].Value;
  const double b = popped[n].Value;
  // Only two-operand rules look at both ends. Production 14 is left out because its ends are
  // parentheses, whose records still carry the value of the last number scanned; a missing one
  // there would wrongly spoil the result.
  const bool missing = (n == 3 && production != 14 && (ismissing(a) || ismissing(b)));
  switch (production) {
  case 1: v = missing ? MISSING_VALUE : a + b; break;
  case 2: v = missing ? MISSING_VALUE : a - b; break;
  case 4: v = missing ? MISSING_VALUE : a * b; break;
  // After a math error v keeps its initial 0 and parsing goes on, so a later syntax error is still
  // found. The 0 is never used as a result, since Parse discards it.
  case 5:
    if (missing) v = MISSING_VALUE;
    else if (b == 0) MathError = true;
    else v = a / b;
    break;
  // The order of the tests matters: a missing operand wins even over an exponent of 0, and 0^0 is
  // 1. (-2)^3 gives -8, while (-8)^0.5 is an error. 0^-1 reaches pow, becomes infinite and is
  // caught by the check after the switch.
  case 7:
    if (missing) v = MISSING_VALUE;
    else if (b == 0) v = 1;
    else if (a == 0 && b > 0) v = 0;
    else if (a < 0 && b != std::trunc(b)) MathError = true;   // no real power
    else v = std::pow(a, b);
    break;
  case 100:
    if (missing) {
      v = MISSING_VALUE;
    } else {
      // Both operands are rounded first, halves to the even neighbour in the default rounding
      // mode: 7.5 MOD 2.5 becomes 8 MOD 2, which is 0. A divisor of 0.4 rounds to 0 and is an
      // error. The result takes the sign of the dividend, so -7 MOD 3 is -1.
      const double ra = std::nearbyint(a), rb = std::nearbyint(b);
      if (b == 0 || rb == 0 || std::fabs(ra) > 9.2e18 || std::fabs(rb) > 9.2e18) MathError = true;
      else v = std::fmod(ra, rb);
    }
    break;
  case 9: v = ismissing(b) ? MISSING_VALUE : -b; break;
  case 14: v = popped[2].Value; break;
  case 16: {
    // The four symbols are name, "(", argument and ")", so the argument is the third. A missing
    // argument is handled before the range tests. EXP can still overflow within its limits, for
    // example at 1000, and the finite check below then reports it.
    const double x = popped[3].Value;
    const QLatin1String f(popped[1].FuncName);
    if (ismissing(x)) v = MISSING_VALUE;
    else if (f == QLatin1String("ABS")) v = std::fabs(x);
    else if (f == QLatin1String("ATAN")) v = std::atan(x);
    else if (f == QLatin1String("ASIN")) { if (x < -1 || x > 1) MathError = true; else v = std::asin(x); }
    else if (f == QLatin1String("COS")) { if (x < -9e18 || x > 9e18) MathError = true; else v = std::cos(x); }
    else if (f == QLatin1String("SIN")) { if (x < -9e18 || x > 9e18) MathError = true; else v = std::sin(x); }
    else if (f == QLatin1String("EXP")) { if (x < -11356 || x > 11356) MathError = true; else v = std::exp(x); }
    else if (f == QLatin1String("LN")) { if (x <= 0) MathError = true; else v = std::log(x); }
    else if (f == QLatin1String("ROUND")) { if (x < -1e9 || x > 1e9) MathError = true; else v = std::nearbyint(x); }
    else if (f == QLatin1String("TRUNC")) { if (x < -1e9 || x > 1e9) MathError = true; else v = std::trunc(x); }
    else if (f == QLatin1String("SQRT")) { if (x < 0) MathError = true; else v = std::sqrt(x); }
    else if (f == QLatin1String("SQR")) v = x * x;
    break;
  }
  default: v = popped[1].Value; break;   // copies
  }
  // Overflow to an infinity (and anything undefined) is a math error, never a cell value.
  if (!std::isfinite(v)) {
    // A missing value has to be a finite number to get past this check and be written as "?"
    // later.
    MathError = true;
    v = 0;
  }
  // Must come after the pops, as GotoState reads the entry they uncovered.
  result.State = GotoState(production);
  if (result.State < 0) {
    TokenError = 3;
    return;
  }
  Push(result);
}

void MathParser::MathParserParseError()
{
  if (showerrors) dialogs().error(errormessage(TokenError) + QStringLiteral(" - aborting"));
}

void MathParser::Parse()
{
  // The flags are cleared before the first NextToken, which may already set MathError for an
  // unreadable "%" cell or TokenError for a bad number. The start entry has state 0 and stays at
  // the bottom throughout.
  Position = 1;
  StackTop = 0;
  TokenError = 0;
  MathError = false;
  ParseError = false;
  ParseValue = 0;
  CurrToken = TokenRec{};
  Push(CurrToken);
  NextToken();
  bool done = false;
  while (!done && TokenError == 0) {
    switch (Stack[StackTop].State) {
    // States that wait for an operand. A minus is allowed in each of them, so 2*-3 and 2^-1 are
    // accepted.
    case 0: case 9: case 12: case 13: case 14: case 15: case 16: case 20: case 40:
      if (TokenType == Num) Shift(10);
      else if (TokenType == Func) Shift(11);
      else if (TokenType == Minus) Shift(5);
      else if (TokenType == OParen) Shift(9);
      else if (TokenType == ERR) { MathError = true; done = true; }
      else TokenError = 3;
      break;
    // A complete expression at the outermost level: the end of the text is accepted only here.
    case 1:
      if (TokenType == EOL) done = true;
      else if (TokenType == Plus) Shift(12);
      else if (TokenType == Minus) Shift(13);
      else TokenError = 4;
      break;
    // Multiplication and division are shifted before the term is closed, which gives them
    // precedence over plus and minus.
    case 2:
      if (TokenType == Times) Shift(14);
      else if (TokenType == Divide) Shift(15);
      else Reduce(3);
      break;
    case 3:
      if (TokenType == Modu) Shift(40);
      else Reduce(6);
      break;
    // The power sign is shifted before the left side is closed, so powers group from the right:
    // 2^3^2 is 2^9 = 512.
    case 4:
      if (TokenType == Expo) Shift(16);
      else Reduce(8);
      break;
    // After a sign only a number, a function or a parenthesis may follow, so --2 is refused. The
    // sign is applied before "^" is looked at: -2^2 is (-2)^2 = 4.
    case 5:
      if (TokenType == Num) Shift(10);
      else if (TokenType == Func) Shift(11);
      else if (TokenType == OParen) Shift(9);
      else TokenError = 3;
      break;
    case 6: Reduce(10); break;
    case 8: Reduce(12); break;
    case 10: Reduce(15); break;
    case 11:
      if (TokenType == OParen) Shift(20);
      else TokenError = 5;
      break;
    case 17: Reduce(9); break;
    case 19:
      if (TokenType == Plus) Shift(12);
      else if (TokenType == Minus) Shift(13);
      else if (TokenType == CParen) Shift(27);
      else TokenError = 6;
      break;
    // The right side of a sum or difference. For 1+2*3, state 21 sees "*" and shifts it; 2*3 is
    // reduced to 6, which lands in state 21 again, and only then does production 1 give 7.
    case 21:
    case 22:
      if (TokenType == Times) Shift(14);
      else if (TokenType == Divide) Shift(15);
      else Reduce(Stack[StackTop].State == 21 ? 1 : 2);
      break;
    // Reduced without looking at the next token, so products and quotients group from the left:
    // 8/4/2 is 1.
    case 23: Reduce(4); break;
    case 24: Reduce(5); break;
    case 25: Reduce(7); break;
    case 27: Reduce(14); break;
    // Like state 19, but inside a function's parentheses: the closing one leads to state 29, so
    // that production 16 removes the function name as well.
    case 28:
      if (TokenType == Plus) Shift(12);
      else if (TokenType == Minus) Shift(13);
      else if (TokenType == CParen) Shift(29);
      else TokenError = 6;
      break;
    case 29: Reduce(16); break;
    case 80: Reduce(100); break;
    default: TokenError = 3; break;
    }
  }
  // Only syntax errors show a message; a math error is reported through the flags alone.
  if (TokenError != 0) MathParserParseError();
  if (TokenError != 0 || MathError) {
    ParseError = true;
    ParseValue = 0;
    return;
  }
  ParseValue = Stack[StackTop].Value;
  if (!std::isfinite(ParseValue)) {   // a statistic that is undefined (the deviation of one value)
    MathError = true;
    ParseError = true;
    ParseValue = 0;
  }
}

// The command ----------------------------------------------------------------------------------

Outcome evaluate(Workbook& book, const Tcolumns& cols, const QString& text)
{
  Outcome out;
  SheetResults results(book);
  SheetGrid& g = results.grid();
  MathParser p;
  p.grid = &g;
  p.FInput = text;
  // The scanner knows only the point. Functions take a single argument, so a comma has no other
  // use in an expression.
  p.FInput.replace(QLatin1Char(','), QLatin1Char('.'));
  const int N = static_cast<int>(cols.columnlist.size());
  // Neighbouring values outside the selected columns, below the end of a shorter column or in a
  // text column count as 0, not as missing.
  auto valueof = [&](int i, int j) {
    if (i < 1 || i > N) return 0.0;
    const TarrayD& w = cols.columnlist[static_cast<std::size_t>(i - 1)]->vec;
    return j < static_cast<int>(w.size()) ? w[static_cast<std::size_t>(j)] : 0.0;
  };
  bool stopped = false;
  for (int i = 1; i <= N && !stopped; ++i) {
    const Tcolumn& col = *cols.columnlist[static_cast<std::size_t>(i - 1)];
    if (col.vec.empty()) continue;   // a text column holds no values
    const TarrayD& v = col.vec;
    const int M = col.nall;
    p.pintegral = 0;
    p.pmean = meanknown(v);
    p.pstdev = stdevknown(v);
    // The first known value replaces both infinities. A column with missing values only keeps
    // them, but then none of its cells is evaluated.
    p.pmin = std::numeric_limits<double>::infinity();
    p.pmax = -std::numeric_limits<double>::infinity();
    int known = 0;
    for (int j = 1; j <= M; ++j) {
      if (ismissing(v[j])) continue;
      ++known;
      p.pmin = std::min(p.pmin, v[j]);
      p.pmax = std::max(p.pmax, v[j]);
    }
    p.pn = known;
    p.psum = known * p.pmean;
    for (int j = 1; j <= M; ++j) {
      if (ismissing(v[j])) continue;
      // A running sum down the column that includes the current cell: for 2, ?, 3 it is 2 at the
      // first cell and 5 at the third.
      p.pintegral += v[j];
      p.pvarx = v[j];
      // Neighbours come from cols, while results go to the grid, so U is the value the column was
      // read with and not the result just computed above.
      p.pvarxu = j > 1 ? v[j - 1] : 0;
      p.pvarxd = j < M ? v[j + 1] : 0;
      p.pvarxl = valueof(i - 1, j);
      p.pvarxr = valueof(i + 1, j);
      // Positions count missing values and text columns too: in 2, ?, 3 the last value has I = 3
      // although N is 2.
      p.pvari = j;
      p.pvarj = i;
      // "%" columns are read in the row of the cell being computed.
      const int row = sheetrowof(cols, col.firstrow + j - 1);
      p.currentrow = row;
      p.Parse();
      // Counted before the error check, so that a failure at the very first cell still reaches the
      // commit below.
      ++out.written;
      if (p.ParseError || p.MathError) {
        g.setcell(row, col.colnum, "Error");
        stopped = true;
        break;
      }
      if (ismissing(p.ParseValue)) {
        g.setcell(row, col.colnum, "?");
      } else {
        results.put(row, col.colnum, p.ParseValue);
      }
    }
  }
  out.completed = !stopped;
  if (out.written > 0) results.commit();
  return out;
}

} // namespace expression
