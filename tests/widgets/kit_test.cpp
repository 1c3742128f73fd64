#include <gtest/gtest.h>

#include "widgets/ReportView.h"
#include "widgets/ResultGrid.h"

namespace {

TEST(ResultGridView, FixedRowAndColumnBecomeHeadersAndCopyKeepsThem)
{
  ResultGrid view;
  CellGrid& g = view.grid();
  {
    CellGridUpdate update(g);
    g.setSize(3, 3);
    g.setCell(0, 1, QStringLiteral("A"));
    g.setCell(0, 2, QStringLiteral("B"));
    g.setCell(1, 0, QStringLiteral("N"));
    g.setCell(2, 0, QStringLiteral("Mean"));
    g.setCell(1, 1, QStringLiteral("5"));
    g.setCell(2, 2, QStringLiteral("4.5"));
  }
  const QAbstractItemModel* m = view.model();
  EXPECT_EQ(m->rowCount(), 2);
  EXPECT_EQ(m->columnCount(), 2);
  EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("B"));
  EXPECT_EQ(m->headerData(1, Qt::Vertical).toString(), QStringLiteral("Mean"));
  EXPECT_EQ(m->data(m->index(1, 1)).toString(), QStringLiteral("4.5"));
  g.setCell(2, 2, QStringLiteral("4.6"));
  EXPECT_EQ(m->data(m->index(1, 1)).toString(), QStringLiteral("4.6"));
  EXPECT_EQ(view.text(), QStringLiteral("\tA\tB\r\nN\t5\t\r\nMean\t\t4.6\r\n"));
}

TEST(ReportViewWidget, ShowsMarkupAndCopiesPlainText)
{
  ReportView view;
  view.setReport(QStringLiteral("<b>Mean:</b><ind x=100>4<br>done"));
  EXPECT_EQ(view.toPlainText(), QStringLiteral("Mean:\t4\ndone"));
  EXPECT_EQ(view.plainText(), QStringLiteral("Mean:\t4\r\ndone"));
}

} // namespace
