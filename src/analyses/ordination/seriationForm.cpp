#include "analyses/ordination/seriationForm.h"

#include <QBoxLayout>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QPointer>
#include <QRadioButton>
#include <algorithm>
#include <memory>
#include <utility>

#include "numerics/numbers.h"
#include "widgets/ResultGrid.h"
#include "widgets/sheethost.h"
#include "workbench/cellgrid.h"
#include "workbench/datasheet.h"
#include "workbench/dialogs.h"
#include "workbench/heap.h"

namespace {
QString g6(double v) { return QString::fromStdString(formatresult(v, 6)); }
} // namespace

TseriationForm::TseriationForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Seriation"));
  auto* outer = new QVBoxLayout(Layout1);
  auto* top = new QHBoxLayout;
  outer->addLayout(top, 1);
  seriGrid = named(new ResultGrid(Layout1), "seriGrid");
  seriGrid->setDefaultColumnWidth(20);
  seriGrid->verticalHeader()->setDefaultSectionSize(20);
  seriGrid->verticalHeader()->setFixedWidth(64);
  seriGrid->setRotatedHeader(64);
  top->addWidget(seriGrid, 1);
  setmainview(seriGrid);

  auto* panel = new QVBoxLayout;
  top->addLayout(panel);
  auto* constraints = new QGroupBox(QStringLiteral("Constraints"), Layout1);
  auto* cbox = new QVBoxLayout(constraints);
  constrainedRadio = named(new QRadioButton(QStringLiteral("Constrained"), constraints), "constrainedRadio");
  unconstrainedRadio = named(new QRadioButton(QStringLiteral("Unconstrained"), constraints), "unconstrainedRadio");
  constrainedRadio->setChecked(true);
  cbox->addWidget(constrainedRadio);
  cbox->addWidget(unconstrainedRadio);
  panel->addWidget(constraints);
  auto* values = new QGridLayout;
  panel->addLayout(values);
  auto value = [&](int row, const char* caption, const char* name) {
    auto* c = new QLabel(QString::fromLatin1(caption), Layout1);
    values->addWidget(c, row, 0);
    if (!name) return std::pair<QLabel*, QLabel*>{c, nullptr};
    auto* v = named(new QLabel(Layout1), name);
    values->addWidget(v, row, 1);
    return std::pair<QLabel*, QLabel*>{c, v};
  };
  critLabel = value(0, "Criterion:", "critLabel").second;
  montecarlo.push_back(value(1, "Monte Carlo:", nullptr).first);
  auto mc = [&](int row, const char* caption, const char* name) {
    auto [c, v] = value(row, caption, name);
    montecarlo.push_back(c);
    montecarlo.push_back(v);
    return v;
  };
  meanLabel = mc(2, "Mean:", "meanLabel");
  stdLabel = mc(3, "StdDev:", "stdLabel");
  zLabel = mc(4, "Z:", "zLabel");
  pLabel = mc(5, "p(random):", "pLabel");
  saveButton = named(new QPushButton(QStringLiteral("Save as SVG"), Layout1), "saveButton");
  panel->addWidget(saveButton);
  panel->addStretch(1);

  QHBoxLayout* bottom = addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn | HelpBtn, QStringLiteral("qarnhelp/seriation.htm"));
  addbusyindicator(bottom, QStringLiteral("ProgressBar1"));
  addstartbutton(closeButton);

  // A presence of at least 1 is a black square inside the cell's grid lines; fractions stay white.
  seriGrid->setCellPainter([this](QPainter* p, const QRect& rect, int r, int c) {
    if (!havecomputed || r < 1 || c < 1 || r > res->ordered.M || c > res->ordered.N) return false;
    const bool presence = res->serdata[r][c] >= 1;
    p->fillRect(rect.adjusted(1, 1, -1, -1), presence ? QColor(0xFF000000u) : QColor(0xFFFFFFFFu));
    return true;
  });

  for (QRadioButton* radio : {constrainedRadio, unconstrainedRadio})
    connect(radio, &QRadioButton::toggled, this, [this](bool on) {
      if (on) compute();
    });
  connect(saveButton, &QPushButton::clicked, this, &TseriationForm::saveButtonClick);
  resize(640, 480);
}

void TseriationForm::execute()
{
  if (computing() || !mainForm) return;
  // A selection of millions of cells takes long to read: the task reads it from a copy of the
  // sheet, which shares the cells, and refuses it there. A window this run opens goes again when
  // the selection is refused.
  const bool opening = !isVisible();
  show();
  if (!start(nullptr, nullptr, mainForm->sheetcopy(), mainForm->selection())) {
    if (opening) hide();
    return;
  }
  if (opening)
    hidewhenrefused([this] { return havecomputed; });
}

void TseriationForm::compute()
{
  if (arr && numbers) start(arr, numbers, nullptr, {});
}

