// The unitary associations window through the menu: the refusals of the selection, the section
// list, "Compute" with its counters, the grids it reads, a failed threshold, and closing refused
// while it runs.
#include <gtest/gtest.h>

#include <QHeaderView>

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QComboBox>
#include <QTabWidget>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QFile>
#include <QTemporaryDir>

#include "ScriptedDialogs.h"
#include "analyses/stratigraphy/uacontdetailForm.h"
#include "analyses/stratigraphy/unitaryForm.h"
#include "app/mainForm.h"
#include "mainwindowtest.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"

namespace {

// Three sections of one, three and two samples; taxa A..E in columns 5..9, the section in 4.
// Section X holds, from the top, {D, E}, {C}, {B}, {A}; Y holds {C, D}, {A, B}; Z holds {E}, {B}.
struct Sample {
  const char* section;
  const char* name;
  std::vector<int> cells;
};
const std::vector<Sample> kSections = {
    {"X", "x1", {0, 0, 0, 1, 1}}, {"X", "x2", {0, 0, 1, 0, 0}}, {"X", "x3", {0, 1, 0, 0, 0}}, {"X", "x4", {1, 0, 0, 0, 0}},
    {"Y", "y1", {0, 0, 1, 1, 0}}, {"Y", "y2", {1, 1, 0, 0, 0}}, {"Z", "z1", {0, 0, 0, 0, 1}}, {"Z", "z2", {0, 1, 0, 0, 0}},
};

class UnitaryWindow : public MainWindowTest {
protected:
  void SetUp() override
  {
    MainWindowTest::SetUp();
    DataSheet& s = main->sheet;
    s.setcell(1, 4, QStringLiteral("Group"));
    s.setcell(2, 4, QStringLiteral("section"));
    const QStringList taxa{"A", "B", "C", "D", "E"};
    for (int j = 0; j < taxa.size(); ++j) s.setcell(2, 5 + j, taxa[j]);
    for (int i = 0; i < static_cast<int>(kSections.size()); ++i) {
      const Sample& k = kSections[static_cast<std::size_t>(i)];
      s.setcell(3 + i, 3, QString::fromLatin1(k.name));
      s.setcell(3 + i, 4, QString::fromLatin1(k.section));
      for (int j = 0; j < 5; ++j) s.setcell(3 + i, 5 + j, QString::number(k.cells[static_cast<std::size_t>(j)]));
    }
    main->selectrange(3, 4, 10, 9);
  }
  TunitaryForm* run() { return menu<TunitaryForm>("MenuItemUA"); }
  static QStringList counters(TunitaryForm* f)
  {
    QStringList out;
    for (QLabel* l : {f->reshorLabel, f->maxcliqLabel, f->uaLabel, f->contraLabel, f->cyclesLabel, f->virtuaLabel}) out << l->text();
    return out;
  }
};

TEST_F(UnitaryWindow, ComputeRunsToTheEnd)
{
  TunitaryForm* f = run();
  ASSERT_TRUE(f->isVisible());
  EXPECT_EQ(f->windowTitle(), "Unitary Associations");
  ASSERT_EQ(f->sectionListBox->count(), 3);
  EXPECT_EQ(f->sectionListBox->item(2)->text(), "Z");
  EXPECT_EQ(f->sectionListBox->selectedItems().size(), 3);
  EXPECT_EQ(f->markerGrid->grid().cell(0, 1), "Sample above");
  EXPECT_EQ(f->hardsuperposGrid->grid().cell(0, 0), "Taxon above");
  EXPECT_FALSE(f->computed());
  // Section similarities are there before any computation: three pairs of sections.
  EXPECT_EQ(f->secsimGrid->grid().rows(), 4);

  f->goButton->click();

  f->waitForResults();
  EXPECT_TRUE(scripted().messageTexts().isEmpty()) << scripted().messageTexts().join('|').toStdString();
  ASSERT_TRUE(f->computed());
  const auto& r = f->results();
  EXPECT_EQ(counters(f)[0], QString::number(r.reshorcount));
  EXPECT_EQ(f->uaLabel->text(), QString::number(r.BGI.size()));
  EXPECT_EQ(f->contraLabel->text(), "0");
  EXPECT_TRUE(f->statusLabel->text().isEmpty());
  EXPECT_TRUE(f->goButton->isEnabled());
  // The sequence A, B, C, D, E from the oldest: each UA holds a taxon range in order.
  ASSERT_GE(r.BGI.size(), 2u);
  EXPECT_TRUE(inset16(1, r.BGI.front().taxa));
  EXPECT_TRUE(inset16(5, r.BGI.back().taxa));
  EXPECT_EQ(r.uaN, 5);

  // The UA tables show the results; Copy takes the table of the innermost tab.
  EXPECT_EQ(f->uaGrid->grid().rows(), static_cast<int>(r.BGI.size()) + 1);
  EXPECT_EQ(f->uaGrid->grid().cols(), 8);
  EXPECT_EQ(f->corrGrid->grid().rows(), 9);
  EXPECT_EQ(f->reproGrid->grid().cols(), 4);
  EXPECT_EQ(f->taxfreqGrid->grid().rows(), 6);
  EXPECT_EQ(f->diachronGrid->grid().cols(), 17);
  EXPECT_EQ(f->distributionGrid->grid().cols(), 4);
  f->taxdistribSpin->setValue(5);
  EXPECT_EQ(f->taxLabel2->text(), "E");
  f->TabControl1->setCurrentWidget(f->uaTabs);
  f->uaTabs->setCurrentWidget(f->corrGrid);
  EXPECT_TRUE(f->copytext().startsWith("Section\tLevel\tFirst UA\tLast UA"));

  // The tabs in their order, the graphs drawn.
  auto captions = [](QTabWidget* t) {
    QStringList out;
    for (int k = 0; k < t->count(); ++k) out << t->tabText(k);
    return out;
  };
  EXPECT_EQ(captions(f->TabControl1), (QStringList{"Control", "Taxa", "Cliques", "Cliques graph", "UAs"}));
  EXPECT_EQ(captions(f->uaTabs), (QStringList{"UA table", "Correlations", "Reproducibility", "Reprod. graph", "Cumulative", "Real arcs"}));
  EXPECT_EQ(captions(f->taxaTabs).first(), "Biostrat graph");
  EXPECT_EQ(captions(f->cliquegraphTabs).first(), "Graph of cliques");
  EXPECT_EQ(f->maxcliqCombo->count(), static_cast<int>(r.BGE.size()) + 1);
  EXPECT_EQ(f->biostratCombo->count(), 6);
  EXPECT_FALSE(f->PaintBox1->graph()->grobjects.empty());
  EXPECT_FALSE(f->PaintBox4->graph()->grobjects.empty());
  const std::size_t all = f->PaintBox3->graph()->grobjects.size();
  f->biostratCombo->setCurrentIndex(1);
  EXPECT_LT(f->PaintBox3->graph()->grobjects.size(), all);

  // Without section X the rest still orders B below C below E; the sections are renumbered.
  f->sectionListBox->item(0)->setSelected(false);
  f->goButton->click();
  f->waitForResults();
  ASSERT_TRUE(f->computed());
  EXPECT_EQ(f->results().numsections, 2);
  EXPECT_EQ(f->results().seclist, (TarrayI{2, 3}));

  // A new selection discards the results and what showed them.
  run();
  EXPECT_FALSE(f->computed());
  EXPECT_EQ(f->uaGrid->grid().rows(), 0);
  EXPECT_TRUE(f->PaintBox1->graph()->grobjects.empty());
  EXPECT_TRUE(f->uaLabel->text().isEmpty());
}

TEST_F(UnitaryWindow, RefusedSelections)
{
  struct Case {
    int left, right;
    bool group;
    QString message;
  };
  const std::vector<Case> cases{{5, 9, true, "Need one group column (sections)"},
                                {4, 5, true, "Too few taxa (min 2)"}};
  for (const auto& k : cases) {
    scripted().clear();
    main->selectrange(3, k.left, 10, k.right);
    run();
    EXPECT_EQ(scripted().messageTexts(), QStringList{k.message});
    EXPECT_FALSE(findorcreateform<TunitaryForm>(main)->isVisible());
  }
  // A section split into two blocks.
  scripted().clear();
  main->sheet.setcell(4, 4, QStringLiteral("Y"));
  main->selectrange(3, 4, 10, 9);
  run();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"The rows of section X are not contiguous"});
}

