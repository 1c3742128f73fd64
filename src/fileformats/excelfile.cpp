/*
 * Reads the first worksheet of a spreadsheet into a grid and builds spreadsheet files byte by
 * byte. For reading, readxlsisolated starts a child process, where xlschildmain walks the file
 * with freexl and writes a file of cells; readcellfile then loads that, so a crash on a damaged
 * file ends the child alone. readexcel settles the start cell, places the cells and remembers the
 * start in excelstart(). The export takes that same cell as its upper left corner: excelwriting
 * tells the user what is left out and returns a function that makes the bytes through xlsbytes and
 * compounddocument.
 */
#include "fileformats/excelfile.h"

#include <freexl.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryFile>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define QARN_ADDRESS_SANITIZER
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QARN_ADDRESS_SANITIZER
#endif
#endif

#include "fileformats/savefile.h"
#include "numerics/numbers.h"
#include "numerics/sysmemory.h"
#include "workbench/dialogs.h"
#include "workbench/sheetattributes.h"
#include "workbench/sheetreset.h"
#include "workbench/workbook.h"

namespace {

// Built on first use, so it does not depend on the order in which static objects are set up. While
// the hook is empty, readexcel asks nothing and takes excelstart() as it is.
ImportSettingsHook& settingshook()
{
  static ImportSettingsHook hook;
  return hook;
}

} // namespace

// Shared by import and export: readexcel stores the start cell here once the settings are
// accepted, and excelwriting reads it.
ExcelStart& excelstart()
{
  static ExcelStart start;
  return start;
}

void setImportSettingsHook(ImportSettingsHook hook) { settingshook() = std::move(hook); }

namespace {

// A number as the fewest digits, up to the 17 a double needs, that read back as the same double:
// 15 keep what the user typed (0.1, not 0.10000000000000001), more only where 15 would change it.
std::string celltext(double x, char sep)
{
  // Minus zero compares equal to zero, so the test in the loop could not notice a lost sign.
  if (x == 0 && std::signbit(x)) return std::string("-0");
  std::string text;
  double back = 0;
  // 0.1 is settled at 15 digits, while the sum of 0.1 and 0.2 needs all 17 (0.30000000000000004).
  // A value that does not read back as equal, such as NaN, leaves with its 17-digit text.
  for (int digits = 15; digits <= 17; ++digits) {
    text = formatgeneral(x, digits, sep);
    if (parsenumber(text, sep, back) && back == x) break;
  }
  return text;
}

// Digits led by a zero that is not the number's only digit before its mark: "0012", "-007".
bool iscode(std::string_view t)
{
  if (!t.empty() && (t[0] == '-' || t[0] == '+')) t.remove_prefix(1);
  // "-007" counts once its sign is gone; "0" is too short and "0.5" has no digit in second place.
  return t.size() >= 2 && t[0] == '0' && t[1] >= '0' && t[1] <= '9';
}

// Walks the first worksheet of `fname`: `dims` once with its size, then `cell` for every cell that
// holds something, row by row. False with the reason when the file is no readable spreadsheet.
bool walkxls(const QString& fname, const std::function<void(int rows, int cols)>& dims,
             const std::function<void(int r, int c, std::string_view text)>& cell, QString& error)
{
  const void* handle = nullptr;
  const QByteArray path = QFile::encodeName(fname);
  if (freexl_open(path.constData(), &handle) != FREEXL_OK) {
    // A failed open may still have set the handle, which then has to be released.
    if (handle) freexl_close(handle);
    error = QStringLiteral("%1 is not an Excel file that can be read").arg(QFileInfo(fname).fileName());
    return false;
  }
  // Closes the handle on each way out below, the early returns included.
  struct Closer {
    const void* h;
    ~Closer() { freexl_close(h); }
  } closer{handle};
  unsigned int rows = 0;
  unsigned short cols = 0;
  if (freexl_select_active_worksheet(handle, 0) != FREEXL_OK || freexl_worksheet_dimensions(handle, &rows, &cols) != FREEXL_OK) {
    error = QStringLiteral("%1 holds no worksheet that can be read").arg(QFileInfo(fname).fileName());
    return false;
  }
  // The format holds at most 65536 rows and 256 columns.
  if (rows > 65536 || cols > 256) {
    error = QStringLiteral("%1 is not an Excel file that can be read").arg(QFileInfo(fname).fileName());
    return false;
  }
  // Called before the first cell, so that the receiver can size its grid; the check above bounds
  // that size.
  dims(static_cast<int>(rows), static_cast<int>(cols));
  const char sep = decimalseparator();
  std::string text;
  for (unsigned int r = 0; r < rows; ++r)
    for (unsigned short c = 0; c < cols; ++c) {
      FreeXL_CellValue v;
      // One bad cell fails the whole walk, but the cells before it have already been handed on.
      if (freexl_get_cell_value(handle, r, c, &v) != FREEXL_OK) {
        error = QStringLiteral("%1 is damaged").arg(QFileInfo(fname).fileName());
        return false;
      }
      text.clear();
      switch (v.type) {
      case FREEXL_CELL_INT: text = std::to_string(v.value.int_value); break;
      case FREEXL_CELL_DOUBLE: text = celltext(v.value.double_value, sep); break;
      case FREEXL_CELL_TEXT:
      case FREEXL_CELL_SST_TEXT:
      case FREEXL_CELL_DATE:
      case FREEXL_CELL_DATETIME:
      case FREEXL_CELL_TIME:
        if (v.value.text_value) text = v.value.text_value;
        break;
      // Leaves the switch and goes on with the next column, so empty cells do not reach the
      // callback.
      default: continue;
      }
      cell(static_cast<int>(r), c, text);
    }
  return true;
}

} // namespace

