#include "fileformats/datafile.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <string>
#include <vector>
#if defined(__unix__)
#include <unistd.h>
#endif

#include "fileformats/datumfile.h"
#include "fileformats/excelfile.h"
#include "fileformats/qarnfile.h"
#include "fileformats/rascfile.h"
#include "fileformats/nexusfile.h"
#include "fileformats/tpsfile.h"
#include "fileformats/ntsysfile.h"
#include "fileformats/fastafile.h"
#include "fileformats/filetext.h"
#include "numerics/hotloops.h"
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
  bool quiet;   // asks and tells the user nothing while it reads: it may read in a task
  // Where it is not: the part of its reading that asks nothing, in the task.
  bool (*readahead)(LoadedData& data, QString& error) = nullptr;
};

const ReaderEntry readerentries[] = {
  {".xls", false, isexcelfile, readexcel, false, false, readexcelahead},
  {".nts", true, isntsysfile, readntsysfile, false, false, nullptr},
  {".phy", true, isphylipfile, readphylipfile, false, false, nullptr},
  {nullptr, false, isnexusFile, ReadNexusFile, false, false, nullptr},
  {nullptr, false, isTpsFile, ReadTpsFile, false, false, nullptr},
  {nullptr, false, isbgdatumFile, ReadBgDatumFile, false, false, nullptr},
  {nullptr, false, israscFile, readrascfile, false, false, nullptr},
  {nullptr, false, isfastafile, readfastafile, false, false, nullptr},
  {nullptr, false, isarlequinFile, readarlequinFile, false, false, nullptr},
  {nullptr, false, isoldqarnfile, readoldqarnfile, false, true, nullptr},
  {nullptr, false, isqarnfile, readqarnfile, true, true, nullptr},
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
  fixcolumntypes(g);
}

void fixcolumntypes(SheetGrid& g)
{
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

namespace {

// The bytes of an open file. A large one is read in parts side by side into memory taken at once:
// the first touch of its pages, more than the copying, costs the time, and that is shared out.
QByteArray wholefile(QFile& file)
{
#if defined(__unix__)
  constexpr qint64 partbytes = qint64{8} << 20;
  const qint64 size = file.size();
  const int fd = file.handle();
  if (size >= 2 * partbytes && fd >= 0 && file.pos() == 0) {
    QByteArray out(size, Qt::Uninitialized);
    const int parts = static_cast<int>(size / partbytes);
    std::atomic<bool> whole{true};
    parallelfor(
        parts,
        [&](int k) {
          const qint64 from = size / parts * k, to = k + 1 == parts ? size : size / parts * (k + 1);
          for (qint64 at = from; at < to && whole.load(std::memory_order_relaxed);) {
            const ssize_t got = ::pread(fd, out.data() + at, static_cast<std::size_t>(to - at), static_cast<off_t>(at));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) whole.store(false);
            else at += got;
          }
        },
        static_cast<double>(partbytes) / 4);
    // A file that changed its size meanwhile is read the ordinary way.
    if (whole.load() && file.size() == size) return out;
  }
#endif
  file.seek(0);
  return file.readAll();
}

} // namespace

FileRead readdatafile(const QString& fname, LoadedData start, bool quietonly)
{
  FileRead read;
  QFile file(fname);
  if (QFileInfo(fname).isDir() || !file.open(QIODevice::ReadOnly)) {
    read.result = 1;
    read.error = QStringLiteral("Could not open file");
    return read;
  }
  read.content = wholefile(file);
  file.close();
  return readdatacontent(fname, std::move(read.content), std::move(start), quietonly);
}

FileRead readdatacontent(const QString& fname, QByteArray content, LoadedData start, bool quietonly)
{
  FileRead read;
  read.content = std::move(content);
  // A file with nothing to read, or that is no text and no format a reader knows, is said to be
  // so, and the sheet stays.
  const QString name = QFileInfo(fname).fileName();
  const QByteArray& bytes = read.content;
  const qsizetype bom = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
  bool blank = true;
  for (qsizetype i = bom; blank && i < bytes.size(); ++i) {
    const char c = bytes[i];
    blank = c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
  }
  if (blank) {
    read.result = 1;
    read.error = bytes.size() == bom ? QStringLiteral("%1 is empty: nothing was read, and the sheet stays as it was.").arg(name)
                                     : QStringLiteral("%1 holds only blank lines: nothing was read, and the sheet stays as it was.").arg(name);
    return read;
  }
  const ReaderEntry* reader = choosereader(fname, read.content);
  if (!reader) {
    // A compound document is offered as text all the same (a spreadsheet whose extension is not
    // exactly ".xls" may still be wanted so); the import's notes say what it is.
    const QString binary = bytes.startsWith("\xD0\xCF\x11\xE0") ? QString() : binarycontent(bytes);
    if (!binary.isEmpty()) {
      read.result = 1;
      read.error = QStringLiteral("%1 is no text file but %2, which this program cannot read; the sheet stays as it was.").arg(name, binary);
      return read;
    }
    read.textimport = true;
    return read;
  }
  if (quietonly && !reader->quiet) {
    read.later = true;
    if (reader->readahead) {
      read.data = std::move(start);
      read.data.path = fname;
      if (!reader->readahead(read.data, read.error)) {
        read.later = false;
        read.result = 1;
      }
    }
    return read;
  }
  read.ownformat = reader->ownformat;
  read.data = std::move(start);
  read.data.folder = QFileInfo(fname).absolutePath();
  read.data.path = fname;
  read.result = reader->read(read.data, read.content, read.error);
  if (read.result == readdeclined) {
    read.result = 0;
    read.textimport = true;
    return read;
  }
  if (read.result != 0) {
    if (read.error.isEmpty()) read.error = QStringLiteral("Could not read %1").arg(QFileInfo(fname).fileName());
    return read;
  }
  fixgrid(read.data.grid);
  return read;
}

bool opendatafile(Workbook& wb, const QString& fname, OpenedFile& opened)
{
  FileRead read = readdatafile(fname, startload(wb), false);
  return commitdatafile(wb, fname, read, opened);
}

bool commitdatafile(Workbook& wb, const QString& fname, FileRead& read, OpenedFile& opened)
{
  if (read.later) {
    LoadedData start = startload(wb);
    start.readahead = std::move(read.data.readahead);
    read = readdatacontent(fname, std::move(read.content), std::move(start), false);
  }
  if (read.textimport) {
    opened.textimport = true;
    opened.content = read.content;
    return false;
  }
  if (read.result != 0) {
    dialogs().error(read.error);
    return false;
  }
  LoadedData& data = read.data;

  // The whole file is read: now it replaces the sheet, as one change that undo steps back over
  // (all or nothing), and the workbook's other state after it, by moves that cannot fail.
  DataSheet& sheet = wb.sheet;
  const QFileInfo info(fname);
  wb.undostore.doundo = true;
  wb.undostore.commit(std::move(data.grid), false, SheetFile{info.fileName(), fname, read.ownformat});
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
  opened.ownformat = read.ownformat;
  opened.chartread = data.chartread;
  // Said once the sheet holds the file, so that the user can look at the lines named.
  if (!data.notes.isEmpty()) dialogs().information(data.notes.join(QLatin1Char('\n')));
  return true;
}
