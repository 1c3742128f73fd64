#include "numerics/numbers.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

NumberSettings& numberSettings()
{
  static NumberSettings settings;
  return settings;
}

std::string formatgeneral(double x, int digits, char sep, int expdigits)
{
  if (std::isnan(x)) return "NAN";
  if (std::isinf(x)) return x < 0 ? "-INF" : "INF";
  if (x == 0) return "0";
  if (digits < 1) digits = 1;
  if (digits > 17) digits = 17;

  // Eighteen significant digits, then rounding half away from zero to the wanted count.
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17e", std::fabs(x));
  std::string mant;
  const char* p = buf;
  for (; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') mant.push_back(*p);
  int exponent = std::atoi(p + 1);

  std::string d = mant.substr(0, static_cast<std::size_t>(digits));
  if (mant[static_cast<std::size_t>(digits)] >= '5') {
    int i = digits - 1;
    while (i >= 0 && d[static_cast<std::size_t>(i)] == '9') d[static_cast<std::size_t>(i--)] = '0';
    if (i < 0) {
      d.insert(d.begin(), '1');
      d.pop_back();
      ++exponent;
    } else {
      ++d[static_cast<std::size_t>(i)];
    }
  }
  while (d.size() > 1 && d.back() == '0') d.pop_back();

  std::string out = x < 0 ? "-" : "";
  if (exponent >= digits || exponent < -5) {
    out += d[0];
    if (d.size() > 1) {
      out += sep;
      out.append(d, 1, std::string::npos);
    }
    out += 'E';
    if (exponent < 0) out += '-';
    const std::string e = std::to_string(exponent < 0 ? -exponent : exponent);
    if (static_cast<int>(e.size()) < expdigits) out.append(static_cast<std::size_t>(expdigits) - e.size(), '0');
    out += e;
  } else if (exponent >= 0) {
    const auto intDigits = static_cast<std::size_t>(exponent) + 1;
    if (d.size() <= intDigits) {
      out += d;
      out.append(intDigits - d.size(), '0');
    } else {
      out.append(d, 0, intDigits);
      out += sep;
      out.append(d, intDigits, std::string::npos);
    }
  } else {
    out += '0';
    out += sep;
    out.append(static_cast<std::size_t>(-exponent - 1), '0');
    out += d;
  }
  return out;
}

namespace {

bool isblank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

void trim(const std::string& s, std::size_t& b, std::size_t& e)
{
  b = 0;
  e = s.size();
  while (b < e && isblank(s[b])) ++b;
  while (e > b && isblank(s[e - 1])) --e;
}

} // namespace

bool parsenumber(const std::string& text, char sep, double& value)
{
  std::size_t b, e;
  trim(text, b, e);
  std::string t;
  t.reserve(e - b);
  std::size_t i = b;
  if (i < e && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') t.push_back('-');
    ++i;
  }
  int mantissaDigits = 0;
  bool seenSep = false;
  for (; i < e; ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      t.push_back(c);
      ++mantissaDigits;
    } else if (c == sep && !seenSep) {
      t.push_back('.');
      seenSep = true;
    } else {
      break;
    }
  }
  if (mantissaDigits == 0) return false;
  if (i < e && (text[i] == 'e' || text[i] == 'E')) {
    t.push_back('e');
    ++i;
    if (i < e && (text[i] == '+' || text[i] == '-')) t.push_back(text[i++]);
    int expDigits = 0;
    for (; i < e && text[i] >= '0' && text[i] <= '9'; ++i, ++expDigits) t.push_back(text[i]);
    if (expDigits == 0) return false;
  }
  if (i != e) return false;
  double v = 0;
  const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  if (r.ec == std::errc::result_out_of_range) {
    // Underflow reads as 0, overflow is refused.
    if (t.find('e') != std::string::npos && t.find("e-") != std::string::npos) v = 0;
    else return false;
  } else if (r.ec != std::errc() || r.ptr != t.data() + t.size()) {
    return false;
  }
  value = v;
  return true;
}

bool parseinteger(const std::string& text, int& value)
{
  std::size_t b, e;
  trim(text, b, e);
  if (b < e && text[b] == '+') ++b;
  if (b == e) return false;
  int v = 0;
  const auto r = std::from_chars(text.data() + b, text.data() + e, v);
  if (r.ec != std::errc() || r.ptr != text.data() + e) return false;
  value = v;
  return true;
}
