/*
 * Edits the settings of one graph while it stays on screen. init() copies the graph's fields into
 * the controls, and the controls' handlers write changes back and redraw, rebuild or resize the
 * view. The filling flag separates the two directions: while it is set, the handlers that test it
 * ignore signals caused by the form's own updates. Changes of scale made in the view come back
 * through showScale. The export buttons work on the same graph, and the basket is reached through
 * a hook that the program installs.
 */
#include "widgets/graphprefForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

#include "graphics/grbasics.h"
#include "graphics/grdraw.h"
#include "graphics/grsave.h"
#include "numerics/numbers.h"
#include "widgets/AnalysisForm.h"
#include "widgets/GraphView.h"
#include "widgets/SquareBox.h"
#include "workbench/dialogs.h"

namespace {

// Where "Put in basket" hands its graph (the program's one basket window).
std::function<void(grcontextP)>& baskethook()
{
  // Empty until setBasketHook is called; an empty hook leaves the basket button disabled.
  static std::function<void(grcontextP)> hook;
  return hook;
}

QCheckBox* check(QWidget* parent, const char* name, const QString& text)
{
  auto* c = new QCheckBox(text, parent);
  c->setObjectName(QLatin1String(name));
  return c;
}

QLineEdit* edit(QWidget* parent, const char* name)
{
  auto* e = new QLineEdit(parent);
  e->setObjectName(QLatin1String(name));
  return e;
}

QSpinBox* spin(QWidget* parent, const char* name, int lo, int hi, int value)
{
  auto* s = new QSpinBox(parent);
  s->setObjectName(QLatin1String(name));
  s->setRange(lo, hi);
  s->setValue(value);
  return s;
}

QDoubleSpinBox* dspin(QWidget* parent, const char* name, double lo, double hi, int decimals, double value)
{
  auto* s = new QDoubleSpinBox(parent);
  s->setObjectName(QLatin1String(name));
  s->setRange(lo, hi);
  s->setDecimals(decimals);
  s->setValue(value);
  return s;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
  auto* b = new QPushButton(text, parent);
  b->setObjectName(QLatin1String(name));
  // Buttons in a QDialog are auto-default, so without this Enter pressed in an edit could click
  // one of them.
  b->setAutoDefault(false);
  return b;
}

// A limit of a range in an edit: in the axes' general format, read from its start (a long number
// would otherwise show its last digits only). An edit that reads as the value already keeps its
// text, so that the number being typed into it stays as typed.
void showlimit(QLineEdit* edit, double value, double start, double end)
{
  double shown = 0;
  if (parsenumber(edit->text().toStdString(), shown) && shown == value) return;
  const QString text = QString::fromStdString(grlimittext(value, start, end));
  if (edit->text() == text) return;
  edit->setText(text);
  edit->setCursorPosition(0);
}

} // namespace

