/*
 * Builds a window that plots pairs of angles on a stereonet and runs the computing behind it.
 * execute() reads two columns into a Sample, and a changed option calls columnsplot() with the
 * Sample already shown; both lead to start(). start() either computes at once and calls redraw(),
 * or hands the density to a background task whose publisher fills the same members and calls
 * showtexts(). The shared state is sample, res and dens, with tags telling which sample and format
 * each was made for, so a value and its tag must change together. While a run is computing,
 * further requests are ignored.
 */
#include "analyses/spatial/sphericalForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <memory>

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
  // The signal is connected after addItems(), so filling the list, which moves the index from -1
  // to 0, does not ask for a plot.
  auto combo = [&](const char* name, const char* label, const QStringList& items) {
    side->addWidget(new QLabel(QString::fromLatin1(label), Layout1));
    auto* c = new QComboBox(Layout1);
    c->setObjectName(QString::fromLatin1(name));
    c->addItems(items);
    side->addWidget(c);
    connect(c, &QComboBox::currentIndexChanged, this, [this] { columnsplot(); });
    return c;
  };
  // The item order is fixed: start() casts the index straight to spherical::Format.
  formatCombo = combo("formatCombo", "Data format",
                      {QStringLiteral("Trend, plunge"), QStringLiteral("Dip azim, dip"), QStringLiteral("Strike, dip (rhr)")});
  // options() passes the index plus 1, so the items must keep the order of stereonet::Projection,
  // where EqualArea is 1 and EqualAngle is 2. The smoothing list below follows
  // stereonet::Smoothing in the same way.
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
    if (sample) graphsettings(PaintBox1);
  });
  addstandardbuttons(bottom, CloseBtn | CopyBtn | PrintBtn | HelpBtn, QStringLiteral("qarnhelp/spherical.htm"));
  addbusyindicator(bottom, QStringLiteral("ProgressBar1"));
  addstartbutton(closeButton);
  bottom->addStretch(1);

  grcontextP g = PaintBox1->graph();
  g->axes = false;
  g->polargrid = true;
  g->frame = false;
  g->title = QStringLiteral("Stereoplot");
  g->framecol = 0xFFFFFFFF;
  resize(620, 520);
}

// Refused columns are freed here and the plot already shown stays as it was; accepted ones go to
// holdcolumns() and are not freed here.
void TsphericalForm::execute()
{
  if (computing()) return;
  TcolumnsP fresh = nullptr;
  if (!mainForm || !mainForm->getcolumns(fresh)) return;
  // Each reading makes a new Sample instead of refilling the old one, because start() recognises
  // unchanged data by the pointer alone.
  auto data = std::make_shared<Sample>();
  QString message;
  if (!circcorr::readpairs(*fresh, data->vec1, data->vec2, data->n, message, &data->orgind)) {
    dialogs().error(message);
    freecolumns(fresh);
    return;
  }
  // Each datum keeps the attributes of its own sheet row.
  rowattributesof(*fresh, data->orgind, data->names, data->symbols, data->colors);
  holdcolumns(fresh);
  show();
  start(data);
}

void TsphericalForm::columnsplot()
{
  if (computing() || !sample) return;
  start(sample);
}

void TsphericalForm::start(std::shared_ptr<const Sample> data)
{
  // currentIndex() is -1 when nothing is selected; max() turns that into 0, the first format.
  const auto format = static_cast<spherical::Format>(std::max(formatCombo->currentIndex(), 0));
  const spherical::DrawOptions o = options();
  // The density takes a pass over the data for every node of its grid: it is made in the task, and
  // kept for the options that only change how the net is drawn.
  const bool keptdensity =
      data == densitysample && format == densityformat && o.smooth == dens.smooth && o.proj == dens.proj;
  // No task is needed when neither contours nor map is wanted, or when dens still fits the sample,
  // format, smoothing and projection.
  if (!(o.contours || o.map) || keptdensity) {
    // The statistics can be stale although the density is kept: contours drawn in one format, then
    // switched off, the format changed, and both set back leave dens valid but res computed for
    // the other format.
    const bool fresh = data != sample || format != resformat;
    sample = data;
    if (fresh) {
      res = spherical::compute(sample->vec1, sample->vec2, sample->n, format);
      resformat = format;
    }
    redraw();
    return;
  }
  // The net of tens of thousands of points is drawn in the task too, and shown at once.
  const PreparedGraph plot = PaintBox1->prepare();
  // The window may be destroyed while the task runs; the pointer then reads as null and the
  // publisher does nothing.
  QPointer<TsphericalForm> self(this);
  // The task uses only captured values and its own r and d; widgets were read before it started,
  // and members wait for the publisher.
  runtask([self, data, format, o, plot](TaskContext& context) -> TaskRunner::Publisher {
    auto r = std::make_shared<spherical::Result>(spherical::compute(data->vec1, data->vec2, data->n, format));
    auto d = std::make_shared<spherical::Density>();
    // A stopped density returns an empty publisher, so the window keeps its former plot and
    // numbers.
    if (!spherical::density(*r, o.smooth, o.proj, *d, context.keepgoing())) return {};
    grclear(plot.graph());
    spherical::draw(plot.graph(), *r, o, data->names, data->symbols, data->colors, d.get());
    plot.draw();
    if (context.cancelled()) return {};
    return [self, data, format, r, d, plot] {
      if (!self) return;
      // Both tags get the same pointer, so a later change of labels, mean or planes alone finds
      // the density usable and takes the short way.
      self->sample = self->densitysample = data;
      self->res = std::move(*r);
      self->resformat = self->densityformat = format;
      self->dens = std::move(*d);
      self->PaintBox1->take(plot);
      self->showtexts();
    };
  });
}

spherical::DrawOptions TsphericalForm::options() const
{
  spherical::DrawOptions o;
  o.proj = projectCombo->currentIndex() + 1;
  o.smooth = smoothCombo->currentIndex() + 1;
  o.labels = labelsCheck->isChecked();
  o.contours = contourCheck->isChecked();
  o.map = mapCheck->isChecked();
  o.mean = meanCheck->isChecked();
  o.planes = planeCheck->isChecked();
  return o;
}

void TsphericalForm::redraw()
{
  const spherical::DrawOptions o = options();
  grcontextP g = PaintBox1->graph();
  grclear(g);
  // The density is handed over only when contours or map need it; start() has by then checked that
  // it matches the current options.
  spherical::draw(g, res, o, sample->names, sample->symbols, sample->colors, (o.contours || o.map) ? &dens : nullptr);
  PaintBox1->redraw();
  showtexts();
}

void TsphericalForm::showtexts()
{
  meanLabel->setText(spherical::meantext(res));
  sLabel->setText(spherical::num4(res.S));
  ssLabel->setText(spherical::num4(res.Sstar));
  pLabel->setText(spherical::num4(res.p));
}
