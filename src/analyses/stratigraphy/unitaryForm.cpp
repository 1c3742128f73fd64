/*
 * Runs the window for unitary associations: it takes a selection of samples, computes on a copy of
 * it in a task, and shows the results as tables and graphs. execute() brings in a selection and
 * empties what earlier results left; compute() gathers the options and starts the task;
 * showresults() fills the pages once the task has delivered. The results live in comp, which the
 * cell painters, the plot methods and the option boxes share, with comp.computed telling whether
 * there is anything to draw. The numbers come from the unitary functions, while the methods here
 * carry values between those functions and the widgets.
 */
#include "analyses/stratigraphy/unitaryForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <memory>

#include "analyses/stratigraphy/uacontdetailForm.h"
#include "analyses/stratigraphy/uafiles.h"
#include "analyses/stratigraphy/uagraphs.h"
#include "analyses/stratigraphy/uaviews.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "widgets/formregistry.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"
#include "workbench/reportmarkup.h"

namespace {

// The rows 1.. of a grid, `cols` cells each.
std::vector<QStringList> gridrows(const ResultGrid* grid, int cols)
{
  std::vector<QStringList> rows;
  const CellGrid& g = grid->grid();
  for (int r = 1; r < g.rows(); ++r) {
    QStringList row;
    // A grid narrower than `cols` is padded with empty strings, so callers can index each row up
    // to cols - 1. Blank rows are kept as well: a grid of a header and one untouched row yields
    // one row of empty cells.
    for (int c = 0; c < cols; ++c) row << (c < g.cols() ? g.cell(r, c) : QString());
    rows.push_back(row);
  }
  return rows;
}

// A presence cell: its inside filled black for 2, grey for 1, white otherwise; a crossed cell is
// white with two black diagonals.
void paintpresence(QPainter* p, const QRect& rect, int v, bool crossed)
{
  p->fillRect(rect, Qt::white);
  // One pixel is left out on each side, so a filled cell keeps a white rim and neighbouring cells
  // stay distinct.
  const QRect inside(rect.left() + 1, rect.top() + 1, rect.width() - 2, rect.height() - 2);
  if (crossed) {
    p->setPen(Qt::black);
    p->drawLine(rect.left(), rect.bottom() + 1, rect.right(), rect.top());
    p->drawLine(rect.left(), rect.top(), rect.right(), rect.bottom());
    return;
  }
  // Any value other than 1 or 2 comes out white. The UA table also holds the value 3, which its
  // painter must therefore turn into 2 or into a crossed cell before calling here.
  p->fillRect(inside, v == 2 ? QColor(0xFF000000u) : v == 1 ? QColor(0xFF808080u) : QColor(0xFFFFFFFFu));
}

} // namespace