bool TseriationForm::start(const Tmyarray* held, std::shared_ptr<const std::vector<double>> heldnumbers,
                           std::shared_ptr<const DataSheet> sheet, const SheetSelection& selection)
{
  if (computing()) return false;
  // The passes over thousands of rows and the randomised matrices take long: the task computes
  // on its own matrix, and the matrix shown stays until the new one is complete. It reads the
  // names of the record held (neither changed nor freed while a task runs: a new selection waits
  // for it, a window being freed too) and the numbers kept beside it, or the record it reads
  // itself, whose numbers it compacts and frees: the window then holds the record's names and the
  // compact numbers for the next run once its results are shown.
  const bool unconstrained = unconstrainedRadio->isChecked();
  const auto read = std::make_shared<SelectedArray>();
  auto kept = std::make_shared<std::shared_ptr<const std::vector<double>>>(std::move(heldnumbers));
  QPointer<TseriationForm> self(this);
  // The table of tens of thousands of rows is laid out in the task too, and shown at once.
  auto grid = std::make_shared<CellGrid>();
  return runtask([=](TaskContext& context) -> TaskRunner::Publisher {
    seriation::Matrix m;
    const Tmyarray* sel = held;
    if (sel) {
      m.M = sel->numrows;
      m.N = sel->numcolumns;
      m.data = RowMatrix::uninitialised(m.M, m.N);
      std::copy_n((*kept)->begin(), static_cast<std::ptrdiff_t>(m.M) * m.N, m.data.data());
    } else {
      if (!read->read(*sheet, selection)) return {};
      Tmyarray& fresh = *read->arr;
      if (fresh.numrows < 2 || fresh.numcolumns < 2) return context.refuse(QStringLiteral("At least 2 rows and 2 columns required"));
      for (int i = 1; i <= fresh.numrows; ++i)
        for (int j = 1; j <= fresh.numcolumns; ++j)
          if (ismissing(fresh.arr[i][j])) fresh.arr[i][j] = 0;
      if (!seriation::wholeparts(fresh.arr, fresh.numrows, fresh.numcolumns))
        return context.refuse(QStringLiteral("Values must lie between -2147483647 and 2147483647"));
      sel = read->arr;
      m.M = fresh.numrows;
      m.N = fresh.numcolumns;
      auto x = std::make_shared<std::vector<double>>();
      x->reserve(static_cast<std::size_t>(m.M) * static_cast<std::size_t>(m.N));
      for (int i = 1; i <= m.M; ++i)
        x->insert(x->end(), fresh.arr[static_cast<std::size_t>(i)].begin() + 1, fresh.arr[static_cast<std::size_t>(i)].begin() + 1 + m.N);
      // The record's rows (a block each) go back to the system before the computation's block is
      // made: the allocator would keep them for small blocks.
      fresh.arr = TarrayDD();
      returnfreememory();
      m.data = RowMatrix::uninitialised(m.M, m.N);
      std::copy_n(x->begin(), static_cast<std::ptrdiff_t>(m.M) * m.N, m.data.data());
      *kept = std::move(x);
    }
    m.rownames = sel->rownames;
    m.colnames = sel->colnames;
    auto r = std::make_shared<const seriation::Result>(seriation::compute(std::move(m), unconstrained, context.keepgoing()));
    if (r->stopped || context.cancelled()) return {};
    const int M = r->ordered.M, N = r->ordered.N;
    {
      CellGridUpdate update(*grid);
      if (!grid->setSize(M + 1, N + 1, [&context](double) { return !context.cancelled(); })) return {};
      for (int j = 1; j <= N; ++j) grid->setCell(0, j, r->ordered.colnames.value(j - 1));
      // The names and whole numbers are read from the results when a cell is shown: a text a
      // cell would be most of the memory of thousands of rows.
      grid->setTexts(1, 0, M, N + 1, [r](int i, int j, char) {
        if (j == 0) return r->ordered.rownames.value(i);
        return QString::number(r->serdata[i + 1][j]);
      });
    }
    if (context.cancelled()) return {};
    return [self, read, kept, r, grid] {
      if (!self) return;
      if (read->arr) {
        self->holdarray(std::exchange(read->arr, nullptr));
        self->numbers = *kept;
      }
      self->res = r;
      self->havecomputed = true;
      const seriation::Result& res = *r;
      self->seriGrid->take(*grid);
      self->critLabel->setText(g6(res.dcrit));
      if (res.montecarlo) {
        self->meanLabel->setText(g6(res.mean));
        self->stdLabel->setText(g6(res.sd));
        self->zLabel->setText(g6(res.z));
        self->pLabel->setText(g6(res.p));
      }
      for (QLabel* l : self->montecarlo) l->setVisible(res.montecarlo);
      self->seriGrid->viewport()->update();
    };
  });
}

void TseriationForm::saveButtonClick()
{
  if (!havecomputed) return;
  // The save dialog asks before it lets an existing file be replaced.
  QString path = dialogs().saveFileName(QStringLiteral("Save as SVG"), QStringLiteral("SVG (*.svg)"), QString());
  if (path.isEmpty()) return;
  if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".svg");
  QString error;
  if (!seriation::savesvg(path, *res, error)) dialogs().error(error);
}