// Walks the file in the calling process, straight into `g`. The grid grows where needed and does
// not shrink; after a failure it may be partly filled.
bool readxlsgrid(const QString& fname, const ExcelStart& start, SheetGrid& g, QString& error)
{
  return walkxls(
      fname,
      [&](int rows, int cols) { g.resize(std::max(g.rowcount(), start.row + rows), std::max(g.colcount(), start.col + cols)); },
      [&](int r, int c, std::string_view text) { g.setcell(start.row + r, start.col + c, text); }, error);
}

// ---- The child process ----
//
// The file of cells the child writes: the mark "QARNXLS1", then records, each a letter and
// little-endian 32-bit numbers: "D" rows cols (once, first), "C" row col length text (a cell),
// and at the end either "Z" (read whole) or "E" length text (the file was refused, the reason).
// A file without its end record was cut short by the child's death.

namespace {

// The array has a closing zero, so its users take sizeof minus 1, which is 8 bytes.
const char cellfilemark[] = "QARNXLS1";

QString unreadable() { return QStringLiteral("The file could not be read as a spreadsheet"); }

// Writes numbers byte by byte, lowest first, so the layout does not depend on the machine: 258
// becomes 02 01 00 00.
class CellFileWriter {
public:
  explicit CellFileWriter(std::FILE* f) : out(f) {}
  void u32(std::uint32_t v)
  {
    const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    std::fwrite(b, 1, 4, out);
  }
  void tag(char t) { std::fputc(t, out); }
  void text(std::string_view s)
  {
    u32(static_cast<std::uint32_t>(s.size()));
    std::fwrite(s.data(), 1, s.size(), out);
  }

private:
  std::FILE* out;
};

// Reads what CellFileWriter wrote. Each method gives false when the bytes run out, and
// readcellfile then drops the whole file.
class CellFileReader {
public:
  explicit CellFileReader(QFile& f) : in(f) {}
  bool tag(char& t) { return in.getChar(&t); }
  bool u32(std::uint32_t& v)
  {
    unsigned char b[4];
    if (in.read(reinterpret_cast<char*>(b), 4) != 4) return false;
    v = static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 | static_cast<std::uint32_t>(b[2]) << 16 |
        static_cast<std::uint32_t>(b[3]) << 24;
    return true;
  }
  // A text of at most `limit` bytes.
  bool text(std::string& s, std::uint32_t limit)
  {
    std::uint32_t n = 0;
    // The length is held against the limit and the bytes that remain before the resize, so a
    // damaged length cannot ask for a huge buffer.
    if (!u32(n) || n > limit || n > in.bytesAvailable()) return false;
    s.resize(n);
    return n == 0 || in.read(s.data(), n) == static_cast<qint64>(n);
  }

private:
  QFile& in;
};

// The cells as the child handed them back, into the grid from the start cell. False when the file
// is not a whole, well-formed file of cells (error empty) or the child refused the spreadsheet
// (error its reason); the grid may then be partly filled.
bool readcellfile(const QString& path, const ExcelStart& start, SheetGrid& g, QString& error)
{
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  char mark[sizeof cellfilemark - 1];
  if (f.read(mark, sizeof mark) != static_cast<qint64>(sizeof mark) || std::memcmp(mark, cellfilemark, sizeof mark) != 0)
    return false;
  CellFileReader in(f);
  std::uint32_t rows = 0, cols = 0;
  bool sized = false;
  std::string text;
  for (;;) {
    char t = 0;
    // A file cut short ends here, with `error` still empty; the caller then uses its general
    // message.
    if (!in.tag(t)) return false;
    // Sizes come once and before the cells. A second 'D', or a 'C' too early, falls through to the
    // last branch and fails there.
    if (t == 'D' && !sized) {
      if (!in.u32(rows) || !in.u32(cols) || rows > 65536 || cols > 256) return false;
      g.resize(std::max(g.rowcount(), start.row + static_cast<int>(rows)), std::max(g.colcount(), start.col + static_cast<int>(cols)));
      sized = true;
    } else if (t == 'C' && sized) {
      std::uint32_t r = 0, c = 0;
      // Rows and columns are held below the sizes that 'D' gave, so setcell stays inside the grid
      // as it was resized.
      if (!in.u32(r) || !in.u32(c) || r >= rows || c >= cols || !in.text(text, 1u << 20)) return false;
      g.setcell(start.row + static_cast<int>(r), start.col + static_cast<int>(c), text);
    } else if (t == 'E') {
      // A refusal may come before the sizes, since the child can fail on opening the spreadsheet.
      if (!in.text(text, 4096)) return false;
      error = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
      return false;
    } else {
      return t == 'Z' && sized;
    }
  }
}

} // namespace

