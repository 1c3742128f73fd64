/*
 * Turns doubles into text and text back into doubles, and chooses how many significant digits a
 * number needs. Text output goes through formatgeneralto, which takes eighteen decimal digits from
 * the fast integer path or from to_chars, rounds them and lays them out. The digit choosers call
 * the same formatter and compare the resulting texts, so their answer matches what a reader will
 * see. Parsing trims blanks, rewrites the text with a point as separator, tries one exact
 * floating-point operation and otherwise falls back to from_chars. The parsers write their output
 * argument only on success, so a caller's old value survives a refusal.
 */
#include "numerics/numbers.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string_view>

NumberSettings& numberSettings()
{
  // Built on the first call, so it is ready even for code that runs during static initialisation.
  // The language guards that construction between threads, but not later writes to the members.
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
  // Written as a negated test so that a NaN is refused too. The lower limit also keeps subnormals
  // out, which the implicit leading bit added below relies on.
  if (!(a >= 1e-5 && a < 1e15)) return false;
  std::uint64_t bits;
  std::memcpy(&bits, &a, sizeof bits);
  // The sign bit is 0 because a > 0, so the shift leaves the exponent field alone.
  const int biased = static_cast<int>(bits >> 52);
  const std::uint64_t f = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  const int s = 1075 - biased;   // 3 .. 69 in this range
  // 17 - e runs from 3 (e = 14) to 22 (e = -5), hence 23 entries. Widening the accepted range
  // needs a longer table and a new check that the product still fits.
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
  // For a = 12 the binary exponent 3 gives the estimate e = 0 and q = 1.2 * 10^18, which is too
  // large; e = 1 then gives q = 1.2 * 10^17 and the loop ends. An estimate one too low still
  // leaves q below 10^19, within 64 bits.
  for (;;) {
    product = static_cast<u128>(f) * pow10[static_cast<std::size_t>(17 - e)];
    q = static_cast<std::uint64_t>(product >> s);
    if (q >= high && e < 14) ++e;
    else if (q < low && e > -5) --e;
    else break;
  }
  // Reached with q out of range only when e stands at one of its limits; the caller then uses
  // to_chars.
  if (q < low || q >= high) return false;
  // The s bits shifted out are the exact remainder, so comparing them with half a unit decides the
  // rounding without error.
  const u128 rest = product & ((static_cast<u128>(1) << s) - 1);
  const u128 half = static_cast<u128>(1) << (s - 1);
  if (rest == half) return false;
  // The increment happens only when the remainder is above half. Eighteen nines become 10^18,
  // which has nineteen digits, so it is replaced by 10^17 with the exponent one higher.
  if (rest > half && ++q == high) {
    q = low;
    ++e;
  }
  // Three groups of six digits side by side: one chain of eighteen divisions was the slow part.
  std::uint32_t groups[3] = {static_cast<std::uint32_t>(q / 1000000000000ull),
                             static_cast<std::uint32_t>(q / 1000000 % 1000000), static_cast<std::uint32_t>(q % 1000000)};
  // Digits come out last first, and each group fills all six places, so a group of 42 is written
  // 000042 and keeps its zeros.
  for (int i = 5; i >= 0; --i)
    for (int g = 0; g < 3; ++g) {
      mant[6 * g + i] = static_cast<char>('0' + groups[g] % 10);
      groups[g] /= 10;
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
  // Negative zero compares equal to 0 as well and is written without a sign.
  if (x == 0) {
    *o++ = '0';
    return 1;
  }
  // The limit of 17 leaves at least one of the eighteen digits to round by: mant[digits] is then
  // mant[17] at the furthest.
  digits = std::clamp(digits, 1, 17);
  // Bounds the length: a sign, 17 digits, a separator, E, a minus and 20 exponent digits make 41
  // characters, within formatgeneralsize.
  expdigits = std::clamp(expdigits, 0, 20);

  // Eighteen significant digits (exact, like printf's %.17e), then rounding half away from zero
  // to the wanted count.
  char mant[18];
  int exponent = 0;
  // On false nothing has been written to exponent, so it is still 0 when the digits of the
  // to_chars exponent are accumulated into it below.
  if (!eighteendigits(std::fabs(x), mant, exponent)) {
    char buf[40];
    // Precision 17 counts the digits after the point, so with the one before it exactly eighteen
    // digits fill mant.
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
  // Works on the magnitude, which makes halves go away from zero for both signs: 0.125 in two
  // digits becomes 0.13, and -0.125 becomes -0.13.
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
  // Tested after rounding, because a carry can change the notation: 999.6 in three digits rounds
  // to 100 with exponent 3, which is no longer below digits, and reads 1E3.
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
    // Trailing zeros were stripped from d, so those before the separator are put back: 1200 has d
    // = 12 and four integer digits, and two zeros are added.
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
    // An exponent of -3 puts two zeros after the separator, as in 0.0012.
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

int formatresultto(char* out, double x, int digits, char sep, int expdigits)
{
  if (iscomputable(x)) return formatgeneralto(out, x, digits, sep, expdigits);
  const std::string_view text(notcomputabletext);
  std::copy(text.begin(), text.end(), out);
  return static_cast<int>(text.size());
}

int distinctdigits(const double* values, int n, int least)
{
  char a[formatgeneralsize], b[formatgeneralsize];
  // Counts are tried upwards and the first that separates all pairs wins: 0.125 and 0.13 both read
  // 0.13 in two digits, so from least = 2 the answer is 3. The pairwise comparison is quadratic in
  // n, so this suits short lists.
  for (int digits = std::clamp(least, 1, 17); digits < 17; ++digits) {
    bool distinct = true;
    for (int i = 0; i < n && distinct; ++i)
      for (int j = i + 1; j < n && distinct; ++j) {
        // Values a few roundings apart are one value: their difference is no digit of either.
        if (!std::isfinite(values[i]) || !std::isfinite(values[j]) ||
            std::fabs(values[i] - values[j]) <= 8 * DBL_EPSILON * std::max(std::fabs(values[i]), std::fabs(values[j])))
          continue;
        const int la = formatgeneralto(a, values[i], digits, '.'), lb = formatgeneralto(b, values[j], digits, '.');
        distinct = std::string_view(a, static_cast<std::size_t>(la)) != std::string_view(b, static_cast<std::size_t>(lb));
      }
    if (distinct) return digits;
  }
  // Seventeen significant digits tell any two different doubles apart, so that count needs no
  // trial.
  return 17;
}

int spreaddigits(double x, double spread, int least, int spreadsig)
{
  least = std::clamp(least, 1, 17);
  const double a = std::fabs(x), s = std::fabs(spread);
  // The negated comparisons catch NaN along with 0, before the logarithms are taken.
  if (!(a > 0) || !(s > 0) || !std::isfinite(a) || !std::isfinite(s)) return least;
  // Distance between the leading decimal places plus the places wanted: 10000002.3 with spread 0.4
  // gives 7 - (-1) + 2 = 10 digits, down to the hundredths. A spread far larger than x gives a
  // small or negative count, which the clamp raises to least.
  const double d = std::floor(std::log10(a)) - std::floor(std::log10(s)) + spreadsig;
  return static_cast<int>(std::clamp(d, static_cast<double>(least), 17.0));
}

int unitdigits(const double* values, int n, double spread, int least, int spreadsig)
{
  int digits = distinctdigits(values, n, least);
  for (int i = 0; i < n; ++i) digits = std::max(digits, spreaddigits(values[i], spread, least, spreadsig));
  return digits;
}

std::vector<int> unitcolumndigits(const double* values, int n, int width, double spread, int least, int spreadsig)
{
  std::vector<int> digits = columndigits(values, n, width, least);
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < width; ++k)
      digits[static_cast<std::size_t>(i)] =
          std::max(digits[static_cast<std::size_t>(i)],
                   spreaddigits(values[static_cast<std::size_t>(i) * static_cast<std::size_t>(width) + static_cast<std::size_t>(k)], spread, least, spreadsig));
  return digits;
}

std::vector<int> columndigits(const double* values, int n, int width, int least)
{
  // A negative n gives an empty result; a width below 1 gives n zeros, since there are no values
  // to look at.
  std::vector<int> digits(static_cast<std::size_t>(std::max(n, 0)));
  if (n <= 0 || width < 1) return digits;
  const auto value = [&](int i) { return values[static_cast<std::size_t>(i) * static_cast<std::size_t>(width)]; };
  const auto same = [](double a, double b) { return std::fabs(a - b) <= 8 * DBL_EPSILON * std::max(std::fabs(a), std::fabs(b)); };
  for (int i = 0; i < n; ++i)
    digits[static_cast<std::size_t>(i)] = distinctdigits(values + static_cast<std::size_t>(i) * static_cast<std::size_t>(width), width, least);
  // The values in order: two that read alike in some digits have every value between them reading
  // alike too, so each needs telling apart only from the next that differs from it.
  std::vector<int> order;
  for (int i = 0; i < n; ++i)
    if (std::isfinite(value(i))) order.push_back(i);
  // Only finite values were collected: a NaN would break the ordering that std::sort requires.
  std::sort(order.begin(), order.end(), [&](int a, int b) { return value(a) < value(b); });
  for (std::size_t k = 0; k + 1 < order.size(); ++k) {
    const int i = order[k], j = order[k + 1];
    if (same(value(i), value(j))) continue;
    // Both rows of the pair are raised to the count that separates them, never lowered, so what
    // each row needs for its own numbers is kept.
    const double pair[2] = {value(i), value(j)};
    const int d = distinctdigits(pair, 2, least);
    digits[static_cast<std::size_t>(i)] = std::max(digits[static_cast<std::size_t>(i)], d);
    digits[static_cast<std::size_t>(j)] = std::max(digits[static_cast<std::size_t>(j)], d);
  }
  // Rows shown in more digits than their pair needs, each its own, are checked as shown.
  char text[formatgeneralsize];
  // More digits can make two texts meet again: 0.125 and 0.1249 read 0.13 and 0.12 in two digits
  // but both 0.125 in three. Clashing rows therefore gain one digit each and all rows are checked
  // again. The loop ends because counts only rise and stop at 17.
  for (bool changed = true; changed;) {
    changed = false;
    // Rebuilt on every pass, since texts stored before a row gained a digit are out of date.
    std::map<std::string, int, std::less<>> seen;
    for (const int i : order) {
      const int len = formatgeneralto(text, value(i), digits[static_cast<std::size_t>(i)], '.');
      const auto [at, fresh] = seen.emplace(std::string(text, static_cast<std::size_t>(len)), i);
      if (fresh || same(value(i), value(at->second))) continue;
      for (const int r : {i, at->second})
        if (digits[static_cast<std::size_t>(r)] < 17) {
          ++digits[static_cast<std::size_t>(r)];
          changed = true;
        }
    }
  }
  return digits;
}

std::string formatresult(double x, int digits, char sep, int expdigits)
{
  return iscomputable(x) ? formatgeneral(x, digits, sep, expdigits) : std::string(notcomputabletext);
}

namespace {

bool isblank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

void trim(const std::string& s, std::size_t& b, std::size_t& e)
{
  // The result is the half-open range [b, e); for blank or empty text b equals e.
  b = 0;
  e = s.size();
  while (b < e && isblank(s[b])) ++b;
  while (e > b && isblank(s[e - 1])) --e;
}

// The normalised text ("-12.5e3") to a double; underflow reads as 0, overflow is refused.
bool convertnormalized(const char* t, std::size_t n, double& value)
{
  double v = 0;
  const std::string_view text(t, n);
  const auto r = std::from_chars(t, t + n, v);
  if (r.ec == std::errc::result_out_of_range) {
    if (text.find("e-") != std::string_view::npos) v = 0;
    else return false;
  } else if (r.ec != std::errc() || r.ptr != t + n) {
    return false;
  }
  value = v;
  return true;
}

} // namespace

bool exactshortcut(std::uint64_t mantissa, int significant, int scale, bool negative, double& value)
{
#if FLT_EVAL_METHOD == 0
  // Clinger's shortcut: an integer below 2^53 times or over a power of ten up to 10^22 is one
  // correctly rounded operation on exact operands, the very double from_chars gives.
  static constexpr double pow10[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  // Fifteen digits stay below 10^15 and so below 2^53, which makes the conversion to double exact.
  // A larger count also means that parsenumber stopped collecting the mantissa, so it must be
  // refused here.
  if (significant > 15 || scale < -22 || scale > 22) return false;
  const double m = static_cast<double>(mantissa);
  // A negative scale divides, because 10^-1 and its like have no exact double while 10^1 has: 12.5
  // arrives as 125 with scale -1 and is 125 / 10.
  const double v = scale < 0 ? m / pow10[-scale] : m * pow10[scale];
  value = negative ? -v : v;
  return true;
#else
  (void)mantissa;
  (void)significant;
  (void)scale;
  (void)negative;
  (void)value;
  // Where intermediate results carry extra precision the operation could be rounded twice, so the
  // text is converted in full instead.
  return false;
#endif
}

bool parsenumber(const std::string& text, char sep, double& value)
{
  std::size_t b, e;
  trim(text, b, e);
  // The normalised text ("-12.5e3"), on the stack: this runs for every cell of large sheets.
  char t[64];
  std::size_t n = 0;
  // Each input character adds at most one to t, so a text that passes this test cannot overrun it.
  if (e - b > sizeof t - 2) {
    // Longer than any number worth a shortcut: the same grammar through a string.
    std::string longer;
    std::size_t i = b;
    if (i < e && (text[i] == '+' || text[i] == '-')) {
      // A leading plus is dropped because from_chars does not accept one; the plus of an exponent
      // is accepted and kept.
      if (text[i] == '-') longer.push_back('-');
      ++i;
    }
    int digits = 0;
    bool seenSep = false;
    for (; i < e; ++i) {
      const char c = text[i];
      if (c >= '0' && c <= '9') {
        longer.push_back(c);
        ++digits;
      } else if (c == sep && !seenSep) {
        longer.push_back('.');
        seenSep = true;
      } else {
        break;
      }
    }
    // At least one digit is required on either side of the separator: "5." and ".5" pass, a lone
    // sign or separator does not.
    if (digits == 0) return false;
    if (i < e && (text[i] == 'e' || text[i] == 'E')) {
      longer.push_back('e');
      ++i;
      if (i < e && (text[i] == '+' || text[i] == '-')) longer.push_back(text[i++]);
      int expDigits = 0;
      for (; i < e && text[i] >= '0' && text[i] <= '9'; ++i, ++expDigits) longer.push_back(text[i]);
      if (expDigits == 0) return false;
    }
    if (i != e) return false;
    return convertnormalized(longer.data(), longer.size(), value);
  }
  std::size_t i = b;
  bool negative = false;
  if (i < e && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    if (negative) t[n++] = '-';
    ++i;
  }
  int mantissaDigits = 0, significant = 0, fraction = 0;
  std::uint64_t mantissa = 0;
  bool seenSep = false;
  for (; i < e; ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      t[n++] = c;
      ++mantissaDigits;
      // Leading zeros are not significant but still count as fraction digits: "0.0125" gives
      // mantissa 125, significant 3 and fraction 4, hence 125 / 10^4.
      if (mantissa != 0 || c != '0') ++significant;
      // Stopping at fifteen digits keeps the mantissa from overflowing; significant goes on
      // counting, and that makes exactshortcut refuse the shortened value.
      if (significant <= 15) mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
      if (seenSep) ++fraction;
    } else if (c == sep && !seenSep) {
      t[n++] = '.';
      seenSep = true;
    } else {
      break;
    }
  }
  if (mantissaDigits == 0) return false;
  int exponent = 0;
  if (i < e && (text[i] == 'e' || text[i] == 'E')) {
    t[n++] = 'e';
    ++i;
    bool negexp = false;
    if (i < e && (text[i] == '+' || text[i] == '-')) {
      negexp = text[i] == '-';
      t[n++] = text[i++];
    }
    int expDigits = 0;
    for (; i < e && text[i] >= '0' && text[i] <= '9'; ++i, ++expDigits) {
      t[n++] = text[i];
      // Growth stops once the exponent reaches 100000, so it cannot overflow an int. Such a scale
      // is far outside the shortcut, and t holds all the digits for the full conversion.
      if (exponent < 100000) exponent = exponent * 10 + (text[i] - '0');
    }
    if (expDigits == 0) return false;
    if (negexp) exponent = -exponent;
  }
  // Whatever stopped the scan, such as a second separator, an inner blank or a letter, is still
  // unread here and makes the text invalid.
  if (i != e) return false;
  if (exactshortcut(mantissa, significant, exponent - fraction, negative, value)) return true;
  return convertnormalized(t, n, value);
}

bool parseinteger(const std::string& text, int& value)
{
  std::size_t b, e;
  trim(text, b, e);
  // from_chars takes a minus but no plus, so the plus is skipped by hand.
  if (b < e && text[b] == '+') ++b;
  if (b == e) return false;
  int v = 0;
  const auto r = std::from_chars(text.data() + b, text.data() + e, v);
  // The end check refuses "12.5", where reading stops at the point; a number beyond the int range,
  // such as 2147483648, comes back as an error code.
  if (r.ec != std::errc() || r.ptr != text.data() + e) return false;
  value = v;
  return true;
}