// Builds the pages first and connects the signals last, so that presetting a box or a spin box
// here does not set off a drawing while widgets are still missing. Pages are not all created in
// the order they are shown: some are inserted or moved to their place afterwards, so a new page
// can shift the positions used further down.
TunitaryForm::TunitaryForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Unitary Associations"));
  auto* outer = new QVBoxLayout(Layout1);
  TabControl1 = named(new QTabWidget(Layout1), "TabControl1");
  outer->addWidget(TabControl1, 1);

  controlTabs = named(new QTabWidget(TabControl1), "controlTabs");
  TabControl1->addTab(controlTabs, QStringLiteral("Control"));

  // "Run": sections, options and output side by side.
  auto* run = new QWidget(controlTabs);
  auto* columns = new QHBoxLayout(run);
  // Each call makes a column 201 pixels wide with its caption on top and returns the layout, to
  // which the caller adds the contents. The stretch added to `columns` after the third column
  // takes the spare width, so the columns stay together on the left.
  auto column = [&](const QString& caption) {
    auto* box = new QVBoxLayout;
    box->addWidget(new QLabel(caption, run));
    auto* holder = new QWidget(run);
    holder->setFixedWidth(201);
    holder->setLayout(box);
    columns->addWidget(holder);
    return box;
  };
  QVBoxLayout* left = column(QStringLiteral("Select sections from list:"));
  sectionListBox = named(new QListWidget(run), "sectionListBox");
  // Several sections can be selected at once, and a click toggles one without dropping the others.
  // execute() relies on this when it selects the whole list, and compute() reads the state of each
  // item.
  sectionListBox->setSelectionMode(QAbstractItemView::MultiSelection);
  sectionListBox->setMinimumHeight(217);
  left->addWidget(sectionListBox);
  left->addStretch(1);

  QVBoxLayout* middle = column(QStringLiteral("Options:"));
  endemicCheck = named(new QCheckBox(QStringLiteral("Null endemic taxa"), run), "endemicCheck");
  skipmaxCheck = named(new QCheckBox(QStringLiteral("Skip max cliques step"), run), "skipmaxCheck");
  middle->addWidget(endemicCheck);
  middle->addWidget(skipmaxCheck);
  auto* merge = new QHBoxLayout;
  merge->addWidget(new QLabel(QStringLiteral("Gk merge threshold:"), run));
  mergeEdit = named(new QLineEdit(QStringLiteral("0"), run), "mergeEdit");
  mergeEdit->setMaximumWidth(60);
  mergeEdit->setAlignment(Qt::AlignRight);
  merge->addWidget(mergeEdit);
  middle->addLayout(merge);
  goButton = named(new QPushButton(QStringLiteral("Compute"), run), "goButton");
  goButton->setFixedSize(201, 22);
  middle->addWidget(goButton);
  statusLabel = named(new QLabel(run), "statusLabel");
  middle->addWidget(statusLabel);
  addbusyindicator(middle, QStringLiteral("ProgressBar1"));
  middle->addStretch(1);

  QVBoxLayout* right = column(QStringLiteral("Output:"));
  auto* form = new QFormLayout;
  auto counter = [&](const QString& caption, const char* name) {
    auto* l = named(new QLabel(run), name);
    form->addRow(caption, l);
    return l;
  };
  reshorLabel = counter(QStringLiteral("Residual horizons:"), "reshorLabel");
  maxcliqLabel = counter(QStringLiteral("Maximal cliques:"), "maxcliqLabel");
  uaLabel = counter(QStringLiteral("Unitary associations:"), "uaLabel");
  contraLabel = counter(QStringLiteral("Contradictions:"), "contraLabel");
  cyclesLabel = counter(QStringLiteral("Cliques in cycles:"), "cyclesLabel");
  virtuaLabel = counter(QStringLiteral("Resid. virtual edges:"), "virtuaLabel");
  right->addLayout(form);
  right->addStretch(1);
  columns->addStretch(1);
  controlTabs->addTab(run, QStringLiteral("Run"));

  // The two grids the computation reads, filled from files; their rows stay from one selection
  // to the next.
  auto gridpage = [&](const char* name, int width, int cols, QPushButton*& load, const char* loadname, QPushButton*& save,
                      const char* savename, const QString& note, const QString& caption) {
    auto* page = new QWidget(controlTabs);
    auto* box = new QVBoxLayout(page);
    auto* buttons = new QHBoxLayout;
    load = named(new QPushButton(QStringLiteral("Load from file"), page), loadname);
    // The grid is a setting of the run: it is not loaded anew while a run computes.
    addsettingbutton(load);
    save = named(new QPushButton(QStringLiteral("Save to file"), page), savename);
    buttons->addWidget(load);
    buttons->addWidget(save);
    if (!note.isEmpty()) buttons->addWidget(new QLabel(note, page));
    buttons->addStretch(1);
    box->addLayout(buttons);
    auto* grid = named(new ResultGrid(page), name);
    grid->setDefaultColumnWidth(width);
    grid->setFixed(1, 0);
    // One header row and one blank row to begin with. The header texts are not set here but in
    // execute(), each time a selection is taken in.
    grid->grid().setSize(2, cols);
    box->addWidget(grid, 1);
    controlTabs->addTab(page, caption);
    return grid;
  };
  hardsuperposGrid = gridpage("hardsuperposGrid", 200, 2, hardsuperpos_loadButton, "hardsuperpos_loadButton",
                              hardsuperpos_saveButton, "hardsuperpos_saveButton", QString(),
                              QStringLiteral("Hard taxon superpositions"));
  markerGrid = gridpage("markerGrid", 150, 3, loadmarkerButton, "loadmarkerButton", savemarkerButton, "savemarkerButton",
                        QStringLiteral("Note: Only one of \"Sample below\" or \"Sample above\" needed"),
                        QStringLiteral("Hard marker beds"));

  // "Cliques": the contradictions between cliques, each with a link to its details.
  cliqueTabs = named(new QTabWidget(TabControl1), "cliqueTabs");
  TabControl1->addTab(cliqueTabs, QStringLiteral("Cliques"));
  auto* maxcliqpage = new QWidget(cliqueTabs);
  auto* maxcliqbox = new QVBoxLayout(maxcliqpage);
  maxcliq_dictCheck = named(new QCheckBox(QStringLiteral("Dictionary names"), maxcliqpage), "maxcliq_dictCheck");
  maxcliq_dictCheck->setEnabled(false);   // the program holds no taxon dictionary
  maxcliqbox->addWidget(maxcliq_dictCheck);
  maxcliqGrid = named(new ResultGrid(maxcliqpage), "maxcliqGrid");
  maxcliqGrid->setDefaultColumnWidth(20);
  maxcliqGrid->setFixed(1, 2);
  maxcliqGrid->setFixedColumnWidths({32, 96});
  maxcliqbox->addWidget(maxcliqGrid, 1);
  cliqueTabs->addTab(maxcliqpage, QStringLiteral("Maximal cliques"));
  contrasGrid = named(new ResultGrid(cliqueTabs), "contrasGrid");
  cliqueTabs->addTab(contrasGrid, QStringLiteral("Contradictions"));
  statsGrid = named(new ResultGrid(cliqueTabs), "statsGrid");
  statsGrid->setDefaultColumnWidth(67);
  cliqueTabs->addTab(statsGrid, QStringLiteral("Statistics"));

  // "Cliques graph": the cliques on the longest path, the dead ends and islands, the unmerged.
  cliquegraphTabs = named(new QTabWidget(TabControl1), "cliquegraphTabs");
  TabControl1->addTab(cliquegraphTabs, QStringLiteral("Cliques graph"));
  auto cliquelist = [&](const char* name, const QString& caption) {
    auto* grid = named(new ResultGrid(cliquegraphTabs), name);
    grid->setFixed(0, 0);
    cliquegraphTabs->addTab(grid, caption);
    return grid;
  };
  longestGrid = cliquelist("longestGrid", QStringLiteral("Longest path"));
  cherryGrid = cliquelist("cherryGrid", QStringLiteral("Dead ends+islands"));
  unmergedGrid = cliquelist("unmergedGrid", QStringLiteral("Unmerged cliques"));
  // A click in grid column 5 opens the details, and clicks in other columns do nothing. For
  // example, model row 0 and column 4 stand for grid row 1 and column 5, which leads to the first
  // entry of comp.contralist.
  connect(contrasGrid, &QTableView::clicked, this, [this](const QModelIndex& index) {
    // Model row and column are grid row and column less the fixed header row and column.
    if (index.column() + 1 == 5) contrasGridCellAnchorClick(index.row() + 1);
  });

  // "UAs": the UA table with its options, and the tables that relate UAs to the samples.
  uaTabs = named(new QTabWidget(TabControl1), "uaTabs");
  TabControl1->addTab(uaTabs, QStringLiteral("UAs"));
  auto* uapage = new QWidget(uaTabs);
  auto* uabox = new QHBoxLayout(uapage);
  uaGrid = named(new ResultGrid(uapage), "uaGrid");
  uaGrid->setDefaultColumnWidth(20);
  uabox->addWidget(uaGrid, 1);
  auto* uaside = new QVBoxLayout;
  observedCheck = named(new QCheckBox(QStringLiteral("Discontinuities"), uapage), "observedCheck");
  dictCheck = named(new QCheckBox(QStringLiteral("Dictionary names"), uapage), "dictCheck");
  dictCheck->setEnabled(false);   // the program holds no taxon dictionary
  sortCheck = named(new QCheckBox(QStringLiteral("Sort taxa"), uapage), "sortCheck");
  sortCheck->setChecked(true);
  transposeCheck = named(new QCheckBox(QStringLiteral("Transpose"), uapage), "transposeCheck");
  svgButton = named(new QPushButton(QStringLiteral("Save as SVG"), uapage), "svgButton");
  // The list type is spelled out because the braces mix check boxes with a push button, and no
  // common pointer type could be deduced from them.
  for (QWidget* w : std::initializer_list<QWidget*>{observedCheck, dictCheck, sortCheck, transposeCheck, svgButton}) uaside->addWidget(w);
  uaside->addStretch(1);
  uabox->addLayout(uaside);
  uaTabs->addTab(uapage, QStringLiteral("UA table"));
  auto resultgrid = [&](const char* name, int width, const QString& caption) {
    auto* grid = named(new ResultGrid(uaTabs), name);
    grid->setDefaultColumnWidth(width);
    uaTabs->addTab(grid, caption);
    return grid;
  };
  corrGrid = resultgrid("corrGrid", 100, QStringLiteral("Correlations"));
  reproGrid = resultgrid("reproGrid", 32, QStringLiteral("Reproducibility"));
  realarcsGrid = resultgrid("realarcsGrid", 120, QStringLiteral("Real arcs"));

  // "Control" > "Section similarities", filled from the whole selection.
  auto* simpage = new QWidget(controlTabs);
  auto* simbox = new QVBoxLayout(simpage);
  simbox->addWidget(new QLabel(QStringLiteral("Taxa common to two sections"), simpage));
  secsimGrid = named(new ResultGrid(simpage), "secsimGrid");
  secsimGrid->setDefaultColumnWidth(120);
  simbox->addWidget(secsimGrid, 1);
  // Inserted at index 1, so it comes right after "Run" although the two setting grids were added
  // earlier. The page shows the selection itself, so execute() fills it and no computation is
  // needed.
  controlTabs->insertTab(1, simpage, QStringLiteral("Section similarities"));

  // "Taxa": tables of the taxa.
  taxaTabs = named(new QTabWidget(TabControl1), "taxaTabs");
  // Index 1 puts "Taxa" between "Control" and "Cliques", giving the order Control, Taxa, Cliques,
  // Cliques graph, UAs.
  TabControl1->insertTab(1, taxaTabs, QStringLiteral("Taxa"));
  auto taxagrid = [&](const char* name, int width, const QString& caption) {
    auto* grid = named(new ResultGrid(taxaTabs), name);
    grid->setDefaultColumnWidth(width);
    taxaTabs->addTab(grid, caption);
    return grid;
  };
  cooccurGrid = taxagrid("cooccurGrid", 90, QStringLiteral("Co-occurrences"));
  virtualedgesGrid = taxagrid("virtualedgesGrid", 150, QStringLiteral("Virtual Edges"));
  taxfreqGrid = taxagrid("taxfreqGrid", 120, QStringLiteral("Frequency"));
  auto* distpage = new QWidget(taxaTabs);
  auto* distbox = new QVBoxLayout(distpage);
  auto* distrow = new QHBoxLayout;
  distrow->addWidget(new QLabel(QStringLiteral("Taxon:"), distpage));
  taxdistribSpin = named(new QSpinBox(distpage), "taxdistribSpin");
  // Taxa are numbered from 1 here. The upper limit is set in showresults(), when the number of
  // species is known.
  taxdistribSpin->setMinimum(1);
  taxLabel2 = named(new QLabel(distpage), "taxLabel2");
  // Left to itself, QLabel guesses whether a text is rich text, and a name with something like a
  // tag in it would be rendered instead of shown.
  taxLabel2->setTextFormat(Qt::PlainText); // a taxon's name, as typed
  taxLabel3 = named(new QLabel(distpage), "taxLabel3");
  distrow->addWidget(taxdistribSpin);
  distrow->addWidget(taxLabel2);
  distrow->addWidget(taxLabel3);
  distrow->addStretch(1);
  distbox->addLayout(distrow);
  distributionGrid = named(new ResultGrid(distpage), "distributionGrid");
  distributionGrid->setDefaultColumnWidth(32);
  distbox->addWidget(distributionGrid, 1);
  taxaTabs->addTab(distpage, QStringLiteral("Distribution"));
  diachronGrid = taxagrid("diachronGrid", 50, QStringLiteral("Diachronism"));

  // The four graphs, each with its options beside it.
  auto sidepanel = [&](std::initializer_list<QWidget*> widgets, QPushButton*& button, const char* buttonname) {
    auto* side = new QVBoxLayout;
    for (QWidget* w : widgets) side->addWidget(w);
    side->addStretch(1);
    button = named(new QPushButton(QStringLiteral("Graph settings")), buttonname);
    side->addWidget(button);
    return side;
  };
  auto check = [&](const char* caption, const char* name, bool on) {
    auto* box = named(new QCheckBox(QString::fromLatin1(caption)), name);
    box->setChecked(on);
    return box;
  };
  hardCheck = check("Hard superpositions", "hardCheck", true);
  noncontraCheck = check("Simple superpositions", "noncontraCheck", true);
  contraCheck = check("Contradictory superpos.", "contraCheck", true);
  cycleCheck = check("Cycles", "cycleCheck", false);
  maxcliqCombo = named(new QComboBox, "maxcliqCombo");
  auto* showcliques = new QLabel(QStringLiteral("Show cliques"));
  PaintBox1 = addgraphpage(cliquegraphTabs, QStringLiteral("Graph of cliques"), "PaintBox1", QSize(300, 300),
                           sidepanel({hardCheck, noncontraCheck, contraCheck, cycleCheck, showcliques, maxcliqCombo},
                                     graphsetButton1, "graphsetButton1"));
  // The graph page is the last tab at this point and moves to the front. A moved tab bar keeps its
  // current tab current, so index 0 has to be chosen explicitly for the graph to be the page first
  // seen.
  cliquegraphTabs->tabBar()->moveTab(cliquegraphTabs->count() - 1, 0);
  cliquegraphTabs->setCurrentIndex(0);

  reprosuperCheck = check("Superpositions", "reprosuperCheck", true);
  repromergeCheck = check("Suggested merges", "repromergeCheck", false);
  PaintBox2 = addgraphpage(uaTabs, QStringLiteral("Reprod. graph"), "PaintBox2", QSize(300, 300),
                           sidepanel({reprosuperCheck, repromergeCheck}, graphsetButton2, "graphsetButton2"));
  // With UA table, Correlations, Reproducibility and Real arcs at 0 to 3, the new page at 4 moves
  // to 3 and pushes Real arcs to 4. The "Cumulative" page then moves from 5 to 4, so both graphs
  // stand between Reproducibility and Real arcs.
  uaTabs->tabBar()->moveTab(uaTabs->count() - 1, 3);
  PaintBox4 = addgraphpage(uaTabs, QStringLiteral("Cumulative"), "PaintBox4", QSize(300, 300),
                           sidepanel({}, graphsetButton4, "graphsetButton4"));
  uaTabs->tabBar()->moveTab(uaTabs->count() - 1, 4);

  biostratlabelCheck = check("Taxon names", "biostratlabelCheck", false);
  biostratedgeCheck = check("Co-occurrences", "biostratedgeCheck", true);
  biostratarcCheck = check("Superpositions", "biostratarcCheck", false);
  biostratcycleCheck = check("Cn cycles", "biostratcycleCheck", false);
  biostrats3Check = check("S3 cycles", "biostrats3Check", false);
  biostratCombo = named(new QComboBox, "biostratCombo");
  auto* showtaxa = new QLabel(QStringLiteral("Show taxa"));
  PaintBox3 = addgraphpage(taxaTabs, QStringLiteral("Biostrat graph"), "PaintBox3", QSize(300, 300),
                           sidepanel({biostratlabelCheck, biostratedgeCheck, biostratarcCheck, biostratcycleCheck, biostrats3Check,
                                      showtaxa, biostratCombo},
                                     graphsetButton3, "graphsetButton3"));
  taxaTabs->tabBar()->moveTab(taxaTabs->count() - 1, 0);
  taxaTabs->setCurrentIndex(0);

  // Presence cells drawn from the results, the taxon names of the UA and clique tables upright.
  uaGrid->setRotatedHeader(80);
  // Handles the presence cells and returns false for the header row, the three leading columns and
  // anything outside the table. Data column c belongs to taxon c - 2, so column 3 is taxon 1 and
  // column T + 2 the last one.
  uaGrid->setCellPainter([this](QPainter* p, const QRect& rect, int r, int c) {
    const int U = comp.uaM, T = comp.uaN;
    // uaarray is indexed from 1, so it needs U + 1 rows before row U may be read. The check
    // matters because the grid can be painted at any moment, also when there are no results.
    if (!comp.computed || r < 1 || r > U || c < 3 || c > T + 2 || comp.uaarray.size() < static_cast<std::size_t>(U) + 1) return false;
    // The rows run downwards from the highest number: with U = 10, grid row 1 shows association 10
    // and grid row 10 shows association 1.
    const int v = comp.uaarray[static_cast<std::size_t>(U - r + 1)][static_cast<std::size_t>(c - 2)];
    const bool discontinuities = observedCheck->isChecked();
    // A 3 marks a discontinuity. With "Discontinuities" on it is drawn as a crossed cell; with it
    // off it passes as 2 and is filled black like an ordinary presence.
    paintpresence(p, rect, v == 3 && !discontinuities ? 2 : v, v == 3 && discontinuities);
    return true;
  });
  // Uses the same downward order as the UA table, with the size of BGI as the number of rows: for
  // U = 8, grid row 1 reads BGL[8] and grid row 8 reads BGL[1]. Grid column c stands directly for
  // section c, as there is just one leading column.
  reproGrid->setCellPainter([this](QPainter* p, const QRect& rect, int r, int c) {
    const int U = static_cast<int>(comp.BGI.size());
    if (!comp.computed || r < 1 || r > U || c < 1 || c > comp.numsections) return false;
    paintpresence(p, rect, comp.BGL[static_cast<std::size_t>(U - r + 1)][static_cast<std::size_t>(c)], false);
    return true;
  });
  // Takes the value from the text in the grid rather than from comp, so the picture follows
  // whichever taxon filldistributiongrid() wrote last. A cell that is empty or not a number
  // converts to 0 and is painted white.
  distributionGrid->setCellPainter([this](QPainter* p, const QRect& rect, int r, int c) {
    if (!comp.computed || r < 1 || c < 1) return false;
    paintpresence(p, rect, distributionGrid->grid().cell(r, c).toInt(), false);
    return true;
  });
  maxcliqGrid->setRotatedHeader(80);
  // A cell with the text "1" becomes black and any other white; the grey shade is not used here.
  // The header row and the two leading columns are left alone, matching the fixed rows and columns
  // set for this grid.
  maxcliqGrid->setCellPainter([this](QPainter* p, const QRect& rect, int r, int c) {
    if (comp.BGE.empty() || r < 1 || c < 2) return false;
    paintpresence(p, rect, maxcliqGrid->grid().cell(r, c) == QLatin1String("1") ? 2 : 0, false);
    return true;
  });
  setpages(TabControl1);

  auto* panel = new QHBoxLayout;
  addstandardbuttons(panel, CloseBtn | CopyBtn | PrintBtn);
  panel->addStretch(1);
  outer->addLayout(panel);
  addstartbutton(goButton);
  addstartbutton(closeButton);

  connect(goButton, &QPushButton::clicked, this, &TunitaryForm::goButtonClick);
  for (QCheckBox* box : {observedCheck, dictCheck, sortCheck, transposeCheck})
    connect(box, &QCheckBox::toggled, this, [this] {
      // Options act only on a complete set of results, not while a computation runs.
      if (!computing()) drawUAtable();
      // The painter reads the "Discontinuities" box while it draws, so the visible cells must be
      // repainted after a toggle even where the texts in the grid have not changed.
      uaGrid->viewport()->update();
    });
  connect(svgButton, &QPushButton::clicked, this, &TunitaryForm::svgButtonClick);
  // Wraps a drawing method into a slot that does nothing while a run is going on or before there
  // are results. The pointer is captured by value because the parameter is gone once this lambda
  // returns. The slot takes no arguments, so it fits toggled, currentIndexChanged and valueChanged
  // alike; Qt drops the values they send.
  auto whenidle = [this](void (TunitaryForm::*draw)()) {
    return [this, draw] {
      if (!computing() && comp.computed) (this->*draw)();
    };
  };
  for (QCheckBox* box : {hardCheck, noncontraCheck, contraCheck, cycleCheck})
    connect(box, &QCheckBox::toggled, this, whenidle(&TunitaryForm::graphcliqplot));
  connect(maxcliqCombo, &QComboBox::currentIndexChanged, this, whenidle(&TunitaryForm::graphcliqplot));
  for (QCheckBox* box : {reprosuperCheck, repromergeCheck})
    connect(box, &QCheckBox::toggled, this, whenidle(&TunitaryForm::graphreproplot));
  for (QCheckBox* box : {biostratlabelCheck, biostratedgeCheck, biostratarcCheck, biostratcycleCheck, biostrats3Check})
    connect(box, &QCheckBox::toggled, this, whenidle(&TunitaryForm::graphbioplot));
  connect(biostratCombo, &QComboBox::currentIndexChanged, this, whenidle(&TunitaryForm::graphbioplot));
  connect(taxdistribSpin, &QSpinBox::valueChanged, this, whenidle(&TunitaryForm::filldistributiongrid));
  const std::pair<QPushButton*, GraphView*> settings[] = {
      {graphsetButton1, PaintBox1}, {graphsetButton2, PaintBox2}, {graphsetButton3, PaintBox3}, {graphsetButton4, PaintBox4}};
  for (auto [button, view] : settings)
    connect(button, &QPushButton::clicked, this, [this, view] {
      if (comp.computed) graphsettings(view);
    });
  connect(hardsuperpos_loadButton, &QPushButton::clicked, this, [this] { loadgrid(hardsuperposGrid, 2); });
  connect(hardsuperpos_saveButton, &QPushButton::clicked, this, [this] { savegrid(hardsuperposGrid, 2); });
  connect(loadmarkerButton, &QPushButton::clicked, this, [this] { loadgrid(markerGrid, 3); });
  connect(savemarkerButton, &QPushButton::clicked, this, [this] { savegrid(markerGrid, 3); });
  resize(641, 480);
}

