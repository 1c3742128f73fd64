/*
 * Turns three text files that share a base name into a sheet of levels, with sections as rows and
 * taxa as columns, and back again. Reading takes taxon numbers from the dictionary's line order,
 * each section's signed events from the data file and its distinct levels from the depth file,
 * then joins events and levels by counting. Writing sorts each row by level and produces the same
 * two lists, a negative taxon number meaning the level of the event before it. Both directions
 * rely on the same line layouts, so a change to one needs the matching change in the other.
 */
#include "fileformats/rascfile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "fileformats/exchange.h"
#include "numerics/numbers.h"
#include "numerics/sorting.h"
#include "workbench/dialogs.h"
#include "workbench/selectionreaders.h"
#include "workbench/sheetreset.h"
#include "workbench/workbook.h"

namespace {

constexpr int maxtaxa = 999;   // a taxon number and its sign fill a 4-character field

// Control characters such as a leftover carriage return go too. The cast keeps UTF-8 bytes above
// 127, which could be negative as plain char, from counting as blanks.
std::string_view trimright(std::string_view s)
{
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}

std::string_view trim(std::string_view s)
{
  s = trimright(s);
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  return s;
}

// Names carry "_" for a blank inside the sheet; rasctexts turns them back, so an underscore that
// was in the file itself is written out as a blank.
std::string underscored(std::string_view s)
{
  std::string t(s);
  std::replace(t.begin(), t.end(), ' ', '_');
  return t;
}

QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// False only when the file cannot be opened, which readrascfile answers with readdeclined instead
// of an error.
bool readbytes(LoadedData& data, const QString& fname, QByteArray& out)
{
  QFile f(fname);
  if (!f.open(QIODevice::ReadOnly)) return false;
  out = exchangetext(data, f.readAll(), QFileInfo(fname).fileName());
  return true;
}

// The companion file: the extension in lower case, else in capitals.
QString companion(const QString& path, const char* ext)
{
  const QFileInfo info(path);
  const QString base = info.absolutePath() + QLatin1Char('/') + info.completeBaseName();
  const QString lower = base + QLatin1String(ext);
  if (QFileInfo::exists(lower)) return lower;
  const QString upper = base + QString::fromLatin1(ext).toUpper();
  // When neither spelling exists the lower-case path is returned, and opening it then fails in
  // readbytes.
  return QFileInfo::exists(upper) ? upper : lower;
}

// The event fields of one data line: up to 20 fields of 4 characters.
bool eventfields(std::string_view line, std::vector<int>& fields)
{
  fields.clear();
  for (std::size_t k = 0; k < 20 && 4 * k < line.size(); ++k) {
    const std::string_view f = trim(line.substr(4 * k, 4));
    if (f.empty()) continue;
    int v = 0;
    if (!parseinteger(std::string(f), v)) return false;
    fields.push_back(v);
  }
  return true;
}

// The comma replacement matters for the older depth layout; in the decimal layout commas separate
// the levels and are split off before this is called. An empty field is no level.
bool levelvalue(std::string_view text, double& v)
{
  std::string t(trim(text));
  std::replace(t.begin(), t.end(), ',', '.');
  return !t.empty() && parsenumber(t, '.', v);
}

} // namespace

bool israscFile(const QByteArray& content)
{
  std::string_view s(content.constData(), static_cast<std::size_t>(content.size()));
  // Just one line break is taken off, so a blank line after LAST makes the test fail.
  if (s.ends_with("\r\n")) s.remove_suffix(2);
  else if (s.ends_with('\n') || s.ends_with('\r')) s.remove_suffix(1);
  if (!s.ends_with("LAST")) return false;
  s.remove_suffix(4);
  return s.empty() || s.back() == '\n' || s.back() == '\r';
}

bool israscFile(const QString& fname)
{
  QFile f(fname);
  if (!f.open(QIODevice::ReadOnly)) return false;
  const qint64 size = f.size();
  // Eight bytes hold LAST, a two-character line break after it and the line break before it.
  if (size > 8) f.seek(size - 8);
  return israscFile(f.read(8).prepend('\n'));
}

