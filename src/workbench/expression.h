#pragma once
// The expression evaluator: a small shift-reduce parser with fixed tables that computes an
// arithmetic expression for one cell of the data sheet (its value, its neighbours, statistics of
// its column, random numbers and other columns by name), and the command that replaces the
// selected cells by it.

#include <QHash>
#include <QString>

class DataSheet;
class SheetGrid;
struct Tcolumns;
struct Workbook;

namespace expression {

enum TokenTypes { Plus, Minus, Times, Divide, Expo, OParen, CParen, Num, Func, EOL, Bad, ERR, Modu };

struct TokenRec {
  int State = 0;
  double Value = 0;
  char FuncName[6] = {};   // at most 5 characters
};

// The messages of the syntax errors 1 to 7 (empty where there is none), without " - aborting".
QString errormessage(int tokenerror);

class MathParser {
public:
  // The variables of the current cell.
  double pvarx = 0, pvarxl = 0, pvarxr = 0, pvarxu = 0, pvarxd = 0, pvari = 0, pvarj = 0;
  double pmean = 0, pmax = 0, pmin = 0, pn = 0, pintegral = 0, pstdev = 0, psum = 0;
  // "%" names read the cells of this grid in row `currentrow`; without a grid they are 0.
  const SheetGrid* grid = nullptr;
  int currentrow = 0;

  QString FInput;
  int TokenError = 0;
  bool MathError = false;
  bool ParseError = false;
  double ParseValue = 0;
  // A syntax error shows its dialog (the command); off for quiet evaluation.
  bool showerrors = true;

  // Evaluates FInput into ParseValue; on an error ParseError is set and ParseValue is 0.
  void Parse();

private:
  void NextToken();
  void Shift(int state);
  void Reduce(int production);
  int GotoState(int production) const;
  void Push(const TokenRec& token);
  TokenRec Pop();
  bool IsFunc(const QString& name);
  bool IsVar(const QString& name, double& value);
  bool MathParserGetVar(const QString& name, double& value);
  void MathParserParseError();
  bool columnvalue(const QString& name, double& value);

  int Position = 1;
  int TokenLen = 0;
  TokenTypes TokenType = EOL;
  TokenRec CurrToken;
  TokenRec Stack[16];   // entries 1 to 15
  int StackTop = 0;
  // Column names of the grid (upper case) to their first grid column, built at the first "%".
  QHash<QString, int> columnindex;
  const SheetGrid* indexedgrid = nullptr;
};

// What one run of the command did.
struct Outcome {
  bool completed = false;   // every cell computed
  int written = 0;          // cells written (the failing cell's "Error" included)
};

// Replaces every non-missing value of the numeric columns of `cols` (read from book's sheet) by
// the expression `text` (decimal commas read as points). An error stops at the failing cell,
// which receives "Error"; what was written stays. Whatever was written is one undo step and
// marks the sheet as changed.
Outcome evaluate(Workbook& book, const Tcolumns& cols, const QString& text);

} // namespace expression
