// The shared pieces of the analysis windows that run without widgets: the report layout, the
// result-grid model and the background task runner.
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextDocument>
#include <QThread>
#include <atomic>
#include <limits>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include "ScriptedDialogs.h"
#include "numerics/hooks.h"
#include "numerics/numbers.h"
#include "numerics/resampling.h"
#include "workbench/cellgrid.h"
#include "workbench/gridtext.h"
#include "workbench/reportdocument.h"
#include "workbench/taskrunner.h"

namespace {

QTextBlock blockAt(QTextDocument& doc, int n)
{
  QTextBlock b = doc.begin();
  while (n-- > 0) b = b.next();
  return b;
}

TEST(ReportDocument, FormatsIndentsRulesAndAlignment)
{
  QTextDocument doc;
  buildreportdocument(doc, QStringLiteral("<b>N:</b><ind x=\"100\">12<ind x=200>3<br><i>p</i> &lt; 0.05<hr>"
                                          "<p align=\"center\"><font color=\"claBrown\">mid</font></p>last"));
  const QTextBlock first = blockAt(doc, 0);
  EXPECT_EQ(first.text(), QStringLiteral("N:\t12\t3"));
  // Short texts leave each indent at its own column, scaled to the font.
  const double scale = reportcolumnscale(doc.defaultFont());
  EXPECT_GT(scale, 0.5);
  const auto tabs = first.blockFormat().tabPositions();
  ASSERT_EQ(tabs.size(), 2);
  EXPECT_DOUBLE_EQ(tabs[0].position, 100 * scale);
  EXPECT_DOUBLE_EQ(tabs[1].position, 200 * scale);
  QTextCursor c(first);
  c.setPosition(first.position() + 1);
  EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold);
  c.setPosition(first.position() + 4);
  EXPECT_NE(c.charFormat().fontWeight(), QFont::Bold);

  const QTextBlock second = blockAt(doc, 1);
  EXPECT_EQ(second.text(), QStringLiteral("p < 0.05"));
  EXPECT_TRUE(second.blockFormat().tabPositions().isEmpty()) << "tab stops belong to their own line";
  EXPECT_TRUE(blockAt(doc, 2).blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth)) << "the rule is a line of its own";

  bool centred = false, brown = false;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
    if (b.text() == QStringLiteral("mid")) {
      centred = b.blockFormat().alignment() & Qt::AlignHCenter;
      QTextCursor cc(b);
      cc.setPosition(b.position() + 1);
      brown = cc.charFormat().foreground().color() == QColor(QStringLiteral("brown"));
    }
  EXPECT_TRUE(centred);
  EXPECT_TRUE(brown);
  EXPECT_TRUE(doc.toPlainText().endsWith(QStringLiteral("last")));
}

TEST(ReportDocument, ALongTextPushesOnlyItsOwnIndent)
{
  QTextDocument doc;
  const QString label = QStringLiteral("A label far longer than its column");
  buildreportdocument(doc, "<b>" + label + "</b><ind x=20>1<ind x=2000>2<br><ind x=0><ind x=0>3");
  QFont bold = doc.defaultFont();
  bold.setBold(true);
  const QFontMetricsF fm(doc.defaultFont());
  const auto tabs = doc.begin().blockFormat().tabPositions();
  ASSERT_EQ(tabs.size(), 2);
  EXPECT_NEAR(tabs[0].position, QFontMetricsF(bold).horizontalAdvance(label) + fm.horizontalAdvance(' '), 1.0);
  EXPECT_DOUBLE_EQ(tabs[1].position, 2000 * reportcolumnscale(doc.defaultFont()));
  // Indents with nothing between them still rise, so that each TAB has a stop of its own.
  const auto empty = doc.begin().next().blockFormat().tabPositions();
  ASSERT_EQ(empty.size(), 2);
  EXPECT_GT(empty[0].position, 0);
  EXPECT_GT(empty[1].position, empty[0].position);
}

