#include "numerics/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

NumberSettings& numberSettings()
{
  static NumberSettings settings;
  return settings;
}

int formatgeneralto(char* out, double x, int digits, char sep, int expdigits)
{
  char* o = out;
  const auto put = [&](const char* text) {
    while (*text) *o++ = *text++;
  };
  if (std::isnan(x)) {
    put("NAN");
    return static_cast<int>(o - out);
  }
  if (std::isinf(x)) {
    put(x < 0 ? "-INF" : "INF");
    return static_cast<int>(o - out);
  }
  if (x == 0) {
    *o++ = '0';
    return 1;
  }
  digits = std::clamp(digits, 1, 17);
  expdigits = std::clamp(expdigits, 0, 20);

  // Eighteen significant digits (exact, like printf's %.17e), then rounding half away from zero
  // to the wanted count.
  char buf[40];
  const char* end = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific, 17).ptr;
  char mant[18];
  int nm = 0;
  const char* p = buf;
  for (; p < end && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') mant[nm++] = *p;
  int exponent = 0;
  bool negexp = false;
  for (++p; p < end; ++p) {
    if (*p == '-') negexp = true;
    else if (*p >= '0' && *p <= '9') exponent = 10 * exponent + (*p - '0');
  }
  if (negexp) exponent = -exponent;

  char d[18];
  int nd = digits;
  std::copy(mant, mant + digits, d);
  if (mant[digits] >= '5') {
    int i = digits - 1;
    while (i >= 0 && d[i] == '9') d[i--] = '0';
    if (i < 0) {
      d[0] = '1'; // 99..9 rounds to 100..0: one digit more, the last one dropped
      ++exponent;
    } else {
      ++d[i];
    }
  }
  while (nd > 1 && d[nd - 1] == '0') --nd;

  if (x < 0) *o++ = '-';
  if (exponent >= digits || exponent < -5) {
    *o++ = d[0];
    if (nd > 1) {
      *o++ = sep;
      o = std::copy(d + 1, d + nd, o);
    }
    *o++ = 'E';
    if (exponent < 0) *o++ = '-';
    char e[12];
    const char* eend = std::to_chars(e, e + sizeof e, exponent < 0 ? -exponent : exponent).ptr;
    for (int pad = expdigits - static_cast<int>(eend - e); pad > 0; --pad) *o++ = '0';
    o = std::copy(static_cast<const char*>(e), eend, o);
  } else if (exponent >= 0) {
    const int intDigits = exponent + 1;
    if (nd <= intDigits) {
      o = std::copy(d, d + nd, o);
      o = std::fill_n(o, intDigits - nd, '0');
    } else {
      o = std::copy(d, d + intDigits, o);
      *o++ = sep;
      o = std::copy(d + intDigits, d + nd, o);
    }
  } else {
    *o++ = '0';
    *o++ = sep;
    o = std::fill_n(o, -exponent - 1, '0');
    o = std::copy(d, d + nd, o);
  }
  return static_cast<int>(o - out);
}

std::string formatgeneral(double x, int digits, char sep, int expdigits)
{
  char out[formatgeneralsize];
  return std::string(out, static_cast<std::size_t>(formatgeneralto(out, x, digits, sep, expdigits)));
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