// The form takes the graph from the view once and keeps working on it. The values given to the
// spin boxes here are starting values set before any signal is connected, so they do not reach the
// graph; init() replaces them with the graph's own. The viewport limits alone are filled in at the
// end of the constructor.
TgraphprefForm::TgraphprefForm(GraphView* graphview, QWidget* owner)
    : QDialog(owner), mygrc(graphview->graph()), view(graphview)
{
  setWindowTitle(QStringLiteral("Graph preferences"));
  setModal(false);
  resize(435, 495);

  auto* appearance = new QGroupBox(QStringLiteral("Appearance"), this);
  colorsCheck = check(appearance, "colorsCheck", QStringLiteral("Colors"));
  thickCheck = check(appearance, "thickCheck", QStringLiteral("Thick lines"));
  filledregionsCheck = check(appearance, "filledregionsCheck", QStringLiteral("Filled regions"));
  frameCheck = check(appearance, "frameCheck", QStringLiteral("Frame"));
  pointCheck = check(appearance, "pointCheck", QStringLiteral("Point symbols"));
  FontNamePicker1 = new QFontComboBox(appearance);
  FontNamePicker1->setObjectName(QStringLiteral("FontNamePicker1"));
  FontSizePicker1 = spin(appearance, "FontSizePicker1", 4, 72, 11);
  symbolsizeSpin = dspin(appearance, "symbolsizeSpin", 0, 15, 1, 3);
  rotationSpin = dspin(appearance, "rotationSpin", 0, 90, 0, 90);
  ellipseSpin = dspin(appearance, "ellipseSpin", 1, 99, 0, 95);
  auto* ag = new QGridLayout(appearance);
  ag->addWidget(colorsCheck, 0, 0);
  ag->addWidget(thickCheck, 1, 0);
  ag->addWidget(filledregionsCheck, 2, 0);
  ag->addWidget(frameCheck, 3, 0);
  ag->addWidget(pointCheck, 4, 0);
  ag->addWidget(new QLabel(QStringLiteral("Font"), appearance), 0, 1);
  ag->addWidget(FontNamePicker1, 1, 1);
  ag->addWidget(FontSizePicker1, 2, 1);
  auto* af = new QFormLayout;
  af->addRow(QStringLiteral("Symbol size:"), symbolsizeSpin);
  af->addRow(QStringLiteral("Font rotation:"), rotationSpin);
  af->addRow(QStringLiteral("Conc. ellipse %:"), ellipseSpin);
  ag->addLayout(af, 0, 2, 5, 1);

  auto* viewport = new QGroupBox(QStringLiteral("Viewport"), this);
  xstartEdit = edit(viewport, "xstartEdit");
  xendEdit = edit(viewport, "xendEdit");
  ystartEdit = edit(viewport, "ystartEdit");
  yendEdit = edit(viewport, "yendEdit");
  equalButton = button(viewport, "equalButton", QStringLiteral("Equal axes"));
  auto* vf = new QFormLayout(viewport);
  vf->addRow(QStringLiteral("X start:"), xstartEdit);
  vf->addRow(QStringLiteral("X end:"), xendEdit);
  vf->addRow(QStringLiteral("Y start:"), ystartEdit);
  vf->addRow(QStringLiteral("Y end:"), yendEdit);
  vf->addRow(equalButton);

  auto* axesbox = new QGroupBox(QStringLiteral("Axes"), this);
  axesCheck = check(axesbox, "axesCheck", QStringLiteral("Axes"));
  centerAxCheck = check(axesbox, "centerAxCheck", QStringLiteral("Centered axes"));
  gridCheck = check(axesbox, "gridCheck", QStringLiteral("Grid"));
  logxCheck = check(axesbox, "logxCheck", QStringLiteral("Log x"));
  logyCheck = check(axesbox, "logyCheck", QStringLiteral("Log y"));
  xtickSpinBox = spin(axesbox, "xtickSpinBox", 1, 25, 11);
  ytickSpinBox = spin(axesbox, "ytickSpinBox", 1, 25, 11);
  xlabelEdit = edit(axesbox, "xlabelEdit");
  ylabelEdit = edit(axesbox, "ylabelEdit");
  auto* xf = new QFormLayout(axesbox);
  auto* checks = new QGridLayout;
  checks->addWidget(axesCheck, 0, 0);
  checks->addWidget(centerAxCheck, 0, 1);
  checks->addWidget(gridCheck, 1, 0);
  checks->addWidget(logxCheck, 2, 0);
  checks->addWidget(logyCheck, 2, 1);
  xf->addRow(checks);
  xf->addRow(QStringLiteral("Minimal tick marks x:"), xtickSpinBox);
  xf->addRow(QStringLiteral("Minimal tick marks y:"), ytickSpinBox);
  xf->addRow(QStringLiteral("X label:"), xlabelEdit);
  xf->addRow(QStringLiteral("Y label:"), ylabelEdit);

  auto* sizebox = new QGroupBox(QStringLiteral("Size (pixels)"), this);
  widthNumberBox = spin(sizebox, "widthNumberBox", 1, 2000, 150);
  heightNumberBox = spin(sizebox, "heightNumberBox", 150, 8000, 150);
  auto* sf = new QFormLayout(sizebox);
  sf->addRow(QStringLiteral("Width:"), widthNumberBox);
  sf->addRow(QStringLiteral("Height:"), heightNumberBox);

  auto* colormap = new QGroupBox(QStringLiteral("Color map"), this);
  colorCombo = new QComboBox(colormap);
  colorCombo->setObjectName(QStringLiteral("colorCombo"));
  // The index of an entry is stored in the graph as its colorscheme, so the order of these names
  // matters: inserting one in the middle would shift the meaning of the numbers after it.
  colorCombo->addItems({QStringLiteral("Cold-hot"), QStringLiteral("Grayscale"), QStringLiteral("Flame"),
                        QStringLiteral("Autumn"), QStringLiteral("Correlation")});
  colorminEdit = edit(colormap, "colorminEdit");
  colormaxEdit = edit(colormap, "colormaxEdit");
  auto* cf = new QFormLayout(colormap);
  cf->addRow(colorCombo);
  cf->addRow(QStringLiteral("Min:"), colorminEdit);
  cf->addRow(QStringLiteral("Max:"), colormaxEdit);

  auto* exportbox = new QGroupBox(QStringLiteral("Export"), this);
  ComboBox1 = new QComboBox(exportbox);
  ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  // Entries are added in the order of GrFormat's values, so expImageButtonClick can cast the
  // combo's index straight back to a format.
  for (int i = 0; i < grformatcount; ++i) ComboBox1->addItem(grformatname(static_cast<GrFormat>(i)));
  expImageButton = button(exportbox, "expImageButton", QStringLiteral("Save as..."));
  expEllipsButton = button(exportbox, "expEllipsButton", QStringLiteral("Save ellipses"));
  basketButton = button(exportbox, "basketButton", QStringLiteral("Put in basket"));
  basketButton->setEnabled(static_cast<bool>(baskethook()));
  auto* ef = new QVBoxLayout(exportbox);
  auto* saverow = new QHBoxLayout;
  saverow->addWidget(expImageButton);
  saverow->addWidget(ComboBox1);
  ef->addLayout(saverow);
  ef->addWidget(expEllipsButton);
  ef->addWidget(basketButton);

  closeButton = button(this, "closeButton", QStringLiteral("Close"));

  auto* grid = new QGridLayout(this);
  grid->addWidget(appearance, 0, 0, 1, 3);
  auto* middle = new QHBoxLayout;
  middle->addWidget(viewport);
  middle->addWidget(axesbox);
  grid->addLayout(middle, 1, 0, 1, 3);
  grid->addWidget(sizebox, 2, 0);
  grid->addWidget(colormap, 2, 1);
  grid->addWidget(exportbox, 2, 2);
  grid->addWidget(closeButton, 3, 1, Qt::AlignHCenter);

  // Every change writes one field of the graph and redraws it.
  auto onCheck = [this](QCheckBox* box, auto apply) {
    connect(box, &QCheckBox::toggled, this, [this, apply](bool on) {
      // Without this test, init() setting a box from the graph would write the value back and
      // redraw for each box that changed.
      if (filling) return;
      apply(on);
    });
  };
  onCheck(colorsCheck, [this](bool on) { mygrc->colors = on; draw(); });
  // Checked writes 2 and unchecked 1, but init() shows any width other than 1 as checked. A graph
  // with width 3 therefore appears checked and keeps its 3 until the box is toggled.
  onCheck(thickCheck, [this](bool on) { mygrc->penwidth = on ? 2 : 1; draw(); });
  onCheck(filledregionsCheck, [this](bool on) { mygrc->filledpoly = on; draw(); });
  onCheck(frameCheck, [this](bool on) { mygrc->frame = on; draw(); });
  onCheck(pointCheck, [this](bool on) { mygrc->pointsymbols = on; draw(); });
  onCheck(axesCheck, [this](bool on) { mygrc->axes = on; draw(); });
  onCheck(centerAxCheck, [this](bool on) { mygrc->centerAx = on; draw(); });
  onCheck(gridCheck, [this](bool on) { mygrc->grid = on; draw(); });
  onCheck(logxCheck, [this](bool on) {
    // The log switches go through grsetlog instead of writing logx or logy here; its second
    // argument picks the axis, false for x and true for y.
    grsetlog(mygrc, false, on);
    draw();
  });
  onCheck(logyCheck, [this](bool on) {
    grsetlog(mygrc, true, on);
    draw();
  });
  // A graph laid out for its font (see GraphView::setbuilder) is built again.
  connect(FontNamePicker1, &QFontComboBox::currentFontChanged, this, [this](const QFont& f) {
    // This handler does not test filling; init() blocks the picker's signals instead while it sets
    // the font.
    mygrc->font = f.family();
    view->rebuild();
  });
  connect(FontSizePicker1, &QSpinBox::valueChanged, this, [this](int v) {
    if (filling) return;
    mygrc->fontsize = static_cast<float>(v);
    view->rebuild();
  });
  connect(symbolsizeSpin, &QDoubleSpinBox::valueChanged, this, [this](double v) {
    if (filling) return;
    // The spin box shows twice the stored size: 3 in the box is stored as 1.5, and init() doubles
    // it again for display. The two conversions must change together.
    mygrc->symbolsize = v / 2;
    draw();
  });
  connect(rotationSpin, &QDoubleSpinBox::valueChanged, this, [this](double v) {
    if (filling) return;
    // The spin box has no decimals, so the cast drops nothing.
    mygrc->vertfontrotation = static_cast<int>(v);
    draw();
  });
  connect(ellipseSpin, &QDoubleSpinBox::valueChanged, this, [this](double v) {
    if (filling) return;
    mygrc->ellipselevel = v;
    draw();
  });
  connect(xtickSpinBox, &QSpinBox::valueChanged, this, [this](int v) {
    if (filling) return;
    mygrc->mintick = v;
    draw();
  });
  connect(ytickSpinBox, &QSpinBox::valueChanged, this, [this](int v) {
    if (filling) return;
    mygrc->mintick2 = v;
    draw();
  });
  connect(xlabelEdit, &QLineEdit::textChanged, this, [this](const QString& t) {
    if (filling) return;
    mygrc->xlabeltext = t;
    draw();
  });
  connect(ylabelEdit, &QLineEdit::textChanged, this, [this](const QString& t) {
    if (filling) return;
    mygrc->ylabeltext = t;
    draw();
  });
  // Ties an edit to a field of the graph through a pointer to member. The viewport limits pass
  // rescale = true, because the scale must be set again before drawing; the colour limits need a
  // redraw alone.
  auto onNumber = [this](QLineEdit* e, double grcontext::*field, bool rescale) {
    connect(e, &QLineEdit::textChanged, this, [this, e, field, rescale] {
      double v;
      // Text that does not read as a finished number leaves the graph at its last good value, so
      // the picture stays usable during typing.
      if (filling || !editnumber(e, v)) return;
      mygrc->*field = v;
      if (rescale) scaleanddraw();
      else draw();
    });
  };
  onNumber(xstartEdit, &grcontext::xscalestart, true);
  onNumber(xendEdit, &grcontext::xscaleend, true);
  onNumber(ystartEdit, &grcontext::yscalestart, true);
  onNumber(yendEdit, &grcontext::yscaleend, true);
  onNumber(colorminEdit, &grcontext::colorscalemin, false);
  onNumber(colormaxEdit, &grcontext::colorscalemax, false);
  connect(colorCombo, &QComboBox::currentIndexChanged, this, [this](int i) {
    // An index of -1 means that no entry is selected. A colorscheme outside the list clears the
    // selection in init(), and this return then leaves the graph's number as it was.
    if (i < 0) return;
    mygrc->colorscheme = i;
    draw();
  });
  connect(widthNumberBox, &QSpinBox::valueChanged, this, [this](int v) {
    if (filling) return;
    // A dimension of -1 tells resizeowner to leave that side alone.
    resizeowner(v, -1);
  });
  connect(heightNumberBox, &QSpinBox::valueChanged, this, [this](int v) {
    if (filling) return;
    resizeowner(-1, v);
  });
  connect(equalButton, &QPushButton::clicked, this, &TgraphprefForm::equalButtonClick);
  connect(expImageButton, &QPushButton::clicked, this, &TgraphprefForm::expImageButtonClick);
  connect(expEllipsButton, &QPushButton::clicked, this, &TgraphprefForm::expEllipsButtonClick);
  connect(basketButton, &QPushButton::clicked, this, &TgraphprefForm::basketButtonClick);
  // Close hides the form and does not delete it, so its connections to the view live on.
  connect(closeButton, &QPushButton::clicked, this, &QDialog::hide);
  // The limits follow the view even while the form is hidden, since this connection lasts as long
  // as both objects do.
  connect(view, &GraphView::scaleChanged, this, &TgraphprefForm::showScale);
  showScale(mygrc->xscalestart, mygrc->xscaleend, mygrc->yscalestart, mygrc->yscaleend);
}

