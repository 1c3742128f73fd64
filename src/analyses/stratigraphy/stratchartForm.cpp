/*
 * Keeps a chart model in step with the window's controls and shows the bitmap drawn from it. A
 * control event changes the model and, in most cases, goes on to the form's redrawchart, which
 * runs the drawing pass, resizes and repaints the view and stores the set-up in the active
 * workbook. The vector of panel widgets and the model's vector of panel entries are parallel:
 * position i in one belongs to position i in the other, so adding, deleting and moving must change
 * both. Code that writes values back into controls blocks their signals, because the handlers
 * would otherwise redraw again or overwrite other settings. The column data must be read before
 * panels are added, since a new panel takes its column lists from it.
 */
#include "analyses/stratigraphy/stratchartForm.h"

#include <QApplication>
#include <algorithm>
#include <cmath>
#include <QBoxLayout>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFontComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>

#include "graphics/grsave.h"
#include "numerics/numbers.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"
#include "workbench/workbook.h"

// Set at the end of the constructor and cleared by the destructor.
TstratchartForm* stratchartForm = nullptr;

namespace {

// Hands back the same pointer with its own type, so a widget can be created, named and assigned in
// one expression.
template <class T>
T* named(T* w, const char* name)
{
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

// Shows the chart bitmap scaled to the box (the zoom).
class ChartBox : public QWidget {
public:
  // Keeps a reference, not a copy: each repaint shows what the form's image holds at that moment,
  // so a redraw needs only update(). The image must outlive the painting of this widget.
  ChartBox(QWidget* parent, const QImage& image) : QWidget(parent), picture(image) {}

protected:
  void paintEvent(QPaintEvent*) override
  {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // The whole picture is stretched to the widget's size, so resizing the widget is all that
    // zooming takes.
    p.drawImage(QRectF(0, 0, width(), height()), picture);
  }

private:
  const QImage& picture;
};

QString number(double v) { return QString::fromStdString(formatresult(v, 15)); }

} // namespace

// Lays the controls out at fixed pixel positions. The starting values here (width 100, X start
// 100, first type, no level axes) equal the defaults of stratchart::Tspanel, the model entry of a
// panel. They must stay equal, because addgraph() pairs a new widget with a default entry without
// reading the controls.
Tspanel::Tspanel(QWidget* parent) : QFrame(parent)
{
  setFrameShape(QFrame::StyledPanel);
  setFixedSize(300, 158);
  auto button = [this](const char* name, QStyle::StandardPixmap icon, int x) {
    auto* b = named(new QToolButton(this), name);
    b->setIcon(style()->standardIcon(icon));
    b->setGeometry(x, 0, 25, 25);
    return b;
  };
  deletebutton = button("deletebutton", QStyle::SP_DialogDiscardButton, 0);
  leftbutton = button("leftbutton", QStyle::SP_ArrowLeft, 30);
  rightbutton = button("rightbutton", QStyle::SP_ArrowRight, 60);
  auto label = [this](const char* name, const char* text, int x, int y) {
    auto* l = named(new QLabel(QString::fromLatin1(text), this), name);
    l->move(x, y);
    return l;
  };
  auto edit = [this](const char* name, const QString& text, int x, int y) {
    auto* e = named(new QLineEdit(text, this), name);
    e->setGeometry(x, y, 70, 20);
    return e;
  };
  auto combo = [this](const char* name, int x, int y) {
    auto* c = named(new QComboBox(this), name);
    c->setGeometry(x, y, 70, 20);
    return c;
  };
  widthLabel = label("widthLabel", "Width:", 4, 31);
  widthEdit = edit("widthEdit", QStringLiteral("100"), 70, 30);
  titleLabel = label("titleLabel", "Title:", 160, 31);
  titleEdit = edit("titleEdit", QString(), 220, 30);
  depthLabel = label("depthLabel", "Level:", 4, 56);
  depthCombo = combo("depthCombo", 70, 55);
  dataLabel = label("dataLabel", "Data start:", 4, 81);
  dataCombo = combo("dataCombo", 70, 80);
  data2Label = label("data2Label", "Data end:", 4, 106);
  data2combo = combo("data2combo", 70, 105);
  typeLabel = label("typeLabel", "Type:", 160, 56);
  typecombo = combo("typecombo", 220, 55);
  // The list index is stored directly as the panel's type, so the order of the names has to follow
  // the PanelType enum.
  typecombo->addItems(stratchart::paneltypes());
  typecombo->setCurrentIndex(0);
  xstartlabel = label("xstartlabel", "X start:", 160, 81);
  xstartEdit = edit("xstartEdit", QStringLiteral("100"), 220, 80);
  levelsCheck = named(new QCheckBox(QStringLiteral("Levels left"), this), "levelsCheck");
  levelsCheck->move(4, 132);
  levelsrCheck = named(new QCheckBox(QStringLiteral("Levels right"), this), "levelsrCheck");
  levelsrCheck->move(160, 132);
}

TstratchartForm::TstratchartForm(QWidget* parent) : QWidget(parent, Qt::Window)
{
  setObjectName(QStringLiteral("stratchartForm"));
  setWindowTitle(QStringLiteral("Stratigraphic chart"));
  auto* outer = new QVBoxLayout(this);

  Panel1 = named(new QWidget(this), "Panel1");
  Panel1->setFixedHeight(81);
  auto* top = new QHBoxLayout(Panel1);
  // Puts a caption above a control and appends both to the top row at once, so the order of the
  // calls is the order on screen from left to right.
  auto labelled = [&](const char* text, QWidget* w) {
    auto* box = new QVBoxLayout;
    box->addWidget(new QLabel(QString::fromLatin1(text), Panel1));
    box->addWidget(w);
    top->addLayout(box);
  };
  addgraphButton = named(new QPushButton(QStringLiteral("Add panel"), Panel1), "addgraphButton");
  top->addWidget(addgraphButton);
  heightEdit = named(new QLineEdit(QStringLiteral("375"), Panel1), "heightEdit");
  heightEdit->setMaximumWidth(70);
  labelled("Chart height:", heightEdit);
  bottomlevelEdit = named(new QLineEdit(QStringLiteral("0"), Panel1), "bottomlevelEdit");
  bottomlevelEdit->setMaximumWidth(90);
  labelled("Bottom level:", bottomlevelEdit);
  toplevelEdit = named(new QLineEdit(QStringLiteral("0"), Panel1), "toplevelEdit");
  toplevelEdit->setMaximumWidth(90);
  labelled("Top level:", toplevelEdit);
  depthCheck = named(new QCheckBox(QStringLiteral("Levels are depths"), Panel1), "depthCheck");
  top->addWidget(depthCheck);
  leveltickSpinBox = named(new QSpinBox(Panel1), "leveltickSpinBox");
  leveltickSpinBox->setRange(1, 25);
  leveltickSpinBox->setValue(11);
  labelled("Level tick marks", leveltickSpinBox);
  FontNamePicker1 = named(new QFontComboBox(Panel1), "FontNamePicker1");
  FontNamePicker1->setEditable(true);
  FontNamePicker1->setMaximumWidth(150);
  FontNamePicker1->setCurrentText(model.fontname);
  FontSizePicker1 = named(new QDoubleSpinBox(Panel1), "FontSizePicker1");
  FontSizePicker1->setRange(1, 200);
  FontSizePicker1->setDecimals(1);
  FontSizePicker1->setValue(9);
  auto* fontbox = new QVBoxLayout;
  fontbox->addWidget(new QLabel(QStringLiteral("Font"), Panel1));
  auto* fontrow = new QHBoxLayout;
  fontrow->addWidget(FontNamePicker1);
  fontrow->addWidget(FontSizePicker1);
  fontbox->addLayout(fontrow);
  top->addLayout(fontbox);
  expImageButton = named(new QPushButton(QStringLiteral("Save as..."), Panel1), "expImageButton");
  ComboBox1 = named(new QComboBox(Panel1), "ComboBox1");
  // Items are added in the order of the GrFormat values, which lets the export turn the list index
  // back into a format with a cast.
  for (int f = 0; f < grformatcount; ++f) ComboBox1->addItem(grformatname(static_cast<GrFormat>(f)));
  ComboBox1->setCurrentIndex(0);
  auto* savebox = new QVBoxLayout;
  savebox->addWidget(expImageButton);
  savebox->addWidget(ComboBox1);
  top->addLayout(savebox);
  auto* buttons = new QGridLayout;
  copyButton = named(new QPushButton(QStringLiteral("Copy"), Panel1), "copyButton");
  closeButton = named(new QPushButton(QStringLiteral("Close"), Panel1), "closeButton");
  zoominButton = named(new QPushButton(QStringLiteral("+"), Panel1), "zoominButton");
  zoomoutButton = named(new QPushButton(QStringLiteral("-"), Panel1), "zoomoutButton");
  zoominButton->setToolTip(QStringLiteral("Zoom in"));
  zoomoutButton->setToolTip(QStringLiteral("Zoom out"));
  buttons->addWidget(copyButton, 0, 0);
  buttons->addWidget(closeButton, 0, 1);
  buttons->addWidget(zoominButton, 1, 0);
  buttons->addWidget(zoomoutButton, 1, 1);
  top->addLayout(buttons);
  top->addStretch(1);
  outer->addWidget(Panel1);

  ScrollBox1 = named(new QScrollArea(this), "ScrollBox1");
  // The scroll area must leave the size of its widget alone, because sizebox() sets it from the
  // chart size and the zoom.
  ScrollBox1->setWidgetResizable(false);
  ScrollBox1->setBackgroundRole(QPalette::Base);
  image = QImage(model.chartwidth(), model.chartheight, QImage::Format_ARGB32_Premultiplied);
  // A new QImage has undefined contents, so it is filled with white before the box can paint it.
  image.fill(0xFFFFFFFF);
  PaintBox1 = named(new ChartBox(ScrollBox1, image), "PaintBox1");
  ScrollBox1->setWidget(PaintBox1);
  outer->addWidget(ScrollBox1, 1);

  ScrollBox2 = named(new QScrollArea(this), "ScrollBox2");
  ScrollBox2->setFixedHeight(174);
  ScrollBox2->setWidgetResizable(false);
  panelstrip = new QWidget(ScrollBox2);
  panelstrip->resize(1, 158);
  ScrollBox2->setWidget(panelstrip);
  outer->addWidget(ScrollBox2);
  sizebox();

  // The connections come after the controls have received their starting values; made earlier,
  // those values would already set off redraws and write to the workbook.
  connect(addgraphButton, &QPushButton::clicked, this, [this] { addgraphButtonClick(); });
  // The number edits react when editing is finished, not on each key, so a half-typed value is
  // never applied. The signal also comes when the edit loses focus, which is why the handlers
  // ignore a value that has not changed.
  connect(heightEdit, &QLineEdit::editingFinished, this, [this] { heightChanged(); });
  connect(bottomlevelEdit, &QLineEdit::editingFinished, this, [this] { levelChanged(bottomlevelEdit, model.bottomlevel); });
  connect(toplevelEdit, &QLineEdit::editingFinished, this, [this] { levelChanged(toplevelEdit, model.toplevel); });
  // The option decides which end of the data is the bottom, so the range is read again before
  // drawing. Levels from 0 to 30 give bottom 30 and top 0 as depths, and bottom 0 and top 30
  // otherwise.
  connect(depthCheck, &QCheckBox::toggled, this, [this](bool on) {
    model.depths = on;
    setlevelsfromdata();
    redrawchart(false);
  });
  connect(leveltickSpinBox, &QSpinBox::valueChanged, this, [this](int v) {
    model.levelticks = v;
    redrawchart(false);
  });
  connect(FontNamePicker1, &QFontComboBox::currentTextChanged, this, [this](const QString& name) {
    model.fontname = name;
    redrawchart(false);
  });
  connect(FontSizePicker1, &QDoubleSpinBox::valueChanged, this, [this](double v) {
    model.fontsize = v;
    redrawchart(false);
  });
  connect(zoominButton, &QPushButton::clicked, this, [this] { zoomin(); });
  connect(zoomoutButton, &QPushButton::clicked, this, [this] { zoomout(); });
  connect(copyButton, &QPushButton::clicked, this, [this] { copyButtonClick(); });
  connect(closeButton, &QPushButton::clicked, this, [this] { close(); });
  connect(expImageButton, &QPushButton::clicked, this, [this] { expImageButtonClick(); });
  resize(711, 640);
  stratchartForm = this;
}

// Releases the column data, which the form owns; the child widgets go with their Qt parent. The
// global pointer is cleared only if it still points to this form.
TstratchartForm::~TstratchartForm()
{
  freecolumns(columns);
  if (stratchartForm == this) stratchartForm = nullptr;
}

// Reads into a separate pointer first, so a failed read or an empty selection leaves the present
// columns and chart as they were. The panels keep their column indexes, which from then on count
// in the new selection.
void TstratchartForm::execute()
{
  TcolumnsP fresh = nullptr;
  if (!mainForm || !mainForm->getcolumns(fresh)) return;
  if (fresh->numcolumns == 0 || fresh->columnlist.empty()) {
    dialogs().error(QStringLiteral("No data selected"));
    freecolumns(fresh);
    return;
  }
  // The old columns are released only once the new ones are known to be usable.
  freecolumns(columns);
  columns = fresh;
  redrawchart(true);
  show();
  raise();
}

// Called before wirepanel(), so filling the lists reaches no handler. The first column is selected
// in each list, matching the index 0 in a new model entry; without columns the lists stay empty at
// index -1.
void TstratchartForm::fillcombos(Tspanel* p)
{
  QStringList names;
  if (columns)
    for (const TcolumnP c : columns->columnlist) names << c->name;
  for (QComboBox* c : {p->depthCombo, p->dataCombo, p->data2combo}) {
    c->clear();
    c->addItems(names);
    c->setCurrentIndex(names.isEmpty() ? -1 : 0);
  }
}

// Adds the widget and its model entry together, before the wiring, so that both vectors have equal
// length when the first event arrives. It does not draw: the callers still have levels or stored
// values to set first.
void TstratchartForm::addgraph()
{
  auto* p = new Tspanel(panelstrip);
  p->index = static_cast<int>(panels.size());
  fillcombos(p);
  panels.push_back(p);
  model.graphs.push_back(stratchart::Tspanel{});
  wirepanel(p);
  placepanels();
  // A child added to a window that is already visible stays hidden until it is shown explicitly.
  p->show();
  sizebox();
}

// Compares pointers only, and gives -1 for a panel that has left the vector. Callers have to
// handle that value.
int TstratchartForm::indexof(Tspanel* p) const
{
  for (std::size_t i = 0; i < panels.size(); ++i)
    if (panels[i] == p) return static_cast<int>(i);
  return -1;
}

// Connects the controls of one panel to its model entry. The lambdas hold the widget instead of a
// position or the entry's address, because deleting and moving shift the entries and adding one
// may reallocate the vector.
void TstratchartForm::wirepanel(Tspanel* p)
{
  // The panel's model entry is found by position at the time of the event.
  auto entry = [this, p]() -> stratchart::Tspanel* {
    const int i = indexof(p);
    return i < 0 ? nullptr : &model.graphs[static_cast<std::size_t>(i)];
  };
  connect(p->deletebutton, &QToolButton::clicked, this, [this, p] { deletepanel(indexof(p)); });
  connect(p->leftbutton, &QToolButton::clicked, this, [this, p] { movepanel(indexof(p), -1); });
  connect(p->rightbutton, &QToolButton::clicked, this, [this, p] { movepanel(indexof(p), 1); });
  connect(p->widthEdit, &QLineEdit::editingFinished, this, [this, p, entry] {
    stratchart::Tspanel* g = entry();
    const QString text = p->widthEdit->text();
    if (!g || text.isEmpty() || text == g->width) return;
    int w = 0;
    // Width 0 is accepted, negative or unreadable text is refused and the last good text put back.
    // Text and number are kept side by side in the model and must change together.
    if (!parseinteger(text.toStdString(), w) || w < 0) {
      dialogs().error(QStringLiteral("'%1' is not a valid integer value").arg(text));
      p->widthEdit->setText(g->width);
      return;
    }
    g->width = text;
    g->graphwidth = w;
    sizebox();
    redrawchart(false);
  });
  connect(p->titleEdit, &QLineEdit::textChanged, this, [this, entry](const QString& text) {
    if (stratchart::Tspanel* g = entry()) {
      g->title = text;
      redrawchart(false);
    }
  });
  connect(p->xstartEdit, &QLineEdit::textChanged, this, [this, entry](const QString& text) {
    stratchart::Tspanel* g = entry();
    if (!g) return;
    // The text is kept even if it does not read as a number. Drawing then would stop at this X
    // start and give a message while the user is still typing, so such a text is only stored.
    g->xstarttext = text;
    double v = 0;
    // Only a text that reads as a number redraws; the pass takes either decimal mark.
    if (parsenumber(text.toStdString(), v)) redrawchart(false);
    else store();
  });
  connect(p->depthCombo, &QComboBox::currentIndexChanged, this, [this, entry](int i) {
    stratchart::Tspanel* g = entry();
    // An index of -1 means that the list has no selection; it must not reach the model as a
    // column.
    if (!g || i < 0) return;
    g->levelcolumn = i;
    setlevelsfromdata();
    redrawchart(true);
  });
  connect(p->dataCombo, &QComboBox::currentIndexChanged, this, [this, p, entry](int i) {
    stratchart::Tspanel* g = entry();
    if (!g || i < 0) return;
    g->datastart = i;
    // Choosing the first data column resets the range to that single column: with columns 2 to 5
    // set, choosing 3 gives 3 to 3. The end is chosen afterwards.
    g->dataend = i;
    {
      // Without the blocker the handler of the end column would run as well and draw the chart a
      // second time.
      const QSignalBlocker block(p->data2combo);
      p->data2combo->setCurrentIndex(i);
    }
    redrawchart(true);
  });
  connect(p->data2combo, &QComboBox::currentIndexChanged, this, [this, entry](int i) {
    stratchart::Tspanel* g = entry();
    if (!g || i < 0) return;
    g->dataend = i;
    redrawchart(true);
  });
  connect(p->typecombo, &QComboBox::currentIndexChanged, this, [this, entry](int i) {
    stratchart::Tspanel* g = entry();
    if (!g || i < 0) return;
    g->type = i;
    redrawchart(true);
  });
  connect(p->levelsCheck, &QCheckBox::toggled, this, [this, entry](bool on) {
    if (stratchart::Tspanel* g = entry()) {
      g->levelsleft = on;
      redrawchart(false);
    }
  });
  connect(p->levelsrCheck, &QCheckBox::toggled, this, [this, entry](bool on) {
    if (stratchart::Tspanel* g = entry()) {
      g->levelsright = on;
      redrawchart(false);
    }
  });
}

// Panels are 300 pixels wide and stand 301 apart: three of them sit at 0, 301 and 602 in a strip
// 903 wide. Called after each change of the panel order or count, it also renews each panel's
// index.
void TstratchartForm::placepanels()
{
  for (std::size_t i = 0; i < panels.size(); ++i) {
    panels[i]->index = static_cast<int>(i);
    panels[i]->move(static_cast<int>(i) * 301, 0);
  }
  panelstrip->resize(std::max<int>(1, static_cast<int>(panels.size()) * 301), 158);
}

// Sizes the view to the chart times the zoom, cut to whole pixels and at least 1: a height of 375
// at zoom 1.25 becomes 468. The bitmap itself keeps its size, so the zoom affects neither copies
// nor exports.
void TstratchartForm::sizebox()
{
  PaintBox1->resize(std::max(1, static_cast<int>(model.chartwidth() * scale)), std::max(1, static_cast<int>(model.chartheight * scale)));
}

void TstratchartForm::showlevels()
{
  const QSignalBlocker b1(bottomlevelEdit), b2(toplevelEdit);
  bottomlevelEdit->setText(number(model.bottomlevel));
  toplevelEdit->setText(number(model.toplevel));
}

// Replaces the whole range, including levels typed by hand, with that of the data of all panels.
// The value 2147483647 of either sign is the start value that bracketlevels() returns when it
// found no level.
void TstratchartForm::setlevelsfromdata()
{
  double b = 0, t = 0;
  stratchart::bracketlevels(model, columns, b, t);
  // Without any level in the data the range stays as it was.
  if (std::abs(b) == 2147483647.0 || std::abs(t) == 2147483647.0) return;
  model.bottomlevel = b;
  model.toplevel = t;
  showlevels();
}

// The first panel sets the level range; a later one may only widen it, so a range already chosen
// is not narrowed. With 0 to 30 set, a panel with levels 10 to 50 leads to 0 to 50. If no panel
// has a level, the range is left alone.
void TstratchartForm::addgraphButtonClick()
{
  addgraph();
  if (panels.size() == 1) {
    setlevelsfromdata();
  } else {
    double b = 0, t = 0;
    stratchart::bracketlevels(model, columns, b, t);
    if (std::abs(b) != 2147483647.0 && std::abs(t) != 2147483647.0) {
      stratchart::extendlevels(model, columns);
      showlevels();
    }
  }
  redrawchart(false);
}

// Removes the widget and its model entry at the same position before anything redraws. The range
// is then taken anew from the remaining panels and may become narrower; after the last panel is
// gone it stays as it was. The bounds check also catches the -1 of indexof().
void TstratchartForm::deletepanel(int i)
{
  if (i < 0 || i >= static_cast<int>(panels.size())) return;
  Tspanel* p = panels[static_cast<std::size_t>(i)];
  panels.erase(panels.begin() + i);
  model.graphs.erase(model.graphs.begin() + i);
  p->hide();
  // Released once the click of its own delete button has been handled.
  p->deleteLater();
  placepanels();
  sizebox();
  if (!panels.empty()) setlevelsfromdata();
  redrawchart(false);
}

// Swaps a panel with its neighbour, by being -1 for left and 1 for right. At either end there is
// no neighbour and the order stays: for the last of three panels, 2 + 1 = 3 lies outside.
void TstratchartForm::movepanel(int i, int by)
{
  const int j = i + by;
  if (i >= 0 && j >= 0 && i < static_cast<int>(panels.size()) && j < static_cast<int>(panels.size())) {
    std::swap(panels[static_cast<std::size_t>(i)], panels[static_cast<std::size_t>(j)]);
    std::swap(model.graphs[static_cast<std::size_t>(i)], model.graphs[static_cast<std::size_t>(j)]);
    placepanels();
  }
  redrawchart(false);
}

// Heights below 1 are refused, since the bitmap takes its height from this value. An empty edit
// changes nothing in the model.
void TstratchartForm::heightChanged()
{
  const QString text = heightEdit->text();
  if (text.isEmpty()) return;
  int h = 0;
  if (!parseinteger(text.toStdString(), h) || h < 1) {
    dialogs().error(QStringLiteral("'%1' is not a valid integer value").arg(text));
    const QSignalBlocker block(heightEdit);
    heightEdit->setText(QString::number(model.chartheight));
    return;
  }
  if (h == model.chartheight) return;
  model.chartheight = h;
  sizebox();
  redrawchart(false);
}

// The reference is either the bottom or the top level of the model, so one handler serves both
// edits. After unreadable text both edits are rewritten from the model, which still holds the last
// good values.
void TstratchartForm::levelChanged(QLineEdit* edit, double& level)
{
  const QString text = edit->text();
  if (text.isEmpty()) return;
  double v = 0;
  if (!parsenumber(text.toStdString(), v)) {
    dialogs().error(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    showlevels();
    return;
  }
  if (v == level) return;
  level = v;
  redrawchart(false);
}

// All changes that alter the picture end here. With resetscale the drawing pass works out new X
// starts and writes their texts into the model, from where they go back to the edits.
void TstratchartForm::redrawchart(bool resetscale)
{
  const bool ok = stratchart::redrawchart(model, columns, image, resetscale);
  if (resetscale) {
    for (std::size_t i = 0; i < panels.size(); ++i) {
      // Setting the text would otherwise run the edit's own handler and start another drawing pass
      // for each panel.
      const QSignalBlocker block(panels[i]->xstartEdit);
      panels[i]->xstartEdit->setText(model.graphs[i].xstarttext);
    }
  }
  (void)ok;
  sizebox();
  PaintBox1->update();
  // Stored last, so that the workbook also receives the X starts the pass has just set.
  store();
}

void TstratchartForm::store()
{
  if (Workbook* wb = activeworkbook()) model.store(wb->stratchart);
}

// The limit is tested before the step, so the zoom can end somewhat above 50: starting from 1, the
// 18th step gives about 55.5 and further ones are ignored. The bitmap is only stretched
// differently, so no drawing pass is needed.
void TstratchartForm::zoomin()
{
  if (scale > 50) return;
  scale *= 1.25;
  sizebox();
  PaintBox1->update();
}

// Mirrors zoomin(): starting from 1, the 18th step gives about 0.018, and further ones are
// ignored.
void TstratchartForm::zoomout()
{
  if (scale < 0.02) return;
  scale /= 1.25;
  sizebox();
  PaintBox1->update();
}

void TstratchartForm::copyButtonClick()
{
  if (QClipboard* c = QApplication::clipboard()) c->setImage(image);
}

void TstratchartForm::expImageButtonClick()
{
  // The clamp turns an index of -1, a list without a selection, into the first format.
  const auto f = static_cast<GrFormat>(std::clamp(ComboBox1->currentIndex(), 0, grformatcount - 1));
  const QString filter = QStringLiteral("%1 files (*%2)").arg(grformatname(f), grformatextension(f));
  const QString chosen = dialogs().saveFileName(QStringLiteral("Save as"), filter, QString());
  if (chosen.isEmpty()) return;
  // The format decides the extension; the dialog only asked about the name it was given.
  const QString name = grexportname(chosen, f);
  if (name != chosen && QFileInfo::exists(name) &&
      !dialogs().confirm(QStringLiteral("%1 already exists. Do you want to replace it?").arg(QFileInfo(name).fileName())))
    return;
  QString error;
  bool ok = true;
  // The vector formats need a drawing pass of their own, which builds the complete document in
  // memory. No file is opened until it has succeeded, so a stopped pass writes nothing. The pass
  // also repaints the bitmap, hence the update of the view.
  if (f == GrFormat::Svg || f == GrFormat::Pdf) {
    QByteArray document;
    if (!stratchart::redrawchart(model, columns, image, false, f == GrFormat::Svg ? stratchart::Output::Svg : stratchart::Output::Pdf,
                                 &document)) {
      PaintBox1->update();
      return;   // the pass has said why
    }
    PaintBox1->update();
    ok = grwritesafely(name, error, [&](QIODevice& file) {
      // Fewer bytes written than the document holds counts as a failure, and the file's own error
      // text is passed on for the message.
      if (file.write(document) == document.size()) return true;
      error = file.errorString();
      return false;
    });
  } else {
    // The bitmap formats save the image as last drawn, at chart size and not at the zoomed size.
    ok = grsaveimage(image, name, f, error);
  }
  if (!ok) dialogs().error(error);
}

// Rebuilds the window from a stored set-up in a fixed order: chart options, then the column data,
// then the panels, then one drawing pass.
void TstratchartForm::restore(const StratChartSetup& setup)
{
  stratchart::Chart fresh;
  // Everything is copied out of setup first, because execute() below redraws and thereby stores
  // the model, still without panels, in the active workbook.
  fresh.load(setup);
  const std::vector<stratchart::Tspanel> wanted = fresh.graphs;
  fresh.graphs.clear();
  // Deleted at once, unlike in deletepanel(), which can be running inside a click of the panel's
  // own button.
  for (Tspanel* p : panels) delete p;
  panels.clear();
  model.graphs.clear();
  model.chartheight = fresh.chartheight;
  model.bottomlevel = fresh.bottomlevel;
  model.toplevel = fresh.toplevel;
  model.depths = fresh.depths;
  model.fontname = fresh.fontname;
  model.fontsize = fresh.fontsize;
  model.levelticks = fresh.levelticks;
  {
    // Each of these signals could redraw and store a half-restored model, and the depths option
    // would also replace the restored levels with the range of the data.
    const QSignalBlocker b1(heightEdit), b2(depthCheck), b3(FontNamePicker1), b4(FontSizePicker1), b5(leveltickSpinBox);
    heightEdit->setText(QString::number(model.chartheight));
    depthCheck->setChecked(model.depths);
    FontNamePicker1->setCurrentText(model.fontname);
    FontSizePicker1->setValue(model.fontsize);
    leveltickSpinBox->setValue(model.levelticks);
  }
  showlevels();
  placepanels();
  sizebox();
  // Reads the selection so that addgraph() can fill the column lists. There are no panels yet, so
  // its reset of the X starts cannot touch the restored ones.
  execute();
  for (const stratchart::Tspanel& w : wanted) {
    addgraph();
    Tspanel* p = panels.back();
    // Fetched anew in each round, because the next addgraph() may reallocate the vector and
    // invalidate the reference.
    stratchart::Tspanel& g = model.graphs.back();
    // The handlers would undo the restored entry: the one for the data start sets the end column
    // to the same index, and redrawing with a reset replaces the X start.
    const QSignalBlocker b1(p->widthEdit), b2(p->titleEdit), b3(p->depthCombo), b4(p->dataCombo), b5(p->data2combo),
        b6(p->typecombo), b7(p->levelsCheck), b8(p->levelsrCheck), b9(p->xstartEdit);
    g = w;
    p->widthEdit->setText(w.width);
    p->titleEdit->setText(w.title);
    p->depthCombo->setCurrentIndex(w.levelcolumn);
    p->dataCombo->setCurrentIndex(w.datastart);
    p->data2combo->setCurrentIndex(w.dataend);
    p->typecombo->setCurrentIndex(w.type);
    p->levelsCheck->setChecked(w.levelsleft);
    p->levelsrCheck->setChecked(w.levelsright);
    p->xstartEdit->setText(w.xstarttext);
    // A level column other than the first sets the range from the data, as choosing it does.
    if (w.levelcolumn != 0) setlevelsfromdata();
  }
  placepanels();
  sizebox();
  // Drawn without a reset, so the X starts stay as restored; this pass also stores the set-up, now
  // complete with its panels, in the workbook again.
  redrawchart(false);
}
