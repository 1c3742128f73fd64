#include "fileformats/textimport.h"

#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>

#include "fileformats/datafile.h"
#include "fileformats/qarnfile.h"
#include "numerics/hotloops.h"
#include "numerics/numbers.h"
#include "workbench/datasheet.h"
#include "workbench/gridtext.h"
#include "workbench/sheetattributes.h"
#include "workbench/sheetreset.h"
#include "workbench/workbook.h"

namespace {

constexpr std::size_t npos = std::string_view::npos;

bool isbreak(char c) { return c == '\r' || c == '\n'; }

// The part [from, to] of the progress of a pass made of several.
TextKeepgoing share(const TextKeepgoing& keepgoing, double from, double to)
{
  if (!keepgoing) return {};
  return [keepgoing, from, to](double f) { return keepgoing(from + (to - from) * f); };
}

} // namespace

TextLines::TextLines(const QByteArray& raw)
{
  if (raw.startsWith("\xFF\xFE") || raw.startsWith("\xFE\xFF")) {
    QStringDecoder dec(raw.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
    data = QString(dec(raw.mid(2))).toUtf8();
  } else if (const Utf16 utf16 = unmarkedutf16(raw); utf16 != Utf16::None) {
    QStringDecoder dec(utf16 == Utf16::LittleEndian ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
    data = QString(dec(raw)).toUtf8();
  } else {
    const bool marked = raw.startsWith("\xEF\xBB\xBF");
    data = datafiletext(marked ? raw.mid(3) : raw, &eightbit, marked);
    // The few NUL bytes a text may hold (a logger's padding) are no characters of its cells; in
    // the program's own text export they are a cell's, which it writes as they are.
    if (data.contains('\0')) {
      own = isownlayout(text());
      if (!own) {
        nuls = static_cast<std::size_t>(data.count('\0'));
        data.replace(QByteArray(1, '\0'), QByteArray());
      }
    }
  }
  own = own || isownlayout(text());
  if (!own) nottext = binarycontent(raw);
}

namespace {

std::string_view rtrim(std::string_view s)
{
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool isblank(char c) { return c == ' ' || c == '\t'; }

// Where the separator `s`, a CR or a LF first stands in `text` from `from` on, else its end:
// eight bytes at a time, as most fields are about that long.
std::size_t fieldstop(std::string_view text, std::size_t from, char s)
{
  const char* p = text.data();
  const std::size_t n = text.size();
  constexpr std::uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
  const std::uint64_t ms = ones * static_cast<unsigned char>(s), mr = ones * '\r', mn = ones * '\n';
  // The high bit of the first byte that is zero is right (those above it may be wrong).
  auto zero = [](std::uint64_t x) { return (x - ones) & ~x & highs; };
  std::size_t i = from;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t w = 0;
    std::memcpy(&w, p + i, 8);
    if (const std::uint64_t hit = zero(w ^ ms) | zero(w ^ mr) | zero(w ^ mn); hit != 0)
      return i + static_cast<std::size_t>(std::countr_zero(hit) >> 3);
  }
  while (i < n && p[i] != s && !isbreak(p[i])) ++i;
  return i;
}

// Where either character first stands in `s`: find_first_of asks memchr once a character.
std::size_t firstof(std::string_view s, char a, char b)
{
  for (std::size_t i = 0; i < s.size(); ++i)
    if (s[i] == a || s[i] == b) return i;
  return npos;
}

// The text between a field's quotes as the cell holds it: one quote for a doubled one (or, with
// `escapes`, for a backslash and a quote), LF for every line break.
void unquote(std::string_view field, bool escapes, std::string& out)
{
  const std::size_t n = field.size();
  for (std::size_t i = 0; i < n; ++i) {
    const char ch = field[i];
    const bool nextquote = i + 1 < n && field[i + 1] == '"';
    if (ch == '"' || (escapes && ch == '\\' && nextquote)) {
      out.push_back('"');
      if (nextquote) ++i;
    } else if (ch == '\r') {
      out.push_back('\n');
      if (i + 1 < n && field[i + 1] == '\n') ++i;
    } else {
      out.push_back(ch);
    }
  }
}

} // namespace

inline char RecordReader::separator() const
{
  return sep == TextSeparator::Tab ? '\t' : sep == TextSeparator::Semicolon ? ';' : ',';
}

// Blanks that may stand between a field and its separator, or fill a blank line: blanks, and TABs
// where they separate nothing.
inline bool RecordReader::edgeblank(char c) const { return !exact && (c == ' ' || (c == '\t' && sep != TextSeparator::Tab)); }

// Whether a field's own blanks at its end are cut, and a line of blanks is blank: between commas,
// semicolons and blanks. Between TABs the cells are taken as the clipboard takes them, blanks
// and all, as spreadsheets and R read TAB-separated text.
inline bool RecordReader::cutsblanks() const { return !exact && sep != TextSeparator::Tab; }

// Where a field whose text ends before `p` ends: at its separator, a line break or the end of the
// text, trailing blanks aside; npos when other text follows.
std::size_t RecordReader::fieldend(std::size_t p) const
{
  const std::size_t n = text.size();
  if (sep == TextSeparator::Whitespace) return p >= n || isblank(text[p]) || isbreak(text[p]) ? p : npos;
  while (p < n && edgeblank(text[p])) ++p;
  return p >= n || isbreak(text[p]) || text[p] == separator() ? p : npos;
}

// Whether the field in double quotes that opens at `open` closes before `limit` by the rule: the
// first quote that is not doubled (nor, with `escapes`, after a backslash) closes it, where its
// separator, a line break or the end of the text follows; its text between the quotes in `field`,
// in `end` where it stops.
bool RecordReader::closes(std::size_t open, bool escapes, std::size_t limit, std::size_t& end, std::string_view& field) const
{
  const std::size_t n = text.size();
  for (std::size_t p = open + 1;;) {
    const std::size_t q = text.find('"', p);
    if (q == npos || q >= limit) return false;
    if (escapes && q > open + 1 && text[q - 1] == '\\') {
      p = q + 1;
      continue;
    }
    if (q + 1 < n && text[q + 1] == '"') {
      p = q + 2;
      continue;
    }
    end = fieldend(q + 1);
    if (end == npos) return false;
    field = text.substr(open + 1, q - open - 1);
    return true;
  }
}

// The clipboard's reading: the first quote that is not doubled closes the field, where a TAB, a
// line break or the end follows it.
bool RecordReader::closesexactly(std::size_t open, std::size_t& end, std::string_view& field) const
{
  return closes(open, false, npos, end, field);
}

// A quote alone in its field, blanks aside: a ditto mark where lines are read as written.
bool RecordReader::lonequote(std::size_t open) const
{
  if (sep == TextSeparator::Whitespace) return open + 1 >= text.size() || isblank(text[open + 1]) || isbreak(text[open + 1]);
  return fieldend(open + 1) != npos;
}

// The field in double quotes that opens at `open`, by the rule (`online`: closing on its line, a
// quote alone being a ditto mark); `escaped` when it closes only with write.table's escapes. R
// writes them between blanks, so there they are tried first; spreadsheets double their quotes and
// keep a backslash as text ("C:\\"), so between TABs and commas escapes come second.
bool RecordReader::quoted(std::size_t open, bool online, std::size_t& end, std::string_view& field, bool& escaped)
{
  escaped = false;
  if (exact) return closesexactly(open, end, field);
  if (online && lonequote(open)) return false;
  // The line's end, sought once for the quotes of a line.
  if (online && (open < breakfrom || open >= breakat)) {
    breakfrom = open;
    const std::size_t e = firstof(text.substr(open), '\r', '\n');
    breakat = e == npos ? text.size() : open + e;
  }
  const std::size_t limit = online ? breakat : text.size();
  const bool first = sep == TextSeparator::Whitespace || escapesfirst;
  for (const bool escapes : {first, !first})
    if (closes(open, escapes, limit, end, field)) {
      escaped = escapes && field.find("\\\"") != npos;
      return true;
    }
  return false;
}

// The record from `i` on of a text without quotes whose separators and line breaks inside a field,
// and its backslashes, stand after a backslash; `i` where it ends.
void RecordReader::escapedrecord(std::vector<std::string_view>& fields, std::string& unquoted, bool& trailing, std::size_t& i)
{
  const std::size_t n = text.size();
  const char s = separator();
  for (;;) {
    const std::size_t f = i;
    bool escaped = false;
    while (i < n && text[i] != s && !isbreak(text[i])) {
      if (text[i] == '\\' && i + 1 < n) {
        escaped = true;
        if (text[i + 1] == '\n' || (text[i + 1] == '\r' && (i + 2 >= n || text[i + 2] != '\n'))) ++spanned;
        i += text[i + 1] == '\r' && i + 2 < n && text[i + 2] == '\n' ? 3 : 2;
        continue;
      }
      ++i;
    }
    const std::string_view field = text.substr(f, i - f);
    if (escaped) {
      const std::size_t at = unquoted.size();
      for (std::size_t k = 0; k < field.size(); ++k) {
        char ch = field[k];
        if (ch == '\\' && k + 1 < field.size()) {
          ch = field[++k];
          if (ch == '\r') {
            if (k + 1 < field.size() && field[k + 1] == '\n') ++k;
            ch = '\n';
          }
        }
        unquoted.push_back(ch);
      }
      rewritten.push_back({fields.size(), at, unquoted.size() - at});
      fields.push_back({});
    } else {
      fields.push_back(cutsblanks() ? rtrim(field) : field);
    }
    if (i >= n || text[i] != s) return;
    ++i;
    std::size_t after = i;
    while (after < n && cutsblanks() && edgeblank(text[after])) ++after;
    if (after >= n || isbreak(text[after])) {
      trailing = true;
      i = after;
      return;
    }
  }
}

// Reads the record that starts at `from` into `fields`, on its line alone where `online`; false
// where a quote at the start of a field does not close by the rule (never when `online`). `i` is
// where the record ends: its line break or the end of the text.
bool RecordReader::record(std::size_t from, bool online, std::vector<std::string_view>& fields, std::string& unquoted,
                          bool& trailing, std::size_t& i)
{
  fields.clear();
  unquoted.clear();
  rewritten.clear();
  trailing = false;
  spanned = 0;
  fromseparator = true;
  firstquoted = false;
  openedalone = false;
  quotedtext = false;
  const std::size_t n = text.size();
  std::size_t end = 0;
  std::string_view field;
  bool escaped = false;
  i = from;
  // Rewritten texts get their views once the record is read: `unquoted` may move as it grows.
  auto takequoted = [&] {
    const std::size_t breaks = firstof(field, '\r', '\n');
    if (breaks != npos) {
      // A text over lines between two quotes that look alone in their fields (after them a
      // separator or a line break, before the closing one the same) may be two ditto marks.
      auto alone = [this](char ch) { return isbreak(ch) || (sep == TextSeparator::Whitespace ? isblank(ch) : ch == separator()); };
      fromseparator = fromseparator && alone(field.front()) && alone(field.back());
    }
    if (breaks == npos && !quotedtext) {
      const char s = sep == TextSeparator::Whitespace ? ' ' : separator();
      quotedtext = std::any_of(field.begin(), field.end(), [s](char ch) { return ch != s && !isblank(ch); });
    }
    if (breaks != npos)
      for (std::size_t k = breaks; k < field.size(); ++k)
        if (field[k] == '\n' || (field[k] == '\r' && (k + 1 == field.size() || field[k + 1] != '\n'))) ++spanned;
    if (fields.empty()) firstquoted = true;
    if (escaped || firstof(field, '"', '\r') != npos) {
      const std::size_t at = unquoted.size();
      unquote(field, escaped, unquoted);
      rewritten.push_back({fields.size(), at, unquoted.size() - at});
    }
    fields.push_back(field);
  };
  if (backslashes) {
    escapedrecord(fields, unquoted, trailing, i);
    return true;
  }
  if (sep == TextSeparator::Whitespace) {
    for (;;) {
      while (i < n && isblank(text[i])) ++i;
      if (i >= n || isbreak(text[i])) break;
      if (text[i] == '"') {
        if (quoted(i, online, end, field, escaped)) {
          openedalone = openedalone || (!online && lonequote(i));
          takequoted();
          i = end;
          continue;
        }
        if (!online) return false;
      }
      const std::size_t f = i;
      while (i < n && !isblank(text[i]) && !isbreak(text[i])) ++i;
      fields.push_back(text.substr(f, i - f));
    }
  } else {
    const char s = separator();
    for (;;) {
      // Blanks before an opening quote go with the quotes.
      std::size_t open = i;
      while (open < n && edgeblank(text[open])) ++open;
      bool taken = false;
      if (open < n && text[open] == '"') {
        taken = quoted(open, online, end, field, escaped);
        if (taken) {
          openedalone = openedalone || (!online && lonequote(open));
          takequoted();
        }
        else if (!online && !exact) return false;
      }
      if (!taken) {
        end = fieldstop(text, i, s);
        const std::string_view f = text.substr(i, end - i);
        fields.push_back(cutsblanks() ? rtrim(f) : f);
      }
      i = end;
      if (i >= n || text[i] != s) break;
      ++i;
      // A separator at the very end, blanks after it aside, adds no field.
      std::size_t after = i;
      while (after < n && cutsblanks() && edgeblank(text[after])) ++after;
      if (after >= n || isbreak(text[after])) {
        trailing = true;
        i = after;
        break;
      }
    }
  }
  return true;
}

void RecordReader::next(std::vector<std::string_view>& fields, std::string& unquoted, bool& trailing)
{
  recordfirst = line;
  unclosed = false;
  const std::size_t n = text.size();
  std::size_t i = pos;
  std::size_t b = i;
  while (b < n && cutsblanks() && edgeblank(text[b])) ++b;
  wasblank = b >= n || isbreak(text[b]);
  if (wasblank) {
    fields.clear();
    unquoted.clear();
    rewritten.clear();
    trailing = false;
    i = b;
  } else if (!record(pos, bylines, fields, unquoted, trailing, i)) {
    unclosed = true;
    record(pos, true, fields, unquoted, trailing, i);
  }
  // The lines the record's texts in quotes took.
  line += wasblank ? 0 : spanned;
  if (i < n && text[i] == '\r' && i + 1 < n && text[i + 1] == '\n') ++i;
  pos = i < n ? i + 1 : n;
  ++line;
  for (const Rewritten& r : rewritten) fields[r.field] = std::string_view(unquoted.data() + r.from, r.size);
}

qsizetype textfields(const QByteArray& raw, qsizetype most)
{
  qsizetype fields = 0;
  const char* p = raw.constData();
  const qsizetype n = raw.size();
  // In blocks, so that a long text stops soon after `most`.
  for (qsizetype from = 0; from < n && fields <= most; from += 65536) {
    const qsizetype to = std::min(n, from + 65536);
    for (qsizetype i = from; i < to; ++i) {
      const char c = p[i];
      fields += c == '\t' || c == ',' || c == ';' || c == ' ' || c == '\n' ? 1 : 0;
    }
  }
  return fields;
}

void splitfields(std::string_view line, TextSeparator sep, std::vector<std::string_view>& fields, std::string& unquoted)
{
  RecordReader reader(line, sep);
  bool trailing = false;
  reader.next(fields, unquoted, trailing);
}

bool isownlayout(std::string_view text)
{
  const QStringList& types = columntypes();
  const QStringList& symbols = symbolnames();
  auto among = [](const QStringList& list, std::string_view t) {
    return list.contains(QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size())));
  };
  RecordReader reader(text, TextSeparator::Tab, true);
  std::vector<std::string_view> fields;
  std::string unquoted;
  bool trailing = false;
  std::size_t k = 0;
  // A sheet without data columns has no types to show: its rows' colours and symbols alone do.
  bool attributesonly = false;
  for (; !reader.atend(); ++k) {
    reader.next(fields, unquoted, trailing);
    if (reader.blank()) return false;
    // An empty last cell ends its line with a TAB.
    const std::size_t count = fields.size() + (trailing ? 1 : 0);
    // The corner's attribute cells, which the sheet leaves empty above its rows' colours and
    // symbols, mark the layout: a table whose first line holds names is none however wide.
    if (k < 2 && (count < 3 || !fields[0].empty() || (fields.size() > 1 && !fields[1].empty()))) return false;
    if (k == 0 && fields.size() > 2 && !fields[2].empty()) return false;
    if (k == 0) {
      attributesonly = count == 3;
      for (std::size_t j = 3; j < fields.size(); ++j)
        if (!among(types, fields[j])) return false;
    } else if (k >= 2 && (count < 3 || !among(symbols, fields[1]))) {
      return false;
    } else if (k >= 2 && attributesonly) {
      TAlphaColor color = 0;
      if (count != 3 || !colorfromtext(QString::fromUtf8(fields[0].data(), static_cast<qsizetype>(fields[0].size())), color))
        return false;
    }
  }
  return k >= 3;
}