// Draws the graph first and then asks its paint box to show the result. A graph may have no paint
// box, in which case the drawing alone is done.
void TgraphprefForm::draw()
{
  grdraw(mygrc);
  if (mygrc->paintbox) mygrc->paintbox->graphRepaint();
}

// For changes to the viewport limits: grsetscale has to run before the drawing, or the picture
// would be drawn before the new limits were applied.
void TgraphprefForm::scaleanddraw()
{
  grsetscale(mygrc);
  draw();
}

// Reads an edit while it is being typed in. Text that begins or ends with a decimal mark counts as
// unfinished: on the way from "3" to "3.5" the step "3." is refused, so the graph goes from 3 to
// 3.5 without a redraw between. These early refusals leave value untouched.
bool TgraphprefForm::editnumber(QLineEdit* e, double& value) const
{
  const QString t = e->text();
  auto sep = [](QChar c) { return c == QLatin1Char(',') || c == QLatin1Char('.'); };
  if (t.isEmpty() || sep(t.front()) || sep(t.back())) return false;
  return parsenumber(t.toStdString(), value);
}

// Shows the limits without sending them back: setting an edit's text emits textChanged, whose
// handler would otherwise parse the formatted text into the graph and rescale it.
void TgraphprefForm::showScale(double xstart, double xend, double ystart, double yend)
{
  // The old flag is restored instead of cleared, so a call made while filling is already on does
  // not switch it off too early for the caller.
  const bool was = filling;
  filling = true;
  showlimit(xstartEdit, xstart, xstart, xend);
  showlimit(xendEdit, xend, xstart, xend);
  showlimit(ystartEdit, ystart, ystart, yend);
  showlimit(yendEdit, yend, ystart, yend);
  filling = was;
}

