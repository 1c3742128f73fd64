// The round trip of tables through every writer users have: R's (tests/fixtures/fileformats/
// roundtrip/roundtrip.R), spreadsheets' comma-separated text in both locales, the program's own
// text export, the sheet's Copy and a result grid's Copy. Read back by "File" > "Open ..." with
// the import dialog's defaults, and by Paste where the text is the clipboard's, each gives the same
// table, or a message that names the lines whose rows differ; the dialog says it before the
// import, and the lines a writer made odd are named.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <random>
#include <set>

#include "ScriptedDialogs.h"
#include "app/importfileForm.h"
#include "fileformats/excelfile.h"
#include "fileformats/qarnfile.h"
#include "mainwindowtest.h"
#include "scratchfiles.h"
#include "workbench/cellgrid.h"
#include "workbench/gridtext.h"
#include "workbench/sheetattributes.h"

namespace {

// A table as the sheet must hold it: the names (the corner's first where the rows have names),
// then the rows, each with the line of the file it starts on and whether its writer made that
// line one that does not fit the others.
struct Table {
  bool rownames = true;
  QStringList names;
  struct Row {
    int line = 0;
    bool odd = false;
    QStringList cells;   // the row name first where the rows have names
  };
  std::vector<Row> rows;
  int width() const { return static_cast<int>(names.size()); }
};

QString unescaped(const QString& s)
{
  QString out;
  for (qsizetype i = 0; i < s.size(); ++i) {
    if (s[i] != QLatin1Char('\\') || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    const QChar e = s[++i];
    out += e == QLatin1Char('t') ? QChar('\t') : e == QLatin1Char('n') ? QChar('\n') : e == QLatin1Char('r') ? QChar('\r') : e;
  }
  return out;
}

// The table R wrote beside a file (roundtrip.R says how).
Table expectedtable(const QString& file)
{
  QFile f(file + QStringLiteral(".expected"));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
  Table t;
  const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  for (const QString& line : lines) {
    QStringList fields = line.split(QLatin1Char('\t'));
    for (QString& field : fields) field = unescaped(field);
    if (fields[0] == QLatin1String("rownames")) {
      t.rownames = fields[1] == QLatin1String("1");
    } else if (fields[0] == QLatin1String("names")) {
      t.names = fields.mid(1);
    } else {
      t.rows.push_back({fields[0].toInt(), fields[1] == QLatin1String("1"), fields.mid(2)});
    }
  }
  return t;
}

// The first line of each row, the names on line 1: a row takes a line and one more for each line
// break in its cells.
void numberlines(Table& t)
{
  int line = 2;
  for (Table::Row& row : t.rows) {
    row.line = line;
    line += 1 + static_cast<int>(row.cells.join(QString()).count(QLatin1Char('\n')));
  }
}

// Generated tables: row names (some with blanks, commas, quotes), a column of numbers with the
// writer's decimal mark (empty cells among them), one of awkward texts, one of decimal commas and
// numbers that look grouped, and a last column empty at the ends of rows and at its end.
Table generated(unsigned seed, int nrows, int ncols, QChar decimal)
{
  static const QStringList texts = {"plain", "see also,", "semi; colon", "say \"hi\"", "tab\there", " lead", "trail ",
                                    "two\nlines", "\nafter a break", "", "M\u00fcller", "\u00c5ngstr\u00f6m",
                                    "\u4e2d\u6587", "5'11\"", "\"", "1,234", "1.234", "a,b;c", "  ", "\tstarts with a TAB"};
  static const QStringList codes = {"1,5", "1,234", "12,5%", "2.250,75", "0,125", "x", "-3,25"};
  static const QStringList awkwardnames = {"M\u00fcller, q", "S 4", "semi;colon", "say \"hi\"", "\u00e9t\u00e9"};
  static const QStringList names = {"Site", "depth (m)", "note, free", "code;x", "last \"one\"", "\u00c5", "n"};
  std::mt19937 random(seed);
  auto pick = [&random](const QStringList& pool) { return pool[static_cast<qsizetype>(random() % pool.size())]; };
  Table t;
  t.names << QStringLiteral("Site");
  for (int j = 0; j < ncols; ++j) t.names << names[1 + j % (names.size() - 1)] + (j >= names.size() - 1 ? QString::number(j) : QString());
  for (int i = 0; i < nrows; ++i) {
    Table::Row row;
    row.cells << (i % 11 == 6 ? awkwardnames[(i / 11) % awkwardnames.size()] + QString::number(i) : QStringLiteral("s%1").arg(i + 1));
    for (int j = 0; j < ncols; ++j) {
      QString cell;
      if (j == ncols - 1 && ncols > 1) cell = i % 3 == 0 || i >= nrows - 3 ? QString() : QStringLiteral("end %1").arg(i);
      else if (j % 3 == 0) cell = random() % 9 == 0 ? QString() : QString::number((random() % 100000) / 8.0, 'g', 10).replace(QLatin1Char('.'), decimal);
      else if (j % 3 == 1) cell = pick(texts);
      else cell = pick(codes);
      row.cells << cell;
    }
    t.rows.push_back(row);
  }
  numberlines(t);
  return t;
}

// Comma-separated text as spreadsheets write it: a byte-order mark, CR LF, each field in quotes
// where it holds the separator, a quote, a line break or blanks at an end (every text, with
// `quotetexts`), a quote inside doubled. An odd row has its text cell written without quotes
// around the separator in it, as a hand may have edited it.
QByteArray spreadsheettext(const Table& t, QChar sep, bool quotetexts)
{
  const QRegularExpression number(QStringLiteral("^-?[0-9]+([.,][0-9]+)?$"));
  auto field = [&](const QString& cell) {
    const bool needs = cell.contains(sep) || cell.contains(QLatin1Char('"')) || cell.contains(QLatin1Char('\n')) ||
                       cell.startsWith(QLatin1Char(' ')) || cell.endsWith(QLatin1Char(' ')) ||
                       (quotetexts && !cell.isEmpty() && !number.match(cell).hasMatch());
    if (!needs) return cell;
    QString q = cell;
    return QLatin1Char('"') + q.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
  };
  QString out = QChar(0xFEFF);
  auto line = [&](const QStringList& cells, bool odd) {
    QStringList fields;
    for (qsizetype k = 0; k < cells.size(); ++k)
      fields << (odd && k == 2 ? QStringLiteral("Smith") + sep + QStringLiteral(" J") : field(cells[k]));
    out += fields.join(sep) + QStringLiteral("\r\n");
  };
  line(t.names, false);
  for (const Table::Row& row : t.rows) line(row.cells, row.odd);
  return out.toUtf8();
}

// The lines a message names as holding another number of fields than the rest.
std::set<int> namedlines(const QString& notes)
{
  std::set<int> lines;
  static const QRegularExpression one(QStringLiteral("^Line (\\d+) holds \\d+ fields? where"));
  static const QRegularExpression each(QStringLiteral("(\\d+) \\(\\d+ fields?\\)"));
  for (const QString& note : notes.split(QLatin1Char('\n'))) {
    const QRegularExpressionMatch m = one.match(note);
    if (m.hasMatch()) lines.insert(m.captured(1).toInt());
    if (note.startsWith(QLatin1String("Lines ")) && note.contains(QLatin1String("hold another number of fields"))) {
      EXPECT_FALSE(note.contains(QLatin1String(" more hold"))) << "every line named: " << note.toStdString();
      for (auto it = each.globalMatch(note); it.hasNext();) lines.insert(it.next().captured(1).toInt());
    }
  }
  return lines;
}

std::string show(const QString& s) { return QString(s).replace(QLatin1Char('\n'), QStringLiteral("\\n")).replace(QLatin1Char('\t'), QStringLiteral("\\t")).toStdString(); }

class RoundTrip : public MainWindowTest, protected ScratchFiles {
protected:
  RoundTrip() : MainWindowTest(true) {}

  // "File" > "Open ..." and "Import" with what the dialog preselects, which must be the separator
  // `sep`, names in the first line and the rows' names where the table has them (else a first
  // column of numbers stays data). What the dialog said before the import, which the import says
  // again.
  QString importwithdefaults(const QString& file, TextSeparator sep, int firstcol, int firstrow = 2)
  {
    scripted().clear();
    scripted().fileNames = {file};
    scripted().confirmAnswers = {true};   // the changes of the sheet before may go
    choose("MenuOpen");
    auto* d = main->findChild<TimportfileForm*>();
    if (!d) {
      // Another reader took the file by its content: said, and the import is still tried.
      ADD_FAILURE() << "a reader took " << file.toStdString() << " from the text import: "
                    << scripted().messageTexts().join(QLatin1Char(';')).toStdString() << " (" << main->windowTitle().toStdString() << ")";
      scripted().clear();
      main->readtextfile(file);
      d = main->findChild<TimportfileForm*>();
    }
    EXPECT_NE(d, nullptr);
    if (!d) return {};
    EXPECT_EQ(d->choice().separator, sep);
    EXPECT_EQ(d->choice().firstcol, firstcol);
    EXPECT_EQ(d->choice().firstrow, firstrow);
    const QString notes = d->notesLabel->text();
    EXPECT_EQ(d->notesLabel->isVisibleTo(d), !notes.isEmpty());
    d->okButton->click();
    for (int i = 0; i < 3; ++i) {
      QApplication::processEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(scripted().messageTexts(), notes.isEmpty() ? QStringList() : QStringList{notes});
    return notes;
  }

  // The sheet holds the table from the name row and sheet column `c0`: every row the same, or
  // its line named; every line the writer made odd named, and no other.
  void sameorsaid(const Table& t, int c0, const QString& notes)
  {
    const std::set<int> named = namedlines(notes);
    ASSERT_EQ(main->sheet.rowcount(), static_cast<int>(t.rows.size()) + 3) << "rows joined, split or dropped";
    for (int k = 0; k < t.width(); ++k) EXPECT_EQ(show(main->sheet.cell(2, c0 + k)), show(t.names[k])) << "name " << k;
    std::set<int> odd;
    for (std::size_t i = 0; i < t.rows.size(); ++i) {
      const Table::Row& row = t.rows[i];
      const int r = static_cast<int>(i) + 3;
      bool same = main->sheet.cell(r, c0 + t.width()).isEmpty();
      for (int k = 0; k < t.width(); ++k) same = same && main->sheet.cell(r, c0 + k) == row.cells[k];
      if (row.odd) odd.insert(row.line);
      if (!same && !named.count(row.line)) {
        QStringList got;
        for (int k = 0; k <= t.width(); ++k) got << main->sheet.cell(r, c0 + k);
        ADD_FAILURE() << "row " << i + 1 << " (line " << row.line << ") differs unnamed: " << show(got.join(QLatin1Char('|')))
                      << " for " << show(row.cells.join(QLatin1Char('|')));
      }
    }
    EXPECT_EQ(named, odd) << show(notes);
  }

  // Paste of clipboard text at the name row and the name column of an empty sheet: the table's
  // cells exactly.
  void pasted(const QString& text, const Table& t)
  {
    scripted().confirmAnswers = {true};
    choose("MenuNew");
    QGuiApplication::clipboard()->setText(text);
    main->rowAttribCheck->setChecked(true);
    main->colAttribCheck->setChecked(true);
    main->selectrange(2, 3, 2, 3);
    main->MenuItemPasteClick();
    for (int k = 0; k < t.width(); ++k) EXPECT_EQ(show(main->sheet.cell(2, 3 + k)), show(t.names[k])) << "pasted name " << k;
    // Rows after a split one all differ: the first few are shown.
    int differ = 0;
    for (std::size_t i = 0; i < t.rows.size(); ++i) {
      QStringList got;
      for (int k = 0; k < t.width(); ++k) got << main->sheet.cell(static_cast<int>(i) + 3, 3 + k);
      if (got != t.rows[i].cells && differ++ < 3)
        ADD_FAILURE() << "pasted row " << i + 1 << ": " << show(got.join(QLatin1Char('|'))) << " for "
                      << show(t.rows[i].cells.join(QLatin1Char('|')));
    }
    EXPECT_EQ(differ, 0) << "pasted rows that differ";
    EXPECT_TRUE(main->sheet.cell(static_cast<int>(t.rows.size()) + 3, 4).isEmpty()) << "no row split";
  }

  // The table in the sheet from the name row and the name column, with colours, symbols and
  // types.
  void putinsheet(const Table& t)
  {
    scripted().confirmAnswers = {true};
    choose("MenuNew");
    main->sheet.setsize(std::max(main->sheet.rowcount(), static_cast<int>(t.rows.size()) + 3), std::max(30, t.width() + 3));
    for (int k = 0; k < t.width(); ++k) {
      main->sheet.setcell(2, 3 + k, t.names[k]);
      if (k > 0) main->sheet.setcell(1, 3 + k, columntypes()[k % columntypes().size()]);
    }
    for (std::size_t i = 0; i < t.rows.size(); ++i) {
      const int r = static_cast<int>(i) + 3;
      main->sheet.setcell(r, 1, colornames()[static_cast<qsizetype>(i) % colornames().size()]);
      main->sheet.setcell(r, 2, symbolnames()[static_cast<qsizetype>(i) % symbolnames().size()]);
      for (int k = 0; k < t.width(); ++k) main->sheet.setcell(r, 3 + k, t.rows[i].cells[k]);
    }
    main->undosave(false);
  }
};

TEST_F(RoundTrip, EveryWriterBackThroughTheImportAndPaste)
{
  // R's writers: the separator each shows; row names in the name column, else the first
  // column (numbers) stays data.
  const QString dir = QStringLiteral(QARN_FIXTURES "/fileformats/roundtrip/");
  struct RFile {
    const char* file;
    TextSeparator sep;
  } rfiles[] = {
    {"rt_csv.csv", TextSeparator::Comma},
    {"rt_csv_norownames.csv", TextSeparator::Comma},
    {"rt_csv2.csv", TextSeparator::Semicolon},
    {"rt_csv2_norownames.csv", TextSeparator::Semicolon},
    {"rt_table.txt", TextSeparator::Whitespace},
    {"rt_table_norownames.txt", TextSeparator::Whitespace},
    {"rt_plain.txt", TextSeparator::Whitespace},
    {"rt_plain_norownames.txt", TextSeparator::Whitespace},
    {"rt_plain_tab.txt", TextSeparator::Tab},
    {"rt_plain_tab_norownames.txt", TextSeparator::Tab},
  };
  for (const RFile& f : rfiles) {
    SCOPED_TRACE(f.file);
    const Table t = expectedtable(dir + QLatin1String(f.file));
    const int c0 = t.rownames ? 3 : 4;
    sameorsaid(t, c0, importwithdefaults(dir + QLatin1String(f.file), f.sep, c0));
  }

  // Generated tables, large and small, with an odd line far down in the large ones.
  for (const auto& [seed, nrows, ncols] : {std::tuple{1u, 100, 5}, std::tuple{2u, 90, 7}, std::tuple{3u, 3, 2}, std::tuple{4u, 1, 1}}) {
    SCOPED_TRACE("table " + std::to_string(seed));
    // Spreadsheets in an English locale (points, commas between the fields, every text in quotes)
    // and in a decimal-comma locale (semicolons, quotes where needed).
    for (const auto& [sep, decimal, quotetexts, expect] :
         {std::tuple{QChar(','), QChar('.'), true, TextSeparator::Comma}, std::tuple{QChar(';'), QChar(','), false, TextSeparator::Semicolon}}) {
      SCOPED_TRACE(std::string("spreadsheet ") + sep.toLatin1());
      Table t = generated(seed, nrows, ncols, decimal);
      if (nrows >= 80 && ncols > 1) t.rows[79].odd = true;
      const QString file = put(QStringLiteral("sheet%1.csv").arg(seed), spreadsheettext(t, sep, quotetexts));
      sameorsaid(t, 3, importwithdefaults(file, expect, 3));
    }

    const Table t = generated(seed, nrows, ncols, QChar('.'));
    // The program's own text export opens to the same cells, attributes included.
    {
      SCOPED_TRACE("own text export");
      putinsheet(t);
      const int rows = main->sheet.rowcount(), cols = t.width() + 3;
      std::vector<QString> before;
      for (int r = 1; r < static_cast<int>(t.rows.size()) + 3; ++r)
        for (int c = 1; c < cols; ++c) before.push_back(main->sheet.cell(r, c));
      scripted().fileNames = {path(QStringLiteral("own%1.txt").arg(seed))};
      scripted().selectedFilters = {QStringLiteral("Text (*.txt)")};
      choose("MenuSaveAs");
      (void)rows;
      importwithdefaults(path(QStringLiteral("own%1.txt").arg(seed)), TextSeparator::Tab, 1, 1);
      ASSERT_EQ(main->sheet.rowcount(), static_cast<int>(t.rows.size()) + 3);
      std::size_t at = 0;
      for (int r = 1; r < static_cast<int>(t.rows.size()) + 3; ++r)
        for (int c = 1; c < cols; ++c, ++at) EXPECT_EQ(show(main->sheet.cell(r, c)), show(before[at])) << r << "," << c;
    }
    // The sheet's Copy of the names and the rows with their names, and a result grid's Copy:
    // opened as a file and pasted.
    {
      SCOPED_TRACE("sheet copy");
      putinsheet(t);
      main->rowAttribCheck->setChecked(true);
      main->colAttribCheck->setChecked(true);
      main->selectrange(2, 3, static_cast<int>(t.rows.size()) + 2, t.width() + 2);
      main->MenuItemCopyClick();
      const QString text = QGuiApplication::clipboard()->text();
      const QString file = put(QStringLiteral("copy%1.txt").arg(seed), text.toUtf8());
      sameorsaid(t, 3, importwithdefaults(file, TextSeparator::Tab, 3));
      pasted(text, t);
    }
    {
      SCOPED_TRACE("result grid copy");
      CellGrid grid;
      grid.setSize(static_cast<int>(t.rows.size()) + 1, t.width());
      for (int k = 0; k < t.width(); ++k) grid.setCell(0, k, t.names[k]);
      for (std::size_t i = 0; i < t.rows.size(); ++i)
        for (int k = 0; k < t.width(); ++k) grid.setCell(static_cast<int>(i) + 1, k, t.rows[i].cells[k]);
      const QString text = gridtotext(grid);
      const QString file = put(QStringLiteral("grid%1.txt").arg(seed), text.toUtf8());
      sameorsaid(t, 3, importwithdefaults(file, TextSeparator::Tab, 3));
      pasted(text, t);
    }
  }
}

// Numbers grouped in thousands on the clipboard land as they are, and the paste says which
// columns the sheet reads otherwise; decimals and texts say nothing.
TEST_F(RoundTrip, PasteSaysWhichColumnsLookGroupedInThousands)
{
  struct Case {
    const char* text;
    QStringList notes;
  } cases[] = {
    {"1,234\t56,789\r\n",
     {"The numbers of column \"A\" look grouped in thousands, as \"1,234\" on line 1 of the clipboard: the sheet reads a "
      "point or a comma in a number as its decimal mark, so \"1,234\" is 1.234 there.",
      "The numbers of column \"B\" look grouped in thousands, as \"56,789\" on line 1 of the clipboard: the sheet reads a "
      "point or a comma in a number as its decimal mark, so \"56,789\" is 56.789 there."}},
    {"\"a\nb\"\t1.5\r\nx\t12.500.000\r\n",
     {"The clipboard's 3 lines are pasted as 2 rows: one text in quotes runs from line 1 to line 2.",
      "The numbers of column \"B\" look grouped in thousands, as \"12.500.000\" on line 3 of the clipboard: the sheet "
      "reads a point or a comma in a number as its decimal mark, so \"12.500.000\" is no number there."}},
    {"1,5\t0,125\r\n2,25\tx\r\n", {}},
    // Points with three decimals and no decimal comma beside them: fixed decimals.
    {"1.250\t2.500\r\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    scripted().confirmAnswers = {true};
    choose("MenuNew");
    scripted().clear();
    QGuiApplication::clipboard()->setText(QString::fromUtf8(c.text));
    main->selectrange(3, 4, 3, 4);
    main->MenuItemPasteClick();
    EXPECT_EQ(scripted().messageTexts(), c.notes.isEmpty() ? QStringList() : QStringList{c.notes.join(QLatin1Char('\n'))});
  }
  EXPECT_EQ(main->sheet.cell(3, 4), "1.250");
}

// An imported table saved in each format that keeps a sheet whole (the own format, the
// spreadsheet, the text export) opens again to the same sheet: the columns the import numbered
// beyond the file's own are no columns the user named, and no export carries them.
TEST_F(RoundTrip, AnImportSavedInEveryFormatOpensToTheSameSheet)
{
  const QString dir = QStringLiteral(QARN_FIXTURES "/fileformats/roundtrip/");
  excelstart() = {};
  for (const auto& [name, c0] : {std::pair{"rt_csv.csv", 3}, std::pair{"rt_csv_norownames.csv", 4}}) {
    SCOPED_TRACE(name);
    const Table t = expectedtable(dir + QLatin1String(name));
    for (const auto& [file, filter] : {std::pair{"saved.dat", "QARN (*.dat)"}, std::pair{"saved.xls", "Excel (*.xls)"},
                                       std::pair{"saved.txt", "Text (*.txt)"}}) {
      SCOPED_TRACE(file);
      importwithdefaults(dir + QLatin1String(name), TextSeparator::Comma, c0);
      const SheetGrid imported = main->sheet.grid();
      int lastrow = 0, lastcol = 0;
      usedarea(imported, lastrow, lastcol);
      EXPECT_EQ(lastrow, static_cast<int>(t.rows.size()) + 2);
      EXPECT_EQ(lastcol, c0 + t.width() - 1);

      const QString saved = path(QLatin1String(file));
      scripted().fileNames = {saved};
      scripted().selectedFilters = {QString::fromLatin1(filter)};
      choose("MenuSaveAs");
      if (QLatin1String(file).endsWith(QLatin1String(".txt"))) {
        importwithdefaults(saved, TextSeparator::Tab, 1, 1);
      } else {
        scripted().clear();
        scripted().fileNames = {saved};
        choose("MenuOpen");
        EXPECT_TRUE(scripted().messages.empty()) << scripted().messageTexts().join(QLatin1Char(';')).toStdString();
      }
      int backrow = 0, backcol = 0;
      usedarea(main->sheet.grid(), backrow, backcol);
      EXPECT_EQ(backrow, lastrow);
      EXPECT_EQ(backcol, lastcol);
      for (int r = 1; r <= lastrow; ++r)
        for (int c = 1; c <= lastcol; ++c) ASSERT_EQ(main->sheet.grid().cell(r, c), imported.cell(r, c)) << r << "," << c;
    }
  }
}

} // namespace