TEST_F(UnitaryWindow, GridsAndOptionsThatStopTheRun)
{
  TunitaryForm* f = run();
  // A marker bed naming no sample stops the run with its message.
  f->markerGrid->grid().setSize(2, 3);
  f->markerGrid->grid().setCell(1, 1, QStringLiteral("nowhere"));
  f->goButton->click();
  f->waitForResults();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Marker bed sample nowhere not found"});
  EXPECT_FALSE(f->computed());
  EXPECT_TRUE(f->reshorLabel->text().isEmpty());
  EXPECT_TRUE(f->goButton->isEnabled());

  // A threshold that is no whole number stops it later.
  scripted().clear();
  f->markerGrid->grid().setCell(1, 1, QString());
  f->mergeEdit->setText(QStringLiteral("1.5"));
  f->goButton->click();
  f->waitForResults();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"'1.5' is not a valid integer value"});
  EXPECT_FALSE(f->computed());
  // A refused run shows nothing of itself: no counts either.
  EXPECT_EQ(counters(f), QStringList(6, QString()));

  // A hard superposition read from its grid: E above A holds whatever the samples show.
  scripted().clear();
  f->mergeEdit->setText(QStringLiteral("0"));
  f->hardsuperposGrid->grid().setCell(1, 0, QStringLiteral("A"));
  f->hardsuperposGrid->grid().setCell(1, 1, QStringLiteral("E"));
  f->goButton->click();
  f->waitForResults();
  EXPECT_EQ(f->results().BGD[5][1], 2147483647);

  // No section chosen.
  scripted().clear();
  f->sectionListBox->clearSelection();
  f->goButton->click();
  f->waitForResults();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"No sections selected"});
}