// Loads the graph's current settings into the controls. The flag stays on until the controls whose
// handlers test it are set; the font picker and the colour combo are treated separately.
void TgraphprefForm::init()
{
  filling = true;
  // Checked again here because the hook may have been installed after the form was built.
  basketButton->setEnabled(static_cast<bool>(baskethook()));
  gridCheck->setChecked(mygrc->grid);
  axesCheck->setChecked(mygrc->axes);
  centerAxCheck->setChecked(mygrc->centerAx);
  logxCheck->setChecked(mygrc->logx);
  logyCheck->setChecked(mygrc->logy);
  xtickSpinBox->setValue(mygrc->mintick);
  ytickSpinBox->setValue(mygrc->mintick2);
  xlabelEdit->setText(mygrc->xlabeltext);
  ylabelEdit->setText(mygrc->ylabeltext);
  colorsCheck->setChecked(mygrc->colors);
  thickCheck->setChecked(mygrc->penwidth != 1);
  filledregionsCheck->setChecked(mygrc->filledpoly);
  frameCheck->setChecked(mygrc->frame);
  symbolsizeSpin->setValue(2 * mygrc->symbolsize);
  pointCheck->setChecked(mygrc->pointsymbols);
  rotationSpin->setValue(mygrc->vertfontrotation);
  ellipseSpin->setValue(mygrc->ellipselevel);
  widthNumberBox->setValue(mygrc->bitmap.width());
  // The box clamps to its range, so a bitmap 100 pixels high shows as 150; because filling is on,
  // that does not resize the window.
  heightNumberBox->setValue(mygrc->bitmap.height());
  FontSizePicker1->setValue(qRound(mygrc->fontsize));
  showlimit(colorminEdit, mygrc->colorscalemin, mygrc->colorscalemin, mygrc->colorscalemax);
  showlimit(colormaxEdit, mygrc->colorscalemax, mygrc->colorscalemin, mygrc->colorscalemax);
  {
    // The font list holds the installed families only; the graph keeps its own name.
    const QSignalBlocker block(FontNamePicker1);
    FontNamePicker1->setCurrentFont(QFont(mygrc->font));
  }
  filling = false;
  // The combo's handler does not test filling, so a changed index writes the same number back and
  // draws once. An unchanged index emits nothing.
  colorCombo->setCurrentIndex(mygrc->colorscheme);
}