TEST(CellGridModel, KeepsCellsAcrossResizeAndCopiesAsText)
{
  CellGrid grid;
  grid.setSize(2, 2);
  grid.setCell(0, 1, QStringLiteral("Mean"));
  grid.setCell(1, 0, QStringLiteral("A"));
  grid.setCell(1, 1, QStringLiteral("3.5"));
  grid.setBackground(1, 1, QColor(0xFA, 0xEB, 0xD7));
  grid.setSize(3, 3);
  EXPECT_EQ(grid.cell(1, 1), QStringLiteral("3.5"));
  EXPECT_EQ(grid.background(1, 1), QColor(0xFA, 0xEB, 0xD7));
  EXPECT_FALSE(grid.background(2, 2).isValid());
  grid.setCell(5, 5, QStringLiteral("outside")); // ignored, no crash
  EXPECT_EQ(gridtotext(grid), QStringLiteral("\tMean\t\r\nA\t3.5\t\r\n\t\t\r\n"));
  grid.setSize(1, 2);
  EXPECT_EQ(gridtotext(grid), QStringLiteral("\tMean\r\n"));
}

TEST(CellGridModel, AResizeInATaskStopsWithTheGridAsItWas)
{
  CellGrid grid;
  // Texts in most cells: a larger grid lays its cells out, as texts are a good share of them.
  grid.setSize(200, 200);
  for (int r = 0; r < 200; ++r)
    for (int c = 0; c < 200; ++c) grid.setCell(r, c, QStringLiteral("t"));
  grid.setCell(1, 0, QStringLiteral("A"));
  grid.setNumbers(1, 1, 1, 1, {3.5}, 5);
  const QString before = gridtotext(grid);
  // A million cells are laid out in slices, asked about before each.
  int asked = 0;
  EXPECT_FALSE(grid.setSize(1000, 1000, [&](double) { return ++asked < 3; }));
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(grid.rows(), 200);
  EXPECT_EQ(gridtotext(grid), before);
  asked = 0;
  double last = -1;
  EXPECT_TRUE(grid.setSize(1000, 1000, [&](double f) {
    ++asked;
    EXPECT_GT(f, last);
    last = f;
    return true;
  }));
  EXPECT_GT(asked, 3);
  EXPECT_LT(last, 1);
  EXPECT_EQ(grid.rows(), 1000);
  EXPECT_EQ(grid.cell(1, 0), QStringLiteral("A"));
  EXPECT_EQ(grid.cell(1, 1), QStringLiteral("3.5"));
  EXPECT_TRUE(grid.cell(999, 999).isEmpty());
}

TEST(CellGridModel, ANumberBlockReadsLikeItsTextsUntilReplacedOrCleared)
{
  CellGrid grid;
  grid.setSize(3, 4);
  grid.setCell(0, 1, QStringLiteral("PC 1"));
  // Two rows of three numbers at (1, 1); the block's third column falls outside the grid.
  grid.setNumbers(1, 1, 2, 4, {1.5, -2.25e-7, 123456.789, 9, 0, 1e20, 0.000015, 7}, 5);
  EXPECT_EQ(grid.cell(1, 1), QStringLiteral("1.5"));
  EXPECT_EQ(grid.cell(1, 2), QStringLiteral("-2.25E-7"));
  EXPECT_EQ(grid.cell(1, 3), QStringLiteral("1.2346E5"));
  EXPECT_EQ(grid.cell(2, 1), QStringLiteral("0"));
  EXPECT_EQ(grid.cell(2, 3), QStringLiteral("0.000015"));
  EXPECT_EQ(grid.data(grid.index(1, 2), Qt::DisplayRole).toString(), QStringLiteral("-2.25E-7"));
  grid.setCell(2, 2, QStringLiteral("text"));
  EXPECT_EQ(grid.cell(2, 2), QStringLiteral("text"));
  EXPECT_EQ(gridtotext(grid), QStringLiteral("\tPC 1\t\t\r\n\t1.5\t-2.25E-7\t1.2346E5\r\n\t0\ttext\t0.000015\r\n"));
  // A resize keeps the texts shown; clear drops them.
  grid.setSize(4, 4);
  EXPECT_EQ(grid.cell(1, 3), QStringLiteral("1.2346E5"));
  EXPECT_EQ(grid.cell(2, 2), QStringLiteral("text"));
  grid.setNumbers(3, 0, 1, 1, {2.5}, 5);
  EXPECT_EQ(grid.cell(3, 0), QStringLiteral("2.5"));
  EXPECT_EQ(grid.cell(1, 1), QStringLiteral("1.5")) << "the earlier block became texts";
  grid.clear();
  EXPECT_TRUE(grid.cell(3, 0).isEmpty());
  EXPECT_TRUE(grid.cell(1, 1).isEmpty());
}

