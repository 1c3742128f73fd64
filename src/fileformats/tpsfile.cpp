#include "fileformats/tpsfile.h"

#include <algorithm>

#include "fileformats/exchange.h"
#include "numerics/numbers.h"
#include "workbench/dialogs.h"
#include "workbench/datasheet.h"
#include "workbench/selectionreaders.h"
#include "workbench/selection.h"

namespace {

bool isgap(char ch) { return ch == '\t' || ch == '\n' || ch == '\r' || ch == ' ' || ch == '='; }

class TpsTokens {
public:
  explicit TpsTokens(std::string_view text) : s(text) {}
  bool next(std::string_view& token)
  {
    while (pos < s.size() && isgap(s[pos])) ++pos;
    if (pos >= s.size()) return false;
    const std::size_t from = pos;
    while (pos < s.size() && !isgap(s[pos])) ++pos;
    token = s.substr(from, pos - from);
    return true;
  }
  // The rest of the current line (after the keyword and its "="), trimmed.
  std::string_view restofline()
  {
    while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\t' || s[pos] == '=')) ++pos;
    const std::size_t from = pos;
    while (pos < s.size() && s[pos] != '\n' && s[pos] != '\r') ++pos;
    return trimmed(s.substr(from, pos - from));
  }
  // The line of the last token read, from 1 (counted on from the last time it was asked).
  long long line()
  {
    breaks += std::count(s.begin() + static_cast<std::ptrdiff_t>(counted), s.begin() + static_cast<std::ptrdiff_t>(pos), '\n');
    counted = pos;
    return breaks + 1;
  }

private:
  std::string_view s;
  std::size_t pos = 0, counted = 0;
  long long breaks = 0;
};

struct Specimen {
  std::vector<std::string_view> coords;
  std::string_view id;
  bool named = false;
  double scale = 1;
  int dims = 2;            // coordinates of a point: 2 after LM, 3 after LM3
  long long line = 0;      // the line of its LM keyword
};

// The keyword that begins a specimen's points: LM (two coordinates each) or LM3 (three); 0 for
// any other.
int landmarkkeyword(const std::string& key) { return key == "LM" ? 2 : key == "LM3" ? 3 : 0; }

// A coordinate or scale: a number with a point or a comma as its decimal mark.
bool coordinate(std::string_view t, double& x)
{
  std::string s(t);
  std::replace(s.begin(), s.end(), ',', '.');
  return parsenumber(s, '.', x);
}

} // namespace

bool isTpsFile(const QByteArray& content)
{
  // The keyword must stand as one ("LM=12"): a table whose first column is named ID or LM is no
  // landmark file.
  const std::string_view s = unmarked(content);
  std::size_t p = 0;
  while (p < s.size() && isgap(s[p]) && s[p] != '=') ++p;
  const std::size_t from = p;
  while (p < s.size() && !isgap(s[p])) ++p;
  const std::string key = uppercased(s.substr(from, p - from));
  if (key != "IMAGE" && key != "ID" && !landmarkkeyword(key)) return false;
  while (p < s.size() && (s[p] == ' ' || s[p] == '\t')) ++p;
  return p < s.size() && s[p] == '=';
}