// Returns the page the user is looking at: where a main tab holds tabs of its own, the current
// inner page, otherwise the main page itself. It goes down one level of tabs, which is as deep as
// the constructor nests them.
QWidget* TunitaryForm::currentview() const
{
  QWidget* page = TabControl1->currentWidget();
  if (auto* inner = qobject_cast<QTabWidget*>(page)) return inner->currentWidget();
  return page;
}

void TunitaryForm::drawUAtable()
{
  if (!comp.computed) return;
  unitary::drawUAtable(uaGrid->grid(), comp, sortCheck->isChecked(), observedCheck->isChecked(), uaheaders);
  // Columns 0 to 2 come before the taxa, whose columns start at 3 and keep the default width of
  // 20.
  uaGrid->setColumnWidth(0, 32);
  uaGrid->setColumnWidth(1, 32);
  uaGrid->setColumnWidth(2, 40);
}

// Shows the taxon chosen in the spin box. It does not test for results itself: the slot made by
// whenidle does that, and showresults() calls it after setupdistribution() has prepared the grid.
void TunitaryForm::filldistributiongrid()
{
  const int t = taxdistribSpin->value();
  // The spin box counts from 1 and the name list from 0, so taxon 1 is name 0. value() gives an
  // empty name instead of failing when the index is out of range.
  taxLabel2->setText(onelinetext(comp.taxonnames.value(t - 1)));
  taxLabel3->clear();
  unitary::filldistributiongrid(distributionGrid->grid(), comp, t);
}