TEST_F(UnitaryWindow, GridFilesLoadAndSave)
{
  TunitaryForm* f = run();
  QTemporaryDir dir;
  const QString hard = dir.filePath(QStringLiteral("hard.txt")), markers = dir.filePath(QStringLiteral("markers.txt"));
  QFile file(hard);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("E\tA\t\r\n");
  file.close();

  // Loading replaces the rows that were there; the computation reads the loaded one.
  CellGrid& g = f->hardsuperposGrid->grid();
  g.setSize(4, 2);
  g.setCell(3, 0, QStringLiteral("stale"));
  g.setCell(3, 1, QStringLiteral("row"));
  scripted().fileNames.push_back(hard);
  f->hardsuperpos_loadButton->click();
  ASSERT_EQ(g.rows(), 2);
  EXPECT_EQ(g.cell(0, 0), "Taxon above");
  EXPECT_EQ(g.cell(1, 0), "E");
  EXPECT_EQ(g.cell(1, 1), "A");
  f->goButton->click();
  f->waitForResults();
  EXPECT_EQ(f->results().BGD[1][5], 2147483647);

  // The marker grid saved: dots for empty cells, a TAB after each.
  CellGrid& m = f->markerGrid->grid();
  m.setSize(2, 3);
  m.setCell(1, 1, QStringLiteral("x 2"));
  scripted().fileNames.push_back(markers);
  f->savemarkerButton->click();
  QFile saved(markers);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll(), QByteArray(".\tx 2\t.\t\r\n"));

  // A file that is not there changes nothing.
  scripted().clear();
  scripted().fileNames.push_back(dir.filePath(QStringLiteral("missing.txt")));
  f->loadmarkerButton->click();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Could not open file"});
  EXPECT_EQ(m.cell(1, 1), "x 2");
}