XlsChild& xlschild()
{
  static XlsChild settings;
  return settings;
}

// Gives the child an empty temporary file to fill, waits for it within the time limit, and loads
// the cells when the exit code shows that the child came to a regular end.
bool readxlsisolated(const QString& fname, const ExcelStart& start, SheetGrid& g, QString& error)
{
  const XlsChild& settings = xlschild();
  QTemporaryFile cellfile(QDir::tempPath() + QStringLiteral("/qarn-cells-XXXXXX"));
  // Opening creates the file and settles its name, which the child needs as an argument.
  if (!cellfile.open()) {
    error = QStringLiteral("Could not create a temporary file: %1").arg(cellfile.errorString());
    return false;
  }
  cellfile.close();   // the child writes it; it goes when `cellfile` does

  QProcess child;
  child.setProgram(settings.program.isEmpty() ? QCoreApplication::applicationFilePath() : settings.program);
  // Two seconds beyond the limit that the parent keeps: 30000 ms gives 32. The parent's kill
  // normally comes first, and this limit serves when the parent can no longer act.
  const int cpuseconds = settings.timelimitms / 1000 + 2;
  // The order must match xlschildmain. Leading arguments aside, argv[2] is the spreadsheet,
  // argv[3] the file of cells, argv[4] the decimal separator, argv[5] the memory allowance and
  // argv[6] the processor seconds.
  child.setArguments(settings.leadingarguments + QStringList{QString::fromLatin1(xlschildargument), fname, cellfile.fileName(),
                                                             QString(QLatin1Char(decimalseparator())),
                                                             QString::number(settings.memoryallowance), QString::number(cpuseconds)});
  // With null devices the child neither waits for input nor stalls on a full pipe that nobody
  // empties.
  child.setStandardInputFile(QProcess::nullDevice());
  child.setStandardOutputFile(QProcess::nullDevice());
  child.setStandardErrorFile(QProcess::nullDevice());
  child.start();
  if (!child.waitForStarted(10000)) {
    error = unreadable();
    return false;
  }
  // Waits for the child while the windows keep painting; the user's input waits.
  QElapsedTimer clock;
  clock.start();
  while (child.state() != QProcess::NotRunning) {
    if (clock.elapsed() > settings.timelimitms) {
      child.kill();
      // Waits for the end of the killed child before the temporary file is removed on return.
      child.waitForFinished(5000);
      error = unreadable();
      return false;
    }
    // Waits in slices of 20 ms, so the windows get their events about 50 times a second. Without
    // an application object there are no events to handle.
    if (!child.waitForFinished(20) && QCoreApplication::instance())
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }
  // 0 means read whole and 2 means refused with a reason in the file. A crash, or 3, leaves
  // nothing worth reading and gives the general message.
  const bool normal = child.exitStatus() == QProcess::NormalExit && (child.exitCode() == 0 || child.exitCode() == 2);
  QString refused;
  if (normal && readcellfile(cellfile.fileName(), start, g, refused)) return true;
  error = normal && !refused.isEmpty() ? refused : unreadable();
  return false;
}

