// "Graph" and "XY graph" as the user meets them: select columns, run the command, switch plot
// types and overlays, open the graph settings, export every format and read the files back.
#include <gtest/gtest.h>
#include "messagerule.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextBrowser>

#include "ScriptedDialogs.h"
#include "graphics/graphics.h"
#include "widgets/graphprefForm.h"
#include "graphobjects.h"
#include "mainwindowtest.h"
#include "plots/graphForm.h"
#include "plots/graphxyForm.h"
#include "widgets/GraphView.h"
#include "widgets/formregistry.h"
#include "app/aboutForm.h"
#include "app/helpForm.h"
#include "app/mainForm.h"

namespace {

// Drives the two plot windows the way a user does: sheet columns are filled and selected, a form
// is run by menu command or by execute(), its controls are found by object name and changed, and
// the graph it holds is then checked by counting drawn objects of a kind. The fixture shares one
// main window setup among the tests, while scripted() stands between code and user: it collects
// messages and supplies file names and yes/no answers. Those answers must be queued before the
// click that needs them. The settings test also reads exported files back from a temporary folder,
// and the last test opens the about and help windows.
class PlotWindows : public MainWindowTest {
protected:
  PlotWindows() : MainWindowTest(true) {}
  void SetUp() override
  {
    // Font and preferences come before the base SetUp, so that whatever it creates already finds
    // them in place.
    setGraphFontOverride(QStringLiteral("DejaVu Sans"));
    installGraphPreferences();
    MainWindowTest::SetUp();
  }
  // The name must equal the widget's object name. A wrong one is recorded as a failure with that
  // name, but null is still returned, because an ASSERT cannot be used in a function that returns
  // a value.
  template <class T>
  T* child(QWidget* w, const char* name)
  {
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
};

} // namespace

// One value in the "Line" style: the window draws its point inside the frame (it showed an empty
// 0..1 frame without a word).
TEST_F(PlotWindows, GraphOfASingleValue)
{
  column(4, QStringLiteral("A"), {QStringLiteral("7.5")});
  main->selectcolumns({4});
  choose("Graph");
  auto* w = findorcreateform<TgraphForm>(main);
  ASSERT_TRUE(w->isVisible());
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  // Set explicitly, so the test does not depend on the style the window opens with.
  child<QComboBox>(w, "typeComboBox")->setCurrentIndex(0);
  grcontextP g = w->graph();
  ASSERT_EQ(g->grobjects.size(), 1u);
  EXPECT_LT(g->yscalestart, 7.5);
  EXPECT_GT(g->yscaleend, 7.5);
  // The only value sits at position 1, its row number. Strict comparisons on both axes put the
  // point inside the frame and not on its border.
  EXPECT_LT(g->xscalestart, 1);
  EXPECT_GT(g->xscaleend, 1);
}

TEST_F(PlotWindows, GraphDrawsColumnsAndSwitchesPlotTypes)
{
  column(4, QStringLiteral("A"), {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
  column(5, QStringLiteral("B"), {QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("2")});
  column(6, QStringLiteral("C"), {QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("2")});
  main->selectcolumns({4, 5, 6});
  choose("Graph");
  auto* w = findorcreateform<TgraphForm>(main);
  ASSERT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Graph"));
  grcontextP g = w->graph();
  EXPECT_TRUE(g->legend);
  EXPECT_EQ(g->legendstringlist, (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
  // Colours are counted from 1, so slot 0 is only a filler, while the legend names above start at
  // 0.
  EXPECT_EQ(g->legendcolors, (TarrayCol{0, 0xFF000000u, 0xFFFF0000u, 0xFF0000FFu}));
  // Three values give two segments, and three series make six.
  EXPECT_EQ(countkind(g, otype::Line), 6);
  // Layout and painting arrive through the event loop, so the bitmap is compared with the paint
  // box only after waiting events have run.
  QApplication::processEvents();
  EXPECT_EQ(g->bitmap.size(), w->PaintBox1->size());

  auto* type = child<QComboBox>(w, "typeComboBox");
  auto* silhouette = child<QCheckBox>(w, "silhouetteCheck");
  type->setCurrentIndex(3);
  g = w->graph();
  // Three series of three rows give nine bars.
  EXPECT_EQ(countkind(g, otype::Rec), 9);
  // The axis reaches one position beyond the rows 1 to 3 on both sides, which leaves room for the
  // outer bars.
  EXPECT_EQ(g->xscalestart, 0);
  EXPECT_EQ(g->xscaleend, 4);
  // The three bars of one position lie side by side within position +- 0.25.
  std::vector<double> lefts;
  // Bars of position 2 start at 1.75 or later, so the limit of 1.5 keeps just those of position 1.
  // Each is 0.5 / 3 wide, which puts the third left edge at 0.75 + 2/6, about 1.083.
  for (const auto& o : g->grobjects)
    if (o->otyp == otype::Rec && o->x1 < 1.5) lefts.push_back(o->x1);
  ASSERT_EQ(lefts.size(), 3u);
  EXPECT_DOUBLE_EQ(lefts[0], 0.75);
  EXPECT_DOUBLE_EQ(lefts[2], 0.75 + 2.0 / 6);
  // The silhouette adds one polygon per series to the bars.
  silhouette->setChecked(true);
  EXPECT_EQ(countkind(w->graph(), otype::Polygon), 3);
  type->setCurrentIndex(4);
  // This type has no silhouette: the box is disabled but keeps its tick, so going back to type 0
  // below brings the three polygons back without another click.
  EXPECT_FALSE(silhouette->isEnabled());
  EXPECT_TRUE(silhouette->isChecked());
  EXPECT_EQ(countkind(w->graph(), otype::Polygon), 0);
  type->setCurrentIndex(5);
  EXPECT_EQ(countkind(w->graph(), otype::Dot), 9);
  type->setCurrentIndex(0);
  EXPECT_TRUE(silhouette->isEnabled());
  EXPECT_EQ(countkind(w->graph(), otype::Polygon), 3);
  // Points: each row's marker ("Dot" unless the sheet says otherwise) in the column's colour.
  type->setCurrentIndex(1);
  EXPECT_EQ(countkind(w->graph(), otype::Dot), 9);
  child<QCheckBox>(w, "flipCheck")->setChecked(true);
  EXPECT_TRUE(w->graph()->flipaxes);

  // Rows mode: one series per selected row.
  child<QCheckBox>(w, "rowsCheck")->setChecked(true);
  type->setCurrentIndex(3);
  EXPECT_EQ(countkind(w->graph(), otype::Rec), 9);
  EXPECT_EQ(w->graph()->yscaleend, 4);

  // Copy puts the bitmap on the clipboard.
  w->copyButton->click();
  EXPECT_EQ(QApplication::clipboard()->image().size(), w->graph()->bitmap.size());

  // "Graph" again on one column: one series, its name as title, no legend; settings are back at
  // their defaults in the new graph.
  w->graph()->grid = true;
  main->selectcolumns({4});
  child<QCheckBox>(w, "rowsCheck")->setChecked(false);
  // The window already open is handed back, so the new selection takes effect only through
  // execute().
  auto* again = findorcreateform<TgraphForm>(main);
  EXPECT_EQ(again, w);
  again->execute();
  EXPECT_FALSE(w->graph()->legend);
  // The grid was switched on directly in the old graph, so finding it off shows that execute()
  // started from default settings.
  EXPECT_FALSE(w->graph()->grid);
  EXPECT_EQ(w->graph()->title, QStringLiteral("A"));
  w->close();
  // Lets events posted by the close run while the main window still exists.
  QApplication::processEvents();
}

TEST_F(PlotWindows, XYGraphChecksAndOverlays)
{
  column(4, QStringLiteral("x1"), {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("2.5")});
  column(5, QStringLiteral("y1"), {QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("1.5")});
  column(6, QStringLiteral("x2"), {QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("6")});
  column(7, QStringLiteral("y2"), {QStringLiteral("5"), QStringLiteral("7"), QStringLiteral("6"), QStringLiteral("5")});
  // One value against the four of x1, for the refusal of unequal lengths.
  column(8, QStringLiteral("odd"), {QStringLiteral("1")});

  // Refusals: the window stays hidden.
  main->selectcolumns({4, 5, 6});
  auto* w = findorcreateform<TgraphxyForm>(main);
  w->execute();
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(scripted().messageTexts(), QStringList{QStringLiteral("Even number of columns required")});
  // Messages pile up, so without this the next comparison with a one-entry list would also see the
  // first refusal.
  scripted().clear();
  main->selectcolumns({4, 8});
  w->execute();
  EXPECT_EQ(messagerules(scripted().messageTexts()), QStringList{QStringLiteral("Columns of different lengths")});
  EXPECT_FALSE(w->isVisible());
  scripted().clear();

  main->selectcolumns({4, 5});
  choose("XYGraph");
  ASSERT_TRUE(w->isVisible());
  grcontextP g = w->graph();
  EXPECT_FALSE(g->legend);
  EXPECT_EQ(g->xlabeltext, QStringLiteral("x1"));
  EXPECT_EQ(g->ylabeltext, QStringLiteral("y1"));
  // Grouping by columns needs more than one pair; with two pairs the box is enabled further down.
  EXPECT_FALSE(child<QCheckBox>(w, "columnCheck")->isEnabled());
  EXPECT_EQ(countkind(g, otype::Dot), 4);
  EXPECT_EQ(countkind(g, otype::Txt), 4);  // hidden labels exist

  child<QCheckBox>(w, "convexCheck")->setChecked(true);
  child<QCheckBox>(w, "ellipseCheck")->setChecked(true);
  child<QCheckBox>(w, "mstCheck")->setChecked(true);
  child<QCheckBox>(w, "grouplabelsCheck")->setChecked(true);
  child<QCheckBox>(w, "lineCheck")->setChecked(true);
  child<QCheckBox>(w, "labelsCheck")->setChecked(true);
  g = w->graph();
  EXPECT_EQ(countkind(g, otype::Polygon), 1);
  EXPECT_EQ(countkind(g, otype::Ellipse), 1);
  // A minimum spanning tree over four points has three edges, drawn as separate lines, while the
  // line joining the points is a single polyline.
  EXPECT_EQ(countkind(g, otype::Line), 3);
  EXPECT_EQ(countkind(g, otype::Polyline), 1);
  // Asserted before the loop, which would check nothing if no group label had been drawn.
  ASSERT_EQ(countkind(g, otype::TxtCenter), 1);
  for (const auto& o : g->grobjects)
    if (o->otyp == otype::TxtCenter) {
      EXPECT_EQ(o->text, QStringLiteral("All"));
    }
  child<QCheckBox>(w, "vankrevelenCheck")->setChecked(true);
  EXPECT_EQ(w->graph()->xscalestart, 0);
  EXPECT_EQ(w->graph()->yscalestart, 0);
  // The line through the points is still ticked and counts as one polyline; the overlay adds three
  // more.
  EXPECT_EQ(countkind(w->graph(), otype::Polyline), 4);
  child<QCheckBox>(w, "vankrevelenCheck")->setChecked(false);

  // Two pairs grouped by columns: a legend, per-pair markers and one hull per pair.
  main->selectcolumns({4, 5, 6, 7});
  w->execute();
  auto* bycolumns = child<QCheckBox>(w, "columnCheck");
  EXPECT_TRUE(bycolumns->isEnabled());
  bycolumns->setChecked(true);
  g = w->graph();
  EXPECT_TRUE(g->legend);
  // A pair takes its legend name from its x column.
  EXPECT_EQ(g->legendstringlist, (QStringList{QStringLiteral("x1"), QStringLiteral("x2")}));
  EXPECT_EQ(countkind(g, otype::Dot), 4);
  EXPECT_EQ(countkind(g, otype::Cross), 4);
  // The hull box is still ticked from the single pair, and execute() leaves it so.
  EXPECT_EQ(countkind(g, otype::Polygon), 2);

  // A refused re-execute keeps the last good graph, and its options still work on it.
  const std::size_t objects = w->graph()->grobjects.size();
  main->selectcolumns({4, 5, 6});
  w->execute();
  // The script was last cleared before the accepted selections, so a single entry also shows that
  // those raised no message.
  EXPECT_EQ(scripted().messageTexts(), QStringList{QStringLiteral("Even number of columns required")});
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->graph()->grobjects.size(), objects);
  child<QCheckBox>(w, "flipCheck")->setChecked(true);
  // The redraw uses the data of the last accepted selection, not the three columns selected now,
  // so the object count stays the same.
  EXPECT_EQ(w->graph()->grobjects.size(), objects);
  EXPECT_TRUE(w->graph()->flipaxes);
  w->close();
  QApplication::processEvents();
}

TEST_F(PlotWindows, SettingsDialogAndExportOfEveryFormat)
{
  column(4, QStringLiteral("x"), {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
  column(5, QStringLiteral("y"), {QStringLiteral("1"), QStringLiteral("4"), QStringLiteral("2")});
  main->selectcolumns({4, 5});
  auto* w = findorcreateform<TgraphxyForm>(main);
  w->execute();
  ASSERT_TRUE(w->isVisible());
  grcontextP g = w->graph();
  // The thick box itself sets only 1 or 2, so a 3 would be lost if opening the dialog wrote its
  // controls back to the graph.
  g->penwidth = 3;
  const double xs = g->xscalestart, ye = g->yscaleend;

  w->graphsetButton->click();
  auto* pref = w->PaintBox1->preferences();
  ASSERT_TRUE(pref->isVisible());
  EXPECT_EQ(pref->windowTitle(), QStringLiteral("Graph preferences"));
  // Opening changes nothing; it shows what the graph holds.
  EXPECT_EQ(g->penwidth, 3);
  EXPECT_EQ(g->xscalestart, xs);
  EXPECT_TRUE(pref->thickCheck->isChecked());
  EXPECT_EQ(pref->widthNumberBox->value(), g->bitmap.width());
  EXPECT_FALSE(pref->basketButton->isEnabled());
  pref->thickCheck->setChecked(false);
  EXPECT_EQ(g->penwidth, 1);
  pref->thickCheck->setChecked(true);
  EXPECT_EQ(g->penwidth, 2);
  // Unfinished numbers leave the viewport; a finished one redraws at once.
  pref->yendEdit->setText(QStringLiteral("2."));
  EXPECT_EQ(g->yscaleend, ye);
  // A number without a digit before its point counts as unfinished too, so 0.5 is not applied.
  pref->yendEdit->setText(QStringLiteral(".5"));
  EXPECT_EQ(g->yscaleend, ye);
  pref->yendEdit->setText(QStringLiteral("7.5"));
  EXPECT_EQ(g->yscaleend, 7.5);
  pref->gridCheck->setChecked(true);
  EXPECT_TRUE(g->grid);
  // The viewport edits follow the graph.
  child<QCheckBox>(w, "flipCheck")->setChecked(true);
  EXPECT_EQ(pref->xstartEdit->text().toDouble(), w->graph()->xscalestart);

  QTemporaryDir dir;
  for (int f = 0; f < pref->ComboBox1->count(); ++f) {
    pref->ComboBox1->setCurrentIndex(f);
    // One name is queued per export, with an extension that fits none of the formats: it is
    // replaced by the format's own, so graph.txt becomes graph.svg, graph.pdf and so on.
    scripted().fileNames.push_back(dir.filePath(QStringLiteral("graph.txt")));
    pref->expImageButton->click();
  }
  EXPECT_TRUE(scripted().messageTexts().isEmpty()) << scripted().messageTexts().join('|').toStdString();
  // The vector output flags must be down again once the export is over.
  EXPECT_FALSE(g->svg || g->pdf);
  for (const char* ext : {"svg", "pdf", "jpg", "tif", "gif", "png", "bmp"}) {
    const QString name = dir.filePath(QStringLiteral("graph.") + QLatin1String(ext));
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << ext;
    const QByteArray bytes = file.readAll();
    // Vector files are recognised by their first bytes. The others are loaded as images, and one
    // that cannot be decoded has an empty size and fails the comparison.
    if (QLatin1String(ext) == QLatin1String("svg")) EXPECT_TRUE(bytes.startsWith("<svg "));
    else if (QLatin1String(ext) == QLatin1String("pdf")) EXPECT_TRUE(bytes.startsWith("%PDF-1.4"));
    else EXPECT_EQ(QImage(name).size(), g->bitmap.size()) << ext;
  }
  // The final name exists: asked, and No keeps the file.
  pref->ComboBox1->setCurrentIndex(5);
  const QString png = dir.filePath(QStringLiteral("graph.png"));
  // Cut to five bytes as a mark: an export that went ahead would change the size.
  QFile::resize(png, 5);
  // Given without an extension, so the question must be about the completed name, graph.png.
  scripted().fileNames.push_back(dir.filePath(QStringLiteral("graph")));
  scripted().confirmAnswers.push_back(false);
  pref->expImageButton->click();
  EXPECT_EQ(scripted().questions.size(), 1);
  EXPECT_EQ(QFileInfo(png).size(), 5);

  // Ellipses: none yet, then one per group; a file that exists is asked about.
  const QString ell = dir.filePath(QStringLiteral("ell.txt"));
  scripted().fileNames.push_back(ell);
  pref->expEllipsButton->click();
  EXPECT_EQ(QFileInfo(ell).size(), 0);
  child<QCheckBox>(w, "ellipseCheck")->setChecked(true);
  scripted().fileNames.push_back(ell);
  scripted().confirmAnswers.push_back(true);
  pref->expEllipsButton->click();
  QFile ef(ell);
  ASSERT_TRUE(ef.open(QIODevice::ReadOnly));
  // All points form one group, so one ellipse is written, as one line ending in CR LF.
  EXPECT_EQ(ef.readAll().count("\r\n"), 1);

  // A picture too small to draw is refused with a message, and no file is written.
  w->PaintBox1->drawpending();
  w->graph()->bitmap = QImage(100, 100, QImage::Format_ARGB32_Premultiplied);
  scripted().clear();
  pref->ComboBox1->setCurrentIndex(0);
  scripted().fileNames.push_back(dir.filePath(QStringLiteral("small")));
  pref->expImageButton->click();
  EXPECT_EQ(scripted().messages.size(), 1u);
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("small.svg"))));

  pref->closeButton->click();
  EXPECT_FALSE(pref->isVisible());
  w->close();
  QApplication::processEvents();
}

TEST_F(PlotWindows, HelpAndAboutFromTheMenu)
{
  installHelpWindow();
  choose("MenuItemAbout");
  TaboutForm* about = nullptr;
  // Searched by type among the open forms, whatever else is open; about stays null if the command
  // opened none.
  for (QWidget* w : openforms())
    if (auto* a = dynamic_cast<TaboutForm*>(w)) about = a;
  ASSERT_NE(about, nullptr);
  EXPECT_TRUE(about->isVisible());
  choose("MenuItemHelp");
  const auto helps = main->findChildren<ThelpForm*>();
  // Exactly one help window may hang under the main window.
  ASSERT_EQ(helps.size(), 1);
  EXPECT_TRUE(helps[0]->isVisible());
  // A visible window is not enough: the page it shows must mention the manual file.
  EXPECT_TRUE(helps[0]->WebBrowser1->toHtml().contains(manualfile()));
}