int ReadTpsFile(LoadedData& data, const QByteArray& content, QString& error)
{
  const QByteArray text = exchangetext(data, content);
  TpsTokens in(asview(text));
  auto refuse = [&error](const QString& why) {
    error = why;
    return 1;
  };
  std::string_view t;
  if (!in.next(t) || (uppercased(t) != "IMAGE" && uppercased(t) != "ID" && !landmarkkeyword(uppercased(t))))
    return refuse(QStringLiteral("A TPS file begins with IMAGE, ID, LM or LM3 (line %1)").arg(in.line()));
  // Keywords before the first LM belong to the first specimen; an ID among them tells that IDs
  // stand before their landmarks throughout.
  std::vector<Specimen> specimens(1);
  bool idsbefore = false, foundlm = false;
  int dims = 2;
  long long lmline = 0;
  do {
    const std::string key = uppercased(t);
    if (landmarkkeyword(key)) {
      foundlm = true;
      dims = landmarkkeyword(key);
      lmline = in.line();
      break;
    }
    if (key == "IMAGE" || key == "COMMENT") {
      in.restofline();
    } else if (key == "ID") {
      specimens[0].id = in.restofline();
      specimens[0].named = idsbefore = true;
    } else if (key == "SCALE") {
      std::string_view v;
      if (!in.next(v) || !coordinate(v, specimens[0].scale))
        return refuse(QStringLiteral("The SCALE of a TPS specimen is not a number (line %1)").arg(in.line()));
    }
  } while (in.next(t));
  if (!foundlm) return refuse(QStringLiteral("No LM tags found in TPS file"));

  auto readcoords = [&](Specimen& sp, std::size_t s, int d) {
    sp.dims = d;
    std::string_view v;
    long long n = 0;
    if (!in.next(v) || !wholenumber(v, n) || n < 0) {
      error = QStringLiteral("Specimen %1 of the TPS file has no count of points (line %2)").arg(s + 1).arg(in.line());
      return false;
    }
    // Each coordinate takes two characters at least (itself and a separator): a larger count
    // cannot be what the file holds.
    if (n > static_cast<long long>(text.size()) / 4 + 1) {
      error = QStringLiteral("Specimen %1 of the TPS file gives %2 points, more than the file holds (line %3)").arg(s + 1).arg(qtext(v)).arg(in.line());
      return false;
    }
    for (long long i = 0; i < d * n; ++i) {
      double x;
      if (!in.next(v)) {
        error = QStringLiteral("The TPS file ends inside the points of specimen %1 (line %2)").arg(s + 1).arg(in.line());
        return false;
      }
      if (!coordinate(v, x)) {
        error = QStringLiteral("Specimen %1 of the TPS file has the coordinate \"%2\", which is no number (line %3)").arg(s + 1).arg(qtext(v)).arg(in.line());
        return false;
      }
      sp.coords.push_back(v);
    }
    return true;
  };

  std::size_t count = 0;
  // The kind of landmarks of the file, as the first specimen with points has them: a specimen of
  // the other kind would put its coordinates in columns that mean something else.
  int filedims = 0;
  std::size_t firstwith = 0;
  for (std::size_t s = 0;; ++s) {
    if (s == specimens.size()) specimens.emplace_back();
    specimens[s].line = lmline;
    if (!readcoords(specimens[s], s, dims)) return 1;
    count = s + 1;
    const bool landmarks = !specimens[s].coords.empty();
    if (landmarks && filedims == 0) {
      filedims = dims;
      firstwith = s;
    } else if (landmarks && dims != filedims) {
      auto kind = [](int d) { return d == 3 ? QStringLiteral("3 coordinates (LM3)") : QStringLiteral("2 coordinates (LM)"); };
      return refuse(QStringLiteral("Specimen %1 of the TPS file (line %2) has landmarks of %3 where specimen %4 (line %5) has landmarks of "
                                   "%6: a file of both kinds is not read")
                        .arg(s + 1).arg(lmline).arg(kind(dims)).arg(firstwith + 1).arg(specimens[firstwith].line).arg(kind(filedims)));
    }
    bool more = false, idseen = false, afterpoints = true;
    // The keywords after the points. In the IDs-before layout the ID, and what follows it, already
    // describe the next specimen.
    while (in.next(t)) {
      const std::string key = uppercased(t);
      if (landmarkkeyword(key)) {
        more = true;
        dims = landmarkkeyword(key);
        lmline = in.line();
        break;
      }
      // A number right after the points is a point beyond the count (or a coordinate more).
      double x = 0;
      if (afterpoints && coordinate(t, x))
        return refuse(QStringLiteral("Specimen %1 of the TPS file holds more than its %2 points of %3 coordinates (line %4)")
                          .arg(s + 1).arg(specimens[s].coords.size() / static_cast<std::size_t>(specimens[s].dims))
                          .arg(specimens[s].dims == 3 ? QStringLiteral("three") : QStringLiteral("two")).arg(in.line()));
      afterpoints = false;
      if (idsbefore && key == "ID") idseen = true;
      if (idseen && specimens.size() == s + 1) specimens.emplace_back();
      Specimen& owner = specimens[idseen ? s + 1 : s];
      if (key == "IMAGE" || key == "COMMENT") {
        in.restofline();
      } else if (key == "ID") {
        owner.id = in.restofline();
        owner.named = true;
      } else if (key == "SCALE") {
        std::string_view v;
        if (!in.next(v) || !coordinate(v, owner.scale))
          return refuse(QStringLiteral("The SCALE of specimen %1 of the TPS file is not a number (line %2)").arg(s + 1).arg(in.line()));
      } else if (key == "OUTLINES" || key == "CURVES") {
        if (landmarks) return refuse(QStringLiteral("No support for combination of landmarks/curves/outlines in one specimen"));
        std::string_view v;
        long long curves = 0;
        if (!in.next(v) || !wholenumber(v, curves) || curves < 0)
          return refuse(QStringLiteral("Specimen %1 of the TPS file has no count of %2 (line %3)").arg(s + 1).arg(qtext(t)).arg(in.line()));
        if (curves > 1) return refuse(QStringLiteral("No support for multiple curves/outlines in one specimen"));
        if (curves == 1) {
          if (!in.next(v)) return refuse(QStringLiteral("The TPS file ends inside specimen %1 (line %2)").arg(s + 1).arg(in.line()));
          // Curves and outlines are drawn in the plane.
          if (!readcoords(specimens[s], s, 2)) return 1;
          if (filedims == 3 && !specimens[s].coords.empty())
            return refuse(QStringLiteral("Specimen %1 of the TPS file (line %2) has a curve or outline of 2 coordinates where specimen %3 "
                                         "(line %4) has landmarks of 3 coordinates (LM3): a file of both kinds is not read")
                              .arg(s + 1).arg(in.line()).arg(firstwith + 1).arg(specimens[firstwith].line));
          if (filedims == 0 && !specimens[s].coords.empty()) {
            filedims = 2;
            firstwith = s;
          }
        }
      }
    }
    if (!more) break;
  }
  specimens.resize(count);

  SheetGrid g = data.grid;
  std::size_t widest = 0;
  for (const Specimen& sp : specimens) widest = std::max(widest, sp.coords.size());
  const int oldcols = g.colcount();
  if (!filesheetfits(static_cast<long long>(count) + 3, std::max<long long>(oldcols, static_cast<long long>(widest) + 4), content.size(), error))
    return 1;
  g.resize(static_cast<int>(count) + 3, std::max(oldcols, static_cast<int>(widest) + 4));
  for (int c = oldcols; c < g.colcount(); ++c) g.setcell(1, c, "-");
  const std::size_t d = filedims == 3 ? 3 : 2;
  for (std::size_t k = 1; k <= widest; ++k) {
    std::string name(1, "XYZ"[(k - 1) % d]);
    name += std::to_string((k - 1) / d + 1);
    g.setcell(2, static_cast<int>(k) + 3, name);
  }
  const char sep = decimalseparator();
  std::string cell;
  for (std::size_t s = 0; s < count; ++s) {
    const Specimen& sp = specimens[s];
    const int r = static_cast<int>(s) + 3;
    if (sp.named) g.setcell(r, 3, sp.id);
    for (std::size_t k = 0; k < sp.coords.size(); ++k) {
      if (sp.scale != 1) {
        double x = 0;
        coordinate(sp.coords[k], x);
        cell = formatgeneral(x * sp.scale, 15, sep);
      } else {
        cell.assign(sp.coords[k]);
        if (sep == ',') std::replace(cell.begin(), cell.end(), '.', ',');
      }
      g.setcell(r, static_cast<int>(k) + 4, cell);
    }
  }
  data.grid = std::move(g);
  return 0;
}

