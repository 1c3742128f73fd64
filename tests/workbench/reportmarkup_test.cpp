#include <gtest/gtest.h>

#include <QStandardItemModel>

#include "workbench/gridtext.h"
#include "workbench/reportmarkup.h"

namespace {

TEST(StripMarkup, TagsBreaksIndentsAndEntities)
{
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"x<br>y", "x\r\ny"},
      {"x<BR>y", "xy"},
      {"x<br/>y", "xy"},
      {"<ind x=120>Mean", "\tMean"},
      {"<b>N</b>:<ind x=100>12<br><hr><i>p</i> (same)", "N:\t12\r\np (same)"},
      {"<p align=center><font color=#FF0000>red</font></p>", "red"},
      {"a &LT; b &lt; c &gt; d &amp; e", "a < b < c &gt; d &amp; e"},
      {"no tags", "no tags"},
      {"", ""},
      {"1 < 2 and more", "1 < 2 and more"}, // an unclosed "<" stays text
      {"x<sup>2</sup>", "x2"},
  };
  for (const auto& c : cases) EXPECT_EQ(stripmarkup(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(GridToText, CellsByRowWithTabsAndCrLf)
{
  QStandardItemModel grid(2, 3);
  const char* letters[] = {"a", "b", "c", "d", "e", "f"};
  for (int i = 0; i < 6; ++i) grid.setItem(i / 3, i % 3, new QStandardItem(QString::fromLatin1(letters[i])));
  EXPECT_EQ(gridtotext(grid), QStringLiteral("a\tb\tc\r\nd\te\tf\r\n"));
  grid.setItem(0, 1, new QStandardItem(QString()));
  EXPECT_EQ(gridtotext(grid), QStringLiteral("a\t\tc\r\nd\te\tf\r\n"));
  QStandardItemModel empty(0, 3);
  EXPECT_EQ(gridtotext(empty), QString());
}

} // namespace
