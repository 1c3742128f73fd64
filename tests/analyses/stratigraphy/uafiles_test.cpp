// The grid files of hard superpositions and marker beds (written, read back, read from files of
// other origins) and the UA chart as SVG.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include "ScriptedDialogs.h"
#include "analyses/stratigraphy/uafiles.h"

namespace {

using Rows = std::vector<QStringList>;

TEST(UaFiles, WrittenGridsReadBack)
{
  // Rows 1 and 3 filled, row 2 empty: three lines, the middle one of dots.
  const Rows hard{{"Alpha beta", "Gamma"}, {"", ""}, {"Delta", "Eps"}};
  const QByteArray text = unitary::gridfiletext(hard, 2);
  EXPECT_EQ(text, QByteArray("Alpha beta\tGamma\t\r\n.\t.\t\r\nDelta\tEps\t\r\n"));
  EXPECT_EQ(unitary::readgridtext(text, 2), hard);

  // A marker bed with only its sample above; a last row with only a name is not used.
  const Rows markers{{"", "x2", ""}, {"y1", "", "M"}, {"", "", "orphan"}};
  EXPECT_EQ(unitary::gridfiletext(markers, 3), QByteArray(".\tx2\t.\t\r\ny1\t.\tM\t\r\n"));

  // Through a file, replacing what was there.
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("hard.txt"));
  QString error;
  ASSERT_TRUE(unitary::writegridfile(path, 2, hard, error)) << error.toStdString();
  Rows back{{"old", "rows"}, {"x", "y"}, {"x", "y"}, {"stay?", "no"}};
  ASSERT_TRUE(unitary::readgridfile(path, 2, back));
  EXPECT_EQ(back, hard);

  // A UTF-8 file with a line from an 8-bit file keeps its UTF-8; the line is named.
  QFile mixed(dir.filePath(QStringLiteral("mixed.txt")));
  ASSERT_TRUE(mixed.open(QIODevice::WriteOnly));
  mixed.write("M\xC3\xBCller\tA\r\n\xE9t\xE9\tB\r\n");
  mixed.close();
  scripted().clear();
  ASSERT_TRUE(unitary::readgridfile(mixed.fileName(), 2, back));
  EXPECT_EQ(back, (Rows{{"M\u00fcller", "A"}, {"\u00e9t\u00e9", "B"}}));
  EXPECT_EQ(scripted().messageTexts(),
            QStringList{"Line 2 is not UTF-8 like the rest of the file and is read as Windows-1252."});
}

// Characters that look like blanks but are not separators (no-break space, vertical tab, form
// feed) stay where they stand in a name, at its ends too.
TEST(UaFiles, NamesKeepCharactersThatOnlyLookLikeBlanks)
{
  const Rows rows{{"a\u00a0b", "\u00a0lead"}, {"tail\u00a0", "x\vy"}, {"\fz", "\v"}, {"em\u2003", "\u3000"}};
  EXPECT_EQ(unitary::readgridtext(unitary::gridfiletext(rows, 2), 2), rows);
}

TEST(UaFiles, GridFilesOfOtherOrigins)
{
  struct Case {
    const char* why;
    QByteArray text;
    int K;
    Rows rows;
  };
  const std::vector<Case> cases{
      {"LF line ends", "A\tB\nC\tD\n", 2, {{"A", "B"}, {"C", "D"}}},
      {"CR line ends", "A B\rC D", 2, {{"A", "B"}, {"C", "D"}}},
      {"a last token without a separator", "A\tB\r\nC\tD", 2, {{"A", "B"}, {"C", "D"}}},
      {"blanks without a TAB separate", "  A   B  C\r\n", 2, {{"A", "B"}}},
      {"tokens beyond the columns", "a\tb\tc\td\t\r\n", 3, {{"a", "b", "c"}}},
      {"a dot token is empty", ".x\tB\t\r\n", 2, {{"", "B"}}},
      {"short rows", "A\r\n\r\nB\tC\r\n\r\n", 2, {{"A", ""}, {"", ""}, {"B", "C"}}},
  };
  for (const auto& k : cases) EXPECT_EQ(unitary::readgridtext(k.text, k.K), k.rows) << k.why;

  scripted().clear();
  Rows keep{{"a", "b"}};
  EXPECT_FALSE(unitary::readgridfile(QStringLiteral("/nonexistent/dir/file.txt"), 2, keep));
  EXPECT_EQ(keep, (Rows{{"a", "b"}}));
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Could not open file"});
}

TEST(UaFiles, ChartSvg)
{
  // Two UAs, three taxa; one discontinuity and one unmerged range.
  TarrayII table = newimatrix(2, 3);
  table[1][1] = 2;
  table[2][2] = 3;
  table[1][3] = 1;
  const QStringList headers{"A<b", "C&d", "E"};
  for (bool crossed : {false, true}) {
    const QString svg = unitary::uachartsvg(table, 2, 3, headers, crossed);
    QXmlStreamReader xml(svg);
    QStringList texts;
    int rects = 0, lines = 0;
    while (!xml.atEnd()) {
      if (xml.readNext() != QXmlStreamReader::StartElement) continue;
      if (xml.name() == QLatin1String("svg")) {
        EXPECT_EQ(xml.attributes().value("viewBox").toString(), "0 0 170 140");
      }
      if (xml.name() == QLatin1String("rect")) ++rects;
      if (xml.name() == QLatin1String("line")) ++lines;
      if (xml.name() == QLatin1String("text")) texts << xml.readElementText();
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    // Taxon names, then the UA labels from the top: 2, then 1.
    EXPECT_EQ(texts, (QStringList{"A<b", "C&d", "E", "2", "1"}));
    EXPECT_EQ(rects, crossed ? 2 : 3);
    EXPECT_EQ(lines, 3 + 2 + (crossed ? 2 : 0));
    EXPECT_TRUE(svg.endsWith("</svg>\r\n"));
  }
}

} // namespace