// A block of texts made when read (names and scores of a million rows held elsewhere): it reads
// like texts, in the separator of the moment (a copy's at its snapshot), setCell replaces a cell,
// a resize cuts it, a new block turns it into texts, clear drops it, and what it reads stays alive
// in a snapshot after the grid has let it go.
TEST(CellGridModel, ATextBlockReadsWhatItHoldsUntilReplacedOrCleared)
{
  struct Numbers {
    std::vector<double> values{0.5, -2.25, 1e20, 7};
  };
  std::weak_ptr<Numbers> alive;
  const auto block = [&alive] {
    auto held = std::make_shared<Numbers>();
    alive = held;
    return [held](int i, int j, char separator) {
      if (j == 0) return QStringLiteral("row %1").arg(i + 1);
      char text[formatgeneralsize];
      return QString::fromLatin1(text, formatresultto(text, held->values[static_cast<std::size_t>(2 * i + j - 1)], 5, separator));
    };
  };
  numberSettings().decimalSeparator = ',';
  CellGrid grid;
  grid.setSize(3, 3);
  grid.setCell(0, 1, QStringLiteral("PC 1"));
  grid.setTexts(1, 0, 2, 3, block());
  EXPECT_EQ(gridtotext(grid), QStringLiteral("\tPC 1\t\r\nrow 1\t0,5\t-2,25\r\nrow 2\t1E20\t7\r\n"));
  EXPECT_EQ(grid.data(grid.index(2, 0), Qt::DisplayRole).toString(), QStringLiteral("row 2"));
  const CellGrid::Snapshot copy = grid.snapshot();
  grid.setCell(1, 1, QStringLiteral("text"));
  EXPECT_EQ(grid.cell(1, 1), QStringLiteral("text"));
  numberSettings().decimalSeparator = '.';
  EXPECT_EQ(grid.cell(1, 2), QStringLiteral("-2.25"));
  EXPECT_EQ(copy.cell(1, 2), QStringLiteral("-2,25")) << "a copy reads in the separator of its snapshot";
  EXPECT_EQ(copy.cell(1, 1), QStringLiteral("0,5")) << "a copy keeps what it was";
  grid.setSize(2, 2);
  EXPECT_EQ(gridtotext(grid), QStringLiteral("\tPC 1\r\nrow 1\ttext\r\n"));
  grid.clear();
  EXPECT_TRUE(grid.cell(1, 0).isEmpty());
  EXPECT_FALSE(alive.expired()) << "the snapshot still reads the numbers";
  EXPECT_EQ(copy.cell(2, 1), QStringLiteral("1E20"));

  // A new block turns the old one into texts, which no longer need what it read.
  grid.setSize(3, 3);
  grid.setTexts(1, 0, 2, 3, block());
  grid.setNumbers(0, 0, 1, 1, {2.5}, 5);
  EXPECT_TRUE(alive.expired());
  EXPECT_EQ(grid.cell(2, 2), QStringLiteral("7"));
  EXPECT_EQ(grid.cell(0, 0), QStringLiteral("2.5"));

  // A grid that is mostly its block keeps the texts around it, and takes new ones, as before.
  CellGrid big;
  big.setSize(3001, 2);
  big.setCell(0, 1, QStringLiteral("PC 1"));
  big.setCell(3000, 0, QStringLiteral("last"));
  big.setTexts(1, 1, 2999, 1, [](int i, int, char) { return QString::number(i); });
  EXPECT_EQ(big.cell(0, 1), QStringLiteral("PC 1"));
  EXPECT_EQ(big.cell(3000, 0), QStringLiteral("last"));
  EXPECT_EQ(big.cell(2999, 1), QStringLiteral("2998"));
  big.setCell(5, 0, QStringLiteral("five"));
  big.setCell(5, 1, QStringLiteral("replaced"));
  big.setSize(3002, 3);
  EXPECT_EQ(big.cell(5, 0), QStringLiteral("five"));
  EXPECT_EQ(big.cell(5, 1), QStringLiteral("replaced"));
  EXPECT_EQ(big.cell(6, 1), QStringLiteral("5"));
  EXPECT_EQ(big.cell(3000, 0), QStringLiteral("last"));
  EXPECT_TRUE(big.cell(3001, 2).isEmpty());
}

