/*
 * Checks the main window's menu bar against a written list, then runs the file, undo and exit
 * commands through their menu items. File names and yes or no answers are queued for the scripted
 * dialogs before an item is triggered, and the questions asked are compared afterwards. The file
 * tests work in a scratch folder and look at the sheet, the caption, PathName and the dirty flag
 * together, since a command that fails or is refused must leave these as they were. Undo and redo
 * cross the border between files, so the tests also follow which file a sheet state belongs to.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTableView>
#include <QUrl>
#include <map>

#include "ScriptedDialogs.h"
#include "mainwindowtest.h"
#include "scratchfiles.h"
#include "widgets/formregistry.h"
#include "app/menudispatch.h"
#include "app/mainForm.h"
#include "app/importfileForm.h"

namespace {

// The menu bar as written down for the users, top menu by top menu: every item's caption path and
// its shortcut.
const char* const expectedmenu = R"(File>New
File>Open ...|Ctrl+O
File>Save|Ctrl+S
File>Save as ...
File>Exit|Ctrl+Q
Edit>Undo|Ctrl+Z
Edit>Redo|Ctrl+Y; Ctrl+Shift+Z
Edit>Cut|Ctrl+X
Edit>Copy|Ctrl+C
Edit>Paste|Ctrl+V
Edit>Select all|Ctrl+A
Edit>Insert more rows ...
Edit>Insert more columns ...
Edit>Remove
Edit>Remove uninformative rows/columns ...
Edit>Row colors/symbols ...
Edit>Find ...
Edit>Replace ...
Edit>Fill ...
Edit>Counter ...
Edit>Rearrange>Transpose
Edit>Rearrange>Grouped columns to multivar ...
Edit>Rearrange>Grouped rows to multivar ...
Edit>Rearrange>Observations to contingency table
Edit>Rearrange>Stack grouped rows into columns
Edit>Rearrange>Value pairs to matrix
Edit>Rearrange>Sort ascending
Edit>Rearrange>Sort descending
Transform>Log
Transform>Subtract mean
Transform>Remove trend
Transform>Convert to ranks
Transform>Row percentage
Transform>Row normalize length
Transform>Box-Cox
Transform>Remove size from distances
Transform>Landmarks>Procrustes (2D+3D)
Transform>Landmarks>Bookstein fitting (2D)
Transform>Landmarks>Transform (2D)
Transform>Regular interpolation
Transform>Evaluate expression
Plot>Graph
Plot>XY graph
Plot>XY with error bars
Plot>Histogram
Plot>Barchart/Boxplot
Plot>Pie chart
Plot>Stacked chart
Plot>Percentiles
Plot>Normal probability plot
Plot>Ternary plot
Plot>Bubble plot
Plot>Matrix plot
Plot>Mosaic plot
Plot>Radar chart
Plot>Polar plot
Plot>Network plot
Plot>3D plots>Scatter/bubble/line
Plot>3D plots>Surface plot
Plot>3D plots>Parametric surface
Plot>Graphics basket
Univariate>Summary statistics
Univariate>One-sample tests (t, Wilcoxon, single-case)
Univariate>Two-sample tests>Two-sample tests (F, t, Mann-Wh, Kolm-Sm etc.)
Univariate>Two-sample tests>Two-sample paired tests
Univariate>Two-sample tests>F and t tests from parameters
Univariate>ANOVA etc. (several samples)>Several-sample tests (ANOVA, Kruskal-Wallis)
Univariate>ANOVA etc. (several samples)>Several-sample repeated measures tests
Univariate>ANOVA etc. (several samples)>Two-way ANOVA
Univariate>ANOVA etc. (several samples)>Two-way ANOVA without replication
Univariate>ANOVA etc. (several samples)>Two-way repeated measures ANOVA
Univariate>ANOVA etc. (several samples)>One-way ANCOVA
Univariate>Correlation
Univariate>Intraclass correlation
Univariate>Normality tests
Univariate>Contingency table (chi^2 etc.)
Univariate>Mantel-Cochran-Haenszel test
Univariate>Risk/odds
Univariate>Single proportion test
Univariate>Multiple proportion CIs
Univariate>Ratios of counts CI
Univariate>Survival analysis
Univariate>Combine errors
Multivariate>Ordination>Principal components (PCA)
Multivariate>Ordination>Principal coordinates (PCoA)
Multivariate>Ordination>Non-metric MDS
Multivariate>Ordination>Correspondence (CA)
Multivariate>Ordination>Detrended correspondence (DCA)
Multivariate>Ordination>Canonical correspondence (CCA)
Multivariate>Ordination>Seriation
Multivariate>Ordination>Discriminant analysis (LDA)
Multivariate>Ordination>Partial Least Squares (PLS)
Multivariate>Ordination>Factor analysis (CABFAC)
Multivariate>Clustering>Classical
Multivariate>Clustering>Neighbour  joining
Multivariate>Clustering>K-means
Multivariate>Tests>Multivariate normality
Multivariate>Tests>Box's M for equal var-covar
Multivariate>Tests>MANOVA
Multivariate>Tests>One-way ANOSIM
Multivariate>Tests>One-way PERMANOVA
Multivariate>Tests>Two-way ANOSIM
Multivariate>Tests>Two-way ANOSIM without replication
Multivariate>Tests>Two-way PERMANOVA
Multivariate>Tests>Mantel test
Multivariate>Tests>SIMPER
Multivariate>Tests>Paired Hotelling
Multivariate>Calibration>Modern Analog Technique
Multivariate>Calibration>WA-PLS
Multivariate>Calibration>Reconstruction from CABFAC
Multivariate>Similarity and distance indices
Multivariate>Genetic sequence stats
Model>Linear>Bivariate
Model>Linear>Multivariate (1 independent, n dependent)
Model>Linear>Multiple (1 dependent, n independent)
Model>Linear>Multivariate multiple (m indep., n dep.)
Model>Linear>Generalized Linear Model
Model>Polynomial
Model>Nonlinear fit
Model>Sum-of-sinusoids
Model>Smoothing spline
Model>LOESS smoothing
Model>Abundance distribution
Model>Species packing (Gaussian)
Model>Mixture analysis
Model>Logarithmic spiral
Model>Change-point
Diversity>Diversity indices
Diversity>Quadrat richness
Diversity>Beta diversity
Diversity>Taxonomic distinctness
Diversity>Individual rarefaction
Diversity>Sample rarefaction (Mao's tau)
Diversity>SHE analysis
Diversity>Diversity permutation test
Diversity>Diversity t test
Diversity>Diversity profiles
Timeseries>Spectral analysis>Simple periodogram
Timeseries>Spectral analysis>REDFIT
Timeseries>Spectral analysis>Multitaper
Timeseries>Spectral analysis>Walsh transform
Timeseries>Spectral analysis>Short-time Fourier
Timeseries>Spectral analysis>Wavelet transform
Timeseries>Spectral analysis>Wavelets for unequal spacing
Timeseries>Spectral analysis>Point events spectrum
Timeseries>Correlation>Autocorrelation
Timeseries>Correlation>Autoassociation
Timeseries>Correlation>Cross correlation
Timeseries>Correlation>Mantel correlogram
Timeseries>Runs test
Timeseries>Mann-Kendall trend test
Timeseries>Point events
Timeseries>Markov chain
Timeseries>ARMA
Timeseries>Simple smoothers
Timeseries>FIR filter
Timeseries>Insolation
Timeseries>Date/time conversion
Geometry>Directional analysis>Circular, one sample
Geometry>Directional analysis>Circular, two samples
Geometry>Directional analysis>Circular correlation
Geometry>Directional analysis>Spherical, one sample
Geometry>Point pattern analysis (2D)>Nearest neighbours
Geometry>Point pattern analysis (2D)>Ripley's K
Geometry>Point pattern analysis (2D)>Correlation length analysis
Geometry>Point pattern analysis (2D)>Kernel density
Geometry>Point pattern analysis (2D)>Point alignments
Geometry>Point pattern analysis (2D)>Quadrat counts
Geometry>Point pattern analysis (2D)>Minimal Spanning Tree
Geometry>Points with z values (2D+z)>Spatial autocorrelation
Geometry>Points with z values (2D+z)>Gridding
Geometry>Landmarks (2D)>PCA (relative warps)
Geometry>Landmarks (2D)>Thin-plate splines
Geometry>Landmarks (2D)>Linear regression, 1 indep.
Geometry>Landmarks (2D)>Common Allometric Component
Geometry>Landmarks (2D)>Edit landmark lines/polygons
Geometry>Landmarks (3D)>PCA (relative warps)
Geometry>Landmarks (3D)>Linear regression, 1 indep.
Geometry>Landmarks (3D)>Common Allometric Component
Geometry>Landmarks (3D)>Edit landmark lines/polygons
Geometry>Elliptic Fourier (2D outlines)>EFA coefficients
Geometry>Elliptic Fourier (2D outlines)>EFA PCA
Geometry>Elliptic Fourier (2D outlines)>EFA linear regression, 1 indep.
Geometry>Elliptic Fourier (2D outlines)>EFA Common Allom. Component
Geometry>Hangle Fourier (2D outlines)>Hangle coefficients
Geometry>Map coordinate transformation
Geometry>Google Maps
Stratigraphy>Unitary Associations
Stratigraphy>Ranking-Scaling
Stratigraphy>Constrained optimization
Stratigraphy>Range confidence interval
Stratigraphy>Distrib. free range conf. interval
Stratigraphy>Stratigraphic chart
Script>Open scripting
Help>Open Help
Help>About Qarn)";

// Walks the menu bar in order: "caption path|shortcut" per item.
void collect(QMenu* menu, const QString& prefix, QStringList& out, std::vector<QAction*>& actions)
{
  // The order of the actions is kept, so an item moved within its menu shows up as a difference.
  // Separators are skipped and can be changed without touching the list.
  for (QAction* a : menu->actions()) {
    if (a->isSeparator()) continue;
    const QString path = prefix + a->text();
    if (a->menu()) {
      // A submenu adds its caption to the path but gets no line of its own. Edit, then Rearrange,
      // then Transpose gives "Edit>Rearrange>Transpose".
      collect(a->menu(), path + QLatin1Char('>'), out, actions);
      continue;
    }
    QString line = path;
    // Several shortcuts are joined into one text, as in "Edit>Redo|Ctrl+Y; Ctrl+Shift+Z". An item
    // without a shortcut has no bar at all.
    if (!a->shortcuts().isEmpty()) line += QLatin1Char('|') + QKeySequence::listToString(a->shortcuts());
    out << line;
    // Each line in out has its action at the same position here; the shortcut check needs the
    // actions themselves and not the joined text.
    actions.push_back(a);
  }
}

// Joins the main window with a scratch folder, so that files can be written, opened and compared
// without touching real data.
class Menus : public MainWindowTest, protected ScratchFiles {
protected:
  Menus() : MainWindowTest(true) {}
  void SetUp() override
  {
    MainWindowTest::SetUp();
    // A fatal failure in SetUp keeps the test body from running, so no test saves to a folder that
    // could not be made.
    ASSERT_TRUE(dir.isValid());
  }

  // Runs a menu item by its field name. A disabled QAction ignores trigger(), so an item that has
  // lost its command shows up as a missing effect, not as an error here. Pending events are
  // handled before returning, so that windows and repaints have caught up.
  void trigger(const char* field)
  {
    QAction* a = main->menuitem(QString::fromLatin1(field));
    ASSERT_NE(a, nullptr) << field;
    a->trigger();
    QApplication::processEvents();
  }
  // Builds the data of a file drag from local paths. The caller owns the result; the tests put it
  // into a unique_ptr.
  static QMimeData* files(const QStringList& names)
  {
    auto* mime = new QMimeData;
    QList<QUrl> urls;
    for (const QString& n : names) urls << QUrl::fromLocalFile(n);
    mime->setUrls(urls);
    return mime;
  }
};

TEST_F(Menus, TreeCaptionsAndShortcuts)
{
  QStringList got;
  std::vector<QAction*> actions;
  QStringList tops;
  for (QAction* a : main->MainMenu->actions()) {
    tops << a->text();
    // Each entry of the bar must open a menu, because the next line walks into it without a
    // further check.
    ASSERT_NE(a->menu(), nullptr);
    collect(a->menu(), a->text() + QLatin1Char('>'), got, actions);
  }
  EXPECT_EQ(tops, QString::fromLatin1("File Edit Transform Plot Univariate Multivariate Model Diversity Timeseries "
                                      "Geometry Stratigraphy Script Help")
                      .split(QLatin1Char(' ')));
  const QStringList expected = QString::fromUtf8(expectedmenu).split(QLatin1Char('\n'));
  // The sizes are compared first and fatally, since the loop below uses one index for both lists.
  // After that, each differing line is reported by itself.
  ASSERT_EQ(got.size(), expected.size());
  for (qsizetype i = 0; i < expected.size(); ++i) EXPECT_EQ(got[i], expected[i]);
  // No key runs two commands.
  std::map<QString, QString> owner;
  // emplace refuses a key that is already in the map, so the second item with the same shortcut
  // fails, and the message names the item that holds it.
  for (QAction* a : actions)
    for (const QKeySequence& key : a->shortcuts())
      EXPECT_TRUE(owner.emplace(key.toString(), a->text()).second)
          << key.toString().toStdString() << " is taken by " << owner[key.toString()].toStdString();
}

TEST_F(Menus, ItemsWithoutACommandAreDisabled)
{
  // Each item is enabled exactly when the table gives it a command: the window items switch on
  // as their windows join the table.
  for (const MenuEntry& e : menuentries()) {
    QAction* a = main->menuitem(QString::fromUtf8(e.field));
    ASSERT_NE(a, nullptr) << e.field;
    EXPECT_EQ(a->isEnabled(), e.handler != nullptr) << e.path;
  }
  // Field names are unique, so every item can be found by its name.
  std::set<std::string> fields;
  // insert reports false for a name that is already there. Two items with one field name would
  // make the lookup by name ambiguous.
  for (const MenuEntry& e : menuentries()) EXPECT_TRUE(fields.insert(e.field).second) << e.field;

  // The file commands, undo and redo and the clipboard work from the start; the elliptic Fourier
  // regression never has a command; two items are enabled and do nothing.
  for (const char* f : {"MenuNew", "MenuOpen", "MenuSave", "MenuSaveAs", "MenuExit", "undoMenuItem", "redoMenuItem",
                        "MenuItemCut", "MenuItemCopy", "MenuItemPaste", "MenuItemSelall", "MenuItemGooglemaps",
                        "MenuItemScripting"})
    EXPECT_TRUE(main->menuitem(QString::fromLatin1(f))->isEnabled()) << f;
  EXPECT_FALSE(main->menuitem(QStringLiteral("MenuItemEFAlinreg"))->isEnabled());

  // The number of open windows is taken before the two items run. With no new window, message or
  // question, they are shown to do nothing although they are enabled.
  const std::size_t windows = openforms().size();
  trigger("MenuItemGooglemaps");
  trigger("MenuItemScripting");
  EXPECT_EQ(openforms().size(), windows);
  EXPECT_TRUE(scripted().messages.empty());
  EXPECT_TRUE(scripted().questions.empty());
}

TEST_F(Menus, UndoAndRedoFromTheMenu)
{
  main->sheet.setcell(3, 4, QStringLiteral("7"));
  // The cell was written directly, so the change is recorded here by hand. Undo then has the empty
  // state to go back to, and redo the "7".
  main->undosave(false);
  trigger("undoMenuItem");
  EXPECT_EQ(main->sheet.cell(3, 4), "");
  trigger("redoMenuItem");
  EXPECT_EQ(main->sheet.cell(3, 4), "7");
}

TEST_F(Menus, NewAsksOnlyAboutUnsavedChanges)
{
  // Nothing unsaved: no question.
  trigger("MenuNew");
  EXPECT_TRUE(scripted().questions.empty());
  EXPECT_EQ(main->windowTitle(), "Untitled");
  // A new sheet counts as changed although it is empty, so a later New or Open will ask about it.
  EXPECT_TRUE(main->dirtyflag);

  main->sheet.setcell(3, 4, QStringLiteral("5"));
  main->undosave(false);
  // A caption that differs from "Untitled" is needed to see that answering No leaves the title
  // alone and that Yes resets it.
  main->sheet.setcaption(QStringLiteral("data.dat"));
  scripted().clear();
  scripted().confirmAnswers = {false};
  trigger("MenuNew");
  EXPECT_EQ(scripted().questions, QStringList{QStringLiteral("There are unsaved changes. Do you really want to delete all?")});
  // After No, the data, the title and the dirty flag must all be as before; clearing any of them
  // early would lose work that the user chose to keep.
  EXPECT_EQ(main->sheet.cell(3, 4), "5");
  EXPECT_EQ(main->windowTitle(), "data.dat");
  EXPECT_TRUE(main->dirtyflag);

  scripted().confirmAnswers = {true};
  trigger("MenuNew");
  EXPECT_EQ(main->sheet.cell(3, 4), "");
  EXPECT_EQ(main->windowTitle(), "Untitled");
  // PathName goes back to "Untitled" along with the title, so a later Save cannot overwrite the
  // file of the sheet that was given up.
  EXPECT_EQ(main->PathName, "Untitled");
  EXPECT_TRUE(main->dirtyflag);
  // Undo right after New brings the data back.
  trigger("undoMenuItem");
  EXPECT_EQ(main->sheet.cell(3, 4), "5");
}

TEST_F(Menus, SaveAsSaveAndOpen)
{
  main->sheet.setcell(3, 4, QStringLiteral("1.5"));
  main->sheet.setcell(2, 4, QStringLiteral("length"));
  main->undosave(false);
  // The column width and the number of decimals are set to unusual values, because the file is
  // expected to bring back both along with the cells.
  main->MainGrid->setColumnWidth(3, 123);   // grid column 4
  main->decimalCombo->setCurrentIndex(3);
  // After start-up (Untitled), Save asks for a name; the typed extension gives way to the type's.
  scripted().fileNames = {path(QStringLiteral("first.txt"))};
  trigger("MenuSave");
  const QString file = path(QStringLiteral("first.dat"));
  // A file in the program's own format begins with a colon and a tab. The missing first.txt below
  // shows that the typed extension was replaced, not added to.
  EXPECT_TRUE(content(file).startsWith(":\t"));
  EXPECT_FALSE(QFile::exists(path(QStringLiteral("first.txt"))));
  EXPECT_EQ(main->windowTitle(), "first.dat");
  EXPECT_EQ(main->PathName, file);
  EXPECT_EQ(main->savedir, dir.path());
  EXPECT_FALSE(main->dirtyflag);

  // Save writes to the same file without asking.
  main->sheet.setcell(3, 4, QStringLiteral("2.5"));
  main->undosave(false);
  trigger("MenuSave");
  // No file name is queued for this Save. It must write to the path remembered from the first one.
  EXPECT_TRUE(scripted().fileNames.empty());
  EXPECT_TRUE(content(file).contains("2.5"));
  EXPECT_FALSE(main->dirtyflag);

  // Open it over a new sheet, after the question about the new sheet's changes.
  scripted().confirmAnswers = {true};
  trigger("MenuNew");
  // Width and decimals are moved away from the saved values, so that the 123 and the entry 3 found
  // after opening can only have come from the file.
  main->MainGrid->setColumnWidth(3, 80);
  main->decimalCombo->setCurrentIndex(0);
  scripted().clear();
  scripted().fileNames = {file};
  scripted().confirmAnswers = {true};
  trigger("MenuOpen");
  EXPECT_EQ(scripted().questions, QStringList{QStringLiteral("There are unsaved changes. Do you want to discard them?")});
  EXPECT_EQ(main->sheet.cell(3, 4), "2.5");
  EXPECT_EQ(main->sheet.cell(2, 4), "length");
  EXPECT_EQ(main->MainGrid->columnWidth(3), 123);
  EXPECT_EQ(main->decimalCombo->currentIndex(), 3);
  // Entry 3 of the list means two decimals; the sheet itself must follow the list and not only the
  // toolbar.
  EXPECT_EQ(main->sheet.decimals(), 2);
  EXPECT_EQ(main->windowTitle(), "first.dat");
  EXPECT_FALSE(main->dirtyflag);
  EXPECT_EQ(main->opendir, dir.path());
}

TEST_F(Menus, OpenAndDropKeepUnsavedChangesOnNo)
{
  // Tabs separate the cells. The last line fills grid row 3 with color, symbol, row name and the
  // value 9 in column 4, the very cell that holds "mine" in the sheet.
  const QString file = put(QStringLiteral("other.dat"), ":\t-\t\r\n\t\t\tB\t\r\nBlack\tDot\t1\t9\t\r\n");
  main->sheet.setcell(3, 4, QStringLiteral("mine"));
  main->undosave(false);

  scripted().fileNames = {file};
  scripted().confirmAnswers = {false};
  trigger("MenuOpen");
  EXPECT_EQ(main->sheet.cell(3, 4), "mine");
  EXPECT_TRUE(main->dirtyflag);

  std::unique_ptr<QMimeData> mime(files({file}));
  scripted().confirmAnswers = {false};
  // Calls the drop handler directly, without a drag. It must ask before opening, just as the menu
  // command does.
  main->MainGridDragDrop(mime.get());
  EXPECT_EQ(main->sheet.cell(3, 4), "mine");
  // One question came from the menu and one from the drop.
  EXPECT_EQ(scripted().questions.size(), 2);

  // A file no reader takes is offered as text; cancelling that leaves the sheet alone.
  const QString junk = put(QStringLiteral("junk.bin"), "\x01\x02garbage");
  scripted().clear();
  scripted().fileNames = {junk};
  // Yes only allows the changes to be discarded. They must survive until data are really loaded,
  // and here the import is cancelled before that happens.
  scripted().confirmAnswers = {true};
  trigger("MenuOpen");
  EXPECT_TRUE(scripted().messages.empty());
  // The import window is looked up as a child of the main window, and it must be open before it
  // can be cancelled.
  auto* textimport = main->findChild<TimportfileForm*>();
  ASSERT_NE(textimport, nullptr);
  EXPECT_TRUE(textimport->isVisible());
  textimport->cancelButtonClick();
  QApplication::processEvents();
  EXPECT_EQ(main->sheet.cell(3, 4), "mine");
  EXPECT_TRUE(main->dirtyflag);
  EXPECT_EQ(main->windowTitle(), "Untitled");

  // Without unsaved changes nothing is asked.
  main->dirtyflag = false;
  // With the flag cleared and no answer queued, the open has to go through without a question, and
  // the 9 from the file replaces "mine".
  scripted().clear();
  scripted().fileNames = {file};
  trigger("MenuOpen");
  EXPECT_TRUE(scripted().questions.empty());
  EXPECT_EQ(main->sheet.cell(3, 4), "9");
}

// A spreadsheet that crashes the library that reads it: the program says so and the sheet with its
// unsaved changes stays; a good spreadsheet then opens.
TEST_F(Menus, DamagedSpreadsheetLeavesTheSheetAndItsChanges)
{
  main->sheet.setcell(3, 4, QStringLiteral("mine"));
  main->undosave(false);
  // QARN_FIXTURES is a string literal that the compiler joins with the rest of the path.
  scripted().fileNames = {QStringLiteral(QARN_FIXTURES "/fileformats/damaged_crash.xls")};
  scripted().confirmAnswers = {true};
  trigger("MenuOpen");
  // One message, and the sheet, flag and title are untouched although the answer allowed the
  // changes to be discarded.
  EXPECT_EQ(scripted().messageTexts(), QStringList{"The file could not be read as a spreadsheet"});
  EXPECT_EQ(main->sheet.cell(3, 4), "mine");
  EXPECT_TRUE(main->dirtyflag);
  EXPECT_EQ(main->windowTitle(), "Untitled");
  // A damaged spreadsheet is not offered as text, unlike the unknown file in the test above.
  EXPECT_EQ(main->findChild<TimportfileForm*>(), nullptr);

  scripted().clear();
  scripted().fileNames = {QStringLiteral(QARN_FIXTURES "/fileformats/xlwt_sheet.xls")};
  // The changes are still there after the failed attempt, so the second open asks again and needs
  // its own answer.
  scripted().confirmAnswers = {true};
  trigger("MenuOpen");
  EXPECT_TRUE(scripted().messages.empty());
  EXPECT_EQ(main->windowTitle(), "xlwt_sheet.xls");
}

TEST_F(Menus, DroppingFilesOpensTheFirst)
{
  // The two files differ only in the data cell, so its value tells which of them was opened.
  const QString a = put(QStringLiteral("a.dat"), ":\t\r\n\t\t\tx\t\r\nBlack\tDot\t1\ta\t\r\n");
  const QString b = put(QStringLiteral("b.dat"), ":\t\r\n\t\t\tx\t\r\nBlack\tDot\t1\tb\t\r\n");
  std::unique_ptr<QMimeData> mime(files({a, b, b}));
  Qt::DropAction op = Qt::IgnoreAction;
  EXPECT_TRUE(main->MainGridDragOver(mime.get(), op));
  // The drag handler accepts files and changes the proposed action to a move; plain text is
  // refused.
  EXPECT_EQ(op, Qt::MoveAction);
  QMimeData text;
  text.setText(QStringLiteral("hello"));
  EXPECT_FALSE(main->MainGridDragOver(&text, op));
  main->MainGridDragDrop(&text);   // nothing happens
  EXPECT_TRUE(scripted().messages.empty());

  // A real drop on the sheet.
  QWidget* target = main->MainGrid->viewport();
  const QPointF at(20, 20);
  // The event goes to the viewport, the part of a table view that receives drags. Both actions are
  // offered, and the window must settle on the move.
  QDragEnterEvent enter(at.toPoint(), Qt::CopyAction | Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  EXPECT_TRUE(enter.isAccepted());
  EXPECT_EQ(enter.dropAction(), Qt::MoveAction);
  QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  // Three files were dropped, and "a" comes from the first. Nothing was unsaved, so there was no
  // question.
  EXPECT_EQ(main->sheet.cell(3, 4), "a");
  EXPECT_EQ(main->windowTitle(), "a.dat");
  EXPECT_TRUE(scripted().questions.empty());
}

TEST_F(Menus, UndoPastAnOpenTakesTheFileBackWithTheCaption)
{
  // The content is kept in a variable so that a.dat can be compared byte for byte after the sheet
  // has been undone past it.
  const QByteArray adata(":\t\r\n\t\t\tx\t\r\nBlack\tDot\t1\taaa\t\r\n");
  const QString a = put(QStringLiteral("a.dat"), adata);
  const QString b = put(QStringLiteral("b.dat"), ":\t\r\n\t\t\tx\t\r\nBlack\tDot\t1\tbbb\t\r\n");
  const QString old = put(QStringLiteral("old.txt"), ".\tA\r\nrow\t1\r\n");
  // The opening order sets the undo order: from a.dat back to b.dat, then to old.txt. No answers
  // are queued, since a freshly opened file has no unsaved changes.
  for (const QString& f : {old, b, a}) {
    scripted().fileNames = {f};
    trigger("MenuOpen");
  }
  ASSERT_EQ(main->sheet.cell(3, 4), "aaa");
  trigger("undoMenuItem");
  EXPECT_EQ(main->sheet.cell(3, 4), "bbb");
  EXPECT_EQ(main->windowTitle(), "b.dat");
  EXPECT_EQ(main->PathName, b);
  EXPECT_TRUE(main->dirtyflag) << "the sheet no longer shows what a.dat holds";
  // Undo must restore the path along with the cells. If PathName still named a.dat, this Save
  // would overwrite that file with the cells of b.dat.
  trigger("MenuSave");
  EXPECT_EQ(content(a), adata);
  EXPECT_TRUE(content(b).contains("bbb"));

  // Back to the older-format file: Save asks for a name instead of overwriting it.
  trigger("undoMenuItem");
  EXPECT_EQ(main->windowTitle(), "old.txt");
  // pathisqarn tells Save whether the current file may be written in place. It has to travel with
  // the undo state like the path does, or the old file would be overwritten in the new format.
  EXPECT_FALSE(main->pathisqarn);
  scripted().fileNames = {path(QStringLiteral("copy.dat"))};
  trigger("MenuSave");
  // The queued name has been used, so Save did open the file dialog.
  EXPECT_TRUE(scripted().fileNames.empty());
  EXPECT_EQ(content(old), QByteArray(".\tA\r\nrow\t1\r\n"));
  // Redo returns to b.dat's sheet with its file.
  trigger("redoMenuItem");
  EXPECT_EQ(main->PathName, b);
  EXPECT_TRUE(main->pathisqarn);

  // A sheet saved under a new name keeps that name when undo and redo come back to it.
  main->sheet.setcell(3, 4, QStringLiteral("ccc"));
  // Adds a state that still belongs to b.dat. Save as then gives this state, and not the one
  // before it, the name c.dat.
  main->undosave(false);
  scripted().fileNames = {path(QStringLiteral("c.dat"))};
  trigger("MenuSaveAs");
  trigger("undoMenuItem");
  // Undo returns to the state before the edit, which keeps the file it was opened from.
  EXPECT_EQ(main->PathName, b);
  trigger("redoMenuItem");
  EXPECT_EQ(main->PathName, path(QStringLiteral("c.dat")));
  EXPECT_EQ(main->windowTitle(), "c.dat");
  EXPECT_TRUE(scripted().messages.empty());
}

TEST_F(Menus, SaveOfAForeignFileAsksForANewName)
{
  // An older-format file is not overwritten in the current format under its own name.
  const QString old = put(QStringLiteral("old.txt"), ".\tA\r\nrow\t1\r\n");
  // Opening the older format raises no question, because nothing has been changed yet.
  scripted().fileNames = {old};
  trigger("MenuOpen");
  ASSERT_EQ(main->windowTitle(), "old.txt");
  // Marks the sheet as changed by hand; the test is about the choice of file and not about an
  // edit.
  main->dirtyflag = true;
  scripted().fileNames = {path(QStringLiteral("new.dat"))};
  trigger("MenuSave");
  EXPECT_TRUE(scripted().fileNames.empty());
  // The dialog opens on the own format, so it proposes the imported name with that extension.
  EXPECT_EQ(scripted().suggestedNames, QStringList{path(QStringLiteral("old.dat"))});
  EXPECT_EQ(content(old), QByteArray(".\tA\r\nrow\t1\r\n"));
  // The new file starts with the mark of the current format, while the old file keeps its bytes.
  EXPECT_TRUE(content(path(QStringLiteral("new.dat"))).startsWith(":\t"));
  EXPECT_EQ(main->windowTitle(), "new.dat");
}

TEST_F(Menus, SaveAsAsksBeforeReplacingTheFinalFile)
{
  main->sheet.setcell(3, 4, QStringLiteral("1"));
  main->undosave(false);
  // The text is no valid sheet, so it shows at once whether the file was replaced.
  const QString existing = put(QStringLiteral("keep.dat"), "precious");
  // The name chosen ends in .txt; the file written would be keep.dat, which exists.
  scripted().fileNames = {path(QStringLiteral("keep.txt"))};
  scripted().confirmAnswers = {false};
  trigger("MenuSaveAs");
  // The question must name the file that will really be written. The chosen keep.txt does not
  // exist, so a check made before the extension is replaced would ask nothing and destroy
  // keep.dat.
  EXPECT_EQ(scripted().questions, QStringList{QStringLiteral("keep.dat already exists. Do you want to replace it?")});
  EXPECT_EQ(content(existing), "precious");
  // A refused replacement counts as no save at all: the sheet stays untitled and changed.
  EXPECT_EQ(main->windowTitle(), "Untitled");
  EXPECT_TRUE(main->dirtyflag);

  // The first attempt used up its file name, so it is queued again.
  scripted().fileNames = {path(QStringLiteral("keep.txt"))};
  scripted().confirmAnswers = {true};
  trigger("MenuSaveAs");
  EXPECT_TRUE(content(existing).startsWith(":\t"));
  EXPECT_EQ(main->windowTitle(), "keep.dat");
}

TEST_F(Menus, FailedSaveKeepsNameAndDirtyFlag)
{
  main->sheet.setcell(3, 4, QStringLiteral("1"));
  main->undosave(false);
  scripted().fileNames = {path(QStringLiteral("ok.dat"))};
  // A successful save comes first, so that there is a name, a folder and a cleared flag that the
  // failing save could damage.
  trigger("MenuSaveAs");
  ASSERT_EQ(main->windowTitle(), "ok.dat");
  main->sheet.setcell(3, 4, QStringLiteral("2"));
  main->undosave(false);

  scripted().clear();
  // The folder does not exist, so the file cannot be created and the write fails after the name
  // has been chosen.
  scripted().fileNames = {path(QStringLiteral("missing/folder/x.dat"))};
  trigger("MenuSaveAs");
  EXPECT_EQ(scripted().messages.size(), 1u);
  // The path must change only once the file is written. Otherwise the next plain Save would aim at
  // a file that never existed.
  EXPECT_EQ(main->PathName, path(QStringLiteral("ok.dat")));
  EXPECT_EQ(main->windowTitle(), "ok.dat");
  // The second edit is still unsaved, and the flag must say so, or closing would lose it without a
  // question.
  EXPECT_TRUE(main->dirtyflag);
  // The remembered folder stays with the last save that worked, not with the last one tried.
  EXPECT_EQ(main->savedir, dir.path());
}

TEST_F(Menus, ExitAsksAboutUnsavedChanges)
{
  main->sheet.setcell(3, 4, QStringLiteral("1"));
  main->undosave(false);
  // With No as the answer the window has to stay open. The question is the same one that closing
  // the window asks.
  scripted().confirmAnswers = {false};
  trigger("MenuExit");
  EXPECT_EQ(scripted().questions, QStringList{QStringLiteral("There are unsaved changes. Do you really want to quit?")});
  EXPECT_TRUE(main->isVisible());
}

} // namespace
