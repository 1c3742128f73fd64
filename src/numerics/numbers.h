#pragma once
// Number text: the program's one decimal separator, the general number format, strict parsing.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "numerics/threadcontext.h"
#include "numerics/types.h"

struct NumberSettings {
  char decimalSeparator = '.';
};

// The process-wide settings; the program sets the separator from the system locale at start, and
// only the user interface's thread reads them: everything else reads decimalseparator().
NumberSettings& numberSettings();

// The separator this thread writes and reads numbers with: its own where it has one (a
// background task's, copied when it started; a drawing pass's "."), else the program's.
inline char decimalseparator()
{
  const char own = threadcontext().separator;
  return own != 0 ? own : numberSettings().decimalSeparator;
}

// This thread writes and reads numbers with `separator` while the scope lives; the program's
// settings stay as they are for every other thread.
class NumberFormatScope {
public:
  explicit NumberFormatScope(char separator) : saved(threadcontext().separator) { threadcontext().separator = separator; }
  ~NumberFormatScope() { threadcontext().separator = saved; }
  NumberFormatScope(const NumberFormatScope&) = delete;
  NumberFormatScope& operator=(const NumberFormatScope&) = delete;

private:
  char saved;
};

// The general format: fixed notation without trailing zeros while the decimal exponent lies in
// -5 .. digits-1, scientific otherwise ("1E-6", "1.5E20", "-2.25E-7"); digits significant digits
// (1..17), halves rounded away from zero. A scientific exponent has at least `expdigits` digits
// ("1E-06" with 2, at most 20) and a sign only when negative.
std::string formatgeneral(double x, int digits, char sep, int expdigits = 0);
// The same text into out (at least formatgeneralsize chars, not terminated); returns its length.
// For tables of many numbers: no allocation.
inline constexpr int formatgeneralsize = 48;
int formatgeneralto(char* out, double x, int digits, char sep, int expdigits = 0);
inline std::string formatgeneral(double x, int digits) { return formatgeneral(x, digits, decimalseparator()); }

// Results as the windows show them. A value that is not a finite number, or is the missing value,
// reads "not computable" in every grid, report, label and edit, never "NAN" or "INF": windows
// format their numbers with formatresult. The data sheet and files are written with
// formatgeneral, where an undefined value is the writer's own decision (refused, or "?").
inline constexpr const char* notcomputabletext = "not computable";
inline bool iscomputable(double x) { return std::isfinite(x) && !ismissing(x); }
std::string formatresult(double x, int digits, char sep, int expdigits = 0);
int formatresultto(char* out, double x, int digits, char sep, int expdigits = 0);
inline std::string formatresult(double x, int digits) { return formatresult(x, digits, decimalseparator()); }
// The fewest significant digits, from `least` to 17, in which every two of the n values that
// differ read differently: a value beside its interval limits or its neighbours in a table
// (5122999 between 5122998.6 and 5123000.2 is no "5.123E6 (5.123E6, 5.123E6)"). Values a few
// roundings apart count as one.
int distinctdigits(const double* values, int n, int least);
// The digits of each row of a column of a results table: row i is values[i * width] followed by
// the width - 1 numbers shown beside it in the same digits (its interval limits). Each row gets the
// fewest digits, from `least` to 17, in which its own numbers read apart and its value reads apart
// from every other row's value that differs from it: 5122999.1 and 5122999.3 in a column of
// parameters are no "5123000" twice.
std::vector<int> columndigits(const double* values, int n, int width, int least);

// The significant digits, from `least` to 17, that show x down to the `spreadsig`-th significant
// digit of `spread` (a standard error, the spread of the values x is made of): a mean of 10000002.3
// with a standard error of 0.4 is no "1E7", a sum of 60000012 no "6.000001E7". `least` where x or
// the spread is 0 or not a finite number.
int spreaddigits(double x, double spread, int least, int spreadsig = 2);
// A value shown with the values compared with it (its interval limits): the digits that tell the
// n values apart (distinctdigits) and show each of them to the spread.
int unitdigits(const double* values, int n, double spread, int least, int spreadsig = 2);
// The digits of each row of a column in the data's units (values, fitted values, residuals): as
// columndigits, and each row shown to the spread.
std::vector<int> unitcolumndigits(const double* values, int n, int width, double spread, int least, int spreadsig = 2);

// Strict conversion: optional blanks around, optional sign, digits with at most one separator
// `sep`, optional exponent. Anything else (the other separator, grouping, trailing text) fails.
bool parsenumber(const std::string& text, char sep, double& value);
inline bool parsenumber(const std::string& text, double& value) { return parsenumber(text, decimalseparator(), value); }

// The double of (-1 if negative) mantissa 10^scale when one exact operation gives it (at most 15
// significant digits, |scale| <= 22): the same double as a correctly rounded reading of the text.
// False otherwise, and the text must then be converted in full.
bool exactshortcut(std::uint64_t mantissa, int significant, int scale, bool negative, double& value);

// Strict integer conversion (optional blanks and sign, digits only, within the int range).
bool parseinteger(const std::string& text, int& value);
