// Every writer of the sheet that users have, over every shape of sheet: each writes the sheet and
// "Open ..." with the import dialog's defaults (or Paste, for the clipboard's text) brings back the
// same cells, or the writer said beforehand which cells it changes. The writers come from the file
// types "Save as ..." offers, with the sheet's and a result grid's Copy: one neither covered nor
// listed with its reason fails the table.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "ScriptedDialogs.h"
#include "app/importfileForm.h"
#include "app/importsettingsForm.h"
#include "fileformats/excelfile.h"
#include "fileformats/qarnfile.h"
#include "mainwindowtest.h"
#include "numerics/numbers.h"
#include "scratchfiles.h"
#include "workbench/cellgrid.h"
#include "workbench/gridtext.h"
#include "workbench/sheetreset.h"

namespace {

// A shape of sheet: its cells in sheet coordinates (row 1 types, row 2 names, column 1 colours,
// column 2 symbols, column 3 row names, data from row 3 and column 4).
struct Shape {
  const char* name;
  std::vector<std::tuple<int, int, const char*>> cells;
};

const std::vector<Shape>& shapes()
{
  static const std::vector<Shape> all = {
      {"row names only", {{3, 3, "alpha"}, {4, 3, "beta"}, {5, 3, "gamma"}}},
      {"one column", {{2, 4, "x"}, {3, 4, "1.5"}, {4, 4, "2"}, {5, 4, "-3.25"}}},
      {"attributes only", {{1, 4, "Group"}, {1, 5, "Ordinal"}, {2, 4, "site"}, {2, 5, "rank"}, {3, 1, "Red"}, {4, 2, "Star"}, {5, 3, "last"}}},
      {"empty cells at every edge",
       {{2, 5, "b"}, {2, 7, "d"}, {4, 4, "1"}, {5, 7, "2"}, {7, 5, "3"}, {8, 6, "4"}, {9, 3, "r7"}}},
      {"tabs, quotes and line breaks in cells",
       {{2, 4, "a\tname"}, {2, 5, "\"quoted\""}, {3, 3, "row\none"}, {3, 4, "tab\there"}, {3, 5, "two\nlines"},
        {4, 4, "\"q\" and \"\"dq\"\""}, {4, 5, ",\n,"}, {5, 4, "trailing\n"}, {5, 5, "\nleading"}, {6, 4, "\r\nend"}}},
      {"names with blanks", {{2, 4, "dry weight"}, {2, 5, " leading blank"}, {3, 3, "site one"}, {3, 4, "1"}, {3, 5, "2"}, {4, 3, "trailing "}, {4, 4, "3"}}},
      {"numbers at their extremes",
       {{2, 4, "v"}, {3, 4, "0.12345678901234567"}, {4, 4, "123456789012345678"}, {5, 4, "-0"}, {6, 4, "1e-300"},
        {7, 4, "1.7976931348623157e+308"}, {8, 4, "4.9406564584124654e-324"}, {9, 4, "9007199254740993"}}},
      // Codes are texts that read as numbers: every writer keeps their zeros; a text may begin
      // with U+FEFF.
      {"codes", {{2, 4, "code"}, {2, 5, "tag"}, {3, 4, "0012"}, {4, 4, "-007"}, {5, 4, "0.5"}, {6, 4, "12"},
                 {3, 5, "\xEF\xBB\xBF" "lead"}, {4, 5, "00"}}},
      {"unicode", {{2, 4, "Größe"}, {2, 5, "\xCE\xBB (nm)"}, {3, 3, "Zürich"}, {3, 4, "1"}, {3, 5, "\xF0\x9F\x90\x9F"}, {4, 3, "\xE6\x9D\xB1\xE4\xBA\xAC"}, {4, 4, "2"}}},
  };
  return all;
}

// The writers of the menu's "Save as ..." that write no sheet of cells, with the reason.
const std::map<QString, const char*>& notsheetwriters()
{
  static const std::map<QString, const char*> listed = {
      {"Nexus (*.nex)", "writes the sheet's taxa as a character matrix of a phylogenetic program, not its cells"},
      {"TPS (*.tps)", "writes the selection's landmarks as coordinates per specimen"},
      {"NTSYS (*.nts)", "writes the selection as a matrix of numbers, not the sheet's attributes"},
      {"FASTA (*.fas)", "writes the sheet's sequences, one per row name"},
      {"Rich text (*.rtf)", "written for word processors; the program reads no rich text"},
      {"RASC (*.dic)", "writes stratigraphic events for the ranking program"},
  };
  return listed;
}

// Whether a cell holds what the program puts where the user put nothing: a column's default name,
// a row's number for its name, the default type, colour and symbol.
bool unset(int r, int c, const QString& text)
{
  if (text.isEmpty()) return r >= 1 && c >= 1 && (r <= 2 || c <= 3);
  const std::string t = text.toStdString();
  if (r == 2 && c >= 4) return defaultcolumnname(c, t);
  if (c == 3 && r >= 3) return t == std::to_string(r - 2);
  if (r == 1 && c >= 4) return t == "-";
  if (c == 1 && r >= 3) return t == "Black";
  if (c == 2 && r >= 3) return t == "Dot";
  return false;
}

bool samecell(int r, int c, const QString& a, const QString& b) { return a == b || (unset(r, c, a) && unset(r, c, b)); }

// The text export and the clipboard write a cell's line break in quotes, and a reader takes CR LF
// there for the file's own line end: it reads back as the sheet's line break, LF, as text pasted
// from any program does.
QString asread(QString text) { return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

class Writers : public MainWindowTest, protected ScratchFiles {
protected:
  void putshape(const Shape& s)
  {
    scripted().confirmAnswers = {true};
    choose("MenuNew");
    for (const auto& [r, c, text] : s.cells) main->sheet.setcell(r, c, QString::fromUtf8(text));
    main->undosave(false);
    main->dirtyflag = false;
  }
  // The sheet's cells over the rows and columns a shape may reach.
  std::vector<QString> cells() const
  {
    std::vector<QString> out;
    for (int r = 1; r <= 12; ++r)
      for (int c = 1; c <= 10; ++c) out.push_back(main->sheet.cell(r, c));
    return out;
  }
  // The same number, where the text is no code (a code keeps its leading zeros as text).
  static bool samenumber(const QString& a, const QString& b)
  {
    const QString digits = a.startsWith(QLatin1Char('-')) || a.startsWith(QLatin1Char('+')) ? a.mid(1) : a;
    if (digits.size() >= 2 && digits[0] == QLatin1Char('0') && digits[1].isDigit()) return false;
    double x = 0, y = 0;
    if (!parsenumber(a.toStdString(), x) || !parsenumber(b.toStdString(), y)) return false;
    return std::memcmp(&x, &y, sizeof x) == 0;
  }
  // Opens with the import dialog's defaults where it comes.
  void openwithdefaults(const QString& file)
  {
    scripted().fileNames = {file};
    scripted().confirmAnswers = {true};
    choose("MenuOpen");
    if (auto* d = main->findChild<TimportfileForm*>()) {
      d->okButton->click();
      waituntil(
          [this] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return !main->findChild<TimportfileForm*>();
          },
          QStringLiteral("importing ") + file);
    }
  }
  void paste(const QString& text, int r, int c)
  {
    scripted().confirmAnswers = {true};
    choose("MenuNew");
    QGuiApplication::clipboard()->setText(text);
    main->rowAttribCheck->setChecked(true);
    main->colAttribCheck->setChecked(true);
    main->selectrange(r, c, r, c);
    main->MenuItemPasteClick();
  }
};

TEST_F(Writers, EveryWriterReopensToTheSameCells)
{
  // The spreadsheet's settings as the dialog offers them, from its defaults, OK pressed.
  TimportsettingsForm settings;
  setImportSettingsHook([&settings](ExcelStart& s) {
    settings.rownameRadio->setChecked(true);
    settings.columnnameRadio->setChecked(true);
    settings.preselect(s);
    s = settings.start();
    return true;
  });
  struct Unhook {
    ~Unhook()
    {
      setImportSettingsHook({});
      excelstart() = {};
    }
  } unhook;
  // The writers: "Save as ..." for each file type the menu offers, then the two Copies.
  scripted().clear();
  scripted().fileNames = {QString()};
  choose("MenuSaveAs");
  ASSERT_FALSE(scripted().offeredFilters.isEmpty());
  const QStringList offered = scripted().offeredFilters.back().split(QStringLiteral(";;"));
  const std::set<QString> sheetwriters = {"QARN (*.dat)", "Text (*.txt)", "Excel (*.xls)"};
  for (const QString& f : offered)
    EXPECT_TRUE(sheetwriters.count(f) || notsheetwriters().count(f)) << "a writer neither covered nor listed: " << f.toStdString();

  for (const Shape& s : shapes()) {
    SCOPED_TRACE(s.name);
    for (const QString& filter : sheetwriters) {
      SCOPED_TRACE(filter.toStdString());
      putshape(s);
      const std::vector<QString> before = cells();
      const QString file = path(QStringLiteral("w") + filter.section(QLatin1Char('.'), 1).remove(QLatin1Char(')')).prepend(QLatin1Char('.')));
      scripted().clear();
      scripted().fileNames = {file};
      scripted().selectedFilters = {filter};
      choose("MenuSaveAs");
      const QStringList said = scripted().messageTexts();
      openwithdefaults(file);
      const std::vector<QString> after = cells();
      const bool spreadsheet = filter.startsWith(QLatin1String("Excel")), text = filter.startsWith(QLatin1String("Text"));
      int differ = 0;
      for (std::size_t i = 0; i < before.size(); ++i) {
        const int r = static_cast<int>(i) / 10 + 1, c = static_cast<int>(i) % 10 + 1;
        if (samecell(r, c, text ? asread(before[i]) : before[i], after[i]) || (spreadsheet && r >= 3 && c >= 4 && samenumber(before[i], after[i]))) continue;
        if (said.isEmpty() && differ++ < 4)
          ADD_FAILURE() << "cell " << r << "," << c << ": \"" << after[i].toStdString() << "\" for \"" << before[i].toStdString()
                        << "\", and the save said nothing";
      }
    }
    // The sheet's Copy of everything from the type row and the colour column, pasted there.
    {
      SCOPED_TRACE("Edit > Copy");
      putshape(s);
      const std::vector<QString> before = cells();
      main->rowAttribCheck->setChecked(true);
      main->colAttribCheck->setChecked(true);
      main->selectrange(1, 1, 12, 10);
      main->MenuItemCopyClick();
      paste(QGuiApplication::clipboard()->text(), 1, 1);
      const std::vector<QString> after = cells();
      for (std::size_t i = 0; i < before.size(); ++i) {
        const int r = static_cast<int>(i) / 10 + 1, c = static_cast<int>(i) % 10 + 1;
        EXPECT_TRUE(samecell(r, c, asread(before[i]), after[i])) << "cell " << r << "," << c << ": \"" << after[i].toStdString() << "\" for \""
                                                         << before[i].toStdString() << "\"";
      }
    }
    // A result grid's Copy of the names and the rows with their names, pasted at the name row and
    // the name column.
    {
      SCOPED_TRACE("result grid Copy");
      CellGrid grid;
      grid.setSize(10, 7);
      for (const auto& [r, c, text] : s.cells)
        if (r >= 2 && c >= 3) grid.setCell(r - 2, c - 3, QString::fromUtf8(text));
      paste(gridtotext(grid), 2, 3);
      for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 7; ++c)
          EXPECT_TRUE(samecell(r + 2, c + 3, main->sheet.cell(r + 2, c + 3), asread(grid.cell(r, c))))
              << "cell " << r + 2 << "," << c + 3 << ": \"" << main->sheet.cell(r + 2, c + 3).toStdString() << "\" for \""
              << grid.cell(r, c).toStdString() << "\"";
    }
  }
}

} // namespace