int readrascfile(LoadedData& data, const QByteArray& content, QString& error)
{
  // The file opened may be any of the three, so all are read afresh through data.path.
  Q_UNUSED(content);
  QByteArray dicraw, datraw, depraw;
  if (!readbytes(data, companion(data.path, ".dep"), depraw) || !readbytes(data, companion(data.path, ".dic"), dicraw) ||
      !readbytes(data, companion(data.path, ".dat"), datraw))
    return readdeclined;
  // The lines are views into the three byte arrays, which must stay unchanged while the lines are
  // in use.
  const std::vector<std::string_view> dic = textlines(std::string_view(dicraw.constData(), static_cast<std::size_t>(dicraw.size())));
  const std::vector<std::string_view> dat = textlines(std::string_view(datraw.constData(), static_cast<std::size_t>(datraw.size())));
  const std::vector<std::string_view> dep = textlines(std::string_view(depraw.constData(), static_cast<std::size_t>(depraw.size())));

  // Dictionary: one taxon per line, its first 40 characters.
  std::vector<std::string> taxa;
  bool last = false;
  for (std::string_view l : dic) {
    l = trimright(l);
    if (l == "LAST") {
      last = true;
      break;
    }
    // Counts characters, not bytes: UTF-8 continuation bytes (10xxxxxx) are taken along with their
    // lead byte, so the cut never splits a character.
    std::size_t cut = 0, chars = 0;
    while (cut < l.size() && chars < 40) {
      ++cut;
      while (cut < l.size() && (static_cast<unsigned char>(l[cut]) & 0xC0) == 0x80) ++cut;
      ++chars;
    }
    // A blank line is kept as a taxon with an empty name, because the position in this list is the
    // taxon number used by the data file.
    taxa.push_back(underscored(trimright(l.substr(0, cut))));
  }
  if (!last) {
    error = QStringLiteral("The dictionary file does not end with LAST");
    return 1;
  }

  // Data file: each section's name, then its events up to -999.
  struct Section {
    std::string name;
    // Signed taxon numbers, 1-based; a negative one shares the level of the event before it. The
    // levels hold one value for each positive event.
    std::vector<int> events;
    std::vector<double> levels;
    bool found = false;
  };
  std::vector<Section> sections;
  last = false;
  std::vector<int> fields;
  for (std::size_t i = 0; i < dat.size(); ++i) {
    const std::string_view name = trimright(dat[i]);
    if (name == "LAST") {
      last = true;
      break;
    }
    Section s;
    s.name = underscored(name);
    bool ended = false;
    // Leaves i on the line holding -999, so the outer loop's step lands on the next section name.
    // Meeting LAST or the end of the file first leaves `ended` false, which is an error.
    while (!ended && ++i < dat.size()) {
      if (trimright(dat[i]) == "LAST") break;
      if (!eventfields(dat[i], fields)) {
        error = QStringLiteral("Line %1 of the data file holds a field that is not a taxon number").arg(i + 1);
        return 1;
      }
      for (int f : fields) {
        // Tested before the range check, which would otherwise reject the end mark as an unknown
        // taxon in a smaller dictionary.
        if (f == -999) {
          ended = true;
          break;
        }
        if (f == 0 || std::abs(f) > static_cast<int>(taxa.size())) {
          error = QStringLiteral("Taxon %1 in section %2 is not in the dictionary").arg(f).arg(qs(name));
          return 1;
        }
        s.events.push_back(f);
      }
    }
    if (!ended) {
      error = QStringLiteral("Section %1 of the data file does not end with -999").arg(qs(name));
      return 1;
    }
    sections.push_back(std::move(s));
  }
  if (!last) {
    error = QStringLiteral("The data file does not end with LAST");
    return 1;
  }

  // By name, the first of equal names; a search through all sections for each name of the depth
  // file would take the square of their number.
  std::unordered_map<std::string_view, std::size_t> byname;
  // The keys are views into the names held by `sections`, so the map is built once that vector is
  // complete; adding sections later could leave the keys dangling.
  for (std::size_t k = 0; k < sections.size(); ++k) byname.emplace(sections[k].name, k);
  auto findsection = [&](std::string_view name) -> Section* {
    const std::string n = underscored(trimright(name));
    if (const auto it = byname.find(n); it != byname.end()) return &sections[it->second];
    error = QStringLiteral("Could not find well %1 in depth file").arg(qs(trimright(name)));
    return nullptr;
  };

  // Depth file: each section's levels in rising order.
  std::size_t i = 0;
  if (!dep.empty() && underscored(trimright(dep[0])) == "DECIMAL_DEPTH_FILE") {
    i = 1;
    auto islevelline = [](std::string_view l) {
      // Nine levels of 7 characters and 8 commas make 71. A value from 10000.00 up takes 8
      // characters and makes the line longer, hence the count of numbers below.
      if (l.size() == 71 || l.ends_with(',')) return true;
      // A full line of long values: nine numbers joined by commas.
      int n = 0;
      std::size_t b = 0;
      double v;
      for (;;) {
        const std::size_t e = l.find(',', b);
        if (!levelvalue(l.substr(b, e == std::string_view::npos ? std::string_view::npos : e - b), v)) return false;
        ++n;
        if (e == std::string_view::npos) break;
        b = e + 1;
      }
      return n == 9;
    };
    while (i < dep.size()) {
      const std::string_view name = trimright(dep[i]);
      if (name == "LAST") break;
      Section* s = findsection(name);
      if (!s) return 1;
      s->found = true;
      // Passes the name and the two lines after it, which rasctexts writes as the M000 and AUTHOR
      // lines.
      i += 3;
      for (; i < dep.size() && islevelline(trimright(dep[i])); ++i) {
        std::string_view l = trimright(dep[i]);
        // The comma closing a short line would otherwise leave an empty last level, which
        // levelvalue rejects.
        if (l.ends_with(',')) l.remove_suffix(1);
        std::size_t b = 0;
        for (;;) {
          const std::size_t e = l.find(',', b);
          double v;
          if (!levelvalue(l.substr(b, e == std::string_view::npos ? std::string_view::npos : e - b), v)) {
            error = QStringLiteral("Line %1 of the depth file holds a level that is not a number").arg(i + 1);
            return 1;
          }
          s->levels.push_back(v);
          if (e == std::string_view::npos) break;
          b = e + 1;
        }
      }
    }
  } else {
    // The older layout: lines of 13 fields of 6 characters, a level in the first 5 of each.
    while (i < dep.size()) {
      const std::string_view name = trimright(dep[i]);
      if (name == "LAST" || name.empty()) break;
      Section* s = findsection(name);
      if (!s) return 1;
      s->found = true;
      i += 2;
      // 13 times 6 is 78, measured without trimming because the last column may be blank. A line
      // of another length ends the levels and is taken as the next section name.
      for (; i < dep.size() && dep[i].size() == 78; ++i)
        for (std::size_t k = 0; k < 13; ++k) {
          const std::string_view f = dep[i].substr(6 * k, 5);
          // A field of zeros is an unused place, not a level.
          if (f == "00000") continue;
          double v;
          if (!levelvalue(f, v)) {
            error = QStringLiteral("Line %1 of the depth file holds a level that is not a number").arg(i + 1);
            return 1;
          }
          s->levels.push_back(v);
        }
    }
  }

  SheetGrid& g = data.grid;
  const int nt = static_cast<int>(taxa.size()), ns = static_cast<int>(sections.size());
  const long long bytes = static_cast<long long>(datraw.size()) + dicraw.size() + depraw.size();
  // Three heading rows and four leading columns surround the data, so section 1 lands in row 3 and
  // taxon 1 in column 4. The size is checked before resizing, as the resize is what takes the
  // memory.
  if (!filesheetfits(std::max(g.rowcount(), ns + 3), std::max(g.colcount(), nt + 4), bytes, error)) return 1;
  g.resize(std::max(g.rowcount(), ns + 3), std::max(g.colcount(), nt + 4));
  for (int t = 1; t <= nt; ++t) {
    g.setcell(0, t + 3, taxa[static_cast<std::size_t>(t - 1)]);
    g.setcell(2, t + 3, taxa[static_cast<std::size_t>(t - 1)]);
    g.setcell(1, t + 3, "-");
  }
  for (int s = 1; s <= ns; ++s) {
    const Section& sec = sections[static_cast<std::size_t>(s - 1)];
    const int r = s + 2;
    g.setcell(r, 0, sec.name);
    g.setcell(r, 3, sec.name);
    g.setcell(r, 1, "Black");
    g.setcell(r, 2, "Dot");
    // Zero stands for a taxon absent from the section; the events then overwrite their own cells,
    // and rasctexts leaves zeros out.
    for (int t = 1; t <= nt; ++t) g.setcell(r, t + 3, "0");
    std::size_t counter = 0;
    // A positive event moves on to the next level, a negative one stays. Events 3, -1, 2 with
    // levels 10, 20 put 10 in taxa 3 and 1 and 20 in taxon 2. A section that begins with a
    // negative event has no level to share and is refused.
    for (int f : sec.events) {
      if (f > 0) ++counter;
      if (counter == 0 || counter > sec.levels.size()) {
        error = QStringLiteral("Section %1 has more events than levels in the depth file").arg(qs(sec.name));
        return 1;
      }
      g.setcell(r, std::abs(f) + 3, formatgeneral(sec.levels[counter - 1], 15));
    }
  }
  return 0;
}