TEST(CellGridModel, UndefinedNumbersReadNotComputableInBlocksAndPairwiseGrids)
{
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  CellGrid grid;
  grid.setSize(2, 4);
  grid.setNumbers(1, 0, 1, 4, {nan, -inf, MISSING_VALUE, 2.5}, 5);
  const QString expected = QStringLiteral("not computable\tnot computable\tnot computable\t2.5\r\n");
  EXPECT_EQ(gridtotext(grid).section(QStringLiteral("\r\n"), 1), expected);
  grid.setNumbers(0, 0, 1, 1, {1.0}, 5);   // the first block becomes texts
  EXPECT_EQ(gridtotext(grid).section(QStringLiteral("\r\n"), 1), expected);

  TarrayDD value = newmatrix(2, 2);
  value[1][2] = inf;
  value[2][1] = nan;
  fillpairwisegrid(grid, {"a", "b"}, value, 4, newimatrix(2, 2));
  EXPECT_EQ(gridtotext(grid), QStringLiteral("\ta\tb\r\na\t\tnot computable\r\nb\tnot computable\t\r\n"));
}

// A grid that has handed its cells to a view and taken the old ones frees them: a table of
// hundreds of thousands of cells on a thread of its own, so the UI thread does not wait for it.
TEST(CellGridModel, DiscardedCellsOfALargeGridAreFreedOffTheCallingThread)
{
  for (const int rows : {10, 200000}) {
    SCOPED_TRACE(rows);
    std::atomic<QThread*> freedon{nullptr};
    {
      CellGrid grid;
      grid.setSize(rows, 2);
      std::shared_ptr<const std::vector<double>> values(new std::vector<double>(static_cast<std::size_t>(rows), 1.5),
                                                        [&freedon](const std::vector<double>* v) {
                                                          freedon = QThread::currentThread();
                                                          delete v;
                                                        });
      grid.setNumbers(0, 1, rows, 1, std::move(values), 1, 1, 5);
      grid.setCell(0, 0, QStringLiteral("name"));
      QSignalSpy resets(&grid, &QAbstractItemModel::modelReset);
      grid.discardcells();
      EXPECT_EQ(resets.count(), 1);
      EXPECT_EQ(grid.rows(), 0);
      EXPECT_EQ(grid.cols(), 0);
      grid.setSize(1, 2);
      EXPECT_TRUE(grid.cell(0, 0).isEmpty());
      EXPECT_TRUE(grid.cell(0, 1).isEmpty());
    }
    for (int wait = 0; wait < 120000 && !freedon; ++wait) QThread::msleep(1);
    ASSERT_NE(freedon.load(), nullptr);
    EXPECT_EQ(freedon.load() == QThread::currentThread(), rows < 100000);
  }
}

TEST(CellGridModel, AnUpdateResetsViewsOnce)
{
  CellGrid grid;
  QSignalSpy resets(&grid, &QAbstractItemModel::modelReset);
  QSignalSpy changes(&grid, &QAbstractItemModel::dataChanged);
  {
    CellGridUpdate update(grid);
    grid.setSize(1000, 100);
    for (int r = 0; r < 1000; ++r)
      for (int c = 0; c < 100; ++c) grid.setCell(r, c, QString::number(r * c));
  }
  EXPECT_EQ(resets.count(), 1);
  EXPECT_EQ(changes.count(), 0);
  EXPECT_EQ(grid.cell(999, 99), QStringLiteral("98901"));
}

