#pragma once
// Numbers as decimal digits, for showing them shorter or rounded without digits never given.

#include <string>

// A number's significant digits as decimal text: (-1 if negative) d1.d2d3... 10^exponent, the
// digits empty for zero. Narrowed or rounded, a number shows only digits it was given: a double
// holds at most 17, and the binary expansion beyond them (0.2999999999999999888977698 for 0.3)
// is no digit of the number.
struct DecimalDigits {
  bool negative = false;
  std::string digits;
  long long exponent = 0;
};
// The fewest digits that read back as x (at most 17); x finite.
DecimalDigits shortestdigits(double x);
// Rounded to `count` significant digits, halves away from zero: "96" to one digit is "1" an
// exponent higher. A count of 0 keeps a 1 one place higher where the first digit is 5 or more;
// below that the number becomes zero.
DecimalDigits rounddigits(const DecimalDigits& d, long long count);
// Fixed notation with `decimals` digits after `sep` (none and no separator for 0), zeros where
// the digits end; the digits are written as they are, so round them to the last decimal first.
// Zero has no sign.
std::string fixednotation(const DecimalDigits& d, int decimals, char sep);
