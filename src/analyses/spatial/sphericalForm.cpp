#include "analyses/spatial/sphericalForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "analyses/spatial/circcorr.h"
#include "widgets/GraphView.h"
#include "widgets/SquareBox.h"
#include "workbench/dialogs.h"
#include "widgets/sheethost.h"

TsphericalForm::TsphericalForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Spherical data / stereoplot"));
  auto* outer = new QVBoxLayout(Layout1);
  auto* row = new QHBoxLayout;
  outer->addLayout(row, 1);
  PaintBox1 = new GraphView(Layout1);
  PaintBox1->setObjectName(QStringLiteral("PaintBox1"));
  PaintBox1->setMinimumSize(392, 412);
  // The paint box stays 20 pixels taller than wide: the net is round at every window size.
  row->addWidget(new SquareBox(PaintBox1, 20, Layout1), 1);
  setmainview(PaintBox1);
  watchgraph(PaintBox1);
  auto* side = new QVBoxLayout;
  row->addLayout(side);
  auto combo = [&](const char* name, const char* label, const QStringList& items) {
    side->addWidget(new QLabel(QString::fromLatin1(label), Layout1));
    auto* c = new QComboBox(Layout1);
    c->setObjectName(QString::fromLatin1(name));
    c->addItems(items);
    side->addWidget(c);
    connect(c, &QComboBox::currentIndexChanged, this, [this] { columnsplot(); });
    return c;
  };
  formatCombo = combo("formatCombo", "Data format",
                      {QStringLiteral("Trend, plunge"), QStringLiteral("Dip azim, dip"), QStringLiteral("Strike, dip (rhr)")});
  projectCombo = combo("projectCombo", "Projection",
                       {QStringLiteral("Equal area (Schmidt)"), QStringLiteral("Equal angle (Wulff)")});
  smoothCombo = combo("smoothCombo", "Smoothing",
                      {QStringLiteral("Inverse area"), QStringLiteral("Inv. area squared"), QStringLiteral("Exponential")});
  auto check = [&](const char* name, const char* caption) {
    auto* b = new QCheckBox(QString::fromLatin1(caption), Layout1);
    b->setObjectName(QString::fromLatin1(name));
    side->addWidget(b);
    connect(b, &QCheckBox::toggled, this, [this] { columnsplot(); });
    return b;
  };
  labelsCheck = check("labelsCheck", "Labels");
  contourCheck = check("contourCheck", "Contours");
  mapCheck = check("mapCheck", "Density map");
  meanCheck = check("meanCheck", "Mean");
  planeCheck = check("planeCheck", "Planes");
  auto* stats = new QGridLayout;
  side->addLayout(stats);
  auto value = [&](int line, const char* caption, const char* name) {
    stats->addWidget(new QLabel(QString::fromLatin1(caption), Layout1), line, 0);
    auto* l = new QLabel(Layout1);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    stats->addWidget(l, line, 1);
    return l;
  };
  meanLabel = value(0, "Mean:", "meanLabel");
  stats->addWidget(new QLabel(QStringLiteral("Bingham test:"), Layout1), 1, 0, 1, 2);
  sLabel = value(2, "S:", "sLabel");
  ssLabel = value(3, "S*:", "ssLabel");
  pLabel = value(4, "p(unif.):", "pLabel");
  side->addStretch(1);

  auto* bottom = new QHBoxLayout;
  outer->addLayout(bottom);
  graphsetButton = new QPushButton(QStringLiteral("Graph settings"), Layout1);
  graphsetButton->setObjectName(QStringLiteral("graphsetButton"));
  bottom->addWidget(graphsetButton);
  connect(graphsetButton, &QPushButton::clicked, this, [this] {
    if (nData > 0) graphsettings(PaintBox1);
  });
  addstandardbuttons(bottom, CloseBtn | CopyBtn | PrintBtn | HelpBtn, QStringLiteral("qarnhelp/spherical.htm"));
  bottom->addStretch(1);

  grcontextP g = PaintBox1->graph();
  g->axes = false;
  g->polargrid = true;
  g->frame = false;
  g->title = QStringLiteral("Stereoplot");
  g->framecol = 0xFFFFFFFF;
  resize(620, 520);
}

void TsphericalForm::execute()
{
  if (computing()) return;
  TcolumnsP fresh = nullptr;
  if (!mainForm || !mainForm->getcolumns(fresh)) return;
  TarrayD a, b;
  TarrayI rows;
  int n = 0;
  QString message;
  if (!circcorr::readpairs(*fresh, a, b, n, message, &rows)) {
    dialogs().error(message);
    freecolumns(fresh);
    return;
  }
  holdcolumns(fresh);
  vec1 = std::move(a);
  vec2 = std::move(b);
  orgind = std::move(rows);
  nData = n;
  columnsplot();
  show();
}

void TsphericalForm::columnsplot()
{
  RunGuard guard(this);
  if (!guard || nData < 2 || !columns || columns->columnlist.empty()) return;
  res = spherical::compute(vec1, vec2, nData, static_cast<spherical::Format>(std::max(formatCombo->currentIndex(), 0)));
  spherical::DrawOptions o;
  o.proj = projectCombo->currentIndex() + 1;
  o.smooth = smoothCombo->currentIndex() + 1;
  o.labels = labelsCheck->isChecked();
  o.contours = contourCheck->isChecked();
  o.map = mapCheck->isChecked();
  o.mean = meanCheck->isChecked();
  o.planes = planeCheck->isChecked();
  // Each datum keeps the attributes of its own sheet row.
  QStringList names, symbols;
  TarrayCol colors;
  rowattributesof(*columns, orgind, names, symbols, colors);
  grcontextP g = PaintBox1->graph();
  grclear(g);
  spherical::draw(g, res, o, names, symbols, colors);
  PaintBox1->redraw();
  meanLabel->setText(spherical::meantext(res));
  sLabel->setText(spherical::num4(res.S));
  ssLabel->setText(spherical::num4(res.Sstar));
  pLabel->setText(spherical::num4(res.p));
}