namespace {

// The number of fields most records hold (ties: the larger) and how many hold it.
std::pair<std::size_t, std::size_t> mostheld(const std::map<std::size_t, TextShape::Width>& counts)
{
  std::size_t fields = 0, records = 0;
  for (const auto& [k, w] : counts)
    if (w.records >= records) {
      fields = k;
      records = w.records;
    }
  return {fields, records};
}

} // namespace

bool TextShape::terminators() const
{
  if (below == 0 || belowtrailing == 0) return false;
  const auto [sf, sn] = mostheld(stored);
  const auto [hf, hn] = mostheld(held);
  if (sn != hn) return sn > hn;
  const std::size_t sfirst = firstfields, hfirst = firstfields + (firsttrailing ? 1 : 0);
  const bool sfit = sfirst == sf || (named && sfirst + 1 == sf);
  const bool hfit = hfirst == hf || (named && hfirst + 1 == hf);
  if (sfit != hfit) return sfit;
  return belowtrailing == below;
}

std::size_t TextShape::firstcount() const { return firstfields + (firsttrailing && !terminators() ? 1 : 0); }

std::size_t TextShape::common() const
{
  if (below == 0) return firstcount();
  return mostheld(terminators() ? stored : held).first;
}

std::size_t TextShape::odd() const { return below == 0 ? 0 : below - mostheld(terminators() ? stored : held).second; }