// Collects the options from the boxes and redraws the whole graph. Like the other plot methods it
// relies on its callers to make sure that comp holds results.
void TunitaryForm::graphcliqplot()
{
  unitary::CliqueGraphOptions o;
  o.hard = hardCheck->isChecked();
  o.simple = noncontraCheck->isChecked();
  o.contradictory = contraCheck->isChecked();
  o.cycles = cycleCheck->isChecked();
  // Entry 0 is "All" and entry k is clique k, so the index serves as the number. An empty box
  // reports -1, which is raised to 0 and so means "All" too.
  o.show = std::max(maxcliqCombo->currentIndex(), 0);
  unitary::graphcliqplot(PaintBox1->graph(), comp, o);
  PaintBox1->redraw();
}

void TunitaryForm::graphreproplot()
{
  unitary::graphreproplot(PaintBox2->graph(), comp, reprosuperCheck->isChecked(), repromergeCheck->isChecked());
  PaintBox2->redraw();
}

void TunitaryForm::graphbioplot()
{
  unitary::BioGraphOptions o;
  o.names = biostratlabelCheck->isChecked();
  o.cooccurrences = biostratedgeCheck->isChecked();
  o.superpositions = biostratarcCheck->isChecked();
  o.cycles = biostratcycleCheck->isChecked();
  o.s3 = biostrats3Check->isChecked();
  // The same numbering as for the cliques: 0 shows all taxa, k shows taxon k, and the -1 of an
  // empty box counts as 0.
  o.show = std::max(biostratCombo->currentIndex(), 0);
  unitary::graphbioplot(PaintBox3->graph(), comp, o);
  PaintBox3->redraw();
}

