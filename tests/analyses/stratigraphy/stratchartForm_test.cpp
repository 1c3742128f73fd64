// The stratigraphic chart window through the menu: panels added, moved and deleted, the level
// range, options and zoom, export with its overwrite question, and the set-up saved in and
// restored from the own data file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>

#include <cmath>
#include <memory>

#include "ScriptedDialogs.h"
#include "analyses/stratigraphy/stratchartForm.h"
#include "app/mainForm.h"
#include "mainwindowtest.h"

namespace {

class ChartWindow : public MainWindowTest {
protected:
  void SetUp() override
  {
    MainWindowTest::SetUp();
    chart = std::make_unique<TstratchartForm>();
    // Levels 10 .. 60 in "depth", two proportions, a second level column and zone names.
    const QStringList depth{"10", "20", "30", "40", "50", "60"};
    column(4, "depth", depth);
    column(5, "a", {"1", "2", "3", "2", "1", "4"});
    column(6, "b", {"3", "1", "0", "2", "5", "1"});
    column(7, "depth2", {"5", "80", "", "", "", ""});
    column(8, "zone", {"Jurassic", "Cretaceous", "Triassic", "Permian", "Neogene", "x"});
    main->sheet.setcell(1, 8, QStringLiteral("String"));
    main->selectrange(2, 4, 8, 8);
  }
  void TearDown() override
  {
    chart.reset();
    MainWindowTest::TearDown();
  }
  void edit(QLineEdit* e, const QString& text)
  {
    e->setText(text);
    emit e->editingFinished();
  }
  std::unique_ptr<TstratchartForm> chart;
};

TEST_F(ChartWindow, PanelsLevelsAndZoom)
{
  choose("MenuItemStratchart");
  TstratchartForm* f = chart.get();
  ASSERT_TRUE(f->isVisible());
  EXPECT_EQ(f->windowTitle(), "Stratigraphic chart");
  EXPECT_EQ(f->chartwidth(), 60);

  // The first panel takes the range of its level column; three panels of the default width.
  f->addgraphButton->click();
  EXPECT_EQ(f->bottomlevelEdit->text(), "10");
  EXPECT_EQ(f->toplevelEdit->text(), "60");
  f->addgraphButton->click();
  f->addgraphButton->click();
  ASSERT_EQ(f->graphs().size(), 3u);
  EXPECT_EQ(f->chartwidth(), 360);
  EXPECT_EQ(f->bitmap().size(), QSize(360, 375));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(f->graphs()[static_cast<std::size_t>(i)]->x(), 301 * i);

  // A further panel's level column only widens the range; choosing "Data start" moves "Data end".
  Tspanel* p2 = f->graphs()[1];
  p2->depthCombo->setCurrentIndex(3);
  EXPECT_EQ(f->bottomlevelEdit->text(), "5");
  EXPECT_EQ(f->toplevelEdit->text(), "80");
  p2->data2combo->setCurrentIndex(2);
  p2->dataCombo->setCurrentIndex(1);
  EXPECT_EQ(p2->data2combo->currentIndex(), 1);
  EXPECT_EQ(f->chart().graphs[1].dataend, 1);

  // Depths swap the ends.
  f->depthCheck->setChecked(true);
  EXPECT_EQ(f->bottomlevelEdit->text(), "80");
  EXPECT_EQ(f->toplevelEdit->text(), "5");
  f->depthCheck->setChecked(false);

  // Moving: the ends change nothing; in between the two panels swap places.
  f->graphs()[0]->leftbutton->click();
  f->graphs()[2]->rightbutton->click();
  EXPECT_EQ(f->graphs()[1], p2);
  p2->leftbutton->click();
  EXPECT_EQ(f->graphs()[0], p2);
  EXPECT_EQ(p2->x(), 0);
  EXPECT_EQ(f->chart().graphs[0].levelcolumn, 3);

  // Deleting sets the range anew from the panels left; deleting the last keeps it.
  p2->deletebutton->click();
  QApplication::processEvents();
  ASSERT_EQ(f->graphs().size(), 2u);
  EXPECT_EQ(f->chartwidth(), 260);
  EXPECT_EQ(f->graphs()[1]->x(), 301);
  EXPECT_EQ(f->bottomlevelEdit->text(), "10");
  EXPECT_EQ(f->toplevelEdit->text(), "60");
  f->graphs()[0]->deletebutton->click();
  f->graphs()[0]->deletebutton->click();
  QApplication::processEvents();
  EXPECT_TRUE(f->graphs().empty());
  EXPECT_EQ(f->toplevelEdit->text(), "60");

  // Bad numbers are refused with the conversion's message and change nothing.
  scripted().clear();
  edit(f->heightEdit, "tall");
  edit(f->bottomlevelEdit, "x1");
  EXPECT_EQ(scripted().messageTexts(),
            QStringList({"'tall' is not a valid integer value", "'x1' is not a valid floating point value"}));
  EXPECT_EQ(f->chart().chartheight, 375);
  EXPECT_EQ(f->chart().bottomlevel, 10);
  edit(f->heightEdit, "500");
  EXPECT_EQ(f->bitmap().height(), 500);

  // Zoom: eighteen steps each way, then nothing.
  for (int i = 0; i < 20; ++i) f->zoominButton->click();
  EXPECT_NEAR(f->chartscale(), std::pow(1.25, 18), 1e-9);
  EXPECT_EQ(f->PaintBox1->height(), static_cast<int>(500 * std::pow(1.25, 18)));
  for (int i = 0; i < 40; ++i) f->zoomoutButton->click();
  EXPECT_NEAR(f->chartscale(), std::pow(1.25, -18), 1e-12);

  // Closing only hides.
  f->closeButton->click();
  EXPECT_FALSE(f->isVisible());
  EXPECT_EQ(stratchartForm, f);
}

TEST_F(ChartWindow, DrawingSelectionsAndExport)
{
  choose("MenuItemStratchart");
  TstratchartForm* f = chart.get();
  for (int t : {0, 3, 5, 6, 7}) {
    f->addgraphButton->click();
    Tspanel* p = f->graphs().back();
    p->dataCombo->setCurrentIndex(t == 7 ? 4 : 1);
    if (t == 5 || t == 6) p->data2combo->setCurrentIndex(2);
    p->typecombo->setCurrentIndex(t);
    p->titleEdit->setText(QStringLiteral("Panel <%1> & (x").arg(t));
  }
  f->graphs()[0]->levelsCheck->setChecked(true);
  f->graphs()[4]->levelsrCheck->setChecked(true);
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_EQ(f->graphs()[0]->xstartEdit->text(), "1");
  EXPECT_EQ(f->graphs()[2]->xstartEdit->text(), "0");

  // A selection with fewer columns keeps every panel; a level column it lacks is told.
  main->selectrange(2, 4, 8, 5);
  choose("MenuItemStratchart");
  EXPECT_EQ(f->graphs().size(), 5u);
  main->selectrange(2, 5, 8, 5);
  f->graphs()[1]->depthCombo->setCurrentIndex(1);   // "a" in the full list
  scripted().clear();
  choose("MenuItemStratchart");
  EXPECT_EQ(scripted().messageTexts().count("Mismatch between data selection and chart setup"), 1);
  main->selectrange(2, 4, 8, 8);
  scripted().clear();
  choose("MenuItemStratchart");
  f->graphs()[1]->depthCombo->setCurrentIndex(0);
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_EQ(f->bottomlevelEdit->text(), "10");

  QTemporaryDir dir;
  const QString base = dir.filePath(QStringLiteral("chart"));
  f->copyButtonClick();
  EXPECT_EQ(QApplication::clipboard()->image().size(), f->bitmap().size());

  // SVG and PDF: the extension follows the format.
  f->ComboBox1->setCurrentIndex(0);
  scripted().fileNames.push_back(base + ".txt");
  f->expImageButton->click();
  f->ComboBox1->setCurrentIndex(1);
  scripted().fileNames.push_back(base);
  f->expImageButton->click();
  QFile svg(base + ".svg"), pdf(base + ".pdf");
  ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  const QByteArray svgtext = svg.readAll(), pdftext = pdf.readAll();
  EXPECT_TRUE(svgtext.contains("viewBox=\"0 0 560 375\""));
  EXPECT_TRUE(svgtext.contains("Panel &#60;0&#62; &#38; (x"));
  EXPECT_TRUE(pdftext.contains("(Panel <0> & \\(x)Tj"));

  // "PNG" to a name ending ".svg" writes a PNG; an existing final file is asked about first.
  f->ComboBox1->setCurrentIndex(5);
  scripted().fileNames.push_back(base + ".svg");
  f->expImageButton->click();
  EXPECT_EQ(QImage(base + ".png").size(), QSize(560, 375));
  QFile::resize(base + ".png", 3);
  scripted().questions.clear();
  scripted().fileNames.push_back(base + ".svg");
  scripted().confirmAnswers.push_back(false);
  f->expImageButton->click();
  EXPECT_EQ(scripted().questions, QStringList{"chart.png already exists. Do you want to replace it?"});
  EXPECT_EQ(QFileInfo(base + ".png").size(), 3);
  // A file that cannot be written is told; nothing is left behind.
  scripted().clear();
  f->ComboBox1->setCurrentIndex(0);
  scripted().fileNames.push_back(dir.filePath(QStringLiteral("no/such/dir/c.svg")));
  f->expImageButton->click();
  EXPECT_EQ(scripted().messageTexts().size(), 1);
  EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("no/such/dir/c.svg"))));
  scripted().clear();
}