// Needs the level cells from row 3 and column 4 on; smaller bounds give files with headings and
// LAST alone. After a false return `out` may be partly filled.
bool rasctexts(const SheetGrid& g, int lastrow, int lastcol, RascTexts& out, QString& error)
{
  const int nt = lastcol - 3;
  if (nt > maxtaxa) {
    error = QStringLiteral("A RASC file holds at most %1 taxa").arg(maxtaxa);
    return false;
  }
  auto spaced = [](std::string_view s) {
    std::string t(s);
    std::replace(t.begin(), t.end(), '_', ' ');
    return t;
  };
  out = {};
  for (int c = 4; c <= lastcol; ++c) out.dic += spaced(g.cell(2, c)) + "\r\n";
  out.dic += "LAST\r\n";
  out.dep += "DECIMAL DEPTH FILE\r\n";
  std::string normalized;
  for (int r = 3; r <= lastrow; ++r) {
    // Element 0 is a placeholder, so the entries run from 1 to n, hence the size less one below.
    TarrayD values(1), taxa(1);
    for (int c = 4; c <= lastcol; ++c) {
      double v = 0;
      if (!cellnumber(g.cell(r, c), v, normalized)) {
        error = QStringLiteral("\"%1\" in row %2, column %3 is not a level").arg(qs(g.cell(r, c)), qs(g.cell(r, 3)), qs(g.cell(2, c)));
        return false;
      }
      if (v != 0) {
        values.push_back(v);
        taxa.push_back(c - 3);
      }
    }
    const int n = static_cast<int>(values.size()) - 1;
    // Equal levels must end up side by side, since ties are found by comparing neighbours.
    if (n > 1) sortvector2(n, values, taxa);
    const std::string name = spaced(g.cell(r, 3));
    out.dat += name + "\r\n";
    out.dep += name + "\r\nM000.000000.0\r\nAUTHOR none\r\n";
    int infield = 0;
    char buf[64];
    auto field = [&](int v) {
      std::snprintf(buf, sizeof buf, "%4d", v);
      out.dat += buf;
      if (++infield == 20) {
        out.dat += "\r\n";
        infield = 0;
      }
    };
    for (int k = 1; k <= n; ++k) {
      const int t = static_cast<int>(taxa[static_cast<std::size_t>(k)]);
      // Levels 20, 10, 10 for taxa 1, 2, 3 sort to 10, 10, 20, so the two tied taxa come first,
      // the second of them negative, followed by 1.
      field(k > 1 && values[static_cast<std::size_t>(k)] == values[static_cast<std::size_t>(k - 1)] ? -t : t);
    }
    field(-999);
    // With 19 events the end mark fills the 20th field and `field` has already broken the line;
    // another break would leave a blank line that reads as a section name.
    if (infield != 0) out.dat += "\r\n";
    int online = 0;
    for (int k = 1; k <= n; ++k) {
      const double v = values[static_cast<std::size_t>(k)];
      // The same unrounded comparison as for the events, so that levels and positive events stay
      // equal in number: 10.001 and 10.002 give two entries "0010.00".
      if (k > 1 && v == values[static_cast<std::size_t>(k - 1)]) continue;
      std::snprintf(buf, sizeof buf, "%.2f", std::fabs(v));
      std::string t = buf;
      if (v < 0) t.insert(0, 1, '-');
      // Zeros go behind the sign to fill 7 characters: 12.5 becomes "0012.50" and -3.25 becomes
      // "-003.25".
      if (t.size() < 7) t.insert(v < 0 ? 1 : 0, 7 - t.size(), '0');
      if (online > 0) out.dep += ',';
      out.dep += t;
      if (++online == 9) {
        out.dep += "\r\n";
        online = 0;
      }
    }
    // A short last line ends with "," so that it is read as levels, not as a section name.
    if (online != 0) out.dep += ",\r\n";
  }
  out.dat += "LAST\r\n";
  out.dep += "LAST\r\n";
  return true;
}

