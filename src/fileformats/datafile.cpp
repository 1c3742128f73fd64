#include "fileformats/datafile.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <string>
#include <vector>

#include "fileformats/datumfile.h"
#include "fileformats/excelfile.h"
#include "fileformats/qarnfile.h"
#include "fileformats/rascfile.h"
#include "fileformats/nexusfile.h"
#include "fileformats/tpsfile.h"
#include "fileformats/ntsysfile.h"
#include "fileformats/fastafile.h"
#include "fileformats/arlequinfile.h"
#include "workbench/sheetreset.h"
#include "workbench/dialogs.h"
#include "workbench/sheetattributes.h"
#include "workbench/workbook.h"

namespace {

using Reader = int (*)(LoadedData& data, const QByteArray& content, QString& error);

// The readers in the order they are tried; the first whose extension (when it names one: exact,
// with its dot) and content test (when it has one) both fit takes the file. A test looks for what
// the format cannot be without, so that a table that happens to begin like one of them reaches
// the text import. The own format comes last.
struct ReaderEntry {
  const char* extension;          // nullptr: any
  bool caseless;                  // the extension matches in any letter case
  bool (*sniff)(const QByteArray& content);   // nullptr: the extension decides alone
  Reader read;
  bool ownformat;
};

const ReaderEntry readerentries[] = {
  {".xls", false, isexcelfile, readexcel, false},
  {".nts", true, isntsysfile, readntsysfile, false},
  {".phy", true, isphylipfile, readphylipfile, false},
  {nullptr, false, isnexusFile, ReadNexusFile, false},
  {nullptr, false, isTpsFile, ReadTpsFile, false},
  {nullptr, false, isbgdatumFile, ReadBgDatumFile, false},
  {nullptr, false, israscFile, readrascfile, false},
  {nullptr, false, isfastafile, readfastafile, false},
  {nullptr, false, isarlequinFile, readarlequinFile, false},
  {nullptr, false, isoldqarnfile, readoldqarnfile, false},
  {nullptr, false, isqarnfile, readqarnfile, true},
};

const ReaderEntry* choosereader(const QString& fname, const QByteArray& content)
{
  const QString suffix = QLatin1Char('.') + QFileInfo(fname).suffix();
  for (const ReaderEntry& e : readerentries) {
    if (e.extension &&
        suffix.compare(QLatin1String(e.extension), e.caseless ? Qt::CaseInsensitive : Qt::CaseSensitive) != 0)
      continue;
    if (e.sniff && !e.sniff(content)) continue;
    return &e;
  }
  return nullptr;
}

bool fixedcolor(std::string_view text)
{
  if (text == "Black") return true;
  TAlphaColor color = 0;
  return colorfromtext(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), color);
}

bool fixedsymbol(std::string_view text)
{
  if (text == "Dot") return true;
  const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  return symbolnames().contains(s);
}

} // namespace

namespace {

// The few different texts of a large sheet's colour or symbol column are checked once each.
class KnownGood {
public:
  explicit KnownGood(bool (*check)(std::string_view)) : test(check) {}
  bool operator()(std::string_view text)
  {
    for (const std::string& k : known)
      if (k == text) return true;
    if (!test(text)) return false;
    if (known.size() < 64) known.emplace_back(text);
    return true;
  }

private:
  bool (*test)(std::string_view);
  std::vector<std::string> known;
};

} // namespace

void fixgrid(SheetGrid& g)
{
  KnownGood goodcolor(fixedcolor), goodsymbol(fixedsymbol);
  for (int r = 3; r < g.rowcount(); ++r) {
    const std::string_view color = g.cell(r, 1);
    if (color.empty() || !goodcolor(color)) g.setcell(r, 1, "Black");
    if (!goodsymbol(g.cell(r, 2))) g.setcell(r, 2, "Dot");
    if (g.cellempty(r, 3)) g.setcell(r, 3, std::to_string(r - 2));
  }
  const QStringList& types = columntypes();
  for (int c = 4; c < g.colcount(); ++c) {
    const std::string_view t = g.cell(1, c);
    if (t == "-") continue;
    if (!types.contains(QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size())))) g.setcell(1, c, "-");
  }
}

void fixgrid(DataSheet& sheet)
{
  SheetGrid g = sheet.grid();
  fixgrid(g);
  sheet.setgrid(g);
}

bool opendatafile(Workbook& wb, const QString& fname, OpenedFile& opened)
{
  QFile file(fname);
  if (QFileInfo(fname).isDir() || !file.open(QIODevice::ReadOnly)) {
    dialogs().error(QStringLiteral("Could not open file"));
    return false;
  }
  const QByteArray content = file.readAll();
  file.close();

  const ReaderEntry* reader = choosereader(fname, content);
  if (!reader) {
    opened.textimport = true;
    opened.content = content;
    return false;
  }
  LoadedData data = startload(wb);
  data.folder = QFileInfo(fname).absolutePath();
  data.path = fname;
  QString error;
  const int result = reader->read(data, content, error);
  if (result == readdeclined) {
    opened.textimport = true;
    opened.content = content;
    return false;
  }
  if (result != 0) {
    dialogs().error(error.isEmpty() ? QStringLiteral("Could not read %1").arg(QFileInfo(fname).fileName()) : error);
    return false;
  }
  fixgrid(data.grid);

  // The whole file is read: now it replaces the sheet, as one change that undo steps back over
  // (all or nothing), and the workbook's other state after it, by moves that cannot fail.
  DataSheet& sheet = wb.sheet;
  const QFileInfo info(fname);
  wb.undostore.doundo = true;
  wb.undostore.commit(std::move(data.grid), false, SheetFile{info.fileName(), fname, reader->ownformat});
  emit sheet.gridInitialized();
  if (sheet.decimals() != data.decimals) sheet.setdecimals(data.decimals);
  wb.symbitmaps = makepictures(data.symbitmaps);
  wb.symbitmapnames = std::move(data.symbitmapnames);
  wb.landmarkpolygons = std::move(data.landmarkpolygons);
  wb.stratchart = std::move(data.stratchart);
  if (data.dictionaryread) {
    const auto n = std::min<qsizetype>(data.dictionarycode.size(), wb.dictionarycode.size());
    for (qsizetype i = 0; i < wb.dictionarycode.size(); ++i) {
      wb.dictionarycode[i] = i < n ? data.dictionarycode[i] : QString();
      if (i < wb.dictionaryname.size()) wb.dictionaryname[i] = i < n ? data.dictionaryname[i] : QString();
    }
    wb.dictionarynum = static_cast<int>(n);
  }

  wb.opendir = info.absolutePath();
  sheet.dirtyflag = false;

  opened.colwidths = std::move(data.colwidths);
  opened.ownformat = reader->ownformat;
  opened.chartread = data.chartread;
  // Said once the sheet holds the file, so that the user can look at the lines named.
  if (!data.notes.isEmpty()) dialogs().information(data.notes.join(QLatin1Char('\n')));
  return true;
}