TEST_F(ChartWindow, SetupTravelsInTheOwnDataFile)
{
  choose("MenuItemStratchart");
  TstratchartForm* f = chart.get();
  f->addgraphButton->click();
  f->addgraphButton->click();
  Tspanel* p = f->graphs()[1];
  edit(p->widthEdit, "140");
  p->titleEdit->setText(QStringLiteral("Zones here"));
  p->depthCombo->setCurrentIndex(3);
  p->dataCombo->setCurrentIndex(4);
  p->typecombo->setCurrentIndex(7);
  p->levelsrCheck->setChecked(true);
  f->graphs()[0]->xstartEdit->setText(QStringLiteral("0.5"));
  f->depthCheck->setChecked(true);
  f->leveltickSpinBox->setValue(6);
  edit(f->heightEdit, "400");
  const QString before = f->graphs()[0]->xstartEdit->text();
  const double bottom = f->chart().bottomlevel, top = f->chart().toplevel;

  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("chart.dat"));
  ASSERT_EQ(main->writeQarn(file), 0);

  // Another set-up in between, then the file brings the saved one back.
  f->graphs()[0]->deletebutton->click();
  f->depthCheck->setChecked(false);
  edit(f->heightEdit, "300");
  QApplication::processEvents();
  main->openfile(file);
  ASSERT_EQ(f->graphs().size(), 2u);
  EXPECT_EQ(f->chart().chartheight, 400);
  EXPECT_EQ(f->heightEdit->text(), "400");
  EXPECT_TRUE(f->depthCheck->isChecked());
  EXPECT_EQ(f->leveltickSpinBox->value(), 6);
  EXPECT_EQ(f->chart().bottomlevel, bottom);
  EXPECT_EQ(f->chart().toplevel, top);
  EXPECT_EQ(f->chartwidth(), 300);
  const Tspanel* q = f->graphs()[1];
  EXPECT_EQ(q->widthEdit->text(), "140");
  EXPECT_EQ(q->depthCombo->currentIndex(), 3);
  EXPECT_EQ(q->dataCombo->currentIndex(), 4);
  EXPECT_EQ(q->typecombo->currentIndex(), 7);
  EXPECT_TRUE(q->levelsrCheck->isChecked());
  EXPECT_EQ(f->graphs()[0]->xstartEdit->text(), before);
  EXPECT_EQ(f->chart().graphs[0].xstart, 0.5);
  EXPECT_TRUE(f->isVisible());
}

} // namespace