// The child's side of readxlsisolated: sets its own limits, then turns the walk into records.
// Returns 0 when the sheet was read whole, 2 when it was refused and the reason written, and 3
// when the arguments or the output file fail.
int xlschildmain(int argc, char** argv)
{
  if (argc < 7) return 3;
  std::FILE* out = std::fopen(argv[3], "wb");
  if (!out) return 3;
#ifdef Q_OS_UNIX
  // No core file of a crash; no life beyond the parent's; and the limits.
  rlimit none{0, 0};
  setrlimit(RLIMIT_CORE, &none);
#ifdef Q_OS_LINUX
  // The kernel kills the child when its parent dies, so that none is left running alone.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
  const long cpu = std::atol(argv[6]);
  if (cpu > 0) {
    rlimit lim{static_cast<rlim_t>(cpu), static_cast<rlim_t>(cpu)};
    setrlimit(RLIMIT_CPU, &lim);
  }
#ifndef QARN_ADDRESS_SANITIZER   // its shadow memory needs terabytes of address space
  const long long allowance = std::atoll(argv[5]);
  // The limit counts the whole address space, so what is mapped already is added: 300 MB in use
  // and an allowance of 512 MB make a limit of 812 MB.
  const auto inuse = static_cast<long long>(addressspaceinuse());
  if (allowance > 0) {
    rlimit lim{static_cast<rlim_t>(inuse + allowance), static_cast<rlim_t>(inuse + allowance)};
    setrlimit(RLIMIT_AS, &lim);
  }
#endif
#endif
  // The child starts with settings of its own; without the parent's separator its numbers would be
  // written in a form that the parent may not read as numbers.
  numberSettings().decimalSeparator = argv[4][0] == ',' ? ',' : '.';
  std::fwrite(cellfilemark, 1, sizeof cellfilemark - 1, out);
  CellFileWriter w(out);
  QString error;
  const bool ok = walkxls(
      QFile::decodeName(argv[2]),
      [&](int rows, int cols) {
        w.tag('D');
        w.u32(static_cast<std::uint32_t>(rows));
        w.u32(static_cast<std::uint32_t>(cols));
      },
      [&](int r, int c, std::string_view text) {
        w.tag('C');
        w.u32(static_cast<std::uint32_t>(r));
        w.u32(static_cast<std::uint32_t>(c));
        w.text(text);
      },
      error);
  if (ok) {
    w.tag('Z');
  } else {
    w.tag('E');
    w.text(error.toStdString());
  }
  // The exit code is chosen after the flush, because a file whose last bytes were not written must
  // not be reported as whole.
  const bool written = std::fflush(out) == 0;
  std::fclose(out);
  return !written ? 3 : ok ? 0 : 2;
}

