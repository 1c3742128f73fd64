/*
 * Turns the raw bytes of a data file into UTF-8 text and recognises content that is not text at
 * all. datafiletext tests the whole input first, on several cores when it is large, and goes line
 * by line only when that fails: one pass counts the lines of each encoding, a second converts them
 * and records the exceptions in EightBitLines. eightbitnotice later words that record for the user
 * through listeditems. binarycontent looks at leading bytes and NUL counts, and asks unmarkedutf16
 * before it calls NUL-rich data binary.
 */
#include "fileformats/filetext.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <vector>

#include "numerics/hotloops.h"

namespace {

// The view borrows the array's bytes, so the array must outlive it unchanged.
std::string_view asview(const QByteArray& b) { return {b.constData(), static_cast<std::size_t>(b.size())}; }

// The end of the line that starts at `from` (its CR, LF or the end of the text), and where the
// next begins.
std::size_t lineend(std::string_view t, std::size_t from, std::size_t& next)
{
  std::size_t e = from;
  while (e < t.size() && t[e] != '\r' && t[e] != '\n') ++e;
  // At the end of the text `next` is one past the size, which ends the callers' loops: in "a\r\nb"
  // the first line gives e=1, next=3, the second e=4, next=5. Whoever copies up to `next` must
  // clamp it.
  next = e + (e + 1 < t.size() && t[e] == '\r' && t[e + 1] == '\n' ? 2 : 1);
  return e;
}

// Windows-1252: Latin-1 but for 0x80 to 0x9F.
void appendwindows1252(QByteArray& out, std::string_view raw)
{
  static const char16_t high[32] = {0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                    0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};
  // Left uninitialized because the loop sets each position: one byte gives exactly one UTF-16
  // unit.
  QString s(static_cast<qsizetype>(raw.size()), Qt::Uninitialized);
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const auto b = static_cast<unsigned char>(raw[i]);
    char16_t u = b;
    // A 0 in the table marks a byte without a character there, such as 0x81; it keeps its own
    // value as the code point.
    if (b >= 0x80 && b < 0xA0 && high[b - 0x80] != 0) u = high[b - 0x80];
    s[static_cast<qsizetype>(i)] = QChar(u);
  }
  out += s.toUtf8();
}