void TunitaryForm::cumulplot()
{
  unitary::cumulplot(PaintBox4->graph(), comp);
  PaintBox4->redraw();
}

// `r` is a grid row, so 0 is the header and row 1 belongs to contralist[0]. Rows outside the list
// are ignored, as are clicks made when there are no results.
void TunitaryForm::contrasGridCellAnchorClick(int r)
{
  if (!comp.computed || r < 1 || r > static_cast<int>(comp.contralist.size())) return;
  findorcreateform<TuacontdetailForm>(this)->execute(comp.contralist[static_cast<std::size_t>(r - 1)], comp.taxonnames);
}

void TunitaryForm::svgButtonClick()
{
  if (!comp.computed) {
    dialogs().error(QStringLiteral("No unitary associations computed"));
    return;
  }
  // The save dialog asks before it lets an existing file be replaced.
  QString path = dialogs().saveFileName(QStringLiteral("Save as SVG"), QStringLiteral("SVG (*.svg)"), QString());
  if (path.isEmpty()) return;
  if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".svg");
  QString error;
  // The chart is made from comp and not from the grid's cells. It is given the same uaheaders and
  // the same "Discontinuities" setting as the table on screen.
  const QString svg = unitary::uachartsvg(comp.uaarray, comp.uaM, comp.uaN, uaheaders, observedCheck->isChecked());
  if (!unitary::saveuachart(path, svg, error)) dialogs().error(error);
}