TEST(TaskRunnerTest, PublishesOnTheUiThreadWithProgressAndCollectedMessages)
{
  scripted().clear();
  TaskRunner runner;
  QSignalSpy progress(&runner, &TaskRunner::progressChanged);
  QSignalSpy finished(&runner, &TaskRunner::finished);
  std::atomic<bool> release{false};
  double published = 0;
  QThread* publishedOn = nullptr;
  ASSERT_TRUE(runner.start([&](TaskContext& ctx) -> TaskRunner::Publisher {
    while (!release) QThread::msleep(1);
    ctx.progress(50);
    librarymessage("Error in betacf");
    const double result = 42;
    return [&published, &publishedOn, result] {
      published = result;
      publishedOn = QThread::currentThread();
    };
  }));
  EXPECT_TRUE(runner.busy());
  EXPECT_FALSE(runner.start([](TaskContext&) { return TaskRunner::Publisher(); })) << "one task at a time";
  release = true;
  runner.waitForFinished();
  EXPECT_FALSE(runner.busy());
  EXPECT_EQ(published, 42);
  EXPECT_EQ(publishedOn, QCoreApplication::instance()->thread());
  EXPECT_EQ(finished.count(), 1);
  QCoreApplication::processEvents();
  ASSERT_GE(progress.count(), 1);
  EXPECT_EQ(progress.at(0).at(0).toInt(), 50);
  EXPECT_EQ(scripted().messageTexts(), QStringList{QStringLiteral("Error in betacf")});
}

TEST(TaskRunnerTest, ACancelledTaskPublishesNothing)
{
  TaskRunner runner;
  bool published = false;
  runner.start([&](TaskContext& ctx) -> TaskRunner::Publisher {
    while (!ctx.cancelled()) QThread::msleep(1);
    return [&published] { published = true; };
  });
  runner.cancel();
  runner.waitForFinished();
  EXPECT_FALSE(published);
  EXPECT_FALSE(runner.busy());
}

// A loop that steps reports each percentage once and stops at its first step after a cancel.
TEST(TaskRunnerTest, StepReportsChangedPercentagesAndStopsAfterACancel)
{
  TaskRunner runner;
  QSignalSpy progress(&runner, &TaskRunner::progressChanged);
  std::vector<int> probed;
  int stoppedat = -1;
  TaskRunner::setprogressprobe([&](TaskRunner* r, int percent) {
    probed.push_back(percent);
    if (percent == 30) r->cancel();
  });
  runner.start([&](TaskContext& ctx) -> TaskRunner::Publisher {
    for (int i = 0; i < 1000; ++i)
      if (!ctx.step(i, 1000)) {
        stoppedat = i;
        break;
      }
    return {};
  });
  runner.waitForFinished();
  TaskRunner::setprogressprobe({});
  QCoreApplication::processEvents();
  EXPECT_EQ(stoppedat, 300) << "the step that reported 30 % is the last";
  ASSERT_EQ(probed.size(), 31u);
  for (int p = 0; p <= 30; ++p) EXPECT_EQ(probed[static_cast<std::size_t>(p)], p);
  EXPECT_EQ(progress.count(), 31);
  EXPECT_FALSE(runner.busy());
}

TEST(TaskRunnerTest, ATaskThatThrowsStillFinishesAndReportsIt)
{
  scripted().clear();
  TaskRunner runner;
  runner.start([](TaskContext&) -> TaskRunner::Publisher { throw std::runtime_error("Error in gcf"); });
  runner.waitForFinished();
  EXPECT_FALSE(runner.busy());
  EXPECT_EQ(scripted().messageTexts(), QStringList{QStringLiteral("Error in gcf")});
}

TEST(CellGridModel, PairwiseGridColoursTheMarkedPairsOnly)
{
  CellGrid grid;
  TarrayDD p = newmatrix(3, 3);
  p[2][1] = p[1][2] = 0.001;
  p[3][1] = p[1][3] = 0.04;
  p[3][2] = p[2][3] = 0.5;
  const TarrayII marks = sequentialbonferroni(p, 3); // 0.001 < 0.05/3; 0.04 >= 0.05/2 ends it
  fillpairwisegrid(grid, {"a", "b", "c"}, p, 4, marks);
  EXPECT_EQ(gridtotext(grid), QStringLiteral("\ta\tb\tc\r\na\t\t0.001\t0.04\r\nb\t0.001\t\t0.5\r\nc\t0.04\t0.5\t\r\n"));
  EXPECT_EQ(grid.background(2, 1), QColor::fromRgba(significantcolor));
  EXPECT_EQ(grid.background(1, 2), QColor::fromRgba(significantcolor));
  EXPECT_EQ(grid.background(3, 1), QColor::fromRgba(plaincolor));
  EXPECT_EQ(grid.background(2, 2), QColor::fromRgba(plaincolor));
}

} // namespace

