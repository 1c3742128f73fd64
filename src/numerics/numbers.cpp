#include "numerics/numbers.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>

NumberSettings& numberSettings()
{
  static NumberSettings settings;
  return settings;
}

namespace {

// The eighteen significant digits of a > 0 (rounded to nearest) and its decimal exponent by exact
// integer arithmetic, several times faster than to_chars with a precision: a = f / 2^s with a
// 53-bit f, so a 10^(17-e) is the 128-bit product f 10^(17-e) shifted right by s. Taken for
// 1e-5 <= a < 1e15 (where the product stays below 2^127), false elsewhere and on an exact tie at
// the eighteenth digit, which the caller then leaves to to_chars.
bool eighteendigits(double a, char* mant, int& exponent)
{
#if defined(__SIZEOF_INT128__)
  using u128 = unsigned __int128;
  if (!(a >= 1e-5 && a < 1e15)) return false;
  std::uint64_t bits;
  std::memcpy(&bits, &a, sizeof bits);
  const int biased = static_cast<int>(bits >> 52);
  const std::uint64_t f = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  const int s = 1075 - biased;   // 3 .. 69 in this range
  static const std::array<u128, 23> pow10 = [] {
    std::array<u128, 23> p{};
    p[0] = 1;
    for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
    return p;
  }();
  constexpr std::uint64_t low = 100000000000000000ull, high = 1000000000000000000ull;   // 10^17, 10^18
  // log10(2) ~ 78913 / 2^18 gives the exponent or one less; the loop settles it.
  int e = std::clamp(((biased - 1023) * 78913) >> 18, -5, 14);
  u128 product;
  std::uint64_t q;
  for (;;) {
    product = static_cast<u128>(f) * pow10[static_cast<std::size_t>(17 - e)];
    q = static_cast<std::uint64_t>(product >> s);
    if (q >= high && e < 14) ++e;
    else if (q < low && e > -5) --e;
    else break;
  }
  if (q < low || q >= high) return false;
  const u128 rest = product & ((static_cast<u128>(1) << s) - 1);
  const u128 half = static_cast<u128>(1) << (s - 1);
  if (rest == half) return false;
  if (rest > half && ++q == high) {
    q = low;
    ++e;
  }
  for (int i = 17; i >= 0; --i) {
    mant[i] = static_cast<char>('0' + q % 10);
    q /= 10;
  }
  exponent = e;
  return true;
#else
  (void)a;
  (void)mant;
  (void)exponent;
  return false;
#endif
}

} // namespace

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
  char mant[18];
  int exponent = 0;
  if (!eighteendigits(std::fabs(x), mant, exponent)) {
    char buf[40];
    const char* end = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific, 17).ptr;
    int nm = 0;
    const char* p = buf;
    for (; p < end && *p != 'e'; ++p)
      if (*p >= '0' && *p <= '9') mant[nm++] = *p;
    bool negexp = false;
    for (++p; p < end; ++p) {
      if (*p == '-') negexp = true;
      else if (*p >= '0' && *p <= '9') exponent = 10 * exponent + (*p - '0');
    }
    if (negexp) exponent = -exponent;
  }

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