// Resizes the window so that the view gets the size asked for; a width or height of zero or less
// keeps the present one. The view is not resized directly, because its size follows from the
// window around it.
void TgraphprefForm::resizeowner(int width, int height)
{
  // A view kept to a shape (round pies) takes the size asked for as it is; the graph keeps its
  // shape inside it.
  if (auto* box = dynamic_cast<SquareBox*>(view->parentWidget())) {
    // The box needs both sides, so the one not asked for is taken from the view's present size.
    box->resizeview(QSize(width > 0 ? width : view->width(), height > 0 ? height : view->height()));
    draw();
    return;
  }
  QWidget* win = view->window();
  // The window grows by the difference between the wanted and the present view. With a window 700
  // wide, a view 500 wide and 600 asked for, it becomes 600 + 700 - 500 = 800.
  if (width > 0) win->resize(width + win->width() - view->width(), win->height());
  if (height > 0) win->resize(win->width(), height + win->height() - view->height());
  draw();
}

// Makes a unit equally long on both axes by widening one range about its centre; the other range
// stays. Take a plot area of 500 x 500 with x from 0 to 10 and y from 0 to 4: dx is 5, dy is 2,
// and W / H = 1 is below dx / dy = 2.5, so y is chosen. Its centre is 2 and its new half width 5,
// giving -3 to 7.
void TgraphprefForm::equalButtonClick()
{
  const double W = view->width() - 120, H = view->height() - 140;
  // Half widths, which stay inside the doubles for a viewport across nearly all of them.
  const double dx = mygrc->xscaleend / 2 - mygrc->xscalestart / 2, dy = mygrc->yscaleend / 2 - mygrc->yscalestart / 2;
  // A flat viewport or plot area has no aspect to match.
  if (!(W > 0 && H > 0 && dx > 0 && dy > 0)) return;
  // The references pick the axis that is too short for the plot area. The same comparison is
  // repeated below and must stay the same in each place, or the centre and half width would belong
  // to different axes. When the ratios are equal, y is chosen and keeps its range, apart from
  // rounding.
  double& start = W / H > dx / dy ? mygrc->xscalestart : mygrc->yscalestart;
  double& end = W / H > dx / dy ? mygrc->xscaleend : mygrc->yscaleend;
  const double c = start / 2 + end / 2, r = W / H > dx / dy ? W / H * dy : dx * (H / W);
  // A range the numbers cannot hold leaves the viewport as it is.
  if (!std::isfinite(c - r) || !std::isfinite(c + r)) return;
  // Both ends are written after the centre and half width are computed, since start and end refer
  // to the graph's own fields.
  start = c - r;
  end = c + r;
  scaleanddraw();
}

