#include <gtest/gtest.h>

#include "graphics/grdrawers.h"
#include "graphics/grworkbook.h"
#include "workbench/workbook.h"

namespace {

TEST(WorkbookPictures, ImageMarkersShowTheActiveWorkbooksPictures)
{
  grinstallworkbookpictures();  // other tests install providers of their own
  Workbook book;
  book.symbitmaps[4] = QImage(3, 3, QImage::Format_ARGB32);
  book.symbitmaps[4].fill(Qt::green);
  EXPECT_EQ(grsymbolbitmap(4), book.symbitmaps[4]);
  EXPECT_TRUE(grsymbolbitmap(5).isNull());
}

} // namespace