TEST_F(UnitaryWindow, ChartAsSvg)
{
  TunitaryForm* f = run();
  QTemporaryDir dir;
  // Nothing to draw before a computation.
  f->svgButton->click();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"No unitary associations computed"});

  f->goButton->click();

  f->waitForResults();
  ASSERT_TRUE(f->computed());
  const QString path = dir.filePath(QStringLiteral("chart"));
  scripted().fileNames.push_back(path);
  f->svgButton->click();
  QFile svg(path + ".svg");
  ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
  const QByteArray text = svg.readAll();
  const int U = f->uaGrid->grid().rows() - 1;
  EXPECT_TRUE(text.contains(QStringLiteral("viewBox=\"0 0 %1 %2\"").arg(20 * 5 + 110).arg(20 * U + 100).toUtf8()));
  EXPECT_TRUE(text.endsWith("</svg>\r\n"));

  // Presence cells are drawn filled inside their borders: black present, white absent.
  f->TabControl1->setCurrentWidget(f->uaTabs);
  f->uaTabs->setCurrentIndex(0);
  f->resize(900, 700);
  QApplication::processEvents();
  const QImage cells = f->uaGrid->viewport()->grab().toImage();
  const auto& uaarray = f->results().uaarray;
  int checked = 0;
  for (int r = 1; r <= U; ++r)
    for (int c = 3; c <= 7; ++c) {
      const QRect rect = f->uaGrid->visualRect(f->uaGrid->model()->index(r - 1, c - 1));
      if (!cells.rect().contains(rect)) continue;
      const int v = uaarray[U - r + 1][c - 2];
      EXPECT_EQ(cells.pixelColor(rect.center()), v >= 2 ? QColor(Qt::black) : QColor(Qt::white)) << r << "," << c;
      EXPECT_EQ(cells.pixelColor(rect.topLeft()), QColor(Qt::white));
      ++checked;
    }
  EXPECT_GT(checked, 4);

  // Sorting off shows the taxa in the selection's order.
  f->sortCheck->setChecked(false);
  EXPECT_EQ(f->uaGrid->grid().cell(0, 3), "A");
  EXPECT_EQ(f->uaGrid->grid().cell(0, 7), "E");
}