// Texts held apart until they are a good share of the cells, then cell by cell: whichever way a
// grid holds them, it reads what was written, across resizes, blocks and clears, on grids on
// either side of every threshold.
TEST(CellGridModel, TextsReadAlikeHoweverTheGridHoldsThem)
{
  struct Shape {
    int rows, cols;
  };
  for (const Shape shape : {Shape{20, 20}, Shape{100, 60}, Shape{400, 300}, Shape{2100, 2000}}) {
    // A grid beyond the few million cells laid out one by one holds its texts apart anyway: a
    // sparse filling of it is enough.
    const bool huge = static_cast<long long>(shape.rows) * shape.cols > (1LL << 22);
    for (const int every : {1, 7, 40, 997}) {
      if (huge && every < 997) continue;
      SCOPED_TRACE(QStringLiteral("%1 x %2, every %3th cell").arg(shape.rows).arg(shape.cols).arg(every).toStdString());
      CellGrid grid;
      std::map<std::pair<int, int>, QString> want;
      const auto put = [&](int r, int c, const QString& t) {
        grid.setCell(r, c, t);
        if (t.isEmpty()) want.erase({r, c});
        else want[{r, c}] = t;
      };
      const auto check = [&] {
        long long seen = 0;
        for (const auto& [at, t] : want) {
          ASSERT_EQ(grid.cell(at.first, at.second), t) << at.first << "," << at.second;
          ++seen;
        }
        // Every other cell is empty: a sample across the grid, and the count of all texts.
        for (int r = 0; r < grid.rows(); r += std::max(1, grid.rows() / 37))
          for (int c = 0; c < grid.cols(); c += std::max(1, grid.cols() / 23))
            if (!want.count({r, c})) {
              ASSERT_TRUE(grid.cell(r, c).isEmpty()) << r << "," << c;
            }
        EXPECT_EQ(seen, static_cast<long long>(want.size()));
      };
      grid.setSize(shape.rows, shape.cols);
      long long k = 0;
      for (int r = 0; r < shape.rows; ++r)
        for (int c = 0; c < shape.cols; ++c, ++k)
          if (k % every == 0) put(r, c, QStringLiteral("%1:%2").arg(r).arg(c));
      put(0, 0, QString()); // an emptied cell
      check();
      // Larger, then smaller: the texts inside stay.
      grid.setSize(shape.rows + 3, shape.cols + 2);
      put(shape.rows + 2, shape.cols + 1, QStringLiteral("corner"));
      check();
      grid.setSize(shape.rows / 2 + 1, shape.cols / 2 + 1);
      std::erase_if(want, [&](const auto& e) { return e.first.first >= grid.rows() || e.first.second >= grid.cols(); });
      check();
      // A block over most of the grid, texts around and over it.
      const int br = grid.rows() - 1, bc = grid.cols() - 1;
      grid.setTexts(1, 1, br, bc, [](int i, int j, char) { return QStringLiteral("b%1.%2").arg(i).arg(j); });
      for (int r = 1; r <= br; ++r)
        for (int c = 1; c <= bc; ++c) want[{r, c}] = QStringLiteral("b%1.%2").arg(r - 1).arg(c - 1);
      put(0, 1, QStringLiteral("head"));
      put(br, bc, QStringLiteral("over"));
      check();
      grid.clear();
      want.clear();
      check();
      // Filled again cell by cell after the block has gone.
      for (int r = 0; r < grid.rows(); ++r)
        for (int c = 0; c < grid.cols(); ++c)
          if (!huge || (r * grid.cols() + c) % every == 0) put(r, c, QString::number(r * grid.cols() + c));
      check();
    }
  }
}