bool ascii(std::string_view l)
{
  return std::all_of(l.begin(), l.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

bool validutf8(std::string_view s)
{
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const auto* const end = p + s.size();
  while (p < end) {
    // Runs of ASCII eight bytes at a time.
    while (end - p >= 8) {
      std::uint64_t word;
      // memcpy because `p` need not be aligned for a 64-bit read.
      std::memcpy(&word, p, 8);
      // A high bit in any of the eight bytes ends the run; `p` stays put, and the code below steps
      // singly over the ASCII bytes before that one.
      if (word & 0x8080808080808080ull) break;
      p += 8;
    }
    if (p >= end) break;
    const unsigned char b = *p;
    if (b < 0x80) {
      ++p;
      continue;
    }
    int more;
    std::uint32_t cp;
    // 0xC0 and 0xC1 could only begin overlong forms, so starting at 0xC2 spares two-byte sequences
    // the later range check.
    if (b >= 0xC2 && b <= 0xDF) {
      more = 1;
      cp = b & 0x1Fu;
    } else if (b >= 0xE0 && b <= 0xEF) {
      more = 2;
      cp = b & 0x0Fu;
    } else if (b >= 0xF0 && b <= 0xF4) {
      more = 3;
      cp = b & 0x07u;
    } else {
      return false;
    }
    // A character cut off by the end of the text is invalid: with E2 82 left, end - p is 2 and
    // `more` is 2. This also keeps p[i] within the text.
    if (end - p <= more) return false;
    for (int i = 1; i <= more; ++i) {
      if ((p[i] & 0xC0) != 0x80) return false;
      // Each following byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
      cp = (cp << 6) | (p[i] & 0x3Fu);
    }
    // No overlong forms, no surrogates, nothing beyond U+10FFFF.
    if ((more == 2 && cp < 0x800) || (more == 3 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    p += more + 1;
  }
  return true;
}

namespace {

// validutf8 of a large text in parts on the cores, cut before bytes that begin a character.
bool validutf8inparts(std::string_view s)
{
  constexpr std::size_t partbytes = std::size_t{4} << 20;
  const std::size_t n = s.size();
  if (n < 2 * partbytes) return validutf8(s);
  const std::size_t parts = n / partbytes;
  // The last cut stays at n, so the final part also takes the remainder of the division.
  std::vector<std::size_t> cuts(parts + 1, n);
  cuts[0] = 0;
  for (std::size_t k = 1; k < parts; ++k) {
    // Never before the previous cut, which a long run of continuation bytes may have pushed past
    // this one's place. The part between is then empty, which counts as valid, and the run is
    // refused in the part before it.
    std::size_t p = std::max(cuts[k - 1], n / parts * k);
    while (p < n && (static_cast<unsigned char>(s[p]) & 0xC0) == 0x80) ++p;
    cuts[k] = p;
  }
  std::atomic<bool> valid{true};
  parallelfor(
      static_cast<int>(parts),
      [&](int k) {
        const auto uk = static_cast<std::size_t>(k);
        // The flag only ever goes from true to false, and the early look at it merely saves work,
        // so a relaxed load that sees it late costs one more check and no wrong answer.
        if (valid.load(std::memory_order_relaxed) && !validutf8(s.substr(cuts[uk], cuts[uk + 1] - cuts[uk]))) valid.store(false);
      },
      static_cast<double>(partbytes));
  return valid.load();
}

} // namespace

QByteArray datafiletext(const QByteArray& raw, EightBitLines* eightbit, bool markedutf8)
{
  const std::string_view t = asview(raw);
  // `eightbit` is left untouched here, as nothing was read differently.
  if (validutf8inparts(t)) return raw;
  // The lines with other characters than ASCII decide: mostly UTF-8, and the others are read as
  // Windows-1252 one by one; else the whole text is.
  std::size_t utf8 = 0, other = 0;
  for (std::size_t from = 0, next = 0; from < t.size(); from = next) {
    const std::string_view l = t.substr(from, lineend(t, from, next) - from);
    // Pure ASCII lines read the same either way and have no vote.
    if (!ascii(l)) ++(validutf8(l) ? utf8 : other);
  }
  QByteArray out;
  out.reserve(raw.size() + raw.size() / 8);
  // A tie goes to UTF-8, and a byte-order mark overrules the count.
  const bool eightbitfile = !markedutf8 && utf8 < other;
  // Without UTF-8 lines there are no exceptions to name, so the text is converted in one go.
  if (eightbitfile && utf8 == 0) {
    appendwindows1252(out, t);
    return out;
  }
  if (eightbit) eightbit->utf8 = eightbitfile;
  std::size_t number = 1;
  for (std::size_t from = 0, next = 0; from < t.size(); from = next, ++number) {
    const std::size_t e = lineend(t, from, next);
    const std::string_view l = t.substr(from, e - from);
    // The lines unlike the rest of the file are named.
    const bool asutf8 = validutf8(l);
    if (asutf8) out.append(l.data(), static_cast<qsizetype>(l.size()));
    else appendwindows1252(out, l);
    // ASCII lines are valid UTF-8 too and must not be named in a Windows-1252 file. The count
    // rises for each exception, but only the first `kept` numbers are stored: seven such lines
    // give count 7 and five numbers.
    if (eightbit && (eightbitfile ? asutf8 && !ascii(l) : !asutf8) && eightbit->count++ < EightBitLines::kept)
      eightbit->first.push_back(number);
    // The line break is copied as it stood, whichever kind it is; the minimum guards a last line
    // without one.
    out.append(t.data() + e, static_cast<qsizetype>(std::min(next, t.size()) - e));
  }
  return out;
}

QString listeditems(const QStringList& shown, std::size_t total)
{
  if (shown.isEmpty()) return {};
  const auto n = static_cast<std::size_t>(shown.size());
  if (total > n)
    return shown.join(QStringLiteral(", ")) + QStringLiteral(" and ") + QString::number(static_cast<qulonglong>(total - n)) +
           QStringLiteral(" more");
  if (n == 1) return shown[0];
  return shown.mid(0, shown.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + shown.back();
}

QString eightbitnotice(const EightBitLines& lines, const QString& file)
{
  if (lines.count == 0 || lines.first.empty()) return {};
  const QString of = file.isEmpty() ? QString() : QStringLiteral(" of ") + file;
  if (lines.utf8) {
    QStringList shown;
    for (const std::size_t l : lines.first) shown << QString::number(static_cast<qulonglong>(l));
    // Both values go into a single arg call, so a "%1" within the file name is not taken for a
    // placeholder.
    return (lines.count == 1 ? QStringLiteral("Line %1%2 is UTF-8 unlike the rest of the file, which is read as Windows-1252; "
                                              "the line is read as UTF-8.")
                             : QStringLiteral("Lines %1%2 are UTF-8 unlike the rest of the file, which is read as Windows-1252; "
                                              "the lines are read as UTF-8."))
        .arg(listeditems(shown, lines.count), of);
  }
  if (lines.count == 1)
    return QStringLiteral("Line %1%2 is not UTF-8 like the rest of the file and is read as Windows-1252.").arg(QString::number(static_cast<qulonglong>(lines.first[0])), of);
  QStringList shown;
  for (const std::size_t l : lines.first) shown << QString::number(static_cast<qulonglong>(l));
  return QStringLiteral("Lines %1%2 are not UTF-8 like the rest of the file and are read as Windows-1252.")
      .arg(listeditems(shown, lines.count), of);
}

QString binarycontent(const QByteArray& raw)
{
  // Marked UTF-16 is let through first, since its many NUL bytes would fail the count below.
  if (raw.startsWith("\xFF\xFE") || raw.startsWith("\xFE\xFF")) return {};
  static const struct {
    const char* magic;
    int size;
    const char* what;
  } kinds[] = {
    {"PK\x03\x04", 4, "a zip archive (as spreadsheets of newer formats and other documents are)"},
    {"PK\x05\x06", 4, "an empty zip archive"},
    {"\x1F\x8B", 2, "a gzip archive"},
    {"7z\xBC\xAF\x27\x1C", 6, "a 7-Zip archive"},
    {"Rar!\x1A\x07", 6, "a RAR archive"},
    {"%PDF-", 5, "a PDF document"},
    {"\x89PNG\r\n\x1A\n", 8, "a PNG image"},
    {"\xFF\xD8\xFF", 3, "a JPEG image"},
    {"GIF8", 4, "a GIF image"},
    {"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8, "a compound document (as older spreadsheets and other documents are)"},
    {"\x7F" "ELF", 4, "a program"},
  };
  for (const auto& k : kinds)
    if (raw.startsWith(QByteArray::fromRawData(k.magic, k.size))) return QString::fromLatin1(k.what);
  if (unmarkedutf16(raw) != Utf16::None) return {};
  // Text holds no NUL byte but the few a logger may pad with; binary data many.
  const qsizetype n = std::min<qsizetype>(raw.size(), 65536);
  const auto nuls = static_cast<qsizetype>(std::count(raw.constData(), raw.constData() + n, '\0'));
  // 656 NULs in a full 65536-byte sample are binary data, 655 are not; an empty file gives 0 > 0
  // and passes as text.
  return nuls * 100 > n ? QStringLiteral("binary data") : QString();
}

Utf16 unmarkedutf16(const QByteArray& raw)
{
  // Rounded down to an even number so that only whole pairs are counted.
  const qsizetype n = std::min<qsizetype>(raw.size(), 65536) & ~qsizetype(1);
  if (n < 4) return Utf16::None;
  qsizetype nul[2] = {0, 0};
  // nul[0] counts the even offsets, nul[1] the odd ones.
  for (qsizetype i = 0; i < n; ++i) nul[i & 1] += raw[i] == '\0' ? 1 : 0;
  // The bytes 48 00 69 00 give 2 pairs with nul = {0, 2}: 20 >= 18 and 0 <= 2, hence
  // little-endian. Data that is all NUL fails the second test on both sides and yields None.
  const qsizetype pairs = n / 2;
  // Nearly every pair with its NUL on the one side, nearly none on the other.
  for (const int high : {1, 0})
    if (nul[high] * 10 >= pairs * 9 && nul[1 - high] * 50 <= pairs)
      return high == 1 ? Utf16::LittleEndian : Utf16::BigEndian;
  return Utf16::None;
}