void TunitaryForm::loadgrid(ResultGrid* grid, int cols)
{
  const QString path = dialogs().openFileName(QStringLiteral("Load from file"), QStringLiteral("All files (*.*);;Text files (*.txt)"));
  if (path.isEmpty()) return;
  std::vector<QStringList> rows;
  // The file is read completely before the grid is touched, so a cancelled dialog or a failed read
  // leaves the present rows as they were.
  if (!unitary::readgridfile(path, cols, rows)) return;
  // The file replaces every row below the header.
  CellGrid& g = grid->grid();
  CellGridUpdate batch(g);
  // The header texts are put aside because clear() below empties row 0 as well, and execute()
  // would not write them again before the next selection.
  QStringList header;
  for (int c = 0; c < cols; ++c) header << g.cell(0, c);
  // The grid shrinks to one row and is cleared before it grows, so no cell of the former contents
  // can reappear in the new rows. Three rows in the file give a grid of four: the header and file
  // rows 0 to 2 in grid rows 1 to 3. A row with too few fields is filled up with empty cells.
  g.setSize(1, cols);
  g.clear();
  g.setSize(static_cast<int>(rows.size()) + 1, cols);
  for (int c = 0; c < cols; ++c) g.setCell(0, c, header[c]);
  for (int r = 0; r < static_cast<int>(rows.size()); ++r)
    for (int c = 0; c < cols; ++c) g.setCell(r + 1, c, rows[static_cast<std::size_t>(r)].value(c));
}

