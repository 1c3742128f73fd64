#include "fileformats/textimport.h"

#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>

#include "fileformats/datafile.h"
#include "fileformats/qarnfile.h"
#include "numerics/numbers.h"
#include "workbench/datasheet.h"
#include "workbench/gridtext.h"
#include "workbench/sheetattributes.h"
#include "workbench/sheetreset.h"
#include "workbench/workbook.h"

namespace {

constexpr std::size_t npos = std::string_view::npos;

bool isbreak(char c) { return c == '\r' || c == '\n'; }

// Whether a pass over a text goes on, asked every few thousand records.
bool goon(const TextKeepgoing& keepgoing, std::size_t count, std::size_t offset, std::size_t size)
{
  return !keepgoing || (count & 4095) != 0 || keepgoing(size > 0 ? static_cast<double>(offset) / static_cast<double>(size) : 1.0);
}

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
  } else {
    const bool marked = raw.startsWith("\xEF\xBB\xBF");
    data = datafiletext(marked ? raw.mid(3) : raw, &eightbit, marked);
  }
  own = isownlayout(text());
  nottext = binarycontent(raw);
}

namespace {

std::string_view rtrim(std::string_view s)
{
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool isblank(char c) { return c == ' ' || c == '\t'; }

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

char RecordReader::separator() const
{
  return sep == TextSeparator::Tab ? '\t' : sep == TextSeparator::Semicolon ? ';' : ',';
}

// Blanks that may stand between a field and its separator, or fill a blank line: blanks, and TABs
// where they separate nothing.
bool RecordReader::edgeblank(char c) const { return !exact && (c == ' ' || (c == '\t' && sep != TextSeparator::Tab)); }

// Whether a field's own blanks at its end are cut, and a line of blanks is blank: between commas,
// semicolons and blanks. Between TABs the cells are taken as the clipboard takes them, blanks
// and all, as spreadsheets and R read TAB-separated text.
bool RecordReader::cutsblanks() const { return !exact && sep != TextSeparator::Tab; }

// Where a field whose text ends before `p` ends: at its separator, a line break or the end of the
// text, trailing blanks aside; npos when other text follows.
std::size_t RecordReader::fieldend(std::size_t p) const
{
  const std::size_t n = text.size();
  if (sep == TextSeparator::Whitespace) return p >= n || isblank(text[p]) || isbreak(text[p]) ? p : npos;
  while (p < n && edgeblank(text[p])) ++p;
  return p >= n || isbreak(text[p]) || text[p] == separator() ? p : npos;
}

// Quotes in a run pair up, so the quote sought is the last of the first run of odd length (with
// `escapes`, a quote after a backslash is text). A search stops at the first such run, and the
// opening quote of a field that searches starts one, so the searches of the whole text cover a
// character at most twice (once with escapes, once without) however many quotes are left open.
std::size_t RecordReader::unpairedquote(std::size_t from, bool escapes) const
{
  const std::size_t n = text.size();
  for (std::size_t p = from;;) {
    const std::size_t q = text.find('"', p);
    if (q == npos) return npos;
    if (escapes && q > 0 && text[q - 1] == '\\') {
      p = q + 1;
      continue;
    }
    std::size_t e = q + 1;
    while (e < n && text[e] == '"') ++e;
    if ((e - q) % 2 == 1) return e - 1;
    p = e;
  }
}

// Whether the field in double quotes that opens at `open` closes, reading doubled quotes (and,
// with `escapes`, quotes after a backslash) as text: its text between the quotes in `field`, its
// closing quote in `close`, and in `end` where it stops (its separator, a line break or the end of
// the text).
bool RecordReader::closes(std::size_t open, bool escapes, std::size_t& end, std::size_t& close, std::string_view& field) const
{
  const std::size_t n = text.size();
  std::size_t run = open + 1;
  while (run < n && text[run] == '"') ++run;
  // An even run ("", """") closes itself; after an odd one the quotes that follow decide.
  close = (run - open) % 2 == 0 ? run - 1 : unpairedquote(run, escapes);
  if (close == npos) return false;
  end = fieldend(close + 1);
  if (end == npos) return false;
  field = text.substr(open + 1, close - open - 1);
  return true;
}

// The clipboard's reading: the first quote that is not doubled closes the field, where a TAB, a
// line break or the end follows it.
bool RecordReader::closesexactly(std::size_t open, std::size_t& end, std::string_view& field) const
{
  const std::size_t n = text.size();
  for (std::size_t p = open + 1;;) {
    const std::size_t q = text.find('"', p);
    if (q == npos) return false;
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

// The field in double quotes that opens at `open`; `escaped` when it closes only with write.table's
// escapes. R writes them between blanks, so there they are tried first; spreadsheets double their
// quotes and keep a backslash as text ("C:\\"), so between TABs and commas escapes come second.
// False for a quote that nothing closes, so that the field reads as written, and where a ditto mark
// is the better reading (takes).
bool RecordReader::quoted(std::size_t from, std::size_t open, std::size_t prior, std::size_t& end, std::string_view& field,
                          bool& escaped)
{
  const std::size_t n = text.size();
  escaped = false;
  if (open + 1 >= n) return false;
  if (exact) return closesexactly(open, end, field);
  thisrecord();
  const bool first = sep == TextSeparator::Whitespace;
  std::size_t close = 0;
  for (const bool escapes : {first, !first}) {
    if (open == forcedopen && forcedescapes >= 0 && escapes != (forcedescapes == 1)) continue;
    if (!closes(open, escapes, end, close, field)) continue;
    // A backslash before a quote reads two ways.
    if (text[close - 1] == '\\' || field.find("\\\"") != npos) doubtful = true;
    // Where the other reading of a backslash closes the field elsewhere, the one that gives the
    // record the fields of the others wins (R escapes its quotes between TABs and commas too).
    std::size_t otherend = 0, otherclose = 0;
    std::string_view otherfield;
    if (escapes == first && depth < maxdepth && expected && evaluations < maxevaluations && *spent < budget &&
        open != forcedopen && closes(open, !escapes, otherend, otherclose, otherfield) && otherclose != close) {
      ++evaluations;
      lookahead();
      bool trailing = false;
      const std::size_t before = base + prior;
      const std::size_t thiscount = before + fieldsfrom(from, before, open, true, escapes ? 1 : 0, trailing);
      const std::size_t thisdistance = distance(thiscount, trailing);
      const std::size_t othercount = before + fieldsfrom(from, before, open, true, escapes ? 0 : 1, trailing);
      const std::size_t otherdistance = distance(othercount, trailing);
      // Both fit where the other runs on over lines: the line it closes on decides, as written.
      bool other = otherdistance < thisdistance;
      if (!other && otherdistance == thisdistance && otherclose > close &&
          text.find_first_of("\r\n", close) < otherclose) {
        std::size_t linestart = otherclose;
        while (linestart > close && !isbreak(text[linestart - 1])) --linestart;
        other = distance(fieldsfrom(linestart, 0, npos, false, -1, trailing, text.find_first_of("\r\n", otherclose)), trailing) > 0;
      }
      if (other) {
        end = otherend;
        close = otherclose;
        field = otherfield;
        if (!takes(from, open, close, prior, field, !escapes)) return false;
        escaped = !escapes && field.find("\\\"") != npos;
        return true;
      }
    }
    if (!takes(from, open, close, prior, field, escapes)) return false;
    escaped = escapes && field.find("\\\"") != npos;
    return true;
  }
  // A quote that nothing closes: the record is no sure measure of the others.
  doubtful = true;
  unclosed = true;
  return false;
}

// The state of the record being read that only its quotes touch, begun anew at its first quote.
void RecordReader::thisrecord()
{
  if (markedrecord == recordfirst) return;
  markedrecord = recordfirst;
  evaluations = 0;
  if (depth == 0) ownspent = 0;
  doubtful = false;
  unclosed = false;
}

// The records after the first that hold no quote that may be a ditto mark, the first few read
// plainly, say how many fields the records hold.
void RecordReader::lookahead()
{
  if (lookedahead) return;
  lookedahead = true;
  RecordReader r(text, sep);
  r.depth = maxdepth;
  r.pos = firstend;
  std::map<std::size_t, std::size_t> counts;
  std::vector<std::string_view> f;
  std::string u;
  bool trailing = false;
  for (int k = 0; k < 256 && !r.atend(); ++k) {
    r.next(f, u, trailing);
    if (r.blank() || r.isdoubtful()) continue;
    ++counts[f.size() + (trailing ? 1 : 0)];
  }
  // The most records, and on a tie the number the first record allows.
  auto allowed = [this](std::size_t k) {
    return k == expectfields || k == expectfields + (expecttrailing ? 1 : 0) || k == expectfields + 1;
  };
  for (const auto& [k, seen] : counts)
    if (seen > aheadcount || (seen == aheadcount && allowed(k) && !allowed(aheadfields))) {
      aheadcount = seen;
      aheadfields = k;
    }
}

// The number of fields of the record read from `at` (up to `limit`; `before` fields before it),
// the field at `forced` read as quoted or not (`take`) and with the backslash's reading given
// (`escapes`: 1 or 0, -1 either in their order); quotes elsewhere that may be ditto marks judged
// as this reader judges them, but a level deeper.
std::size_t RecordReader::fieldsfrom(std::size_t at, std::size_t before, std::size_t forced, bool take, int escapes,
                                     bool& trailing, std::size_t limit) const
{
  RecordReader r(text.substr(0, limit), sep);
  r.depth = depth + 1;
  r.base = before;
  r.expected = expected;
  r.expectfields = expectfields;
  r.expecttrailing = expecttrailing;
  r.aheadfields = aheadfields;
  r.aheadcount = aheadcount;
  r.lookedahead = true;
  r.pos = at;
  r.forcedopen = forced;
  r.forcedtake = take;
  r.forcedescapes = escapes;
  r.written = written || (forced != npos && !take);
  r.spent = spent;
  std::vector<std::string_view> f;
  std::string u;
  r.next(f, u, trailing);
  *spent += r.pos - at;
  return f.size();
}

// A quote that stands alone in its field is a ditto mark ("as above"); a quote next to a separator
// or a line break may also open or close a text that starts or ends with one ("see also,",
// "\nafter a break", R's " "). A field whose two quotes both look so, or one of them and its text
// runs over lines, is read whichever way gives the record the number of fields the records hold
// (distance): quoted where only that fits, written where only that does, the nearer where neither
// does (quoted on a tie); where both fit, quoted on one line, and over lines only where the line of
// the closing quote, read as written, does not fit. The first record, with nothing to hold it
// against, takes a text over lines only where neither quote looks alone in its field; the records
// an evaluation reads judge a level deeper, and the deepest take all but two lone quotes.
bool RecordReader::takes(std::size_t from, std::size_t open, std::size_t close, std::size_t prior, std::string_view field,
                         bool escapes)
{
  const std::size_t n = text.size();
  const char s = separator();
  // Each quote next to a separator (`...sep`) or a line break.
  bool opensep = false, closesep = false, openbreak = false, closebreak = false;
  if (sep == TextSeparator::Whitespace) {
    opensep = open + 1 < n && isblank(text[open + 1]);
    closesep = close > open + 1 && isblank(text[close - 1]);
  } else {
    const std::size_t after = fieldend(open + 1);
    opensep = after != npos && after < n && text[after] == s;
    std::size_t b = close;
    while (b > open + 1 && edgeblank(text[b - 1])) --b;
    closesep = b > open + 1 && text[b - 1] == s;
    closebreak = b > open + 1 && isbreak(text[b - 1]);
  }
  openbreak = open + 1 < n && isbreak(text[open + 1]);
  if (sep == TextSeparator::Whitespace) closebreak = close > open + 1 && isbreak(text[close - 1]);
  const bool openlone = opensep || openbreak, closelone = closesep || closebreak;
  const bool spans = field.find_first_of("\r\n") != npos;
  if (!(openlone && closelone) && !((openlone || closelone) && spans)) return true;
  doubtful = true;
  if (open == forcedopen) return forcedtake;
  // The line as written: its quotes that may be ditto marks join no lines either.
  if (written && spans) return false;
  if (depth >= maxdepth) return !(openlone && closelone);
  if (!expected || evaluations >= maxevaluations || *spent >= budget)
    return !spans || !(opensep || closesep || (openlone && closelone));
  ++evaluations;
  lookahead();
  // The record read from this field on, the field quoted (as closed here) and written.
  bool trailing = false;
  const std::size_t before = base + prior;
  const std::size_t quotedcount = before + fieldsfrom(from, before, open, true, escapes ? 1 : 0, trailing);
  const std::size_t quoteddistance = distance(quotedcount, trailing);
  const std::size_t writtencount = before + fieldsfrom(from, before, open, false, -1, trailing);
  const std::size_t writtendistance = distance(writtencount, trailing);
  // Where one fits, it wins; where neither does (a line a hand has changed), the nearer, and on a
  // tie the quoted text, which leaves one record odd where the lines as written leave two.
  if (quoteddistance == 0 || writtendistance == 0) {
    if (quoteddistance > 0 || writtendistance > 0) return quoteddistance == 0;
  } else {
    return quoteddistance <= writtendistance;
  }
  // Both fit: on one line the quoted reading, as R and spreadsheets read it; over lines the line
  // of the closing quote decides, read as written from its start.
  if (!spans) return true;
  std::size_t linestart = close;
  while (linestart > open && !isbreak(text[linestart - 1])) --linestart;
  const std::size_t lastcount = fieldsfrom(linestart, 0, npos, false, -1, trailing, text.find_first_of("\r\n", close));
  return distance(lastcount, trailing) > 0;
}

// How many fields a record of `count` fields (and a separator after them) holds more or fewer
// than most of the records read ahead, or where none was, than the first record (or one more, as
// R's rows hold under its names); 0 where it fits.
std::size_t RecordReader::distance(std::size_t count, bool trailing) const
{
  std::size_t best = npos;
  const bool ahead = aheadcount > 0;
  for (const std::size_t want : {ahead ? 0 : expectfields, ahead ? 0 : expectfields + (expecttrailing ? 1 : 0),
                                 ahead ? 0 : expectfields + 1, ahead ? aheadfields : 0}) {
    if (want == 0) continue;
    for (const std::size_t c : {count, count + (trailing ? 1 : 0)}) best = std::min(best, c > want ? c - want : want - c);
  }
  return best;
}

void RecordReader::next(std::vector<std::string_view>& fields, std::string& unquoted, bool& trailing)
{
  fields.clear();
  unquoted.clear();
  rewritten.clear();
  trailing = false;
  recordfirst = line;
  const std::size_t n = text.size();
  std::size_t i = pos, end = 0;
  std::string_view field;
  bool escaped = false;
  // Rewritten texts get their views once the record is read: `unquoted` may move as it grows.
  auto takequoted = [&] {
    const std::size_t breaks = field.find_first_of("\r\n");
    if (breaks != npos)
      for (std::size_t k = breaks; k < field.size(); ++k)
        if (field[k] == '\n' || (field[k] == '\r' && (k + 1 == field.size() || field[k + 1] != '\n'))) ++line;
    if (escaped || field.find_first_of("\"\r") != npos) {
      const std::size_t from = unquoted.size();
      unquote(field, escaped, unquoted);
      rewritten.push_back({fields.size(), from, unquoted.size() - from});
    }
    fields.push_back(field);
  };
  std::size_t b = i;
  while (b < n && cutsblanks() && edgeblank(text[b])) ++b;
  wasblank = b >= n || isbreak(text[b]);
  if (wasblank) {
    i = b;
  } else if (sep == TextSeparator::Whitespace) {
    for (;;) {
      while (i < n && isblank(text[i])) ++i;
      if (i >= n || isbreak(text[i])) break;
      if (text[i] == '"' && quoted(i, i, fields.size(), end, field, escaped)) {
        takequoted();
        i = end;
        continue;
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
      if (open < n && text[open] == '"' && quoted(i, open, fields.size(), end, field, escaped)) {
        takequoted();
      } else {
        end = i;
        while (end < n && text[end] != s && !isbreak(text[end])) ++end;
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
  if (i < n && text[i] == '\r' && i + 1 < n && text[i + 1] == '\n') ++i;
  pos = i < n ? i + 1 : n;
  ++line;
  for (const Rewritten& r : rewritten) fields[r.field] = std::string_view(unquoted.data() + r.from, r.size);
  if (!wasblank && depth == 0 && !expected) {
    expected = true;
    expectfields = fields.size();
    expecttrailing = trailing;
    firstend = pos;
  }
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
    if (k == 0) {
      if (count < 3) return false;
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

bool TextShape::firstodd(const TextImportChoice& choice) const { return below > 0 && !equal() && !nocorner(choice); }

namespace {
bool decimalcomma(std::string_view t);
}

TextShape scantext(std::string_view text, TextSeparator sep, bool exact, std::size_t maxrecords, const TextKeepgoing& keepgoing)
{
  TextShape s;
  std::vector<std::string_view> fields;
  std::string unquoted;
  bool trailing = false;
  std::size_t pending = 0;   // blank lines since the last record
  std::vector<std::size_t> pendinglines;
  RecordReader reader(text, sep, exact);
  for (std::size_t passes = 1; s.records < maxrecords && !reader.atend() && goon(keepgoing, passes, reader.offset(), text.size()); ++passes) {
    reader.next(fields, unquoted, trailing);
    if (reader.blank()) {
      // Blank lines before the first record and after the last are no gap between rows.
      if (s.records > 0 && pending++ < TextShape::keptlines) pendinglines.push_back(reader.firstline());
      continue;
    }
    if (pending > 0) {
      for (const std::size_t l : pendinglines)
        if (s.blanklines.size() < TextShape::keptlines) s.blanklines.push_back(l);
      s.blanks += pending;
      pending = 0;
      pendinglines.clear();
    }
    if (reader.lastline() > reader.firstline() && s.spanning++ == 0) {
      s.spanfrom = reader.firstline();
      s.spanto = reader.lastline();
    }
    s.widest = std::max(s.widest, fields.size());
    s.unclosed += reader.hasunclosed() ? 1 : 0;
    if (sep == TextSeparator::Semicolon)
      for (const std::string_view f : fields) s.decimalcommas += f.find(',') != npos && decimalcomma(f) ? 1 : 0;
    if (s.records++ == 0) {
      s.firstfields = fields.size();
      s.firsttrailing = trailing;
      s.firstline = reader.firstline();
      s.named = !fields[0].empty();
      continue;
    }
    ++s.below;
    s.belowtrailing += trailing ? 1 : 0;
    for (auto [counts, k] : {std::pair{&s.stored, fields.size()}, std::pair{&s.held, fields.size() + (trailing ? 1 : 0)}}) {
      TextShape::Width& w = (*counts)[k];
      if (w.records++ < TextShape::keptlines) w.lines.push_back(reader.firstline());
    }
  }
  s.lines = reader.lastline();
  return s;
}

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
bool commasinnumbers(std::string_view text)
{
  std::size_t numbers = 0, others = 0;
  bool firstline = true, filled = false;
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n;) {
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
  return numbers > 0 && others <= numbers / 10;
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

} // namespace

TextImportChoice guesschoice(std::string_view text, const TextKeepgoing& keepgoing)
{
  if (isownlayout(text)) return {1, 1, TextSeparator::Tab};
  // A comment line ("# site: Upper lake") above a table is no line of names one short.
  const std::size_t start = text.find_first_not_of(" \t\r\n");
  const bool comment = start != npos && text[start] == '#';
  const bool cutnumbers = commasinnumbers(text);
  TextImportChoice choice;
  const TextShape tab = scantext(text, TextSeparator::Tab, false, npos, share(keepgoing, 0, 0.3));
  TextShape shape = tab;   // under the separator chosen
  bool found = false;
  auto fits = [comment](const TextShape& s) { return s.fits() && (s.equal() || !comment); };
  for (const TextSeparator sep : {TextSeparator::Tab, TextSeparator::Comma, TextSeparator::Semicolon}) {
    if (sep == TextSeparator::Comma && cutnumbers) continue;
    TextShape s = sep == TextSeparator::Tab ? tab
                  : scantext(text, sep, false, npos, share(keepgoing, sep == TextSeparator::Comma ? 0.3 : 0.6, sep == TextSeparator::Comma ? 0.6 : 0.9));
    if (!fits(s)) continue;
    // Fewer quotes left unclosed win, then fewer records otherwise, then more fields (a text of
    // very few lines); semicolons between decimal commas win over the commas.
    const bool better =
        !found || s.unclosed < shape.unclosed ||
        (s.unclosed == shape.unclosed &&
         (s.odd() < shape.odd() ||
          (s.odd() == shape.odd() && (s.common() > shape.common() || (sep == TextSeparator::Semicolon &&
                                                                      choice.separator == TextSeparator::Comma &&
                                                                      s.decimalcommas > 0)))));
    if (better) {
      choice.separator = sep;
      shape = std::move(s);
      found = true;
    }
  }
  // Blanks where quotes left open under the separator found close under blanks: R's table.
  if (!found || shape.unclosed > 0) {
    TextShape s = scantext(text, TextSeparator::Whitespace, false, npos, share(keepgoing, 0.9, 1));
    if (fits(s) && (!found || s.unclosed < shape.unclosed)) {
      choice.separator = TextSeparator::Whitespace;
      shape = std::move(s);
    }
  }
  if (shape.records == 0) return choice;

  std::vector<std::string_view> fields;
  std::string unquoted;
  bool trailing = false, number = false;
  RecordReader reader(text, choice.separator);
  do reader.next(fields, unquoted, trailing);
  while (reader.blank());
  // A first line of numbers alone is a table without names.
  if (!shape.oneshort() && numbersalone(fields)) choice.firstrow = 3;
  // A first column named in the first line, or in a table without names, that holds numbers is
  // data, not row names.
  if (choice.firstrow == 3 || (shape.named && shape.equal())) {
    bool data = choice.firstrow == 3 ? numberormissing(fields[0], number) : !numberormissing(fields[0], number);
    std::size_t numbers = number && choice.firstrow == 3 ? 1 : 0;
    for (std::size_t passes = 1; data && !reader.atend() && goon(keepgoing, passes, reader.offset(), text.size()); ++passes) {
      reader.next(fields, unquoted, trailing);
      if (reader.blank()) continue;
      data = numberormissing(fields[0], number);
      numbers += number ? 1 : 0;
    }
    if (data && numbers > 0) choice.firstcol = 4;
  }
  return choice;
}

namespace {

// The sheet of the first `nlines` records, whose fields are at most `widest`, blank lines left out.
SheetGrid filltext(std::string_view text, const TextImportChoice& choice, bool exact, bool nocorner, std::size_t nlines,
                   std::size_t widest, const TextKeepgoing& keepgoing = {})
{
  const int c0 = choice.firstcol, r0 = choice.firstrow;
  // At least one data row, so that the sheet stays a sheet even for an empty file.
  const int rows = static_cast<int>(std::max(static_cast<long long>(nlines) + r0, 4LL));
  const int cols = static_cast<int>(std::max(30LL, c0 + static_cast<long long>(widest)));
  bool trailing = false;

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
  std::vector<std::string> rownumbers(blockrows);
  std::vector<std::vector<std::string_view>> linefields(blockrows);
  std::vector<std::string> lineunquoted(blockrows);
  std::vector<int> linestart(blockrows);
  std::vector<bool> hasline(blockrows);
  std::vector<std::string_view> texts(blockrows);
  RecordReader reader(text, choice.separator, exact);   // the records in the order of their rows

  for (int blk = 0; blk * blockrows < rows; ++blk) {
    const int top = blk * blockrows;
    if (keepgoing && (blk & 63) == 0 && !keepgoing(static_cast<double>(top) / rows)) return SheetGrid();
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
        std::string_view t = g.cell(r, c);
        if (r >= 3) {
          if (c == 1) t = "Black";
          else if (c == 2) t = "Dot";
          else if (c == 3 || (c == 0 && r >= 102)) t = rownumbers[ui];
          else if (c >= 4) t = {};
        } else if (c >= 4) {
          if (r == 1) t = "-";
          else if (r == 2) t = colnames[static_cast<std::size_t>(c)];
        }
        const int k = c - linestart[ui];
        if (hasline[ui] && k >= 0 && k < static_cast<int>(linefields[ui].size())) t = linefields[ui][static_cast<std::size_t>(k)];
        else if (hasline[ui] && c == c0 && k < 0) t = {};   // the corner the line does not write
        texts[ui] = t;
      }
      g.setblock(c, blk, texts.data());
    }
  }
  g.setcell(0, 0, {});
  fixgrid(g);
  return g;
}

} // namespace

bool importtext(const TextLines& lines, const TextImportChoice& choice, SheetGrid& grid, QString& error, QString* notice,
                const TextKeepgoing& keepgoing)
{
  const TextShape shape = scantext(lines, choice.separator, share(keepgoing, 0, 0.25));
  if (keepgoing && !keepgoing(0.25)) return false;
  const long long wantrows = std::max(static_cast<long long>(shape.records) + choice.firstrow, 4LL);
  const long long wantcols = std::max(30LL, choice.firstcol + static_cast<long long>(shape.widest));
  if (!filesheetfits(wantrows, wantcols, static_cast<long long>(lines.bytes()), error)) return false;
  const bool exact = lines.ownlayout() && choice.separator == TextSeparator::Tab;
  SheetGrid filled = filltext(lines.text(), choice, exact, shape.nocorner(choice), shape.records, shape.widest, share(keepgoing, 0.25, 0.75));
  if (keepgoing && !keepgoing(0.75)) return false;
  QStringList notes;
  if (notice) notes = importnotes(lines, choice, shape, share(keepgoing, 0.75, 1));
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
  const bool nocorner = shape.nocorner(choice);
  GroupedNumbers numbers(filemark);
  std::vector<std::string> names;
  std::vector<std::string_view> fields;
  std::string unquoted;
  bool trailing = false;
  RecordReader reader(lines.text(), choice.separator, exact);
  for (std::size_t record = 0, passes = 1; !reader.atend() && goon(keepgoing, passes, reader.offset(), lines.bytes()); ++passes) {
    reader.next(fields, unquoted, trailing);
    if (reader.blank()) continue;
    const long sheetrow = static_cast<long>(record++) + r0;
    const std::size_t shift = nocorner && sheetrow == r0 ? 1 : 0;
    for (std::size_t k = 0; k < fields.size(); ++k) {
      const long c = static_cast<long>(c0 + k + shift);
      if (c < 4) continue;
      const auto col = static_cast<std::size_t>(c - 4);
      if (sheetrow == 2) {
        if (names.size() <= col) names.resize(col + 1);
        names[col] = fields[k];
      } else if (sheetrow >= 3) {
        numbers.add(col, fields[k], reader.firstline());
      }
    }
  }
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
  const TextShape head = scantext(lines.text(), choice.separator, exact, records);
  // The sheet's first 30 columns: a line of millions of fields makes no sheet of their width.
  return filltext(lines.text(), choice, exact, shape.nocorner(choice), head.records, 26);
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
