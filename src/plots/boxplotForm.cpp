/*
 * Draws the selected columns, or the groups of one selected column, as side-by-side samples.
 * readselection takes the data from the sheet and hands it to the form; columnsplot then reads all
 * option widgets afresh, drops missing values and rebuilds the graph from an empty context. The
 * widget handlers call columnsplot directly without rereading the sheet, so each first asks
 * hasselection. groupdata travels from the read to the drawing and decides whether a point can
 * still be traced to its sheet row.
 */
#include "plots/boxplotForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>

#include "graphics/grboxplot.h"
#include "graphics/grseries.h"
#include "widgets/GraphView.h"
#include "workbench/dialogs.h"
#include "widgets/sheethost.h"

TboxplotForm::TboxplotForm(QWidget* owner) : PlotWindow(owner, QStringLiteral("Box plot"))
{
  resize(556, 448);
  PaintBox1->resize(408, 408);
  typeComboBox = addcombo("typeComboBox", QStringLiteral("Plot type"),
                          {QStringLiteral("Bar chart"), QStringLiteral("Box plot"), QStringLiteral("Mean and whisker"),
                           QStringLiteral("Jitter plot"), QStringLiteral("Box and jitter"),
                           QStringLiteral("Violin plot"), QStringLiteral("Violin and box")});
  // Connected after the items are passed in, so filling the combo does not reach this handler.
  connect(typeComboBox, &QComboBox::currentIndexChanged, this, [this] {
    if (hasselection()) columnsplot();
  });
  auto group = [this](const char* name, const QString& title) {
    auto* box = new QGroupBox(title, Panel2);
    box->setObjectName(QLatin1String(name));
    new QVBoxLayout(box);
    options()->addWidget(box);
    return box;
  };
  GroupBox1 = group("GroupBox1", QStringLiteral("Whisker type"));
  stderrCheck = addgroupcheck(GroupBox1, "stderrCheck", QStringLiteral("Standard error"), true);
  stdevCheck = addgroupcheck(GroupBox1, "stdevCheck", QStringLiteral("Standard devi."), false);
  GroupBox2 = group("GroupBox2", QStringLiteral("Whisker length"));
  onesigmaRadio = addradio(GroupBox2, "onesigmaRadio", QStringLiteral("One sigma"), true);
  conf95Radio = addradio(GroupBox2, "conf95Radio", QStringLiteral("95% interval"), false);
  notchCheck = addcheck("notchCheck", QStringLiteral("Notches"), false);
  outlierCheck = addcheck("outlierCheck", QStringLiteral("Outliers"), false);
  quartileGroup = group("quartileGroup", QStringLiteral("Quartile method"));
  roundingButton = addradio(quartileGroup, "roundingButton", QStringLiteral("Rounding"), false);
  interpolButton = addradio(quartileGroup, "interpolButton", QStringLiteral("Interpolation"), true);
  jitterLabel = new QLabel(QStringLiteral("Jitter: 0%"), Panel2);
  jitterLabel->setObjectName(QStringLiteral("jitterLabel"));
  options()->addWidget(jitterLabel);
  jitterTrack = new QSlider(Qt::Horizontal, Panel2);
  jitterTrack->setObjectName(QStringLiteral("jitterTrack"));
  jitterTrack->setRange(0, 100);
  jitterTrack->setValue(0);
  options()->addWidget(jitterTrack);
  connect(jitterTrack, &QSlider::valueChanged, this, [this] {
    if (hasselection()) columnsplot();
  });
  flipCheck = addcheck("flipCheck", QStringLiteral("Flip axes"), false);
  options()->addStretch();
}

// Sets the initial state before connecting, so building the form triggers no redraw. The box's
// layout must exist already, which the group lambda of the constructor sees to.
QCheckBox* TboxplotForm::addgroupcheck(QGroupBox* box, const char* name, const QString& text, bool checked)
{
  auto* c = new QCheckBox(text, box);
  c->setObjectName(QLatin1String(name));
  c->setChecked(checked);
  box->layout()->addWidget(c);
  connect(c, &QCheckBox::toggled, this, [this] {
    if (hasselection()) columnsplot();
  });
  return c;
}

// The box is the button's parent, and Qt makes radio buttons exclusive among siblings. Whisker
// length and quartile method therefore stay independent choices although neither uses a button
// group.
QRadioButton* TboxplotForm::addradio(QGroupBox* box, const char* name, const QString& text, bool checked)
{
  auto* r = new QRadioButton(text, box);
  r->setObjectName(QLatin1String(name));
  r->setChecked(checked);
  box->layout()->addWidget(r);
  // A radio button redraws only when it becomes checked.
  connect(r, &QRadioButton::toggled, this, [this](bool on) {
    if (on && hasselection()) columnsplot();
  });
  return r;
}

void TboxplotForm::initgraph(grcontextP grc)
{
  grc->xlabels = true;
  grc->filledpoly = true;
}