void TunitaryForm::savegrid(ResultGrid* grid, int cols)
{
  // The save dialog asks before it lets an existing file be replaced.
  const QString path = dialogs().saveFileName(QStringLiteral("Save to file"), QStringLiteral("Text (*.txt)"), QString());
  if (path.isEmpty()) return;
  QString error;
  // The header row is not written, since gridrows() starts at row 1; this matches loadgrid(),
  // which puts the first row of a file below the header.
  if (!unitary::writegridfile(path, cols, gridrows(grid, cols), error)) dialogs().error(error);
}

// Maps each counter of the computation to its label. showresults() uses the pointer without a
// test, so a counter added to its list needs a case here first; the nullptr at the end is reached
// by values without one.
QLabel* TunitaryForm::counterlabel(unitary::Counter which) const
{
  switch (which) {
  case unitary::Counter::reshor: return reshorLabel;
  case unitary::Counter::maxcliq: return maxcliqLabel;
  case unitary::Counter::ua: return uaLabel;
  case unitary::Counter::contra: return contraLabel;
  case unitary::Counter::cycles: return cyclesLabel;
  case unitary::Counter::virtua: return virtuaLabel;
  }
  return nullptr;
}

void TunitaryForm::clearlabels()
{
  for (QLabel* l : {reshorLabel, maxcliqLabel, uaLabel, contraLabel, cyclesLabel, virtuaLabel}) l->clear();
}

// Takes in the samples selected in the main window and shows the form ready for a run. The new
// selection is checked before anything is replaced, so a refused one leaves the earlier selection
// and its results in place.
void TunitaryForm::execute()
{
  // The running computation owns the selection; a menu call meanwhile is refused.
  if (computing()) return;
  TmyarrayP fresh = nullptr;
  if (!mainForm || !mainForm->getarray(fresh, false)) return;
  if (!unitary::checkselection(*fresh)) {
    // Until holdarray() is called the array belongs to this function, so a refused one must be
    // freed here.
    freearray(fresh);
    return;
  }
  holdarray(fresh);
  // Clearing comp also quiets the option boxes and painters that test comp.computed, so they do
  // not draw from old results while the grids are emptied. The two setting grids are left out of
  // the list below on purpose, and secsimGrid is refilled straight away.
  comp.clear();
  for (ResultGrid* g : {uaGrid, corrGrid, reproGrid, realarcsGrid, contrasGrid, maxcliqGrid, statsGrid, longestGrid,
                        cherryGrid, unmergedGrid, cooccurGrid, virtualedgesGrid, taxfreqGrid, diachronGrid, distributionGrid})
    g->grid().setSize(0, 0);
  // The graphs of earlier results go too.
  for (GraphView* v : {PaintBox1, PaintBox2, PaintBox3, PaintBox4}) {
    grclear(v->graph());
    v->redraw();
  }
  statusLabel->clear();
  clearlabels();
  sectionListBox->clear();
  for (const QString& name : arr->group1names) sectionListBox->addItem(name);
  // All sections take part unless the user deselects some before computing.
  sectionListBox->selectAll();
  unitary::fillsecsimgrid(secsimGrid->grid(), *arr);
  hardsuperposGrid->grid().setCell(0, 0, QStringLiteral("Taxon above"));
  hardsuperposGrid->grid().setCell(0, 1, QStringLiteral("Taxon below"));
  markerGrid->grid().setCell(0, 0, QStringLiteral("Sample below"));
  markerGrid->grid().setCell(0, 1, QStringLiteral("Sample above"));
  markerGrid->grid().setCell(0, 2, QStringLiteral("Marker name"));
  show();
}