// The signature belongs to the compound document container, so other files of that kind pass here
// too, and the read itself has to refuse them.
bool isexcelfile(const QByteArray& content) { return content.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"); }

// Guesses where the spreadsheet's first cell belongs in the sheet, whose row 1 holds the types,
// columns 1 and 2 the colours and symbols, and whose data start at row 3 and column 4. Where
// nothing is recognised the result stays at row 0 and column 0.
ExcelStart layoutstart(const SheetGrid& cells)
{
  ExcelStart found{0, 0};
  auto text = [&cells](int r, int c) {
    const std::string_view t = cells.cell(r, c);
    return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
  };
  // The first filled cell of a row or column when every filled one is one of `names`, else -1.
  auto first = [&](bool row, int k, const QStringList& names) {
    int at = -1;
    const int n = row ? cells.colcount() : cells.rowcount();
    if (k >= (row ? cells.rowcount() : cells.colcount())) return -1;
    for (int i = 0; i < n; ++i) {
      const QString t = row ? text(k, i) : text(i, k);
      if (t.isEmpty()) continue;
      // One foreign text rules the row or column out, so ordinary data that hold a colour name
      // here and there are not taken for attributes.
      if (!names.contains(t)) return -1;
      if (at < 0) at = i;
    }
    return at;
  };
  // Colours, then symbols, down the first columns from the first data row; or symbols alone.
  const int colours = first(false, 0, colornames()), symbols = first(false, 1, symbolnames());
  const int alone = first(false, 0, symbolnames());
  int datarow = -1;
  if (colours >= 0 && colours <= 2 && symbols >= 0) {
    found.col = 1;
    datarow = colours;
  } else if (alone >= 0 && alone <= 2) {
    found.col = 2;
    datarow = alone;
  }
  // Moves the first data row to sheet row 3: colours that begin in spreadsheet row 2, counted from
  // 0, give start row 1.
  if (datarow >= 0) found.row = 3 - datarow;
  // Column types along the first row from the first data column.
  const int types = first(true, 0, columntypes());
  // A row of types goes to sheet row 1, and this overrides the row found from the colours or
  // symbols. If no attribute column was found, the first type is moved to column 4: types from
  // column 1 give start column 3.
  if (types >= 0 && types <= 3) {
    found.row = 1;
    if (found.col == 0) found.col = 4 - types;
  }
  return found;
}

// The cells come from data.path through the child, or from an earlier readexcelahead, and not from
// `content`. They are placed in the grid only after the settings are accepted, so a failed or
// declined read leaves the grid as it was.
int readexcel(LoadedData& data, const QByteArray& content, QString& error)
{
  Q_UNUSED(content);
  // Read first, so that the settings can start from what the file shows of its layout.
  SheetGrid cells(1, 1);
  if (data.readahead) {
    cells = std::move(*data.readahead);
    // The cells were moved out; the reset keeps a later call from taking the emptied grid for a
    // read.
    data.readahead.reset();
  } else if (!readxlsisolated(data.path, {0, 0}, cells, error)) {
    return 1;
  }
  ExcelStart start = excelstart();
  if (settingshook()) {
    start = layoutstart(cells);
    // The hook gets the guess, may change it, and declines the reader by giving false.
    if (!settingshook()(start)) return readdeclined;
  }
  excelstart() = start;
  SheetGrid& g = data.grid;
  g.resize(std::max(g.rowcount(), start.row + cells.rowcount()), std::max(g.colcount(), start.col + cells.colcount()));
  for (int r = 0; r < cells.rowcount(); ++r)
    for (int c = 0; c < cells.colcount(); ++c)
      if (!cells.cellempty(r, c)) g.setcell(start.row + r, start.col + c, cells.cell(r, c));
  return 0;
}

// Does the slow part without asking for settings. The cells are kept unshifted, from row 0 and
// column 0, because the start cell is not known until readexcel has it.
bool readexcelahead(LoadedData& data, QString& error)
{
  SheetGrid cells(1, 1);
  if (!readxlsisolated(data.path, {0, 0}, cells, error)) return false;
  data.readahead = std::move(cells);
  return true;
}

namespace {

// Collects bytes with the lowest first, as the file format wants them: u16(0x0203) gives 03 02. A
// record stores its length in 16 bits, so the caller has to split longer data beforehand.
class Bytes {
public:
  std::string b;
  void u8(unsigned v) { b.push_back(static_cast<char>(v & 0xFF)); }
  void u16(unsigned v)
  {
    u8(v);
    u8(v >> 8);
  }
  void u32(std::uint32_t v)
  {
    u16(v & 0xFFFF);
    u16(v >> 16);
  }
  void f64(double x)
  {
    std::uint64_t bits;
    // Copies the bits of the double unchanged; the low half goes out first.
    std::memcpy(&bits, &x, 8);
    u32(static_cast<std::uint32_t>(bits));
    u32(static_cast<std::uint32_t>(bits >> 32));
  }
  void raw(std::string_view s) { b.append(s); }
  void record(unsigned type, const std::string& data)
  {
    u16(type);
    u16(static_cast<unsigned>(data.size()));
    raw(data);
  }
};

// The most data one record may hold; the shared strings are split at this size.
constexpr std::size_t maxrecord = 8224;

// Opens both parts of the stream: xlsbytes passes 0x0005 for the workbook's globals and 0x0010 for
// the worksheet.
std::string bof(unsigned type)
{
  Bytes d;
  d.u16(0x0600);
  d.u16(type);
  d.u16(0x0DBB);
  d.u16(0x07CC);
  d.u32(0);
  d.u32(6);
  return d.b;
}

std::string font()
{
  Bytes d;
  d.u16(200);
  d.u16(0);
  d.u16(0x7FFF);
  d.u16(400);
  d.u16(0);
  d.u8(0);
  d.u8(0);
  d.u8(0);
  d.u8(0);
  // Counts the letters of "Arial" and has to change with the name.
  d.u8(5);
  d.u8(0);
  d.raw("Arial");
  return d.b;
}

std::string xf(bool style)
{
  Bytes d;
  d.u16(0);                        // font
  d.u16(0);                        // format "General"
  d.u16(style ? 0xFFF5 : 0x0001);  // locked; a style, or a cell of style 0
  d.u16(0x0020);                   // aligned at the bottom
  d.u16(style ? 0xF400 : 0);
  d.u32(0);
  d.u32(0);
  d.u16(0x20C0);
  return d.b;
}

// The workbook stream in a compound document of 512-byte sectors (no mini stream: the stream
// is padded to 4096 bytes).
QByteArray compounddocument(std::string stream)
{
  if (stream.size() < 4096) stream.resize(4096, '\0');
  // Rounds up to whole sectors: 5000 bytes become 5120, which is 10 sectors.
  stream.resize((stream.size() + 511) / 512 * 512, '\0');
  const std::uint32_t nstream = static_cast<std::uint32_t>(stream.size() / 512);
  std::uint32_t nfat = 1, ndifat = 0;
  // The sector table also lists its own sectors, so its size is found by repetition. With 200
  // stream sectors the first round counts 202 and needs 2 table sectors; the second counts 203,
  // still needs 2, and stops.
  for (;;) {
    const std::uint32_t total = nstream + 1 + nfat + ndifat;
    const std::uint32_t needfat = (total + 127) / 128;
    // The header has room for 109 table sectors; each extra sector lists 127 more and uses its
    // last place as a link.
    const std::uint32_t needdifat = needfat > 109 ? (needfat - 109 + 126) / 127 : 0;
    if (needfat == nfat && needdifat == ndifat) break;
    nfat = needfat;
    ndifat = needdifat;
  }
  // Sector numbers follow the order in which the parts are written at the end: stream, directory,
  // table, extra lists. The header is not counted. Changing one order without the other breaks the
  // file.
  const std::uint32_t dirsector = nstream, fatstart = nstream + 1, difatstart = fatstart + nfat;
  const std::uint32_t endchain = 0xFFFFFFFE, freesect = 0xFFFFFFFF;
  std::vector<std::uint32_t> fat(static_cast<std::size_t>(nfat) * 128, freesect);
  // Each stream sector names the one after it, and the last one closes the chain.
  for (std::uint32_t i = 0; i < nstream; ++i) fat[i] = i + 1 == nstream ? endchain : i + 1;
  fat[dirsector] = endchain;
  for (std::uint32_t i = 0; i < nfat; ++i) fat[fatstart + i] = 0xFFFFFFFD;
  for (std::uint32_t i = 0; i < ndifat; ++i) fat[difatstart + i] = 0xFFFFFFFC;

  Bytes h;
  h.raw(std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
  h.raw(std::string(16, '\0'));
  h.u16(0x003E);
  h.u16(0x0003);
  h.u16(0xFFFE);
  h.u16(9);
  h.u16(6);
  h.raw(std::string(6, '\0'));
  h.u32(0);
  h.u32(nfat);
  h.u32(dirsector);
  h.u32(0);
  h.u32(4096);
  h.u32(endchain);
  h.u32(0);
  h.u32(ndifat > 0 ? difatstart : endchain);
  h.u32(ndifat);
  // These 109 places fill the header up to exactly 512 bytes.
  for (std::uint32_t i = 0; i < 109; ++i) h.u32(i < nfat ? fatstart + i : freesect);

  // Makes one directory entry of 128 bytes. The name's length is in bytes with its closing zero,
  // so "Workbook" gives 18, and an unused entry has 0.
  auto entry = [](Bytes& d, const char* name, unsigned type, std::uint32_t child, std::uint32_t start, std::uint32_t size) {
    const std::size_t n = std::strlen(name);
    for (std::size_t i = 0; i < 32; ++i) d.u16(i < n ? static_cast<unsigned char>(name[i]) : 0);
    d.u16(n > 0 ? static_cast<unsigned>(2 * (n + 1)) : 0);
    d.u8(type);
    d.u8(type == 0 ? 0 : 1);
    d.u32(0xFFFFFFFF);
    d.u32(0xFFFFFFFF);
    d.u32(child);
    d.raw(std::string(16 + 4 + 16, '\0'));
    d.u32(start);
    d.u32(size);
    d.u32(0);
  };
  Bytes dir;
  entry(dir, "Root Entry", 5, 1, endchain, 0);
  entry(dir, "Workbook", 2, 0xFFFFFFFF, 0, static_cast<std::uint32_t>(stream.size()));
  // Two unused entries bring the directory to four, which is one full sector.
  entry(dir, "", 0, 0xFFFFFFFF, 0, 0);
  entry(dir, "", 0, 0xFFFFFFFF, 0, 0);

  Bytes out;
  out.raw(h.b);
  out.raw(stream);
  out.raw(dir.b);
  for (std::uint32_t v : fat) out.u32(v);
  for (std::uint32_t k = 0; k < ndifat; ++k) {
    for (std::uint32_t i = 0; i < 127; ++i) {
      const std::uint32_t index = 109 + k * 127 + i;
      out.u32(index < nfat ? fatstart + index : freesect);
    }
    out.u32(k + 1 < ndifat ? difatstart + k + 1 : endchain);
  }
  return QByteArray(out.b.data(), static_cast<qsizetype>(out.b.size()));
}

} // namespace

// Makes the cell records first, because the string table, which stands before them in the file,
// needs the finished list of texts. A start beyond the last cell gives a sheet without cells.
bool xlsbytes(const SheetGrid& g, const ExcelStart& start, int lastrow, int lastcol, QByteArray& out, QString& error)
{
  const int nrows = lastrow - start.row + 1, ncols = lastcol - start.col + 1;
  if (nrows > 65536 || ncols > 256) {
    error = QStringLiteral("An Excel file holds at most 65536 rows and 256 columns");
    return false;
  }
  // Cells: numbers in data cells, texts in the shared string table. A code ("0012", "007") reads
  // as a number but is a text: as a number it would come back without its zeros.
  Bytes cells;
  // `strings` holds each distinct text once, `index` finds its place there, and `total` counts the
  // cells that use one; the table's head needs both counts.
  std::vector<std::u16string> strings;
  std::unordered_map<std::string, std::uint32_t> index;
  std::uint32_t total = 0;
  const char sep = decimalseparator();
  std::string t;
  for (int r = std::max(start.row, 0); r <= lastrow; ++r)
    for (int c = std::max(start.col, 0); c <= lastcol; ++c) {
      const std::string_view text = g.cell(r, c);
      if (text.empty()) continue;
      Bytes d;
      // Places are counted from the start cell, so an import with the same start puts each cell
      // back where it was.
      d.u16(static_cast<unsigned>(r - start.row));
      d.u16(static_cast<unsigned>(c - start.col));
      // The cell format after the 15 style formats, 0 to 14, that are written below; the two must
      // change together.
      d.u16(15);
      double v = 0;
      t.assign(text);
      // Headings and row attributes stay texts even when they look like numbers, such as a row
      // named "12".
      if (r >= 3 && c >= 4 && !iscode(t) && parsenumber(t, sep, v)) {
        d.f64(v);
        cells.record(0x0203, d.b);
        continue;
      }
      auto [it, added] = index.try_emplace(t, static_cast<std::uint32_t>(strings.size()));
      if (added) {
        std::u16string u = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toStdU16String();
        // A cell holds at most 32767 characters; longer texts are cut.
        if (u.size() > 32767) u.resize(32767);
        strings.push_back(std::move(u));
      }
      ++total;
      d.u32(it->second);
      cells.record(0x00FD, d.b);
    }

  Bytes globals;
  globals.record(0x0809, bof(0x0005));
  {
    Bytes d;
    d.u16(1200);
    globals.record(0x0042, d.b);
  }
  {
    Bytes d;
    d.u16(0);
    d.u16(0);
    d.u16(0x3000);
    d.u16(0x2000);
    d.u16(0x0038);
    d.u16(0);
    d.u16(0);
    d.u16(1);
    d.u16(600);
    globals.record(0x003D, d.b);
  }
  for (int k = 0; k < 5; ++k) globals.record(0x0031, font());
  for (int k = 0; k < 15; ++k) globals.record(0x00E0, xf(true));
  globals.record(0x00E0, xf(false));
  {
    Bytes d;
    d.u16(0x8000);
    d.u8(0);
    d.u8(0xFF);
    globals.record(0x0293, d.b);
  }
  std::size_t sheetoffsetat = 0;
  {
    Bytes d;
    d.u32(0);   // the worksheet's place, set below
    d.u8(0);
    d.u8(0);
    d.u8(6);
    d.u8(0);
    d.raw("Sheet1");
    // The place of the offset field, 4 bytes on for the record's type and length. It has to be
    // taken before the record is added.
    sheetoffsetat = globals.b.size() + 4;
    globals.record(0x0085, d.b);
  }
  // The shared strings, continued in further records where they do not fit in one.
  {
    std::vector<std::string> recs(1);
    Bytes head;
    head.u32(total);
    head.u32(static_cast<std::uint32_t>(strings.size()));
    recs.back() = head.b;
    for (const std::u16string& s : strings) {
      // The 3 bytes that lead a string may not be divided between records; 5 leaves room for its
      // first character as well.
      if (recs.back().size() + 5 > maxrecord) recs.emplace_back();
      Bytes sh;
      sh.u16(static_cast<unsigned>(s.size()));
      sh.u8(1);
      recs.back() += sh.b;
      std::size_t done = 0;
      while (done < s.size()) {
        // The first record has 8 bytes of counts and 3 of string head, which leaves room for 4106
        // characters: a first string of 5000 puts 4106 here and 894 in the next record.
        std::size_t room = (maxrecord - recs.back().size()) / 2;
        if (room == 0) {
          recs.emplace_back(1, '\x01');   // a string continued: its flags again
          room = (maxrecord - 1) / 2;
        }
        const std::size_t n = std::min(room, s.size() - done);
        Bytes chars;
        for (std::size_t i = 0; i < n; ++i) chars.u16(s[done + i]);
        recs.back() += chars.b;
        done += n;
      }
    }
    for (std::size_t k = 0; k < recs.size(); ++k) globals.record(k == 0 ? 0x00FC : 0x003C, recs[k]);
  }
  globals.record(0x000A, {});
  // The worksheet follows the globals directly, so their finished size is its offset, which is now
  // filled in over the four zeros.
  const auto sheetoffset = static_cast<std::uint32_t>(globals.b.size());
  for (int k = 0; k < 4; ++k) globals.b[sheetoffsetat + static_cast<std::size_t>(k)] = static_cast<char>((sheetoffset >> (8 * k)) & 0xFF);

  Bytes sheet;
  sheet.record(0x0809, bof(0x0010));
  {
    Bytes d;
    d.u32(0);
    // One past the last row, counted from the start cell; held at 0 where the start lies beyond
    // the used part.
    d.u32(static_cast<std::uint32_t>(std::max(nrows, 0)));
    d.u16(0);
    d.u16(static_cast<unsigned>(std::max(ncols, 0)));
    d.u16(0);
    sheet.record(0x0200, d.b);
  }
  sheet.raw(cells.b);
  {
    Bytes d;
    d.u16(0x06B6);
    d.u16(0);
    d.u16(0);
    d.u32(0x40);
    d.u16(0);
    d.u16(0);
    d.u32(0);
    sheet.record(0x023E, d.b);
  }
  sheet.record(0x000A, {});
  out = compounddocument(globals.b + sheet.b);
  return true;
}

namespace {

// The used part of the sheet as the own format would keep it: names, types, colours and symbols
// beyond the last data cell too.
void excelbounds(const SheetGrid& g, int& lastrow, int& lastcol)
{
  // The limits are raised so that the heading rows 0 to 2 and the attribute columns 0 to 3 count
  // as used even in an empty sheet.
  usedarea(g, lastrow, lastcol);
  lastrow = std::max(lastrow, 2);
  lastcol = std::max(lastcol, 3);
}

} // namespace

// Tells the user at once what will be left out, and returns the work itself as a function on a
// copy of the sheet. The start cell is captured by value, so a later import does not move an
// export already begun.
SheetBytes excelwriting(const DataSheet& sheet)
{
  int lastrow = 0, lastcol = 0;
  const SheetGrid& g = sheet.grid();
  excelbounds(g, lastrow, lastcol);
  // The export starts where the last spreadsheet import put its first cell: what the user set
  // before it is not written, and is said to be so first.
  const ExcelStart start = excelstart();
  QStringList left;
  // Looks for a filled cell that differs from the default, so that untouched attributes raise no
  // message.
  auto anyset = [&](bool row, int k, int from, int to, std::string_view unset) {
    for (int i = from; i <= to; ++i) {
      const std::string_view t = row ? g.cell(k, i) : g.cell(i, k);
      if (!t.empty() && t != unset) return true;
    }
    return false;
  };
  if (start.row > 1 && anyset(true, 1, 4, lastcol, "-")) left << QStringLiteral("the column types");
  if (start.row > 2) {
    for (int c = 4; c <= lastcol; ++c)
      if (!g.cellempty(2, c) && !defaultcolumnname(c, g.cell(2, c))) {
        left << QStringLiteral("the column names");
        break;
      }
  }
  if (start.col > 1 && anyset(false, 1, 3, lastrow, "Black")) left << QStringLiteral("the row colours");
  if (start.col > 2 && anyset(false, 2, 3, lastrow, "Dot")) left << QStringLiteral("the row symbols");
  if (start.col > 3) {
    // Row 3 is named "1" by default, hence r - 2; names that are just these numbers are no loss.
    for (int r = 3; r <= lastrow; ++r)
      if (!g.cellempty(r, 3) && g.cell(r, 3) != std::to_string(r - 2)) {
        left << QStringLiteral("the row names");
        break;
      }
  }
  if (!left.isEmpty()) {
    // The last item is taken off so that the list reads "a, b and c", or stands alone when it is
    // the only one.
    const QString last = left.takeLast();
    dialogs().information(QStringLiteral("The spreadsheet is written from row %1 and column %2 of the sheet, where the last "
                                         "spreadsheet import put its first cell: %3 before them are not written.")
                              .arg(start.row)
                              .arg(start.col)
                              .arg(left.isEmpty() ? last : left.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last));
  }
  return [start](const DataSheet& copy, const std::function<bool(double)>&) {
    // Measured again on the copy that is written, rather than taken from the sheet seen above.
    int lastrow = 0, lastcol = 0;
    excelbounds(copy.grid(), lastrow, lastcol);
    FileBytes made;
    if (!xlsbytes(copy.grid(), start, lastrow, lastcol, made.bytes, made.error)) made.bytes.clear();
    return made;
  };
}

// Runs both halves of excelwriting at once on the sheet itself. An export that is too large shows
// its error and gives 1 before savefile is called, so nothing is written.
int writeExcel(Workbook& wb, const QString& filename)
{
  const FileBytes made = excelwriting(wb.sheet)(wb.sheet, {});
  if (!made.error.isEmpty()) {
    dialogs().error(made.error);
    return 1;
  }
  return savefile(filename, std::string_view(made.bytes.constData(), static_cast<std::size_t>(made.bytes.size())));
}
