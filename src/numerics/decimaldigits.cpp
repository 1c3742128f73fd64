/*
 * Turns a double into decimal digits, rounds them as text and lays them out in fixed notation.
 * Digit k stands for 10^(exponent - k), the rule that ties the three steps together. Empty digits
 * mean zero.
 */
#include "numerics/decimaldigits.h"

#include <algorithm>
#include <charconv>
#include <cmath>

DecimalDigits shortestdigits(double x)
{
  DecimalDigits d;
  d.negative = std::signbit(x);
  if (x == 0 || !std::isfinite(x)) return d;
  char buf[64];
  const auto end = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific).ptr;
  const char* e = std::find(buf, end, 'e');
  for (const char* p = buf; p < e; ++p)
    if (*p != '.') d.digits += *p;
  int exponent = 0;
  const char* from = e + 1;
  // from_chars accepts a minus but no leading plus, so the exponent of "e+05" would otherwise stay
  // 0.
  if (from < end && *from == '+') ++from;
  std::from_chars(from, end, exponent);
  d.exponent = exponent;
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
  return d;
}

DecimalDigits rounddigits(const DecimalDigits& d, long long count)
{
  DecimalDigits r = d;
  if (d.digits.empty() || count >= static_cast<long long>(d.digits.size())) return r;
  if (count < 0 || (count == 0 && d.digits[0] < '5')) {
    r.digits.clear();
    return r;
  }
  if (count == 0) {
    r.digits = "1";
    ++r.exponent;
    return r;
  }
  r.digits.resize(static_cast<std::size_t>(count));
  if (d.digits[static_cast<std::size_t>(count)] >= '5') {
    std::size_t i = r.digits.size();
    while (i > 0 && r.digits[i - 1] == '9') r.digits[--i] = '0';
    if (i == 0) {
      // Every kept digit was a nine: 996 to two digits goes 99, 00, 100, then 10 with the exponent
      // raised, keeping the length at count.
      r.digits.insert(r.digits.begin(), '1');
      r.digits.pop_back();
      ++r.exponent;
    } else {
      ++r.digits[i - 1];
    }
  }
  return r;
}

std::string fixednotation(const DecimalDigits& d, int decimals, char sep)
{
  decimals = std::max(decimals, 0);
  const bool zero = d.digits.find_first_not_of('0') == std::string::npos;
  std::string out = d.negative && !zero ? "-" : "";
  // Starting no lower than the units gives numbers below 1 their leading zeros: 0.05 has exponent
  // -2, so k runs -2, -1, 0 and only the last finds a digit.
  const long long top = zero ? 0 : std::max<long long>(d.exponent, 0);
  for (long long pos = top; pos >= -decimals; --pos) {
    if (pos == -1) out += sep;
    const long long k = d.exponent - pos;   // the index of the digit of 10^pos
    out += !zero && k >= 0 && k < static_cast<long long>(d.digits.size()) ? d.digits[static_cast<std::size_t>(k)] : '0';
  }
  return out;
}
