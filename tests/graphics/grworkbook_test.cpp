#include <gtest/gtest.h>

#include <QCoreApplication>
#include <thread>

#include "graphics/grbasics.h"
#include "graphics/grdraw.h"
#include "graphics/grdrawers.h"
#include "graphics/grworkbook.h"
#include "grtesthelp.h"
#include "workbench/taskrunner.h"
#include "workbench/workbook.h"

namespace {

QImage filled(QColor colour)
{
  QImage picture(4, 4, QImage::Format_ARGB32);
  picture.fill(colour);
  return picture;
}

TEST(WorkbookPictures, ImageMarkersShowTheActiveWorkbooksPictures)
{
  grinstallworkbookpictures();  // other tests install providers of their own
  Workbook book;
  book.setpicture(4, filled(Qt::green), QStringLiteral("green.png"));
  EXPECT_EQ(grsymbolbitmap(4), (*book.symbitmaps)[4]);
  EXPECT_EQ(grsymbolbitmap(4).pixelColor(0, 0), QColor(Qt::green));
  EXPECT_TRUE(grsymbolbitmap(5).isNull());
  // A thread that is no task's reaches none of the program's pictures.
  bool none = false;
  std::thread([&none] { none = grsymbolbitmap(4).isNull(); }).join();
  EXPECT_TRUE(none);
}

// A task draws the pictures the workbook had when it started, while the UI thread replaces them
// again and again (Row/column symbols loading a picture, File > Open, File > New): a picture
// replaced under the drawing was once freed twice.
TEST(WorkbookPictures, ATaskDrawsThePicturesOfItsStartWhileTheyAreReplaced)
{
  grinstallworkbookpictures();
  Workbook book;
  book.startup();
  const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
  TaskRunner runner;
  for (int run = 0; run < 4; ++run) {
    const QColor atstart = colours[run];
    for (int k = 1; k <= 8; ++k) book.setpicture(k, filled(atstart), QString());
    // Made on the UI thread, as a view prepares its graph; drawn in the task.
    struct Drawing {
      Graph g = makegraph(200, 200);
      std::atomic<int> passes{0}, otherpixels{0};
    };
    const auto d = std::make_shared<Drawing>();
    d->g->symbolsize = 3;
    for (int k = 1; k <= 8; ++k) graddimage(d->g.get(), 1 + k, 0.5, 0, k, 0xFF000000u);
    ASSERT_TRUE(runner.start([d, atstart](TaskContext& context) -> TaskRunner::Publisher {
      grcontextP g = d->g.get();
      for (int pass = 0; pass < 300 && !context.cancelled(); ++pass) {
        g->bitmap.fill(Qt::white);
        grdraw(g);
        for (int k = 1; k <= 8; ++k) {
          double x = 1 + k, y = 0.5;
          grtopixel(g, x, y);
          if (g->bitmap.pixelColor(static_cast<int>(x), static_cast<int>(y)) != atstart) ++d->otherpixels;
        }
        if (grsymbolbitmap(1 + pass % 8).pixelColor(0, 0) != atstart) ++d->otherpixels;
        ++d->passes;
      }
      return [] {};
    }));
    int replaced = 0;
    while (runner.busy()) {
      switch (replaced++ % 3) {
      case 0: book.setpicture(1 + replaced % 8, filled(Qt::black), QStringLiteral("black.png")); break;
      case 1: book.startup(); break;
      default: book.symbitmaps = makepictures({}); break;
      }
      QCoreApplication::processEvents();
    }
    EXPECT_EQ(d->passes, 300);
    EXPECT_EQ(d->otherpixels, 0) << "drawn with pictures replaced after the start";
  }
}

} // namespace
