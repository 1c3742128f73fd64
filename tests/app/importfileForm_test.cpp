#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <functional>

#include "ScriptedDialogs.h"
#include "app/importfileForm.h"
#include "app/mainForm.h"
#include "app/importsettingsForm.h"
#include "fileformats/excelfile.h"
#include "mainwindowtest.h"
#include "scratchfiles.h"

namespace {

class ImportWindows : public MainWindowTest, protected ScratchFiles {
protected:
  void SetUp() override
  {
    MainWindowTest::SetUp();
    excelstart() = {};
  }
  void TearDown() override
  {
    excelstart() = {};
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    MainWindowTest::TearDown();
  }
  void open(const QString& file)
  {
    scripted().fileNames = {file};
    scripted().confirmAnswers = {true};
    choose("MenuOpen");
  }
  TimportfileForm* textdialog() { return main->findChild<TimportfileForm*>(); }
  void saveas(const QString& file, const char* filter)
  {
    scripted().fileNames = {file};
    scripted().selectedFilters = {QString::fromLatin1(filter)};
    choose("MenuSaveAs");
  }
  static QStringList texts(QWidget* w)
  {
    QStringList out;
    for (auto* g : w->findChildren<QGroupBox*>()) {
      out << g->title();
      for (auto* r : g->findChildren<QRadioButton*>()) out << r->text() + (r->isChecked() ? QStringLiteral("*") : QString());
    }
    return out;
  }
};

TEST_F(ImportWindows, TextImportReplacesTheSheetOnlyOnImport)
{
  const QString dat = put(QStringLiteral("a.dat"), ":\t\r\n\t\t\tx\t\r\nBlack\tDot\t1\tmine\t\r\n");
  open(dat);
  ASSERT_EQ(main->windowTitle(), "a.dat");
  const QString csv = put(QStringLiteral("b.csv"), " ,p,q\r\nr1,1.5,2\r\nr2,3,\r\n");
  open(csv);
  TimportfileForm* d = textdialog();
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(d->isVisible());
  EXPECT_FALSE(d->isModal());
  EXPECT_EQ(d->windowTitle(), "Import text file");
  EXPECT_EQ(texts(d), (QStringList{"Rows contain", "Only data cells", "Names, data*", "Symbols, names, data",
                                   "Colors, symbols, names, data", "Columns contain", "Only data cells", "Names, data*",
                                   "Types, names, data", "Separator", "Tab", "Whitespace", "Comma*", "Semicolon"}));
  EXPECT_EQ(d->okButton->text(), "Import");
  EXPECT_EQ(main->sheet.cell(3, 4), "mine");   // nothing changes before the import

  // Cancel: the sheet and its file stay.
  d->cancelButton->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(textdialog(), nullptr);
  EXPECT_EQ(main->sheet.cell(3, 4), "mine");
  EXPECT_EQ(main->windowTitle(), "a.dat");

  open(csv);
  d = textdialog();
  ASSERT_NE(d, nullptr);
  d->commaRadio->setChecked(true);
  d->okButton->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(textdialog(), nullptr);
  EXPECT_EQ(main->sheet.cell(2, 4), "p");
  EXPECT_EQ(main->sheet.cell(3, 3), "r1");
  EXPECT_EQ(main->sheet.cell(3, 4), "1.5");
  EXPECT_EQ(main->sheet.cell(4, 5), "");
  EXPECT_EQ(main->windowTitle(), "b.csv");
  EXPECT_FALSE(main->dirtyflag);

  // Save asks for a name: neither the text file nor the file opened before is overwritten.
  main->sheet.setcell(3, 4, QStringLiteral("7"));
  main->undosave(false);
  scripted().fileNames = {path(QStringLiteral("c.dat"))};
  choose("MenuSave");
  EXPECT_TRUE(scripted().fileNames.empty());
  EXPECT_EQ(content(csv), QByteArray(" ,p,q\r\nr1,1.5,2\r\nr2,3,\r\n"));
  EXPECT_TRUE(content(dat).contains("mine"));
  EXPECT_TRUE(content(path(QStringLiteral("c.dat"))).contains("7"));
  // Undo goes back to the sheet before the import.
  choose("undoMenuItem");
  EXPECT_EQ(main->sheet.cell(3, 4), "1.5");

  // Escape closes the dialog as Cancel does.
  open(csv);
  ASSERT_NE(textdialog(), nullptr);
  textdialog()->reject();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(textdialog(), nullptr);
  EXPECT_EQ(main->sheet.cell(3, 4), "1.5");
}

// Acts on a modal dialog once it shows: the spreadsheet's reader reads the file first, handling
// events meanwhile.
void whenshown(QDialog* d, const std::function<void()>& act)
{
  QTimer::singleShot(5, d, [d, act] {
    if (d->isVisible()) act();
    else whenshown(d, act);
  });
}

TEST_F(ImportWindows, SpreadsheetsThroughTheSettingsDialog)
{
  auto* settings = new TimportsettingsForm(main);
  EXPECT_EQ(texts(settings), (QStringList{"Rows contain", "Only data cells", "Names, data*", "Symbols, names, data",
                                          "Colors, symbols, names, data", "Columns contain", "Only data cells",
                                          "Names, data*", "Types, names, data"}));
  const QString xls = QStringLiteral(QARN_FIXTURES "/fileformats/xlwt_sheet.xls");
  whenshown(settings, [settings] {
    settings->rowcolorRadio->setChecked(true);
    settings->columntypeRadio->setChecked(true);
    settings->okButton->click();
  });
  open(xls);
  EXPECT_EQ(main->sheet.cell(1, 5), "Group");
  EXPECT_EQ(main->sheet.cell(3, 1), "Red");
  EXPECT_EQ(main->sheet.cell(4, 4), "42");
  EXPECT_EQ(main->windowTitle(), "xlwt_sheet.xls");

  // The dialog keeps its choices; cancelled, the file goes to the text import.
  whenshown(settings, [settings] {
    EXPECT_TRUE(settings->rowcolorRadio->isChecked());
    settings->cancelButton->click();
  });
  open(xls);
  ASSERT_NE(textdialog(), nullptr);
  EXPECT_EQ(textdialog()->filename, xls);
  textdialog()->cancelButton->click();
  EXPECT_EQ(main->sheet.cell(3, 1), "Red");
}

// Tables as R writes them (tests/fixtures/fileformats/rtables.R), opened as a researcher does:
// "File" > "Open ..." and "Import" with the separator the file uses, the rest as the dialog offers
// it (rows without names said so). Every name stands over its own column and no quote is left.
TEST_F(ImportWindows, TablesWrittenByRImportWithTheirNamesInPlace)
{
  const QStringList iris{"Sepal.Length", "Sepal.Width", "Petal.Length", "Petal.Width", "Species"};
  const QStringList air{"Ozone", "Solar.R", "Wind", "Temp", "Month", "Day"};
  struct Case {
    const char* file;
    const char* separator;
    bool rownames;
    // The first two data rows and the last, as R holds them.
    QStringList first, second, last;
  } cases[] = {
    {"r_iris_tab.txt", "tabRadio", true, {"5.1", "3.5", "1.4", "0.2", "setosa"}, {"4.9", "3", "1.4", "0.2", "setosa"},
     {"5.9", "3", "5.1", "1.8", "virginica"}},
    {"r_iris.csv", "commaRadio", true, {"5.1", "3.5", "1.4", "0.2", "setosa"}, {"4.9", "3", "1.4", "0.2", "setosa"},
     {"5.9", "3", "5.1", "1.8", "virginica"}},
    {"r_iris_norownames.txt", "whitespaceRadio", false, {"5.1", "3.5", "1.4", "0.2", "setosa"},
     {"4.9", "3", "1.4", "0.2", "setosa"}, {"5.9", "3", "5.1", "1.8", "virginica"}},
    {"r_airquality_tab.txt", "tabRadio", true, {"41", "190", "7.4", "67", "5", "1"}, {"36", "118", "8", "72", "5", "2"},
     {"20", "223", "11.5", "68", "9", "30"}},
    {"r_airquality.csv", "commaRadio", true, {"41", "190", "7.4", "67", "5", "1"}, {"36", "118", "8", "72", "5", "2"},
     {"20", "223", "11.5", "68", "9", "30"}},
    {"r_airquality_norownames.txt", "whitespaceRadio", false, {"41", "190", "7.4", "67", "5", "1"},
     {"36", "118", "8", "72", "5", "2"}, {"20", "223", "11.5", "68", "9", "30"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    open(QStringLiteral(QARN_FIXTURES "/fileformats/") + QLatin1String(c.file));
    TimportfileForm* d = textdialog();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->findChild<QRadioButton*>(QLatin1String(c.separator))->isChecked()) << "preselected";
    d->findChild<QRadioButton*>(QLatin1String(c.separator))->setChecked(true);
    if (!c.rownames) d->norowRadio->setChecked(true);
    d->okButton->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(textdialog(), nullptr);
    EXPECT_TRUE(scripted().messages.empty()) << scripted().messageTexts().join(';').toStdString();

    const QStringList& names = c.first.size() == 5 ? iris : air;
    const int rows = names == iris ? 150 : 153;
    ASSERT_EQ(main->sheet.rowcount(), rows + 3);
    QStringList shown, first, second, last;
    for (int k = 0; k < names.size(); ++k) {
      shown << main->sheet.cell(2, 4 + k);
      first << main->sheet.cell(3, 4 + k);
      second << main->sheet.cell(4, 4 + k);
      last << main->sheet.cell(rows + 2, 4 + k);
    }
    EXPECT_EQ(shown, names);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(second, c.second);
    EXPECT_EQ(last, c.last);
    EXPECT_EQ(main->sheet.cell(2, 4 + names.size()), QString::number(names.size() + 1)) << "no name beyond the last";
    EXPECT_TRUE(main->sheet.cell(2, 3).isEmpty());
    EXPECT_EQ(main->sheet.cell(3, 3), "1");
    EXPECT_EQ(main->sheet.cell(rows + 2, 3), QString::number(rows));
    if (names == air) {
      EXPECT_EQ(main->sheet.cell(7, 4), "NA");
    }
    for (int r = 2; r < main->sheet.rowcount(); ++r)
      for (int col = 3; col < 4 + names.size(); ++col)
        ASSERT_FALSE(main->sheet.cell(r, col).contains(QLatin1Char('"'))) << r << " " << col;
  }
  // The species are three groups, not six.
  open(QStringLiteral(QARN_FIXTURES "/fileformats/r_iris.csv"));
  textdialog()->commaRadio->setChecked(true);
  textdialog()->okButton->click();
  main->sheet.setcell(1, 8, QStringLiteral("Group"));
  main->selectrange(3, 4, 152, 8);
  TmyarrayP arr = nullptr;
  ASSERT_TRUE(main->getarray(arr, false));
  EXPECT_EQ(arr->numgroups1, 3);
  EXPECT_EQ(arr->group1names, (QStringList{"setosa", "versicolor", "virginica"}));
  main->freearray(arr);
}

// The dialog offers the separator the file shows; the user may take another, and a file opened
// while the dialog shows brings its own.
TEST_F(ImportWindows, TheSeparatorTheFileShowsIsPreselected)
{
  const QString sheetcsv = QStringLiteral(QARN_FIXTURES "/fileformats/sheet_sitetemp.csv");
  open(sheetcsv);
  TimportfileForm* d = textdialog();
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(d->commaRadio->isChecked());
  EXPECT_FALSE(d->tabRadio->isChecked());
  d->okButton->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(main->sheet.rowcount(), 7);
  EXPECT_EQ(main->sheet.cell(2, 3), "Site");
  EXPECT_EQ(main->sheet.cell(2, 4), "Temp");
  EXPECT_EQ(main->sheet.cell(2, 5), "2");
  EXPECT_EQ(main->sheet.cell(5, 3), "C, north");
  EXPECT_EQ(main->sheet.cell(5, 5), "first line\nsecond \"quoted\" line");
  EXPECT_EQ(main->sheet.cell(6, 3), "D");
  EXPECT_EQ(main->sheet.cell(6, 4), "8");
  EXPECT_EQ(main->windowTitle(), "sheet_sitetemp.csv");
  EXPECT_EQ(scripted().messageTexts(),
            QStringList{"The file's 6 lines are read as 5 rows: one text in quotes runs from line 4 to line 5."});
  scripted().clear();

  // Another separator: each line one field, as the user asked.
  open(sheetcsv);
  ASSERT_NE(textdialog(), nullptr);
  EXPECT_TRUE(textdialog()->commaRadio->isChecked());
  textdialog()->tabRadio->setChecked(true);
  // R's table opened over the dialog that shows: its separator, its lines.
  open(QStringLiteral(QARN_FIXTURES "/fileformats/r_notes.txt"));
  ASSERT_NE(textdialog(), nullptr);
  EXPECT_TRUE(textdialog()->whitespaceRadio->isChecked());
  textdialog()->okButton->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(main->sheet.rowcount(), 8);
  EXPECT_EQ(main->sheet.cell(2, 5), "Taxon");
  EXPECT_EQ(main->sheet.cell(3, 5), "two\nlines");
  EXPECT_EQ(main->sheet.cell(4, 5), "G. \"ruber\" white");
  EXPECT_EQ(main->sheet.cell(5, 4), "NA");
  EXPECT_EQ(main->sheet.cell(6, 3), "S 4");
  EXPECT_EQ(scripted().messageTexts(),
            QStringList{"The file's 7 lines are read as 6 rows: one text in quotes runs from line 2 to line 3."});
  scripted().clear();

  open(sheetcsv);
  textdialog()->tabRadio->setChecked(true);
  textdialog()->okButton->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(main->sheet.cell(2, 3), "Site,Temp,");
  EXPECT_EQ(main->sheet.cell(3, 3), "A,12.5,3");
  EXPECT_EQ(main->sheet.cell(3, 4), "");
  EXPECT_TRUE(scripted().messages.empty()) << scripted().messageTexts().join(';').toStdString();
}

// Files at the edges: one of a single line gives a sheet without data rows' values and no message;
// ten thousand rows import in one go.
TEST_F(ImportWindows, EmptyOneLineAndLongFiles)
{
  std::string many = "\"\",\"x\",\"label\"\n";
  for (int i = 1; i <= 10000; ++i) many += "\"" + std::to_string(i) + "\"," + std::to_string(i) + ".5,\"s " + std::to_string(i) + "\"\n";
  struct Case {
    const char* name;
    QByteArray bytes;
    const char* separator;
    int rows;
    const char *corner, *firstname, *first, *last;   // the values of the first column
  } cases[] = {
    {"line.csv", "a,b,c\r\n", "commaRadio", 4, "a", "b", "", ""},
    {"many.csv", QByteArray::fromStdString(many), "commaRadio", 10003, "", "x", "1.5", "10000.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open(put(QLatin1String(c.name), c.bytes));
    ASSERT_NE(textdialog(), nullptr);
    EXPECT_TRUE(textdialog()->findChild<QRadioButton*>(QLatin1String(c.separator))->isChecked());
    textdialog()->okButton->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(textdialog(), nullptr);
    EXPECT_TRUE(scripted().messages.empty()) << scripted().messageTexts().join(';').toStdString();
    EXPECT_EQ(main->windowTitle(), QLatin1String(c.name));
    EXPECT_EQ(main->sheet.rowcount(), c.rows);
    EXPECT_EQ(main->sheet.cell(2, 3), QLatin1String(c.corner));
    EXPECT_EQ(main->sheet.cell(2, 4), QLatin1String(c.firstname));
    EXPECT_EQ(main->sheet.cell(3, 4), QLatin1String(c.first));
    EXPECT_EQ(main->sheet.cell(c.rows - 1, 4), QLatin1String(c.last));
  }
  EXPECT_EQ(main->sheet.cell(10002, 3), "10000");
  EXPECT_EQ(main->sheet.cell(10002, 5), "s 10000");
}

// Files that hold no table say what they are, and the sheet stays; an 8-bit file with a line of
// UTF-8 reads that line as UTF-8 and names it.
TEST_F(ImportWindows, FilesThatAreNoTableSayWhatTheyAre)
{
  main->sheet.setcell(3, 4, QStringLiteral("kept"));
  main->undosave(false);
  struct Case {
    const char* name;
    QByteArray bytes;
    const char* message;
  } cases[] = {
    {"empty.csv", "", "empty.csv is empty: nothing was read, and the sheet stays as it was."},
    {"blank.csv", "\r\n \r\n", "blank.csv holds only blank lines: nothing was read, and the sheet stays as it was."},
    {"zipped.csv", QByteArray("PK\x03\x04\x14\0\x06\0", 8) + QByteArray(200, '\x01'),
     "zipped.csv is no text file but a zip archive (as spreadsheets of newer formats and other documents are), which "
     "this program cannot read; the sheet stays as it was."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scripted().clear();
    open(put(QLatin1String(c.name), c.bytes));
    EXPECT_EQ(textdialog(), nullptr);
    EXPECT_EQ(scripted().messageTexts(), QStringList{QString::fromLatin1(c.message)});
    EXPECT_EQ(main->sheet.cell(3, 4), "kept");
    EXPECT_NE(main->windowTitle(), QLatin1String(c.name));
  }

  scripted().clear();
  open(put(QStringLiteral("latin.txt"), "name\tcity\nM\xFCller\tK\xF6ln\nS\xC3\xBC\xC3\x9F\tZ\xC3\xBCrich\n\xC9mile\tCaen\n"));
  ASSERT_NE(textdialog(), nullptr);
  const QString said = QStringLiteral("Line 3 is UTF-8 unlike the rest of the file, which is read as Windows-1252; the line is read as UTF-8.");
  EXPECT_EQ(textdialog()->notesLabel->text(), said);
  textdialog()->okButton->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(scripted().messageTexts(), QStringList{said});
  EXPECT_EQ(main->sheet.cell(3, 4), QStringLiteral("K\u00f6ln"));
  EXPECT_EQ(main->sheet.cell(4, 3), QStringLiteral("S\u00fc\u00df"));
  EXPECT_EQ(main->sheet.cell(4, 4), QStringLiteral("Z\u00fcrich"));
  EXPECT_EQ(main->sheet.cell(5, 3), QStringLiteral("\u00c9mile"));
}

// Files as researchers get them, opened with "File" > "Open ..." and imported with whatever the
// dialog preselects (tests/fixtures/fileformats: rtables.R, rnotes.R, textfiles.R). Each gives
// its sheet without a cell shifted, split or merged, or says what it joined; the dialog showed the
// same first rows and columns before the import.
TEST_F(ImportWindows, TableOfFilesOpensWithTheDefaults)
{
  // A text over lines in a file whose writer quotes its texts: one note, no word of ditto marks.
  const QString spannotes = QStringLiteral("The file's 7 lines are read as 6 rows: one text in quotes runs from line 2 to line 3.");
  const QStringList iris{"|Sepal.Length|Sepal.Width|Petal.Length|Petal.Width|Species|6", "1|5.1|3.5|1.4|0.2|setosa|"};
  const QStringList air{"|Ozone|Solar.R|Wind|Temp|Month|Day|7", "1|41|190|7.4|67|5|1|", "2|36|118|8|72|5|2|",
                        "3|12|149|12.6|74|5|3|", "4|18|313|11.5|62|5|4|", "5|NA|NA|14.3|56|5|5|"};
  const QStringList notes{"|Depth|Taxon|Count|4", "S1|1.5|two\nlines|12|", "S2|2.25|G. \"ruber\" white|NA|",
                          "S3|NA|NA|7|", "S 4|4|Orbulina, large|0|", "S5|5.125||3|"};
  struct Case {
    const char* file;
    int rows;   // of the sheet
    QStringList cells;   // rows from the name row on, the name column and the data columns after it
    QString message;
  } cases[] = {
    // R's tables with row names: the corner empty or missing.
    {"r_iris.csv", 153, iris, {}},
    {"r_iris_tab.txt", 153, iris, {}},
    {"r_notes_crlf.csv", 8, notes, spannotes},
    {"r_notes.txt", 8, notes, spannotes},
    {"r_notes_escape_tab.txt", 8, notes, spannotes},
    {"r_notes_escape.csv", 8, notes, spannotes},
    // Without row names the first column is data, numbers under its name.
    {"r_airquality_nonames.csv", 156, air, {}},
    {"r_airquality_norownames.txt", 156, air, {}},
    {"r_presence.csv", 7, {"|sp1|sp2|sp3|4", "1|0|1|1|", "2|1|1|0|", "3|1|0|0|", "4|0|0|1|"}, {}},
    {"r_bodymass.txt", 6, {"|Body mass|2", "1|12.5|", "2|13.1|", "3|9.75|"}, {}},
    // A spreadsheet's CR LF text: a name over the row names, a last column without a name.
    {"sheet_sitetemp.csv", 7,
     {"Site|Temp|2|3", "A|12.5|3|", "B||4|", "C, north|7.25|first line\nsecond \"quoted\" line|", "D|8||"},
     QStringLiteral("The file's 6 lines are read as 5 rows: one text in quotes runs from line 4 to line 5.")},
    // Decimal commas and thousands separators stay in their numbers, which semicolons separate.
    {"decimalcomma.txt", 6, {"|value|2", "1|2,5|", "2|1,25|", "3|3,0|"}, {}},
    {"thousands.txt", 6, {"Name|Pop|2", "Aberdeen|198,590|", "Perth|47,430|", "Oban|8,575|"},
     QStringLiteral("The numbers of column \"Pop\" look grouped in thousands, as \"198,590\" on line 2: the sheet reads a "
                    "point or a comma in a number as its decimal mark, so \"198,590\" is 198.59 there.")},
    {"r_csv2.csv", 6, {"|depth|count|3", "1|1,5|12|", "2|2,25|NA|", "3|3|7|"}, {}},
    // A separator at the end of every line (the names' own or not) shifts no name; comment lines
    // above a table leave every line whole.
    {"trailing.csv", 5, {"site|temp|2", "A|1|", "B|2|"}, {}},
    {"logger_nocomments.csv", 6, {"|time|temp|3", "1|0|12.5|", "2|10|12.75|", "3|20|13|"}, {}},
    {"logger.csv", 8,
     {"# site: Upper lake|1", "# logger 2041, every 10 min|", "time,temp,cond,|", "2024-05-01 12:00,12.5,301,|"}, {}},
    // Quotes that close nothing stay as written and join no rows; a quoted comma is a text.
    {"unclosed.csv", 5, {"|id|note|value|4", "1|1|\"unfinished|3|", "2|2|fine|4|"}, {}},
    // Ditto marks side by side and at the ends of lines are ditto marks, between commas, TABs and
    // blanks alike; a quoted text that starts or ends with a separator is a text.
    {"ditto.csv", 8,
     {"genus|species|site|count|4", "Abra|alba|North|12|", "\"|nitida|North|3|", "\"|\"|South|5|",
      "Nucula|nitidosa|\"|8|", "Al|5'11\"|tall|1|"},
     QStringLiteral("Each line is read as a row, a quote alone in its field as a ditto mark; read as texts in quotes over lines, the file would give 4 rows, 1 of them with another number of fields than the rest.")},
    {"ditto_tab.txt", 8,
     {"genus|species|count|site|4", "Abra|alba|12|North|", "\"|nitida|3|\"|", "\"|\"|5|South|", "Nucula|nitidosa|8|\"|",
      "\"|\"|9|\"|"},
     QStringLiteral("Each line is read as a row, a quote alone in its field as a ditto mark; read as texts in quotes over lines, the file would give 5 rows, 3 of them with another number of fields than the rest.")},
    {"ditto_blank.txt", 8,
     {"genus|species|count|site|4", "Abra|alba|12|North|", "\"|nitida|3|\"|", "\"|\"|5|South|", "Nucula|nitidosa|8|\"|",
      "\"|\"|9|\"|"},
     QStringLiteral("Each line is read as a row, a quote alone in its field as a ditto mark; read as texts in quotes over lines, the file would give 5 rows, 3 of them with another number of fields than the rest.")},
    {"r_edges_end.csv", 6, {"|id|note|n|4", "1|1|plain|10|", "2|2|see Smith,\nand Jones,|20|", "3|3|last|30|"},
     QStringLiteral("The file's 5 lines are read as 4 rows: one text in quotes runs from line 3 to line 4.")},
    {"r_edges_end2.csv", 6, {"|id|note|n|4", "1|1|plain|10|", "2|2|see Smith;\nand Jones;|20|", "3|3|last|30|"},
     QStringLiteral("The file's 5 lines are read as 4 rows: one text in quotes runs from line 3 to line 4.")},
    {"r_edges_start.csv", 6, {"|id|note|n|4", "1|1|plain|10|", "2|2|,\nafter a comma|20|", "3|3|  \nafter blanks|30|"},
     QStringLiteral("The file's 6 lines are read as 4 rows: texts in quotes run over several lines in 2 rows, the first from line 3 to line 4.")},
    {"r_edges_start2.csv", 6, {"|id|note|n|4", "1|1|plain|10|", "2|2|;\nafter a semicolon|20|", "3|3|  \nafter blanks|30|"},
     QStringLiteral("The file's 6 lines are read as 4 rows: texts in quotes run over several lines in 2 rows, the first from line 3 to line 4.")},
    // A quote left open on line 2 that an inch mark on line 2001 closes: said, not passed over, the
    // reading line by line named.
    {"unclosed_inch.csv", 15, {"|id|note|value|4"},
     QStringLiteral("The file's 2012 lines are read as 13 rows: one text in quotes runs from line 2 to line 2001.\n"
                    "Read line by line, a quote alone in its field as a ditto mark, the file would give 2012 rows.")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    scripted().clear();
    open(QStringLiteral(QARN_FIXTURES "/fileformats/") + QLatin1String(c.file));
    TimportfileForm* d = textdialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->fileLabel->text(), QStringLiteral("File: ") + QLatin1String(c.file));
    QStringList preview;
    for (int r = 0; r < d->previewGrid->rowCount(); ++r) {
      QStringList row;
      for (int k = 0; k < d->previewGrid->columnCount(); ++k) row << d->previewGrid->item(r, k)->text();
      preview << row.join(QLatin1Char('|'));
    }
    d->okButton->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(textdialog(), nullptr);
    EXPECT_EQ(scripted().messageTexts(), c.message.isEmpty() ? QStringList() : QStringList{c.message})
        << scripted().messageTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(main->sheet.rowcount(), c.rows);
    EXPECT_EQ(main->windowTitle(), QLatin1String(c.file));
    for (int r = 0; r < c.cells.size(); ++r) {
      const int width = static_cast<int>(c.cells[r].count(QLatin1Char('|'))) + 1;
      QStringList row;
      for (int k = 0; k < width; ++k) row << main->sheet.cell(2 + r, 3 + k);
      EXPECT_EQ(row.join(QLatin1Char('|')).toStdString(), c.cells[r].toStdString()) << "row " << 2 + r;
    }
    // The preview: the name row and the first rows, the name column and the data columns of the
    // sheet's first 30.
    ASSERT_EQ(preview.size(), std::min(6, main->sheet.rowcount() - 2));
    for (int r = 0; r < preview.size(); ++r) {
      QStringList row;
      for (int k = 0; k < 27; ++k) row << main->sheet.cell(2 + r, 3 + k).replace(QLatin1Char('\n'), QChar(0x21B5));
      EXPECT_EQ(preview[r].toStdString(), row.join(QLatin1Char('|')).toStdString()) << "preview row " << r;
    }
  }
  // The one record of 2000 lines and the rows after it.
  EXPECT_TRUE(main->sheet.cell(3, 5).startsWith(QStringLiteral("unfinished,3\n2,ok,2\n")));
  EXPECT_TRUE(main->sheet.cell(3, 5).endsWith(QStringLiteral("\n2000,5'11")));
  EXPECT_EQ(main->sheet.cell(3, 6), "7");
  EXPECT_EQ(main->sheet.cell(4, 4), "2001");
  EXPECT_EQ(main->sheet.cell(14, 4), "2011");
}

// The preview follows the choices: another separator, names in no column, types in the first line.
TEST_F(ImportWindows, ThePreviewShowsTheChoicesMade)
{
  open(put(QStringLiteral("p.csv"), "site,temp\r\nA,1\r\nB,2\r\n"));
  TimportfileForm* d = textdialog();
  ASSERT_NE(d, nullptr);
  // The first five columns shown.
  auto row = [d](int r) {
    QStringList out;
    for (int k = 0; k < 5; ++k) out << d->previewGrid->item(r, k)->text();
    return out.join(QLatin1Char('|'));
  };
  EXPECT_TRUE(d->commaRadio->isChecked());
  EXPECT_EQ(row(0), "site|temp|2|3|4");
  EXPECT_EQ(row(1), "A|1|||");
  d->norowRadio->setChecked(true);
  EXPECT_EQ(row(0), "|site|temp|3|4");
  EXPECT_EQ(row(1), "1|A|1||");
  d->tabRadio->setChecked(true);
  EXPECT_EQ(row(0), "|site,temp|2|3|4");
  EXPECT_EQ(d->previewGrid->columnCount(), 27);   // the name column and 26 data columns
  d->commaRadio->setChecked(true);
  d->rowcolorRadio->setChecked(true);
  d->columntypeRadio->setChecked(true);
  EXPECT_EQ(d->previewGrid->columnCount(), 29);   // colours, symbols, names and 26 data columns
  EXPECT_EQ(row(0), "site|temp||-|-");   // the types the file gives, repaired
  EXPECT_EQ(row(2), "Black|Dot|1||");
  d->cancelButton->click();
}

// Row names typed into an empty sheet, saved as text and opened with the dialog's defaults: the
// names back in their rows and column, nothing said.
TEST_F(ImportWindows, RowNamesAloneSavedAsTextOpenTheSame)
{
  for (int r = 3; r <= 5; ++r) main->sheet.setcell(r, 3, QStringLiteral("site %1").arg(r));
  main->undosave(false);
  saveas(path(QStringLiteral("names.txt")), "Text (*.txt)");
  scripted().clear();
  open(path(QStringLiteral("names.txt")));
  ASSERT_NE(textdialog(), nullptr);
  textdialog()->okButton->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(scripted().messages.empty()) << scripted().messageTexts().join(';').toStdString();
  ASSERT_EQ(main->sheet.rowcount(), 6);
  for (int r = 2; r <= 5; ++r)
    for (int c = 1; c <= 5; ++c) {
      const QString want = c == 3 && r >= 3 ? QStringLiteral("site %1").arg(r)
                         : c == 1 && r >= 3        ? QStringLiteral("Black")
                         : c == 2 && r >= 3        ? QStringLiteral("Dot")
                         : r == 2 && c == 4        ? QStringLiteral("A")
                         : r == 2 && c == 5        ? QStringLiteral("B")
                                                   : QString();
      EXPECT_EQ(main->sheet.cell(r, c), want) << r << "," << c;
    }
}

TEST_F(ImportWindows, SaveAsEachTypeAndOpenAgain)
{
  column(4, QStringLiteral("T_one"), {"10", "0", "5"});
  column(5, QStringLiteral("T_two"), {"12.5", "3", "5"});
  main->undosave(false);
  saveas(path(QStringLiteral("s.txt")), "Text (*.txt)");
  EXPECT_TRUE(content(path(QStringLiteral("s.txt"))).contains("T_one"));
  saveas(path(QStringLiteral("s.rtf")), "Rich text (*.rtf)");
  EXPECT_TRUE(content(path(QStringLiteral("s.rtf"))).startsWith("{\\rtf1"));
  saveas(path(QStringLiteral("s.xls")), "Excel (*.xls)");
  EXPECT_TRUE(content(path(QStringLiteral("s.xls"))).startsWith("\xD0\xCF\x11\xE0"));
  EXPECT_EQ(main->windowTitle(), "s.xls");
  saveas(path(QStringLiteral("s.dic")), "RASC (*.dic)");
  EXPECT_EQ(main->windowTitle(), "s");
  EXPECT_FALSE(main->dirtyflag);
  EXPECT_TRUE(scripted().messages.empty()) << scripted().messageTexts().join(';').toStdString();

  main->dirtyflag = false;
  open(path(QStringLiteral("s.dat")));
  EXPECT_EQ(main->windowTitle(), "s.dat");
  EXPECT_EQ(main->sheet.cell(2, 5), "T_two");
  EXPECT_EQ(main->sheet.cell(3, 5), "12.5");
  EXPECT_EQ(main->sheet.cell(4, 4), "0");
  EXPECT_EQ(main->sheet.cell(5, 4), "5");

  // Without a settings dialog the spreadsheet is read from the start cell in force.
  open(path(QStringLiteral("s.xls")));
  EXPECT_EQ(main->sheet.cell(2, 4), "T_one");
  EXPECT_EQ(main->sheet.cell(3, 5), "12.5");

  const QString datum = put(QStringLiteral("d.txt"), "DATUM SECTION A x 1 x 2 t1 1 1");
  open(datum);
  EXPECT_EQ(main->sheet.cell(3, 3), "A-2");
  EXPECT_EQ(main->sheet.cell(4, 5), "1");
  EXPECT_EQ(main->sheet.cell(1, 4), "Group");
}

// Handles events until `done` (a task's results shown).
bool waitfor(const std::function<bool()>& done)
{
  return waituntil(done, QStringLiteral("reading the file"));
}

// The work decides, not the bytes: one line of 150,000 fields, 1 MB, is judged in a task while its
// first fields show at once.
TEST_F(ImportWindows, ALineOfManyFieldsIsJudgedInATask)
{
  QByteArray text = "x";
  for (int k = 1; k < 150000; ++k) text += "," + QByteArray::number(k % 1000);
  ASSERT_LT(text.size(), TimportfileForm::atoncebytes);
  open(put(QStringLiteral("wide.csv"), text + "\n"));
  TimportfileForm* d = textdialog();
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(d->judging());
  ASSERT_TRUE(waitfor([d] { return !d->judging(); }));
  EXPECT_EQ(d->choice().separator, TextSeparator::Comma);
  d->cancelButton->click();
}

// A file too large to judge at once: the dialog shows its first lines at once and judges the whole
// text in a task; the import runs in a task, which Cancel stops with the sheet as it was.
TEST_F(ImportWindows, LargeFileIsJudgedAndImportedInTasks)
{
  const qsizetype atonce = TimportfileForm::atoncebytes;
  TimportfileForm::atoncebytes = 0;
  struct Restore {
    qsizetype v;
    ~Restore() { TimportfileForm::atoncebytes = v; }
  } restore{atonce};
  // 30,000 rows; line 20,001, far beyond the first lines, holds a field more.
  QByteArray text = "\"\",\"a\",\"b\",\"c\"\n";
  for (int r = 1; r <= 30000; ++r)
    text += QStringLiteral("\"row%1\",%2,%3,%4%5\n").arg(r).arg(r * 0.25).arg(r % 7).arg(r % 100 / 8.0).arg(r == 20000 ? ",9" : "").toUtf8();
  const QString csv = put(QStringLiteral("large.csv"), text);
  main->sheet.setcell(3, 4, QStringLiteral("mine"));
  main->undosave(false);
  main->dirtyflag = false;

  open(csv);
  TimportfileForm* d = textdialog();
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(d->isVisible());
  EXPECT_TRUE(d->judging());
  EXPECT_EQ(d->notesLabel->text(), "Reading the whole file ...");
  EXPECT_EQ(d->previewGrid->item(1, 0)->text(), "row1");   // the first lines show at once
  ASSERT_TRUE(waitfor([d] { return !d->judging(); }));
  EXPECT_EQ(d->choice().separator, TextSeparator::Comma);
  EXPECT_TRUE(d->notesLabel->text().contains(QStringLiteral("Line 20001"))) << d->notesLabel->text().toStdString();
  EXPECT_FALSE(d->progressBar->isVisible());

  // Another separator is judged again; the first lines show meanwhile.
  d->semicolonRadio->setChecked(true);
  EXPECT_TRUE(d->judging());
  ASSERT_TRUE(waitfor([d] { return !d->judging(); }));
  EXPECT_EQ(d->choice().separator, TextSeparator::Semicolon);
  EXPECT_NE(d->notesLabel->text(), "Reading the whole file ...");
  d->commaRadio->setChecked(true);   // judged before: at once
  EXPECT_FALSE(d->judging());
  EXPECT_TRUE(d->notesLabel->text().contains(QStringLiteral("Line 20001")));

  // Cancel stops the import: the sheet, its history and the dialog stay.
  d->okButton->click();
  EXPECT_TRUE(d->importing());
  EXPECT_FALSE(d->okButton->isEnabled());
  EXPECT_FALSE(d->tabRadio->isEnabled());
  d->cancelButton->click();
  ASSERT_TRUE(waitfor([d] { return !d->importing(); }));
  EXPECT_EQ(textdialog(), d);
  EXPECT_TRUE(d->okButton->isEnabled());
  EXPECT_TRUE(d->tabRadio->isEnabled());
  EXPECT_EQ(main->sheet.cell(3, 4), "mine");
  EXPECT_FALSE(main->dirtyflag);

  // Imported whole, the dialog gone, its notes said once the sheet holds the file.
  scripted().clear();
  d->okButton->click();
  QPointer<TimportfileForm> alive(d);
  ASSERT_TRUE(waitfor([&] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return !alive;
  }));
  EXPECT_EQ(main->sheet.cell(3, 3), "row1");
  EXPECT_EQ(main->sheet.cell(30002, 3), "row30000");
  EXPECT_EQ(main->sheet.cell(20002, 7), "9");
  EXPECT_EQ(main->windowTitle(), "large.csv");
  ASSERT_EQ(scripted().messages.size(), 1u);
  EXPECT_TRUE(scripted().messageTexts()[0].contains(QStringLiteral("Line 20001")));

  // The user's choice made while the whole text is judged stays; closing does not wait for the task.
  main->dirtyflag = false;
  open(csv);
  d = textdialog();
  ASSERT_NE(d, nullptr);
  d->tabRadio->setChecked(true);
  ASSERT_TRUE(waitfor([d] { return !d->judging(); }));
  EXPECT_EQ(d->choice().separator, TextSeparator::Tab);
  d->semicolonRadio->setChecked(true);
  ASSERT_TRUE(d->judging());
  alive = d;
  d->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(alive.isNull());
  EXPECT_EQ(main->sheet.cell(3, 3), "row1");
}

// A large file is read in a task behind a modal progress window: the sheet changes only when it
// has been read whole, Cancel leaves it as it was, and a file no reader takes goes on to the text
// import, a spreadsheet's cells are read in the task and its settings asked on the UI thread.
TEST_F(ImportWindows, LargeFilesAreReadInATask)
{
  const qint64 large = TmainForm::largefilebytes;
  TmainForm::largefilebytes = 0;
  struct Restore {
    qint64 v;
    ~Restore() { TmainForm::largefilebytes = v; }
  } restore{large};
  main->sheet.setcell(3, 4, QStringLiteral("mine"));
  main->undosave(false);
  saveas(path(QStringLiteral("own.dat")), "QARN (*.dat)");
  main->sheet.setcell(3, 4, QStringLiteral("other"));
  main->undosave(false);
  main->dirtyflag = false;
  const QString dat = path(QStringLiteral("own.dat"));

  // Cancel: nothing changes.
  open(dat);
  ASSERT_TRUE(main->opening());
  auto* progress = main->findChild<QProgressDialog*>(QStringLiteral("openprogress"));
  ASSERT_NE(progress, nullptr);
  EXPECT_TRUE(progress->isVisible());
  EXPECT_TRUE(progress->isModal() || progress->windowModality() != Qt::NonModal);
  EXPECT_EQ(main->sheet.cell(3, 4), "other");
  ASSERT_NE(progress->findChild<QPushButton*>(), nullptr);
  progress->findChild<QPushButton*>()->click();
  ASSERT_TRUE(waitfor([&] { return !main->opening(); }));
  EXPECT_EQ(main->sheet.cell(3, 4), "other");
  EXPECT_FALSE(progress->isVisible());
  open(dat);
  progress->reject();   // Escape
  ASSERT_TRUE(waitfor([&] { return !main->opening(); }));
  EXPECT_EQ(main->sheet.cell(3, 4), "other");

  // Read whole, then the sheet holds it.
  open(dat);
  EXPECT_EQ(main->sheet.cell(3, 4), "other");
  ASSERT_TRUE(waitfor([&] { return !main->opening(); }));
  EXPECT_EQ(main->sheet.cell(3, 4), "mine");
  EXPECT_EQ(main->windowTitle(), "own.dat");
  EXPECT_FALSE(progress->isVisible());

  // A file no reader takes: the text import.
  const QString csv = put(QStringLiteral("t.csv"), " ,p,q\r\nr1,1.5,2\r\n");
  open(csv);
  ASSERT_TRUE(waitfor([&] { return !main->opening(); }));
  ASSERT_NE(textdialog(), nullptr);
  textdialog()->okButton->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(main->sheet.cell(3, 4), "1.5");

  // A spreadsheet: read in the task, asked once read, on the UI thread.
  bool asked = false;
  setImportSettingsHook([&](ExcelStart& s) {
    asked = true;
    EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
    s = {1, 1};
    return true;
  });
  struct Unhook {
    ~Unhook()
    {
      setImportSettingsHook({});
      excelstart() = {};
    }
  } unhook;
  open(QStringLiteral(QARN_FIXTURES "/fileformats/xlwt_sheet.xls"));
  EXPECT_TRUE(main->opening());
  EXPECT_FALSE(asked);
  ASSERT_TRUE(waitfor([&] { return !main->opening(); }));
  EXPECT_TRUE(asked);
  EXPECT_EQ(main->sheet.cell(2, 4), "length");
  EXPECT_EQ(main->sheet.cell(4, 5), "s\u00fcd \u20ac");

  // A file that cannot be read: one message, the sheet as it was.
  scripted().clear();
  const QString bad = put(QStringLiteral("bad.dat"), ":\t\r\n<decimals>x\r\n");
  open(bad);
  ASSERT_TRUE(waitfor([&] { return !main->opening(); }));
  EXPECT_EQ(scripted().messages.size(), 1u);
  EXPECT_EQ(main->sheet.cell(4, 5), "s\u00fcd \u20ac");
}

} // namespace