std::vector<std::pair<std::size_t, std::size_t>> TextShape::oddlines() const
{
  std::vector<std::pair<std::size_t, std::size_t>> out;
  if (below == 0) return out;
  const std::size_t most = common();
  for (const auto& [k, w] : terminators() ? stored : held)
    if (k != most)
      for (const std::size_t l : w.lines) out.emplace_back(l, k);
  std::sort(out.begin(), out.end());
  if (out.size() > keptlines) out.resize(keptlines);
  return out;
}

std::size_t TextShape::uneven() const { return odd() + (records > 0 && !equal() && !oneshort() ? 1 : 0); }

std::size_t TextShape::openquotes() const
{
  if (unclosed == 0) return 0;
  const std::map<std::size_t, std::size_t>& widths = terminators() ? unclosedstored : unclosedheld;
  const auto most = widths.find(common());
  const std::size_t fitting = most == widths.end() ? 0 : most->second;
  return fitting == unclosed && unclosed <= records / 10 ? 0 : unclosed;
}

bool TextShape::equal() const { return records > 0 && firstcount() == common(); }

bool TextShape::oneshort() const { return records > 0 && named && below > 0 && firstcount() + 1 == common(); }

bool TextShape::fits() const
{
  if (records == 0 || common() < 2 || !(equal() || oneshort())) return false;
  const std::size_t o = odd();
  return o <= std::max<std::size_t>(1, below / 10) && (below == 0 || below - o > o);
}

bool TextShape::nocorner(const TextImportChoice& choice) const
{
  return choice.firstrow < 3 && choice.firstcol < 4 && oneshort();
}

bool TextShape::hashnames(const TextImportChoice& choice) const
{
  return hashfirst && choice.firstrow == 2 && equal() && (common() >= 2 || choice.firstcol == 4);
}

bool TextShape::firstodd(const TextImportChoice& choice) const { return below > 0 && !equal() && !nocorner(choice); }

namespace {
bool decimalcomma(std::string_view t);
}