// Exactly one record survives a successful read: either the columns as read or the groups made
// from them, and the other is freed. The failing paths return before holdcolumns, so they do not
// replace the record the form already holds.
bool TboxplotForm::readselection()
{
  if (!mainForm) return false;
  TcolumnsP read = nullptr;
  if (!mainForm->getcolumns(read)) return false;
  if (read->numcolumns == 0 || read->columnlist.empty()) {
    freecolumns(read);
    dialogs().error(QStringLiteral("No data selected"));
    return false;
  }
  TcolumnsP samples = read;
  bool bygroups = false;
  if (read->columnlist.size() == 1) {
    // One column: a sample per group of the first group column, unless there is only one group.
    TcolumnsP groups = nullptr;
    mainForm->getgroups_ascolumns(read, groups);
    if (groups && groups->columnlist.size() > 1) {
      samples = groups;
      bygroups = true;
      freecolumns(read);
    } else {
      freecolumns(groups);
    }
  }
  holdcolumns(samples);
  // Set together with the held record, since columnsplot interprets that record by this flag.
  groupdata = bygroups;
  return true;
}

void TboxplotForm::columnsplot()
{
  if (!columns) return;
  BoxChartOptions o;
  // The index is cast straight to the enum, so the order of the combo's items must match
  // BoxChartType. With nothing chosen Qt reports -1, which becomes 0, the first type.
  o.type = static_cast<BoxChartType>(std::max(typeComboBox->currentIndex(), 0));
  o.stderrwhisker = stderrCheck->isChecked();
  o.stdevwhisker = stdevCheck->isChecked();
  o.conf95 = conf95Radio->isChecked();
  o.notch = notchCheck->isChecked();
  o.outliers = outlierCheck->isChecked();
  o.method = roundingButton->isChecked() ? grboxrounding : grboxinterpolation;
  o.jitter = jitterTrack->value();
  o.flip = flipCheck->isChecked();

  // Greys out what the chosen type does not use. The options were read above regardless, so a
  // disabled control keeps its setting and still passes it on.
  const BoxChartEnabled on = grboxchartenabled(o.type);
  GroupBox1->setEnabled(on.whiskers);
  GroupBox2->setEnabled(on.whiskers);
  outlierCheck->setEnabled(on.boxoptions);
  notchCheck->setEnabled(on.boxoptions);
  quartileGroup->setEnabled(on.boxoptions);
  jitterTrack->setEnabled(on.jitter);
  jitterLabel->setEnabled(on.jitter);
  jitterLabel->setText(QStringLiteral("Jitter: %1 %").arg(jitterTrack->value()));

  std::vector<TarrayD> samples;
  std::vector<int> nall;
  QStringList names;
  for (const TcolumnP c : columns->columnlist) {
    // Element 0 is a filler, as samples count from 1. A column with five values of which two are
    // missing gives three entries after the filler here, while nall below records 5.
    TarrayD s(1, 0.0);
    const int count = std::min(c->nall, highindex(c->vec));
    for (int p = 1; p <= count; ++p)
      if (c->vec[static_cast<std::size_t>(p)] != MISSING_VALUE) s.push_back(c->vec[static_cast<std::size_t>(p)]);
    samples.push_back(std::move(s));
    nall.push_back(std::max(count, 0));
    names << c->name;
  }
  grcontextP g = graph();
  const Tcolumns& cols = *columns;
  const bool bygroups = groupdata;
  // Called with a sample number from 1, so sample i is column i - 1 of the list, the order in
  // which samples was filled. It refers to the form's record and is valid only while that record
  // is held.
  auto points = [g, &cols, bygroups, flip = o.flip](int i, const TarrayD& j) {
    const Tcolumn& c = *cols.columnlist[static_cast<std::size_t>(i - 1)];
    // The positions pair with the column's full value vector; a missing value adds no point.
    TarrayD values(c.vec.begin(), c.vec.begin() + std::min(c.vec.size(), j.size()));
    TarrayD x(j.begin(), j.begin() + values.size());
    // Grouped values no longer stand at their sheet rows, so they become plain black dots without
    // row symbols or colours.
    if (bygroups) {
      grdotpairs(g, x, values, 0xFF000000u, flip);
      return;
    }
    // The symbols and colours of the column's own sheet rows: it may start below the record's first.
    TarrayI rows = newivector(highindex(values));
    // For a column whose firstrow is 3, value 1 belongs to row 3 and value 2 to row 4.
    for (int p = 1; p <= highindex(values); ++p) rows[static_cast<std::size_t>(p)] = c.firstrow + p - 1;
    QStringList names, symbols;
    TarrayCol colours;
    rowattributesof(cols, rows, names, symbols, colours);
    grplotsymbols(g, x, values, 2, symbols, colours, flip);
  };
  grclear(g);
  grboxchartgraph(g, samples, nall, names, o, points);
  drawgraph();
}
