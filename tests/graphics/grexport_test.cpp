// Helpers of the SVG and PDF writers.
#include <gtest/gtest.h>

#include "grtesthelp.h"

TEST(GrExport, NumbersAndColours)
{
  EXPECT_EQ(grnum(60), QStringLiteral("60"));
  EXPECT_EQ(grnum(123.5), QStringLiteral("123.5"));
  // Plain notation still holds at 0.00001; at 1e-6 the text switches to exponent form.
  EXPECT_EQ(grnum(0.00001), QStringLiteral("0.00001"));
  EXPECT_EQ(grnum(1e-6), QStringLiteral("1E-6"));
  // The float is widened to double and printed with 15 significant digits, so its rounding error
  // shows.
  EXPECT_EQ(grnumf(0.3f), QStringLiteral("0.300000011920929"));
  EXPECT_EQ(grnumf(100.1f), QStringLiteral("100.099998474121"));
  EXPECT_EQ(grsvgcolor(0xFFADD8E6u), QStringLiteral("rgb(173,216,230)"));
  // The alpha byte plays no part: 0x00FF0000 still gives full red.
  EXPECT_EQ(grsvgcolor(0x00FF0000u), QStringLiteral("rgb(255,0,0)"));
  // Channels are divided by 255 and rounded to three decimals: 173 / 255 = 0.678.
  EXPECT_EQ(grpdfcolor(0xFFADD8E6u), QStringLiteral("0.678 0.847 0.902"));
  EXPECT_EQ(grpdfcolor(0xFF808080u), QStringLiteral("0.502 0.502 0.502"));
  EXPECT_EQ(grpdfcolor(0xFFFFFFFFu), QStringLiteral("1 1 1"));
  EXPECT_EQ(grpdfcolor(0), QStringLiteral("0 0 0"));
}

TEST(GrExport, XmlEscape)
{
  // Escaping is not idempotent: an "&" that already starts a reference is escaped again, so text
  // must pass through once. Quotes stay as they are.
  struct Case { const char16_t* in; const char16_t* out; };
  const Case cases[] = {
      {u"R&D <5>", u"R&#38;D &#60;5&#62;"},
      {u"Ångström", u"&#197;ngstr&#246;m"},
      {u"ß °", u"ß °"},
      {u"&#38;", u"&#38;#38;"},
      {u"\"quoted\" 'x'", u"\"quoted\" 'x'"},
      {u"ÐÞÿ×÷", u"ÐÞ&#255;×÷"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(grxmlescape(QString::fromUtf16(c.in)), QString::fromUtf16(c.out));
}

TEST(GrExport, PdfEllipsePaths)
{
  // The path starts at the leftmost point and runs through four Bezier curves. Their control
  // points lie 0.551784 of the radius from the axis points: 3 * 0.551784 = 1.655352. A width of 1
  // writes no "w" operator.
  EXPECT_EQ(grpdfellipse(100, 200, 3, 3, false, true, false, QString(), QStringLiteral("1 0 0"), 1, false),
            QStringLiteral("q 1 0 0 rg 97 200 m 97 201.655352 98.344648 203 100 203 c 101.655352 203 103 201.655352 "
                           "103 200 c 103 198.344648 101.655352 197 100 197 c 98.344648 197 97 198.344648 97 200 c f Q "));
  const QString withwidth = grpdfellipse(0, 0, 1, 1, true, false, false, QStringLiteral("0 0 0"), QString(), 2, false,
                                         QStringLiteral("1 0 0 1 5 5 cm"));
  EXPECT_TRUE(withwidth.startsWith(QStringLiteral("q 1 0 0 1 5 5 cm 2 w 0 0 0 RG -1 0 m ")));
  EXPECT_TRUE(withwidth.endsWith(QStringLiteral(" c S Q ")));
  // Clipping takes precedence over stroke and fill: with all three flags set the path ends in "W
  // n" and paints nothing.
  EXPECT_TRUE(grpdfellipse(0, 0, 1, 1, true, true, true, QStringLiteral("0 0 0"), QStringLiteral("1 1 1"), 1, true)
                  .endsWith(QStringLiteral(" c W n Q ")));
  EXPECT_TRUE(grpdfellipse(0, 0, 1, 1, true, true, false, QStringLiteral("0 0 0"), QStringLiteral("1 1 1"), 1, true)
                  .startsWith(QStringLiteral("q 0 0 0 RG 1 1 1 rg /GS1 gs ")));
  EXPECT_TRUE(grpdfellipse(0, 0, 1, 1, false, false, false, QString(), QString(), 1, false).endsWith(QStringLiteral(" c Q ")));

  // Turned by 0 with equal scales it is the plain ellipse at the mapped centre.
  Graph g = makegraph(720, 740, 0, 10, 0, 10);  // scalex = scaley = 60
  // The comparison with a plain ellipse needs equal scales. The box 2..4 by 1..3 has its centre at
  // (3, 2), which maps to 60 + 3 * 60 = 240 and 70 + 2 * 60 = 190.
  ASSERT_EQ(g->scalex, g->scaley);
  const QString rot = grpdfrotellipse(g.get(), 1, 0.5, 0, 2, 4, 1, 3, true, false, false, QStringLiteral("0 0 0"),
                                      QString(), 1, false);
  EXPECT_EQ(rot, grpdfellipse(240, 190, 60, 30, true, false, false, QStringLiteral("0 0 0"), QString(), 1, false));
  // Turned by 90 degrees the a axis stands upright: the path starts below the centre.
  const QString up = grpdfrotellipse(g.get(), 1, 0.5, 90, 2, 4, 1, 3, true, false, false, QStringLiteral("0 0 0"),
                                     QString(), 1, false);
  // The a radius of 60 now runs vertically, so the start point is 190 - 60 = 130.
  EXPECT_TRUE(up.startsWith(QStringLiteral("q 0 0 0 RG 240 130 m "))) << qPrintable(up);
}

TEST(GrExport, PdfTextAndEncoding)
{
  Graph g = makegraph();
  // Parentheses and backslashes delimit or escape PDF strings, so each one in the text needs a
  // backslash before it.
  grpdftext(g.get(), QStringLiteral("f(x \\ y"), 10.5, 20, 0xFFFF0000u, 11);
  EXPECT_EQ(QString::fromLatin1(g->pdfcontent), QStringLiteral("1 0 0 rg BT /F1 11 Tf 10.5 20 Td (f\\(x \\\\ y)Tj ET \r\n"));
  EXPECT_EQ(g->pdfcontentlength, g->pdfcontent.size());
  // Windows-1252: Latin-1 letters stay single bytes, the euro sign has its own code, others are "?".
  EXPECT_EQ(grwin1252(QString::fromUtf16(u"é€Ωa")), QByteArray("\xE9\x80?a"));
}