namespace {

// A pass over a text in parts read side by side: the stop and the progress they share, the
// caller's `keepgoing` asked by one part at a time.
class SharedProgress {
public:
  SharedProgress(const TextKeepgoing& keepgoing, std::size_t total) : keepgoing(keepgoing), total(total) {}
  // `bytes` more read; false once the pass is to stop.
  bool advance(std::size_t bytes)
  {
    if (stop.load(std::memory_order_relaxed)) return false;
    const std::size_t now = done.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    if (!keepgoing) return true;
    const std::lock_guard lock(asking);
    if (!stop.load(std::memory_order_relaxed) &&
        !keepgoing(total > 0 ? std::min(1.0, static_cast<double>(now) / static_cast<double>(total)) : 1.0))
      stop.store(true);
    return !stop.load(std::memory_order_relaxed);
  }
  bool stopped() const { return stop.load(std::memory_order_relaxed); }

private:
  const TextKeepgoing& keepgoing;
  std::size_t total;
  std::atomic<std::size_t> done{0};
  std::atomic<bool> stop{false};
  std::mutex asking;
};

// The bytes of a part of a text read on a core of its own: a longer text is cut into parts.
constexpr std::size_t partbytes = 1 << 20;

// Where a text is cut into parts: after a line feed near every part's share, the text's end
// last. A text of a few parts' bytes is one part.
std::vector<std::size_t> partstarts(std::string_view text)
{
  std::vector<std::size_t> starts{0};
  const std::size_t n = text.size(), threads = static_cast<std::size_t>(workerthreads());
  if (n >= 2 * partbytes && threads > 1) {
    const std::size_t parts = std::min(n / partbytes, 8 * threads);
    for (std::size_t k = 1; k < parts; ++k) {
      const std::size_t at = text.find('\n', n / parts * k);
      if (at == npos || at + 1 >= n) break;
      if (at + 1 > starts.back()) starts.push_back(at + 1);
    }
  }
  starts.push_back(n);
  return starts;
}

// Reads a text's records in parts side by side: read(reader, until, part, progress) reads the
// records that begin before `until` from where the reader stands into its part. A part's cut may
// fall inside a record (a text in quotes over lines): a part that does not begin where the one
// before it ended is read again from there, so that the parts read exactly the records one pass
// reads. `lineoffsets` gets the lines before each part, and after the last all the lines read.
// `whole`: one part. read(reader, until, k, part, progress) reads part k; `chain`, where given,
// hears where the parts begin, where each ends once read, and which part is read again.
template <class Part, class Read, class Chain>
void readparts(std::string_view text, TextSeparator sep, bool exact, int reading, bool whole, SharedProgress& progress,
               std::vector<Part>& parts, std::vector<std::size_t>& lineoffsets, Read read, Chain* chain)
{
  const std::vector<std::size_t> starts = whole ? std::vector<std::size_t>{0, text.size()} : partstarts(text);
  const std::size_t count = starts.size() - 1;
  parts.assign(count, Part());
  if (chain) chain->begin(starts);
  std::vector<std::size_t> ends(count), lines(count);
  auto run = [&](std::size_t k, std::size_t from) {
    parts[k] = Part();
    RecordReader reader(text, sep, exact, reading, from);
    read(reader, starts[k + 1], k, parts[k], progress);
    ends[k] = reader.offset();
    lines[k] = reader.lastline();
    if (chain) chain->finish(k, ends[k]);
  };
  parallelfor(
      static_cast<int>(count), [&](int k) { run(static_cast<std::size_t>(k), starts[static_cast<std::size_t>(k)]); },
      4.0 * static_cast<double>(text.size()) / static_cast<double>(count));
  for (std::size_t k = 1; k < count && !progress.stopped(); ++k)
    if (ends[k - 1] != starts[k]) {
      if (chain) chain->again(k);
      run(k, ends[k - 1]);
    }
  lineoffsets.assign(count + 1, 0);
  for (std::size_t k = 1; k <= count; ++k) lineoffsets[k] = lineoffsets[k - 1] + lines[k - 1];
}

// The records a part of a text holds, as scanwith counts them: its first record (in `s.first*`)
// not yet among those below, and the blank lines before it (`lead`) and after its last record
// (`pending`) apart, since they lie between rows only where records stand on both sides.
struct ShapePart {
  TextShape s;
  std::size_t lead = 0, pending = 0;
  std::vector<std::size_t> leadlines, pendinglines;
  bool firstunclosed = false;
};

void keeplines(std::vector<std::size_t>& to, const std::vector<std::size_t>& from, std::size_t offset)
{
  for (const std::size_t l : from)
    if (to.size() < TextShape::keptlines) to.push_back(l + offset);
}

// A scan that stops once more records of one field alone than a separator that fits leaves
// aside have been read: the separator cannot fit the text then (TextShape::fits: a tenth of the
// records below at most, one at least, hold another number of fields than the most, which are
// two or more). `most`: that bound, from the text's line breaks.
//
// Only the records of parts that begin where a record of one pass begins are counted: the first
// part, and each whose part before it is counted and ended where it begins (a part whose cut fell
// inside a text in quotes reads its lines as records, which one pass does not). A part read again
// from where the one before it ended is counted anew. So the cut is the one pass's, on any
// number of threads.
class FitCut {
public:
  explicit FitCut(std::size_t most) : most(most) {}
  void begin(const std::vector<std::size_t>& partstarts)
  {
    starts = partstarts;
    const std::size_t parts = starts.size() - 1;
    singles = std::make_unique<std::atomic<std::size_t>[]>(parts);
    ends = std::make_unique<std::atomic<std::size_t>[]>(parts);
    for (std::size_t k = 0; k < parts; ++k) {
      singles[k].store(0);
      ends[k].store(npos);
    }
    known.store(1);
  }
  // Part k has read `n` more records of one field alone; true once the scan is to stop.
  bool add(std::size_t k, std::size_t n)
  {
    singles[k].fetch_add(n, std::memory_order_relaxed);
    if (k < known.load()) judge();
    return cut.load(std::memory_order_relaxed);
  }
  void finish(std::size_t k, std::size_t end)
  {
    ends[k].store(end);
    const std::lock_guard lock(chain);
    std::size_t n = known.load();
    while (n + 1 < starts.size() && ends[n - 1].load() == starts[n]) ++n;
    known.store(n);
    judge();
  }
  // Part k is read again from where the one before it ended: every part before it is counted.
  void again(std::size_t k)
  {
    const std::lock_guard lock(chain);
    singles[k].store(0);
    known.store(std::max(known.load(), k + 1));
  }
  bool stopped() const { return cut.load(std::memory_order_relaxed); }

private:
  void judge()
  {
    std::size_t total = 0;
    for (std::size_t j = 0, n = known.load(); j < n; ++j) total += singles[j].load(std::memory_order_relaxed);
    if (total > most) cut.store(true);
  }
  std::size_t most;
  std::vector<std::size_t> starts;
  std::unique_ptr<std::atomic<std::size_t>[]> singles, ends;
  std::atomic<std::size_t> known{1};   // the parts counted
  std::mutex chain;
  std::atomic<bool> cut{false};
};

void scanpart(RecordReader& reader, std::size_t until, std::size_t maxrecords, TextSeparator sep, ShapePart& p,
              SharedProgress& progress, FitCut* fitcut = nullptr, std::size_t part = 0)
{
  std::size_t singles = 0;
  std::size_t lastwidth[2] = {npos, npos};
  TextShape::Width* lastcount[2] = {nullptr, nullptr};   // the map's entries stay where they are
  TextShape& s = p.s;
  std::vector<std::string_view> fields;
  std::string unquoted;
  bool trailing = false;
  std::size_t told = reader.offset();
  for (std::size_t passes = 1; s.records < maxrecords && !reader.atend() && reader.offset() < until; ++passes) {
    if (fitcut && fitcut->stopped()) break;
    if ((passes & 4095) == 0) {
      if (!progress.advance(reader.offset() - told)) break;
      told = reader.offset();
    }
    const std::size_t at = reader.offset(), before = reader.lastline();
    reader.next(fields, unquoted, trailing);
    if (reader.blank()) {
      if (s.records == 0) {
        if (p.lead++ < TextShape::keptlines) p.leadlines.push_back(reader.firstline());
      } else if (p.pending++ < TextShape::keptlines) {
        p.pendinglines.push_back(reader.firstline());
      }
      continue;
    }
    if (p.pending > 0) {
      keeplines(s.blanklines, p.pendinglines, 0);
      s.blanks += p.pending;
      p.pending = 0;
      p.pendinglines.clear();
    }
    if (s.records % TextShape::anchorevery == 0) s.anchors.push_back({s.records, at, before});
    if (reader.lastline() > reader.firstline()) {
      s.separatorspans += reader.spansfromseparator() ? 1 : 0;
      if (s.spanning++ == 0) {
        s.spanfrom = reader.firstline();
        s.spanto = reader.lastline();
      }
    }
    // Counted in batches; the part's first record may be the text's, which is no record below.
    if (fitcut && fields.size() == 1 && !trailing && ++singles % 64 == 0 && fitcut->add(part, 64)) break;
    s.widest = std::max(s.widest, fields.size());
    s.unclosed += reader.hasunclosed() ? 1 : 0;
    s.quotedwords += reader.quotedword() ? 1 : 0;
    s.aloneopened += reader.opensalone() ? 1 : 0;
    if (sep == TextSeparator::Semicolon)
      for (const std::string_view f : fields) s.decimalcommas += f.find(',') != npos && decimalcomma(f) ? 1 : 0;
    if (s.records++ == 0) {
      s.firstfields = fields.size();
      s.firsttrailing = trailing;
      s.firstline = reader.firstline();
      s.named = !fields[0].empty() || reader.quotedfirst();
      s.hashfirst = !fields[0].empty() && fields[0][0] == '#' && (fields[0].size() == 1 || fields[0][1] == ' ') && !reader.quotedfirst();
      s.hashalone = s.hashfirst && fields[0].size() == 1 && fields.size() > 1;
      s.firstfields -= s.hashalone ? 1 : 0;
      p.firstunclosed = reader.hasunclosed();
      continue;
    }
    ++s.below;
    s.belowtrailing += trailing ? 1 : 0;
    if (reader.hasunclosed()) {
      ++s.unclosedstored[fields.size()];
      ++s.unclosedheld[fields.size() + (trailing ? 1 : 0)];
    }
    // Most records hold as many fields as the one before: the widths last counted are kept.
    for (std::size_t m = 0; m < 2; ++m) {
      const std::size_t k = fields.size() + (m == 1 && trailing ? 1 : 0);
      if (lastwidth[m] != k || !lastcount[m]) {
        lastwidth[m] = k;
        lastcount[m] = &(m == 0 ? s.stored : s.held)[k];
      }
      TextShape::Width& w = *lastcount[m];
      if (w.records++ < TextShape::keptlines) w.lines.push_back(reader.firstline());
    }
  }
  if (fitcut && singles % 64 != 0) fitcut->add(part, singles % 64);
}

// The parts' shapes in order, as one pass counts them.
class ShapeJoin {
public:
  void add(const ShapePart& p, std::size_t offset)
  {
    const TextShape& q = p.s;
    if (s.records > 0) {
      pending += p.lead;
      keeplines(pendinglines, p.leadlines, offset);
    }
    if (q.records == 0) return;
    if (s.records > 0) {
      s.blanks += pending;
      keeplines(s.blanklines, pendinglines, 0);
      ++s.below;
      s.belowtrailing += q.firsttrailing ? 1 : 0;
      // A "#" alone before the part's first record is a field of a record below.
      const std::size_t fields = q.firstfields + (q.hashalone ? 1 : 0);
      for (auto [counts, k] : {std::pair{&s.stored, fields}, std::pair{&s.held, fields + (q.firsttrailing ? 1 : 0)}}) {
        TextShape::Width& w = (*counts)[k];
        if (w.records++ < TextShape::keptlines) w.lines.push_back(q.firstline + offset);
      }
      if (p.firstunclosed) {
        ++s.unclosedstored[fields];
        ++s.unclosedheld[fields + (q.firsttrailing ? 1 : 0)];
      }
    } else {
      s.firstfields = q.firstfields;
      s.hashfirst = q.hashfirst;
      s.hashalone = q.hashalone;
      s.firsttrailing = q.firsttrailing;
      s.firstline = q.firstline + offset;
      s.named = q.named;
    }
    s.blanks += q.blanks;
    keeplines(s.blanklines, q.blanklines, offset);
    s.below += q.below;
    s.belowtrailing += q.belowtrailing;
    for (auto [to, from] : {std::pair{&s.stored, &q.stored}, std::pair{&s.held, &q.held}})
      for (const auto& [k, w] : *from) {
        TextShape::Width& t = (*to)[k];
        t.records += w.records;
        keeplines(t.lines, w.lines, offset);
      }
    if (s.spanning == 0 && q.spanning > 0) {
      s.spanfrom = q.spanfrom + offset;
      s.spanto = q.spanto + offset;
    }
    s.spanning += q.spanning;
    s.separatorspans += q.separatorspans;
    s.aloneopened += q.aloneopened;
    s.unclosed += q.unclosed;
    for (auto [to, from] : {std::pair{&s.unclosedstored, &q.unclosedstored}, std::pair{&s.unclosedheld, &q.unclosedheld}})
      for (const auto& [k, m] : *from) (*to)[k] += m;
    s.quotedwords += q.quotedwords;
    s.decimalcommas += q.decimalcommas;
    s.widest = std::max(s.widest, q.widest);
    for (const TextShape::Anchor& a : q.anchors) s.anchors.push_back({a.record + s.records, a.offset, a.lines + offset});
    s.records += q.records;
    pending = p.pending;
    pendinglines.clear();
    keeplines(pendinglines, p.pendinglines, offset);
  }
  TextShape s;

private:
  std::size_t pending = 0;
  std::vector<std::size_t> pendinglines;
};

TextShape scanwith(std::string_view text, TextSeparator sep, bool exact, int reading, std::size_t maxrecords,
                   const TextKeepgoing& keepgoing, FitCut* fitcut = nullptr)
{
  SharedProgress progress(keepgoing, text.size());
  std::vector<ShapePart> parts;
  std::vector<std::size_t> offsets;
  readparts(
      text, sep, exact, reading, maxrecords != npos, progress, parts, offsets,
      [sep, maxrecords, fitcut](RecordReader& reader, std::size_t until, std::size_t k, ShapePart& p, SharedProgress& shared) {
        scanpart(reader, until, maxrecords, sep, p, shared, fitcut, k);
      },
      fitcut);
  if (fitcut && fitcut->stopped()) return {};
  ShapeJoin join;
  for (std::size_t k = 0; k < parts.size(); ++k) join.add(parts[k], offsets[k]);
  TextShape s = std::move(join.s);
  s.reading = exact ? TextReading::ByRule : reading;
  s.scanned = text.size();
  s.lines = offsets.back();
  return s;
}

// The records of a text judged whole (`shape`, read as it was read) in runs of about as many
// records read side by side, each from an anchor: read(k, reader, first, count, lines, progress)
// reads run k, `count` records (npos: to the end) from record `first`, its reader's lines coming
// after `lines` of the text. One run where the shape holds no anchors of this text. `parts` gets
// a part for each run.
template <class Part, class Read>
void readruns(std::string_view text, TextSeparator sep, bool exact, const TextShape& shape, SharedProgress& progress,
              std::vector<Part>& parts, Read read)
{
  const std::vector<TextShape::Anchor>& a = shape.anchors;
  const std::size_t threads = static_cast<std::size_t>(workerthreads());
  const std::size_t runs =
      a.empty() || shape.scanned != text.size() || text.size() < 2 * partbytes || threads <= 1 ? 1 : std::min(a.size(), 8 * threads);
  parts.assign(runs, Part());
  if (runs == 1) {
    RecordReader reader(text, sep, exact, shape.reading);
    read(parts[0], reader, 0, npos, 0, progress);
    return;
  }
  parallelfor(
      static_cast<int>(runs),
      [&](int k) {
        const auto uk = static_cast<std::size_t>(k);
        const TextShape::Anchor& from = a[a.size() * uk / runs];
        const std::size_t to = uk + 1 < runs ? a[a.size() * (uk + 1) / runs].record : npos;
        RecordReader reader(text, sep, exact, shape.reading, from.offset);
        read(parts[uk], reader, from.record, to == npos ? npos : to - from.record, from.lines, progress);
      },
      4.0 * static_cast<double>(text.size()) / static_cast<double>(runs));
}

} // namespace