// Starts a run with the present settings; it does nothing while another run is going on or before
// a selection exists. Everything needed from the widgets is read here, before the task starts, so
// the task itself works on `o` and `data` alone.
void TunitaryForm::compute()
{
  if (computing() || !arr) return;
  unitary::Options o;
  // One flag per section, in the order of the list, which is that of arr->group1names. Deselected
  // sections get a false rather than being left out, so the positions still match the selection.
  for (int k = 0; k < sectionListBox->count(); ++k) o.selected.push_back(sectionListBox->item(k)->isSelected());
  o.endemic = endemicCheck->isChecked();
  o.skipmax = skipmaxCheck->isChecked();
  o.merge = mergeEdit->text();
  o.markerrows = gridrows(markerGrid, 3);
  o.hardrows = gridrows(hardsuperposGrid, 2);
  // The threshold is refused before the run rather than after its cliques.
  int threshold = 0;
  if (!strtoint(o.merge.trimmed(), threshold)) return;
  // The run reads its own copy of the selection; the window takes its results when they are shown.
  auto data = std::make_shared<const Tmyarray>(*arr);
  // The form may be closed and destroyed before the run ends. A QPointer turns null in that case,
  // and the publisher tests it before touching the form.
  QPointer<TunitaryForm> self(this);
  runtask([self, data, o](TaskContext& context) -> TaskRunner::Publisher {
    auto fresh = std::make_shared<unitary::Computation>();
    // When compute() returns false, an empty publisher is returned, so comp and the pages are left
    // as they are. keepgoing() is handed in for the computation to consult while it works.
    if (!fresh->compute(*data, o, context.keepgoing())) return {};
    return [self, fresh] {
      if (!self) return;
      // The results are moved out of the shared object, which leaves nothing useful in it, so the
      // publisher is good for one call. comp has to be in place before showresults(), which reads
      // it throughout.
      self->comp = std::move(*fresh);
      self->showresults();
    };
  });
}

// Fills the pages from comp, which must hold a finished computation. It also reads arr, which is
// still the selection that was computed because execute() refuses a new one during a run.
void TunitaryForm::showresults()
{
  statusLabel->clear();
  for (unitary::Counter c : {unitary::Counter::reshor, unitary::Counter::maxcliq, unitary::Counter::ua, unitary::Counter::contra,
                             unitary::Counter::cycles, unitary::Counter::virtua})
    counterlabel(c)->setText(QString::number(comp.count(c)));
  drawUAtable();
  unitary::fillcorrtable(corrGrid->grid(), comp, *arr);
  unitary::uareprofillgrid(reproGrid->grid(), comp);
  unitary::fillrealarcsgrid(realarcsGrid->grid(), comp);
  unitary::maxcliqfillgrid(maxcliqGrid->grid(), comp, comp.numspecies);
  unitary::longestfillgrid(longestGrid->grid(), comp);
  unitary::fillcherrygrid(cherryGrid->grid(), comp);
  unitary::fillunmergedgrid(unmergedGrid->grid(), comp);
  unitary::fillstatsgrid(statsGrid->grid(), comp);
  statsGrid->setColumnWidth(0, 90);
  for (ResultGrid* g : {longestGrid, cherryGrid, unmergedGrid}) {
    g->setColumnWidth(0, 40);
    g->setColumnWidth(1, 185);
  }
  unitary::fillcontrasgrid(contrasGrid->grid(), comp);
  unitary::cooccurfillgrid(cooccurGrid->grid(), comp, *arr);
  // The choosers start again at "All"; their signals wait until the graphs are drawn below.
  for (auto [combo, count] : {std::pair{maxcliqCombo, static_cast<int>(comp.BGE.size())}, std::pair{biostratCombo, comp.numspecies}}) {
    QSignalBlocker quiet(combo);
    combo->clear();
    combo->addItem(QStringLiteral("All"));
    for (int k = 1; k <= count; ++k) combo->addItem(QString::number(k));
    combo->setCurrentIndex(0);
  }
  graphcliqplot();
  graphreproplot();
  graphbioplot();
  cumulplot();
  unitary::fillvirtualedges(virtualedgesGrid->grid(), comp);
  unitary::filltaxfreqgrid(taxfreqGrid->grid(), comp);
  taxfreqGrid->setColumnWidth(1, 80);
  unitary::filldiachrongrid(diachronGrid->grid(), comp);
  unitary::setupdistribution(distributionGrid->grid(), comp);
  distributionGrid->setColumnWidth(0, 60);
  {
    QSignalBlocker quiet(taxdistribSpin);
    // The maximum is kept at 1 or more, so that it does not fall below the minimum of 1 when there
    // are no species.
    taxdistribSpin->setMaximum(std::max(comp.numspecies, 1));
    taxdistribSpin->setValue(1);
  }
  // Called directly because the spin box was silenced while it was set back to 1; without this
  // call the new results would have no distribution drawn.
  filldistributiongrid();
  diachronGrid->setColumnWidth(1, 96);
  contrasGrid->setColumnWidth(0, 96);
  contrasGrid->setColumnWidth(1, 96);
}