// Saves the graph in the format chosen in the combo. The name typed may be changed by grexportname
// to suit that format, so the file written can differ from the one the dialog returned.
void TgraphprefForm::expImageButtonClick()
{
  const QString typed = dialogs().saveFileName(QStringLiteral("Save as"), QString(), QString());
  if (typed.isEmpty()) return;
  // With nothing selected the index is -1, which falls back to the first format.
  const auto format = static_cast<GrFormat>(std::max(0, ComboBox1->currentIndex()));
  const QString name = grexportname(typed, format);
  // The file dialog asked about the name as typed; a different final name is asked about here.
  if (name != typed && QFileInfo::exists(name) &&
      !dialogs().confirm(QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(name)))
    return;
  QString error;
  // Drawing still waiting in the view is done first, so that the file gets the graph with its
  // latest changes.
  view->drawpending();
  const bool ok = grsavegraph(mygrc, name, format, error);
  // The save is handed the same graph that the view shows, so the view is repainted whether or not
  // saving succeeded, and before an error message opens.
  if (mygrc->paintbox) mygrc->paintbox->graphRepaint();
  if (!ok) dialogs().error(error);
}

void TgraphprefForm::expEllipsButtonClick()
{
  const QString name = dialogs().saveFileName(QStringLiteral("Save ellipses"), QString(), QString());
  if (name.isEmpty()) return;
  if (QFileInfo::exists(name) && !dialogs().confirm(QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(name)))
    return;
  QString error;
  // Counts the groups left out. The save can succeed with some missing, which is why the user gets
  // a warning below and not an error.
  int skipped = 0;
  if (!grsaveellipses(mygrc, name, error, skipped)) {
    dialogs().error(error);
    return;
  }
  if (skipped > 0)
    dialogs().warning(QStringLiteral("Groups of fewer than three points have no ellipse; %1 of them were left out.").arg(skipped));
}

void TgraphprefForm::basketButtonClick()
{
  // The button's state was set at the last init(), so the hook is tested again in case it has been
  // emptied since.
  if (!baskethook()) return;
  const auto name = dialogs().input(QStringLiteral("Add to basket"), QStringLiteral("Name of graphic:"), mygrc->name);
  // Without a name the graph is neither renamed nor added. A name that is given stays with the
  // graph and is handed to the dialog the next time.
  if (!name) return;
  mygrc->name = *name;
  // Copy the hook: adding may install another.
  const auto add = baskethook();
  view->drawpending();   // the basket shows the picture's thumbnail
  add(mygrc);
}

// Replaces the hook for the whole program; an empty function turns the basket off. A form already
// built updates its button at its next init().
void setBasketHook(std::function<void(grcontextP)> add) { baskethook() = std::move(add); }

// Connects the analysis windows to this form through a hook, so that their code need not know it.
// The window passed to the hook is not used: the view opens its own preferences.
void installGraphPreferences()
{
  AnalysisForm::setGraphSettingsHook([](QWidget*, GraphView* view) { view->showPreferences(); });
}