namespace {

// Whether a separator or a line break stands after a backslash somewhere in the text.
bool escapedseparator(std::string_view text, TextSeparator sep)
{
  const char s = sep == TextSeparator::Tab ? '\t' : sep == TextSeparator::Semicolon ? ';' : ',';
  for (std::size_t at = text.find('\\'); at != npos && at + 1 < text.size(); at = text.find('\\', at + 2))
    if (text[at + 1] == s || isbreak(text[at + 1])) return true;
  return false;
}

// scantext's choice between the readings, the rule's already read (`s`).
TextShape readingof(std::string_view text, TextSeparator sep, bool exact, std::size_t maxrecords, const TextKeepgoing& keepgoing,
                    TextShape s);

// The text's shape under `sep` as scantext(text, sep) reads it, or `cut` where no reading of it can
// fit (TextShape::fits) by more than `most` records of one field alone; the shape is then empty.
TextShape scanorcut(std::string_view text, TextSeparator sep, std::size_t most, const TextKeepgoing& keepgoing, bool& cut)
{
  cut = false;
  if (most == npos) return scantext(text, sep, false, npos, keepgoing);
  FitCut rule(most);
  TextShape s = scanwith(text, sep, false, TextReading::ByRule, npos, keepgoing, &rule);
  if (!rule.stopped()) return readingof(text, sep, false, npos, keepgoing, std::move(s));
  // Separators after backslashes may make another reading fit (readingof): read whole.
  if (escapedseparator(text, sep)) return scantext(text, sep, false, npos, keepgoing);
  // The other readings scantext may take instead, where the text holds quotes.
  if (text.find('"') != npos) {
    const bool escapes = sep != TextSeparator::Whitespace && text.find("\\\"") != npos;
    for (const int reading : {int{TextReading::ByLines}, int{TextReading::EscapesFirst}, TextReading::EscapesFirst | TextReading::ByLines}) {
      if ((reading & TextReading::EscapesFirst) != 0 && !escapes) continue;
      FitCut other(most);
      scanwith(text, sep, false, reading, npos, keepgoing, &other);
      if (!other.stopped()) return scantext(text, sep, false, npos, keepgoing);
    }
  }
  cut = true;
  return {};
}

// How many records a text holds at most: its line breaks and one.
std::size_t mostrecords(std::string_view text)
{
  const std::vector<std::size_t> starts = partstarts(text);
  std::vector<std::size_t> breaks(starts.size() - 1);
  parallelfor(
      static_cast<int>(breaks.size()),
      [&](int k) {
        const auto uk = static_cast<std::size_t>(k);
        const char* from = text.data() + starts[uk];
        const char* const to = text.data() + starts[uk + 1];
        std::size_t b = 0;
        for (const char c : {'\n', '\r'})
          for (const char* p = from; (p = static_cast<const char*>(std::memchr(p, c, static_cast<std::size_t>(to - p)))) != nullptr; ++p) ++b;
        breaks[uk] = b;
      },
      static_cast<double>(text.size()) / static_cast<double>(breaks.size()));
  std::size_t total = 1;
  for (const std::size_t b : breaks) total += b;
  return total;
}

} // namespace

TextShape scantext(std::string_view text, TextSeparator sep, bool exact, std::size_t maxrecords, const TextKeepgoing& keepgoing)
{
  return readingof(text, sep, exact, maxrecords, keepgoing, scanwith(text, sep, exact, TextReading::ByRule, maxrecords, keepgoing));
}

namespace {

TextShape readingof(std::string_view text, TextSeparator sep, bool exact, std::size_t maxrecords, const TextKeepgoing& keepgoing,
                    TextShape s)
{
  if (exact || s.records == 0) return s;
  // Separators and line breaks after a backslash: pandas' and Python's csv writers without
  // quotes, taken where the records read so are as even (a backslash before a separator is
  // seldom a text's own).
  if (sep != TextSeparator::Whitespace && (s.reading & TextReading::Backslashes) == 0 && escapedseparator(text, sep)) {
    TextShape b = scanwith(text, sep, exact, TextReading::Backslashes, maxrecords,
                           keepgoing ? TextKeepgoing([&keepgoing](double) { return keepgoing(1); }) : TextKeepgoing());
    if (b.uneven() <= s.uneven() && b.equal() >= s.equal()) return b;
  }
  if (text.find('"') == npos) return s;
  const TextKeepgoing going = keepgoing ? TextKeepgoing([&keepgoing](double) { return keepgoing(1); }) : TextKeepgoing();
  // A quote after a backslash may be text (write.table's escapes) or close a text: where the
  // escapes leave fewer records of another width or unread, they are the text's.
  if (sep != TextSeparator::Whitespace && s.uneven() + s.unclosed > 0 && text.find("\\\"") != npos) {
    TextShape e = scanwith(text, sep, exact, TextReading::EscapesFirst, maxrecords, going);
    if (e.uneven() + e.unclosed < s.uneven() + s.unclosed) s = std::move(e);
  }
  // Where quotes join lines or a quote alone in its field opens a text, the lines read one by one
  // with ditto marks are the other reading: taken where it gives
  // fewer records of another width, or as few where every text over lines lies between quotes
  // that look alone in their fields (",y,2\n" between two lines that begin with a ditto mark) and
  // no text in quotes stands on its line as a writer that quotes its texts writes them, named
  // either way (but for such a writer's file, where the reading line by line does not fit better).
  // Elsewhere a record reads alike both ways (one the rule cannot read is read line by line).
  if (s.spanning == 0 && s.aloneopened == 0) return s;
  TextShape l = scanwith(text, sep, exact, s.reading | TextReading::ByLines, maxrecords, going);
  if (l.uneven() < s.uneven() || (l.uneven() == s.uneven() && s.spanning > 0 && s.separatorspans == s.spanning && s.quotedwords == 0)) {
    l.otherrecords = s.records;
    l.otheruneven = s.uneven();
    return l;
  }
  if (s.spanning > 0 && s.quotedwords == 0) {
    s.otherrecords = l.records;
    s.otheruneven = l.uneven();
  }
  return s;
}

} // namespace

TextShape scantext(const TextLines& lines, TextSeparator sep, const TextKeepgoing& keepgoing)
{
  return scantext(lines.text(), sep, lines.ownlayout() && sep == TextSeparator::Tab, std::string_view::npos, keepgoing);
}