int writeRASC(Workbook& wb, const QString& filename)
{
  int lastrow = 0, lastcol = 0;
  boundgrid(wb.sheet, lastrow, lastcol);
  RascTexts texts;
  QString error;
  // Raises the bounds to the last heading row and column, so an empty sheet gives zero taxa and
  // not a negative count.
  if (lastrow < 3 || lastcol < 4) {
    lastrow = std::max(lastrow, 2);
    lastcol = std::max(lastcol, 3);
  }
  // The texts are complete before the user is asked or a file opened, so a bad cell leaves the
  // disk untouched.
  if (!rasctexts(wb.sheet.grid(), lastrow, lastcol, texts, error)) {
    dialogs().error(error);
    return 1;
  }
  const QString names[3] = {filename + QStringLiteral(".dic"), filename + QStringLiteral(".dat"), filename + QStringLiteral(".dep")};
  const std::string* contents[3] = {&texts.dic, &texts.dat, &texts.dep};
  QStringList existing;
  for (const QString& n : names)
    if (QFileInfo::exists(n)) existing << QFileInfo(n).fileName();
  if (existing.size() == 1 &&
      !dialogs().confirm(QStringLiteral("%1 already exists. Do you want to replace it?").arg(existing.first())))
    return 1;
  if (existing.size() > 1 &&
      !dialogs().confirm(QStringLiteral("%1 already exist. Do you want to replace them?").arg(existing.join(QStringLiteral(", ")))))
    return 1;
  // All three are made beside their old files and put in place only when all are complete.
  std::vector<std::unique_ptr<QSaveFile>> files;
  for (const QString& n : names) files.push_back(std::make_unique<QSaveFile>(n));
  for (int k = 0; k < 3; ++k) {
    // Opening fails where no temporary file can be made, instead of writing straight over the old
    // file.
    files[k]->setDirectWriteFallback(false);
    const std::string& t = *contents[k];
    if (!files[k]->open(QIODevice::WriteOnly) || files[k]->write(t.data(), static_cast<qint64>(t.size())) != static_cast<qint64>(t.size())) {
      // Taken before cancelling, so the message keeps the reason of the failed write.
      const QString reason = files[k]->errorString();
      for (auto& f : files) f->cancelWriting();
      dialogs().error(QStringLiteral("Could not write %1: %2").arg(QFileInfo(names[k]).fileName(), reason));
      return 1;
    }
  }
  for (int k = 0; k < 3; ++k)
    if (!files[k]->commit()) {
      dialogs().error(QStringLiteral("Could not write %1: %2").arg(QFileInfo(names[k]).fileName(), files[k]->errorString()));
      return 1;
    }
  // Cleared only after all three commits have succeeded.
  wb.sheet.dirtyflag = false;
  return 0;
}