TEST_F(UnitaryWindow, ContradictionDetails)
{
  // Cliques {A, B} and {C, D}: A below C in two sections, D below B in one.
  DataSheet& s = main->sheet;
  const std::vector<Sample> data{{"X", "x1", {0, 0, 1, 0, 0}}, {"X", "x2", {1, 0, 0, 0, 0}}, {"V", "v1", {0, 0, 1, 0, 0}},
                                 {"V", "v2", {1, 0, 0, 0, 0}}, {"Y", "y1", {0, 1, 0, 0, 0}}, {"Y", "y2", {0, 0, 0, 1, 0}},
                                 {"Z", "z1", {1, 1, 0, 0, 0}}, {"W", "w1", {0, 0, 1, 1, 0}}};
  for (int i = 0; i < static_cast<int>(data.size()); ++i) {
    s.setcell(3 + i, 3, QString::fromLatin1(data[static_cast<std::size_t>(i)].name));
    s.setcell(3 + i, 4, QString::fromLatin1(data[static_cast<std::size_t>(i)].section));
    for (int j = 0; j < 4; ++j) s.setcell(3 + i, 5 + j, QString::number(data[static_cast<std::size_t>(i)].cells[static_cast<std::size_t>(j)]));
  }
  main->selectrange(3, 4, 10, 8);
  TunitaryForm* f = run();
  f->goButton->click();
  f->waitForResults();
  ASSERT_TRUE(f->computed()) << scripted().messageTexts().join('|').toStdString();
  EXPECT_EQ(f->contraLabel->text(), "1");
  ASSERT_EQ(f->contrasGrid->grid().rows(), 2);
  EXPECT_EQ(f->contrasGrid->grid().cell(1, 5), "Click");
  EXPECT_EQ(f->maxcliqGrid->grid().rows(), 3);
  // The clique number and its level stay in view as the two fixed columns, 32 and 96 wide.
  EXPECT_EQ(f->maxcliqGrid->fixedColumns(), 2);
  EXPECT_EQ(f->maxcliqGrid->model()->columnCount(), f->maxcliqGrid->grid().cols() - 2);
  EXPECT_EQ(f->maxcliqGrid->verticalHeader()->width(), 128);
  EXPECT_EQ(f->statsGrid->grid().rows(), 3);
  EXPECT_EQ(f->longestGrid->grid().rows(), 2);

  // The link opens the detail window, owned by this one.
  f->contrasGridCellAnchorClick(1);
  auto* d = f->findChild<TuacontdetailForm*>();
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(d->isVisible());
  EXPECT_EQ(d->windowTitle(), "Contradiction details");
  EXPECT_EQ(d->contGrid->grid().rows(), 3);
  EXPECT_EQ(d->contGrid->grid().cell(0, 2), "Over/under");
  const QString first = d->contGrid->grid().cell(1, 0);
  d->codeCheck->setChecked(true);

  // A new computation frees its contradictions; the open window keeps what it shows.
  f->sectionListBox->item(4)->setSelected(false);
  f->goButton->click();
  f->waitForResults();
  d->reproCheck->setChecked(true);
  d->fillgrid();
  EXPECT_EQ(d->contGrid->grid().cell(1, 0), first);
  EXPECT_EQ(d->shown().arcs.size(), 2u);
}

// Closing while the computation runs asks whether to stop it; kept, the window shows its results
// when they come, and a menu call meanwhile leaves the running computation alone.
TEST_F(UnitaryWindow, ClosingWhileComputingAsksFirst)
{
  TunitaryForm* f = run();
  f->goButton->click();
  ASSERT_TRUE(f->busy());
  EXPECT_FALSE(f->goButton->isEnabled());
  scripted().confirmAnswers = {false};
  EXPECT_FALSE(f->close());
  EXPECT_EQ(scripted().questions, QStringList{"Stop the computation?"});
  EXPECT_TRUE(f->isVisible());
  run();
  f->waitForResults();
  EXPECT_TRUE(f->computed());
  EXPECT_TRUE(f->goButton->isEnabled());
  EXPECT_TRUE(f->close());
}

// While the run computes, the sections chosen and the grid files are locked; a section deselected
// meanwhile is chosen again after Cancel, as the results shown (and the next Compute) use it.
TEST_F(UnitaryWindow, SectionsAndGridFilesAreLockedWhileTheRunComputes)
{
  TunitaryForm* f = run();
  f->goButton->click();
  f->waitForResults();
  ASSERT_TRUE(f->computed());
  const QString shown = f->uaGrid->text();
  ASSERT_EQ(f->sectionListBox->selectedItems().size(), 3);
  const Stop stop = cancelatfirststep(f, [&] {
    f->goButton->click();
    EXPECT_FALSE(f->sectionListBox->isEnabled());
    EXPECT_FALSE(f->hardsuperpos_loadButton->isEnabled());
    EXPECT_FALSE(f->loadmarkerButton->isEnabled());
    f->sectionListBox->item(1)->setSelected(false);
  });
  ASSERT_TRUE(stop.reached);
  EXPECT_EQ(f->sectionListBox->selectedItems().size(), 3) << "every section, as the results shown used";
  EXPECT_TRUE(f->sectionListBox->isEnabled());
  EXPECT_TRUE(f->hardsuperpos_loadButton->isEnabled());
  EXPECT_TRUE(f->loadmarkerButton->isEnabled());
  EXPECT_EQ(f->uaGrid->text(), shown);
}

} // namespace