namespace {

std::string_view numberpart(std::string_view t)
{
  if (!t.empty() && (t[0] == '+' || t[0] == '-')) t.remove_prefix(1);
  if (!t.empty() && t.back() == '%') t.remove_suffix(1);
  return t;
}

// Digits, one comma, digits, perhaps an exponent: "1,5", "-0,25", "2,5E-3", "12,5%", with points
// between groups of three before the comma ("1.234,5").
bool decimalcomma(std::string_view t)
{
  t = numberpart(t);
  std::size_t i = 0;
  if (!digitsfrom(t, i)) return false;
  if (i <= 3) i = groupsfrom(t, i, '.');
  if (i >= t.size() || t[i] != ',') return false;
  std::size_t f = i + 1;
  if (!digitsfrom(t, f)) return false;
  if (f < t.size() && (t[f] == 'e' || t[f] == 'E')) {
    ++f;
    if (f < t.size() && (t[f] == '+' || t[f] == '-')) ++f;
    if (!digitsfrom(t, f)) return false;
  }
  return f == t.size();
}

// A decimal comma, or commas between thousands: "1,234", "12,345,678.5".
bool commanumber(std::string_view t)
{
  if (decimalcomma(t)) return true;
  t = numberpart(t);
  std::size_t i = 0;
  if (!digitsfrom(t, i) || i > 3) return false;
  const std::size_t k = groupsfrom(t, i, ',');
  if (k == i) return false;
  std::size_t f = k + 1;
  return k == t.size() || (t[k] == '.' && digitsfrom(t, f) && f == t.size());
}

// Whether the commas of the text stand inside numbers as their decimal commas or thousands
// separators, every one of the first line's and all but a few of the rest (a tenth): splitting
// there would cut numbers. Words are taken between blanks, TABs and semicolons, which a decimal
// comma's files separate with.
// The commas of the words of [from, to), which ends after a line break or at the text's end:
// false where one of the first line's stands outside a number (`first`: the part holds it).
bool countcommas(std::string_view text, std::size_t from, std::size_t to, bool first, std::size_t& numbers,
                 std::size_t& others, bool& filled)
{
  bool firstline = first;
  const std::size_t n = text.size();
  for (std::size_t i = from; i < to;) {
    const std::size_t b = i;
    while (i < n && text[i] != ' ' && text[i] != '\t' && text[i] != ';' && !isbreak(text[i])) ++i;
    const std::string_view word = text.substr(b, i - b);
    filled = filled || !word.empty();
    if (word.find(',') != npos) {
      if (commanumber(word)) ++numbers;
      else if (firstline) return false;
      else ++others;
    }
    if (i < n && isbreak(text[i]) && filled) firstline = false;
    ++i;
  }
  return true;
}

bool commasinnumbers(std::string_view text)
{
  // In parts side by side; the first line is the first part's where that holds a word.
  const std::vector<std::size_t> starts = partstarts(text);
  const std::size_t parts = starts.size() - 1;
  std::vector<std::size_t> numbers(parts), others(parts);
  std::vector<char> read(parts), filled(parts);
  const auto count = [&](int k) {
    const auto uk = static_cast<std::size_t>(k);
    bool f = false;
    read[uk] = countcommas(text, starts[uk], starts[uk + 1], uk == 0, numbers[uk], others[uk], f);
    filled[uk] = f;
  };
  // The first part first: a comma of the first line outside a number ends the question there.
  count(0);
  if (!read[0]) return false;
  parallelfor(
      static_cast<int>(parts) - 1, [&](int k) { count(k + 1); }, 3.0 * static_cast<double>(text.size()) / static_cast<double>(parts));
  std::size_t n = 0, o = 0;
  if (!filled[0] && parts > 1) {
    bool f = false;
    if (!countcommas(text, 0, text.size(), true, n, o, f)) return false;
  } else {
    for (std::size_t k = 0; k < parts; ++k) {
      if (!read[k]) return false;
      n += numbers[k];
      o += others[k];
    }
  }
  return n > 0 && o <= n / 10;
}

// A number as a cell holds it ("1,5" too) or a missing value as R and the sheet write it.
bool numberormissing(std::string_view field, bool& number)
{
  double v = 0;
  std::string normalized;
  number = false;
  const std::string_view t = rtrim(field);
  if (t.empty() || t == "?" || t == "NA") return true;
  // The sheet reads a lone A, T, C, G or U as a base; as a name it is no number.
  if (t.size() == 1 && !asciidigit(t[0])) return false;
  number = cellnumber(t, v, normalized);
  return number;
}

// Every field a number or a missing value, none empty, one a number at least: a line of data.
bool numbersalone(const std::vector<std::string_view>& fields)
{
  bool number = false, any = false;
  for (const std::string_view f : fields) {
    if (rtrim(f).empty() || !numberormissing(f, number)) return false;
    any = any || number;
  }
  return any;
}

// Every record below the first begins with its number (1, 2, ...): R's row names, as write.table
// writes them without quotes. Read in runs side by side, each from an anchor of `shape`.
bool rownumbered(std::string_view text, TextSeparator sep, const TextShape& shape, const TextKeepgoing& keepgoing)
{
  if (shape.below == 0) return false;
  std::atomic<bool> numbered{true};
  SharedProgress progress(keepgoing, text.size());
  std::vector<char> runs;
  readruns(text, sep, false, shape, progress, runs,
           [&numbered](char&, RecordReader& r, std::size_t first, std::size_t count, std::size_t, SharedProgress& shared) {
             std::vector<std::string_view> f;
             std::string u, expect;
             bool t = false;
             std::size_t told = r.offset();
             for (std::size_t read = 0, passes = 1; read < count && !r.atend() && numbered.load(std::memory_order_relaxed); ++passes) {
               if ((passes & 4095) == 0) {
                 if (!shared.advance(r.offset() - told)) return;
                 told = r.offset();
               }
               r.next(f, u, t);
               if (r.blank()) continue;
               const std::size_t record = first + read++;
               if (record == 0) continue;
               expect = std::to_string(record);
               if (f.empty() || f[0] != expect) numbered.store(false);
             }
           });
  return numbered.load() && !progress.stopped();
}

} // namespace

TextImportChoice guesschoice(std::string_view text, const TextKeepgoing& keepgoing, TextShape* chosen)
{
  if (isownlayout(text)) return {1, 1, TextSeparator::Tab};
  // A comment line ("# site: Upper lake") above a table is no line of names one short.
  const std::size_t start = text.find_first_not_of(" \t\r\n");
  const bool comment = start != npos && text[start] == '#';
  // The text under each separator, and whether its commas stand in numbers: passes of their own
  // over the whole text, side by side on the cores (a short text on this thread alone).
  constexpr TextSeparator separators[] = {TextSeparator::Tab, TextSeparator::Comma, TextSeparator::Semicolon};
  std::array<TextShape, 3> shapes;
  // A separator that cannot fit a large text is left after its first records of one field alone.
  const std::size_t most = text.size() >= 2 * partbytes ? std::max<std::size_t>(1, mostrecords(text) / 10) + 1 : npos;
  std::array<bool, 3> cut{};
  bool cutnumbers = false;
  const auto pass = [&](int k) {
    const auto uk = static_cast<std::size_t>(k);
    if (k == 3) cutnumbers = commasinnumbers(text);
    else shapes[uk] = scanorcut(text, separators[k], most, share(keepgoing, 0.3 * k, 0.3 * (k + 1)), cut[uk]);
  };
  // A text read in parts spreads each pass over the cores: passes side by side would only wait
  // for one another's parts (and make the loops look as if their threads did not help).
  if (most != npos)
    for (int k = 0; k < 4; ++k) pass(k);
  else
    parallelfor(4, pass, 4.0 * static_cast<double>(text.size()));
  TextImportChoice choice;
  TextShape shape = shapes[0];   // under the separator chosen
  bool found = false;
  auto fits = [comment](const TextShape& s) { return s.fits() && (s.equal() || !comment); };
  for (std::size_t k = 0; k < 3; ++k) {
    const TextSeparator sep = separators[k];
    TextShape& s = shapes[k];
    if (cut[k] || !fits(s)) continue;
    // Commas inside numbers split none, but after the row numbers of R's table without quotes,
    // under a line of names one short.
    if (sep == TextSeparator::Comma && cutnumbers && !(s.oneshort() && rownumbered(text, sep, s, keepgoing))) continue;
    // Fewer quotes left open win (where they tell of another separator), then fewer records otherwise, then a first line as wide as
    // the rest over one short, then more fields (a text of very few lines); semicolons between
    // decimal commas win over the commas.
    const bool better =
        !found || s.openquotes() < shape.openquotes() ||
        (s.openquotes() == shape.openquotes() &&
         (s.odd() < shape.odd() ||
          (s.odd() == shape.odd() &&
           ((s.equal() && !shape.equal()) || (s.equal() == shape.equal() && s.common() > shape.common()) ||
            (sep == TextSeparator::Semicolon && choice.separator == TextSeparator::Comma && s.decimalcommas > 0)))));
    if (better) {
      choice.separator = sep;
      shape = std::move(s);
      found = true;
    }
  }
  // Blanks where quotes left open under the separator found close under blanks: R's table.
  if (!found || shape.openquotes() > 0) {
    TextShape s = scantext(text, TextSeparator::Whitespace, false, npos, share(keepgoing, 0.9, 1));
    if (fits(s) && (!found || s.openquotes() < shape.openquotes())) {
      choice.separator = TextSeparator::Whitespace;
      shape = std::move(s);
    }
  }
  // Where nothing fits the text, its reading between TABs stands, read whole.
  if (!found && choice.separator == TextSeparator::Tab && cut[0]) shape = scantext(text, TextSeparator::Tab, false, npos, keepgoing);
  if (chosen) *chosen = shape;
  if (shape.records == 0) return choice;

  std::vector<std::string_view> fields;
  std::string unquoted;
  bool trailing = false, number = false;
  RecordReader reader(text, choice.separator, false, shape.reading);
  do reader.next(fields, unquoted, trailing);
  while (reader.blank());
  // A first line of numbers alone is a table without names.
  if (!shape.oneshort() && numbersalone(fields)) choice.firstrow = 3;
  // A first column named in the first line, or in a table without names, that holds numbers is
  // data, not row names.
  if (choice.firstrow == 3 || (shape.named && shape.equal())) {
    bool data = choice.firstrow == 3 ? numberormissing(fields[0], number) : !numberormissing(fields[0], number);
    std::size_t numbers = number && choice.firstrow == 3 ? 1 : 0;
    if (data) {
      // The records below the first, in runs side by side: every first field a number or missing.
      std::atomic<bool> alldata{true};
      SharedProgress progress(keepgoing, text.size());
      std::vector<std::size_t> counted;
      readruns(text, choice.separator, false, shape, progress, counted,
               [&alldata](std::size_t& found, RecordReader& r, std::size_t first, std::size_t count, std::size_t, SharedProgress& shared) {
                 std::vector<std::string_view> f;
                 std::string u;
                 bool t = false, isnumber = false;
                 std::size_t told = r.offset();
                 for (std::size_t read = 0, passes = 1; read < count && !r.atend() && alldata.load(std::memory_order_relaxed); ++passes) {
                   if ((passes & 4095) == 0) {
                     if (!shared.advance(r.offset() - told)) return;
                     told = r.offset();
                   }
                   r.next(f, u, t);
                   if (r.blank()) continue;
                   if (first + read++ == 0) continue;
                   if (!numberormissing(f[0], isnumber)) alldata.store(false);
                   found += isnumber ? 1 : 0;
                 }
               });
      data = alldata.load();
      for (const std::size_t k : counted) numbers += k;
    }
    if (data && numbers > 0) choice.firstcol = 4;
  }
  return choice;
}