bool tpsspecimens(const DataSheet& sheet, const SheetSelection& sel, const Tmyarray& a, std::vector<TpsSpecimen>& out,
                  QString& error)
{
  out.clear();
  const int n = a.numcolumns / 2;
  auto nopoints = [&](int r) { out.push_back({{}, sheet.cell(r, 3)}); };
  // Rows of the selection above the first one with data are specimens without points: the
  // matrix starts at its first row with data.
  const int top = std::max(sel.top, 3);
  const int first = sheetrowof(a, a.firstrow), last = sheetrowof(a, a.firstrow + a.numrows - 1);
  for (int r = top; r < first; ++r)
    if (sel.rowpicked(r)) nopoints(r);
  for (int i = 1; i <= a.numrows; ++i) {
    const TarrayD& row = a.arr[static_cast<std::size_t>(i)];
    const int r = sheetrowof(a, a.firstrow + i - 1);
    // A specimen's points end at its last filled pair; empty cells after it leave points out.
    int last = n;
    auto emptypair = [&](int k) {
      return sheet.cellempty(r, a.datacolnums[static_cast<std::size_t>(2 * k - 1)]) &&
             sheet.cellempty(r, a.datacolnums[static_cast<std::size_t>(2 * k)]);
    };
    while (last >= 1 && emptypair(last)) --last;
    TpsSpecimen sp{{}, a.rownames[i - 1]};
    for (int k = 1; k <= last; ++k) {
      const double x = row[static_cast<std::size_t>(2 * k - 1)], y = row[static_cast<std::size_t>(2 * k)];
      if (x == MISSING_VALUE || y == MISSING_VALUE) {
        error = QStringLiteral("Specimen %1 has a missing coordinate: TPS files have no code for missing values").arg(sp.id);
        return false;
      }
      sp.coords.push_back(x);
      sp.coords.push_back(y);
    }
    out.push_back(std::move(sp));
  }
  // Below the last row with data, the rows that carry a name of their own (a specimen without
  // points that had an ID).
  const int after = last + 1;
  int lastnamed = after - 1;
  for (int r = after; r <= std::min(sel.bottom, sheet.rowcount() - 1); ++r) {
    const std::string_view name = sheet.cellview(r, 3);
    if (sel.rowpicked(r) && !name.empty() && name != std::to_string(r - 2)) lastnamed = r;
  }
  for (int r = after; r <= lastnamed; ++r)
    if (sel.rowpicked(r)) nopoints(r);
  return true;
}

std::string tpstext(const std::vector<TpsSpecimen>& specimens)
{
  const char sep = decimalseparator();
  std::string out;
  for (const TpsSpecimen& sp : specimens) {
    out += "LM=";
    out += std::to_string(sp.coords.size() / 2) + '\n';
    for (std::size_t k = 0; k + 1 < sp.coords.size(); k += 2)
      out += formatgeneral(sp.coords[k], 15, sep) + ' ' + formatgeneral(sp.coords[k + 1], 15, sep) + '\n';
    out += "ID=";
    out += sp.id.toStdString() + '\n';
  }
  return out;
}

int writeTPS(Workbook& wb, const SheetSelection& sel, const QString& filename)
{
  TmyarrayP a = nullptr;
  if (!getarray(wb.sheet, sel, a, true)) return 1;
  std::vector<TpsSpecimen> specimens;
  QString error;
  const bool ok = tpsspecimens(wb.sheet, sel, *a, specimens, error);
  freearray(a);
  if (!ok) {
    dialogs().error(error);
    return 1;
  }
  return writetextfile(wb, filename, tpstext(specimens));
}