namespace {

// A line of names after a comment mark ("# c1 c2"), as numpy writes it: the names without it.
void unhash(std::vector<std::string_view>& fields)
{
  if (fields.empty() || fields[0].empty() || fields[0][0] != '#') return;
  if (fields[0].size() == 1 && fields.size() > 1) {
    fields.erase(fields.begin());
    return;
  }
  std::string_view& f = fields[0];
  f.remove_prefix(1);
  while (!f.empty() && f[0] == ' ') f.remove_prefix(1);
}

// The sheet of the first `nlines` records, whose fields are at most `widest`, blank lines left out.
// `anchors`, where given, are the whole text's (TextShape::anchors): runs of blocks of rows are
// then filled side by side, each read from the anchor before its first record.
SheetGrid filltext(std::string_view text, const TextImportChoice& choice, bool exact, int reading, bool nocorner, bool hashnames,
                   std::size_t nlines, std::size_t widest, const TextKeepgoing& keepgoing = {}, const std::vector<TextShape::Anchor>* anchors = nullptr)
{
  const int c0 = choice.firstcol, r0 = choice.firstrow;
  // At least one data row, so that the sheet stays a sheet even for an empty file.
  const int rows = static_cast<int>(std::max(static_cast<long long>(nlines) + r0, 4LL));
  const int cols = static_cast<int>(std::max(30LL, c0 + static_cast<long long>(widest)));

  DataSheet empty;
  initializeGrid(empty);
  SheetGrid g = empty.grid();
  const int initrows = g.rowcount(), initcols = g.colcount();
  g.resize(rows, cols);

  constexpr int blockrows = SheetGrid::blockrows;
  // Columns the file leaves unnamed are named by their number; the program's own text export
  // leaves the names the sheet gives its columns.
  std::vector<std::string> colnames(static_cast<std::size_t>(cols));
  for (int c = 4; c < cols; ++c)
    colnames[static_cast<std::size_t>(c)] = exact && c < initcols ? std::string(g.cell(2, c)) : std::to_string(c - 3);
  const int blocks = (rows + blockrows - 1) / blockrows;
  SharedProgress progress(keepgoing, static_cast<std::size_t>(blocks));

  // Blocks `from` to `to` (excluded), the reader at the record of the first one's first row.
  auto fill = [&](int from, int to, RecordReader& reader) {
    std::vector<std::string> rownumbers(blockrows);
    std::vector<std::vector<std::string_view>> linefields(blockrows);
    std::vector<std::string> lineunquoted(blockrows);
    std::vector<int> linestart(blockrows);
    std::vector<bool> hasline(blockrows);
    std::vector<std::string_view> texts(blockrows);
    bool trailing = false;
    for (int blk = from; blk < to; ++blk) {
      const int top = blk * blockrows;
      if (((blk - from) & 63) == 63 && !progress.advance(64)) return;
      std::size_t blockwidest = 0;
      for (int i = 0; i < blockrows; ++i) {
        const int r = top + i;
        const auto ui = static_cast<std::size_t>(i);
        rownumbers[ui] = r >= 3 ? std::to_string(r - 2) : std::string();
        const long line = static_cast<long>(r) - r0;
        hasline[ui] = r < rows && line >= 0 && line < static_cast<long>(nlines);
        linestart[ui] = c0 + (nocorner && line == 0 ? 1 : 0);
        linefields[ui].clear();
        if (hasline[ui]) {
          // Blank lines are no rows.
          do reader.next(linefields[ui], lineunquoted[ui], trailing);
          while (reader.blank() && !reader.atend());
          if (line == 0 && hashnames) unhash(linefields[ui]);
        }
        blockwidest = std::max(blockwidest, linefields[ui].size() + static_cast<std::size_t>(linestart[ui] - c0));
      }
      for (int c = 0; c < cols; ++c) {
        // Below the attribute rows, a data column that no line of the block reaches stays as the
        // grid grew it, empty: most of the sheet of a ragged file.
        if (top >= 3 && c >= 4 && c - c0 >= static_cast<long long>(blockwidest) && (top >= initrows || c >= initcols)) continue;
        for (int i = 0; i < blockrows; ++i) {
          const int r = top + i;
          const auto ui = static_cast<std::size_t>(i);
          // The empty sheet's cell only where the import writes none of its own.
          std::string_view t;
          if (r >= 3) {
            if (c == 1) t = "Black";
            else if (c == 2) t = "Dot";
            else if (c == 3 || (c == 0 && r >= 102)) t = rownumbers[ui];
            else if (c < 4) t = g.cell(r, c);
          } else if (c >= 4 && r == 1) {
            t = "-";
          } else if (c >= 4 && r == 2) {
            t = colnames[static_cast<std::size_t>(c)];
          } else {
            t = g.cell(r, c);
          }
          const int k = c - linestart[ui];
          if (hasline[ui] && k >= 0 && k < static_cast<int>(linefields[ui].size())) t = linefields[ui][static_cast<std::size_t>(k)];
          else if (hasline[ui] && c == c0 && k < 0) t = {};   // the corner the line does not write
          if (r >= 3 && c == 3 && t.empty()) t = rownumbers[ui];   // a row without a name is named by its number
          texts[ui] = t;
        }
        // Each run writes the blocks of its own rows alone.
        g.setblock(c, blk, texts.data());
      }
    }
  };
  if (!anchors || anchors->empty() || nlines < 4 * static_cast<std::size_t>(blockrows) || text.size() < 2 * partbytes) {
    RecordReader reader(text, choice.separator, exact, reading);   // the records in the order of their rows
    fill(0, blocks, reader);
  } else {
    g.unshare();   // each run writes blocks of its own
    parallelranges(
        0, blocks,
        [&](int from, int to) {
          // The first record of the run's rows, read on from the anchor before it.
          const std::size_t first = static_cast<std::size_t>(std::max(0, from * blockrows - r0));
          const auto after = std::upper_bound(anchors->begin(), anchors->end(), first,
                                              [](std::size_t k, const TextShape::Anchor& a) { return k < a.record; });
          const TextShape::Anchor& at = *std::prev(after);
          RecordReader reader(text, choice.separator, exact, reading, at.offset);
          std::vector<std::string_view> fields;
          std::string unquoted;
          bool trailing = false;
          for (std::size_t k = at.record; k < first && !reader.atend(); ++k) {
            do reader.next(fields, unquoted, trailing);
            while (reader.blank() && !reader.atend());
          }
          fill(from, to, reader);
        },
        20.0 * blockrows * static_cast<double>(std::max<std::size_t>(widest, 1)));
  }
  if (progress.stopped()) return SheetGrid();
  g.setcell(0, 0, {});
  // Fields that land on the rows' colours and symbols are checked row by row; elsewhere the
  // import wrote good ones itself.
  if (c0 < 3) fixgrid(g);
  else fixcolumntypes(g);
  return g;
}

} // namespace

bool importtext(const TextLines& lines, const TextImportChoice& choice, SheetGrid& grid, QString& error, QString* notice,
                const TextKeepgoing& keepgoing, const TextShape* known)
{
  const TextShape shape = known ? *known : scantext(lines, choice.separator, share(keepgoing, 0, 0.25));
  if (keepgoing && !keepgoing(0.25)) return false;
  const long long wantrows = std::max(static_cast<long long>(shape.records) + choice.firstrow, 4LL);
  const long long wantcols = std::max(30LL, choice.firstcol + static_cast<long long>(shape.widest));
  if (!filesheetfits(wantrows, wantcols, static_cast<long long>(lines.bytes()), error)) return false;
  const bool exact = lines.ownlayout() && choice.separator == TextSeparator::Tab;
  // The sheet and the notes are passes of their own over the text, side by side where short.
  SheetGrid filled;
  QStringList notes;
  const auto pass = [&](int k) {
    if (k == 0)
      filled = filltext(lines.text(), choice, exact, shape.reading, shape.nocorner(choice), shape.hashnames(choice), shape.records,
                        shape.widest,
                        share(keepgoing, 0.25, 1), shape.scanned == lines.bytes() ? &shape.anchors : nullptr);
    else
      notes = importnotes(lines, choice, shape, share(keepgoing, 0.25, 1));
  };
  // A text read in parts spreads each pass over the cores itself.
  if (lines.bytes() >= 2 * partbytes)
    for (int k = 0; k < (notice ? 2 : 1); ++k) pass(k);
  else
    parallelfor(notice ? 2 : 1, pass, 4.0 * static_cast<double>(lines.bytes()));
  if (keepgoing && !keepgoing(1)) return false;
  grid = std::move(filled);
  if (notice) *notice = notes.join(QLatin1Char('\n'));
  return true;
}

namespace {

QString number(std::size_t n) { return QString::number(static_cast<qulonglong>(n)); }

QString fieldcount(std::size_t n) { return number(n) + (n == 1 ? QStringLiteral(" field") : QStringLiteral(" fields")); }

QString linelist(const std::vector<std::size_t>& lines, std::size_t total)
{
  QStringList shown;
  for (const std::size_t l : lines) shown << number(l);
  return listeditems(shown, total);
}

} // namespace

QStringList importnotes(const TextLines& lines, const TextImportChoice& choice, const TextShape& shape, const TextKeepgoing& keepgoing)
{
  QStringList notes;
  if (!lines.binary().isEmpty())
    notes << QStringLiteral("The file is no text but %1: its bytes are read as characters.").arg(lines.binary());
  else if (lines.nulbytes() > 0)
    notes << (lines.nulbytes() == 1 ? QStringLiteral("The file holds a NUL byte, which is left out.")
                                    : QStringLiteral("The file holds %1 NUL bytes, which are left out.").arg(lines.nulbytes()));
  const QString eightbit = eightbitnotice(lines.eightbitlines());
  if (!eightbit.isEmpty()) notes << eightbit;
  // Quotes that run over lines join lines into one row: rightly in a text of several lines, wrongly
  // where a quote is left open; either way the user must know. The program's own export quotes
  // only its cells' texts.
  const bool exact = lines.ownlayout() && choice.separator == TextSeparator::Tab;
  if (shape.spanning > 0 && !exact) {
    const QString read = QStringLiteral("The file's %1 lines are read as %2 rows: ").arg(shape.lines).arg(shape.records);
    notes << (shape.spanning == 1
                  ? read + QStringLiteral("one text in quotes runs from line %1 to line %2.").arg(shape.spanfrom).arg(shape.spanto)
                  : read + QStringLiteral("texts in quotes run over several lines in %1 rows, the first from line %2 to line %3.")
                               .arg(shape.spanning)
                               .arg(shape.spanfrom)
                               .arg(shape.spanto));
  }
  // Where the quotes read two ways, the reading taken is said and the other named.
  const QString otheruneven =
      shape.otheruneven == 0 ? QString()
                             : QStringLiteral(", %1 of them with another number of fields than the rest").arg(shape.otheruneven);
  if (shape.otherrecords > 0 && (shape.reading & TextReading::ByLines) != 0)
    notes << QStringLiteral("Each line is read as a row, a quote alone in its field as a ditto mark; read as texts in quotes "
                            "over lines, the file would give %1 rows%2.")
                 .arg(shape.otherrecords)
                 .arg(otheruneven);
  else if (shape.otherrecords > 0)
    notes << QStringLiteral("Read line by line, a quote alone in its field as a ditto mark, the file would give %1 rows%2.")
                 .arg(shape.otherrecords)
                 .arg(otheruneven);
  // Lines whose fields do not fit the rest: each lands as it is, and the user sees where.
  std::vector<std::pair<std::size_t, std::size_t>> odd = shape.oddlines();
  std::size_t oddtotal = shape.odd();
  if (shape.firstodd(choice)) {
    odd.insert(odd.begin(), {shape.firstline, shape.firstcount()});
    if (odd.size() > TextShape::keptlines) odd.pop_back();
    ++oddtotal;
  }
  if (oddtotal == 1) {
    notes << QStringLiteral("Line %1 holds %2 where the other lines hold %3; its fields stand in order from the first column.")
                 .arg(odd[0].first)
                 .arg(fieldcount(odd[0].second), number(shape.common()));
  } else if (oddtotal > 1) {
    QStringList shown;
    for (const auto& [l, k] : odd) shown << QStringLiteral("%1 (%2)").arg(l).arg(fieldcount(k));
    notes << QStringLiteral("Lines %1 hold another number of fields than the %2 of the other lines; their fields stand in "
                            "order from the first column.")
                 .arg(listeditems(shown, oddtotal), number(shape.common()));
  }
  if (shape.blanks == 1)
    notes << QStringLiteral("Blank line %1 between the rows is left out.").arg(shape.blanklines[0]);
  else if (shape.blanks > 1)
    notes << QStringLiteral("Blank lines %1 between the rows are left out.").arg(linelist(shape.blanklines, shape.blanks));

  // Numbers that look grouped in thousands: the sheet reads a point or a comma in a number as its
  // decimal mark, so "1,234" is 1.234 there. A file separated by commas writes decimal points, one
  // separated by semicolons decimal commas; between TABs and blanks either may stand.
  const int filemark = choice.separator == TextSeparator::Comma ? 0 : choice.separator == TextSeparator::Semicolon ? 1 : -1;
  const int c0 = choice.firstcol, r0 = choice.firstrow;
  const bool nocorner = shape.nocorner(choice), hashnames = shape.hashnames(choice);
  // The columns' numbers in runs of records side by side, joined in order.
  struct Run {
    GroupedNumbers numbers;
    std::vector<std::string> names;
  };
  SharedProgress progress(keepgoing, lines.bytes());
  std::vector<Run> runs;
  readruns(lines.text(), choice.separator, exact, shape, progress, runs,
           [filemark, c0, r0, nocorner, hashnames](Run& run, RecordReader& reader, std::size_t first, std::size_t count, std::size_t before,
                                        SharedProgress& shared) {
             run.numbers = GroupedNumbers(filemark);
             std::vector<std::string_view> fields;
             std::string unquoted;
             bool trailing = false;
             std::size_t told = reader.offset();
             for (std::size_t read = 0, passes = 1; read < count && !reader.atend(); ++passes) {
               if ((passes & 4095) == 0) {
                 if (!shared.advance(reader.offset() - told)) return;
                 told = reader.offset();
               }
               reader.next(fields, unquoted, trailing);
               if (reader.blank()) continue;
               const long sheetrow = static_cast<long>(first + read++) + r0;
               if (sheetrow == r0 && hashnames) unhash(fields);
               const std::size_t shift = nocorner && sheetrow == r0 ? 1 : 0;
               for (std::size_t k = 0; k < fields.size(); ++k) {
                 const long c = static_cast<long>(c0 + k + shift);
                 if (c < 4) continue;
                 const auto col = static_cast<std::size_t>(c - 4);
                 if (sheetrow == 2) {
                   if (run.names.size() <= col) run.names.resize(col + 1);
                   run.names[col] = fields[k];
                 } else if (sheetrow >= 3) {
                   run.numbers.add(col, fields[k], reader.firstline() + before);
                 }
               }
             }
           });
  GroupedNumbers numbers = std::move(runs[0].numbers);
  for (std::size_t k = 1; k < runs.size(); ++k) numbers.append(runs[k].numbers);
  const std::vector<std::string>& names = runs[0].names;
  notes << numbers.notes([&names](std::size_t col) {
    const std::string& name = col < names.size() ? names[col] : std::string();
    return name.empty() ? QStringLiteral("column %1").arg(col + 1)
                        : QStringLiteral("column \"%1\"").arg(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
  });
  return notes;
}

SheetGrid importpreview(const TextLines& lines, const TextImportChoice& choice, const TextShape& shape, std::size_t records)
{
  const bool exact = lines.ownlayout() && choice.separator == TextSeparator::Tab;
  const TextShape head = scanwith(lines.text(), choice.separator, exact, shape.reading, records, {});
  // The sheet's first 30 columns: a line of millions of fields makes no sheet of their width.
  return filltext(lines.text(), choice, exact, shape.reading, shape.nocorner(choice), shape.hashnames(choice), head.records, 26);
}

void committextimport(Workbook& wb, const QString& fname, SheetGrid grid)
{
  // One change that undo steps back over, all or nothing.
  const QFileInfo info(fname);
  wb.undostore.doundo = true;
  wb.undostore.commit(std::move(grid), false, SheetFile{info.fileName(), fname, false});
  emit wb.sheet.gridInitialized();
  wb.opendir = info.absolutePath();
  wb.sheet.dirtyflag = false;
}
