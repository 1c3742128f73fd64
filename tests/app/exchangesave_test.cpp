// "Save as ..." with the exchange types, and the saved files opened again through "Open ...";
// exchange files as other programs and hands write them opened through "Open ...".
#include <gtest/gtest.h>

#include <QFile>

#include "ScriptedDialogs.h"
#include "mainwindowtest.h"
#include "scratchfiles.h"
#include "app/importfileForm.h"
#include "app/mainForm.h"

namespace {

class ExchangeSave : public MainWindowTest, protected ScratchFiles {};

// Rows 3 and 4 are the taxa and columns 4 and 5 their values, with the names in column 3: a holds
// 1 and 2, b holds 3 and 4. Each expected beginning follows from that: TPS turns the row of a into
// one landmark "1 2", and FASTA runs it together as "12".
TEST_F(ExchangeSave, EachTypeSavesWithItsExtensionAndOpensAgain)
{
  struct Case {
    const char* filter;
    const char* file;
    // Only the beginning of the saved file is compared, so what a writer puts after it may change
    // without failing here.
    QByteArray start;
  };
  const Case cases[] = {
      {"Nexus (*.nex)", "out.nex", "#NEXUS\nbegin data;\n  dimensions ntax=2 nchar=2;"},
      {"TPS (*.tps)", "out.tps", "LM=1\n1 2\nID=a\n"},
      {"NTSYS (*.nts)", "out.nts", "1 2B 2L 0\n"},
      {"FASTA (*.fas)", "out.fas", ">a\n12\n>b\n34\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    // Filled again in each round, because the round before ended by opening its own file into this
    // sheet.
    column(4, QStringLiteral("x"), {QStringLiteral("1"), QStringLiteral("3")});
    column(5, QStringLiteral("y"), {QStringLiteral("2"), QStringLiteral("4")});
    main->sheet.setcell(3, 3, QStringLiteral("a"));
    main->sheet.setcell(4, 3, QStringLiteral("b"));
    // The arguments are top row, left column, bottom row, right column; the names in column 3 stay
    // outside the selection and still have to reach the file.
    main->selectrange(3, 4, 4, 5);
    // Set by hand so that the false expected after saving can only come from the save.
    main->dirtyflag = true;
    scripted().clear();
    // The name chosen ends in .txt whatever the filter, so the save has to swap the extension for
    // the filter's own: out.txt under "TPS (*.tps)" must become out.tps, which is the file read
    // below.
    scripted().fileNames = {path(QStringLiteral("out.txt"))};
    scripted().selectedFilters = {QLatin1String(c.filter)};
    choose("MenuSaveAs");
    const QString file = path(QLatin1String(c.file));
    EXPECT_TRUE(content(file).startsWith(c.start)) << content(file).toStdString();
    EXPECT_EQ(main->windowTitle(), QLatin1String(c.file));
    EXPECT_FALSE(main->dirtyflag);
    EXPECT_TRUE(scripted().messages.empty());

    scripted().clear();
    scripted().fileNames = {file};
    scripted().confirmAnswers = {true};
    choose("MenuOpen");
    EXPECT_EQ(main->windowTitle(), QLatin1String(c.file));
    EXPECT_EQ(main->sheet.cell(4, 3), QStringLiteral("b"));
    EXPECT_EQ(main->sheet.cell(4, 5), QStringLiteral("4"));
  }
}

// Each opens into the sheet with its taxa found by name (or is refused with its line and the sheet
// stays), never in the text import: interleaved blocks in another order, two CHARACTERS blocks,
// ape's TAXLABELS of names with blanks and its interleaved layout, a PHYLIP name with a blank,
// FASTA comments, LM3 landmarks, byte-order marks, MISSING=N.
TEST_F(ExchangeSave, ExchangeFilesOpenByNameOrAreRefusedByLine)
{
  struct Case {
    const char* file;
    QByteArray text;
    // The cells are joined without a separator, so the three cells 1, 2 and 3 of a landmark read
    // as "123".
    const char* rows;      // name TAB cells from column 4, one line per row; or nullptr
    const char* message;   // the refusal, when `rows` is nullptr
  };
  const QByteArray bom = "\xEF\xBB\xBF";
  const Case cases[] = {
      {"blocks.nex", "#NEXUS\nbegin data; dimensions ntax=2 nchar=6; format interleave; matrix\na ACG\nb TTT\n\nb CCC\na GGG\n;\nend;\n",
       "a\tACGGGG\nb\tTTTCCC\n", nullptr},
      {"renamed.nex", "#NEXUS\nbegin data; dimensions ntax=2 nchar=6; format interleave; matrix\na ACG\nb TTT\n\na GGG\nc CCC\n;\nend;\n",
       nullptr, "Line 7 of the MATRIX names the taxon c"},
      {"two.nex", "#NEXUS\nbegin taxa; dimensions ntax=2; taxlabels a b; end;\nbegin characters; dimensions nchar=3; format datatype=dna; matrix\n"
                  "a TAC\nb GGA\n;\nend;\nbegin characters; dimensions nchar=3; format datatype=standard; matrix\na 012\nb 210\n;\nend;\n",
       "a\tTAC012\nb\tGGA210\n", nullptr},
      {"taxa.nex", "#NEXUS\nBEGIN TAXA;\n  DIMENSIONS NTAX=2;\n  TAXLABELS\n    Homo sapiens b \n  ;\nEND;\nBEGIN CHARACTERS;\n  DIMENSIONS NCHAR=2;\n"
                   "  FORMAT MISSING=? GAP=- DATATYPE=DNA INTERLEAVE=NO;\n  MATRIX\n    Homo sapiens      ac\n    b                 g-\n  ;\nEND;\n",
       "Homo sapiens\tac\nb\tg?\n", nullptr},
      {"stranger.nex", "#NEXUS\nbegin taxa; dimensions ntax=2; taxlabels a b; end;\nbegin characters; dimensions nchar=1; matrix\na A\nc G\n;\nend;\n",
       nullptr, "Line 5 of the MATRIX names the taxon c, which is not among the 2 taxa of the TAXLABELS"},
      {"apeint.nex", "#NEXUS\nBEGIN DATA;\n  DIMENSIONS NTAX=2 NCHAR=3;\n  FORMAT DATATYPE=DNA MISSING=? GAP=- INTERLEAVE=YES;\n  MATRIX\n"
                     "    Homo sapiens      ac\n    b                 gt\n\n    Homo sapiens      g\n    b                 a\n  ;\nEND;\n",
       "Homo sapiens\tacg\nb\tgta\n", nullptr},
      {"relaxed.phy", "2 4\nHomo sapiens acgt\nb            ac-t\n", nullptr, "Line 2 of the PHYLIP file names taxon 1 \"Homo sapiens\""},
      {"comments.fas", ">a\n;a comment\nACGT\n", "a\tACGT\n", nullptr},
      {"mixed.tps", "LM=1\n1 2\nID=x\nLM3=1\n1 2 3\nID=y\n", nullptr, "Specimen 2 of the TPS file (line 4) has landmarks of 3 coordinates (LM3)"},
      {"three.tps", "LM3=1\n1 2 3\nID=x\n", "x\t123\n", nullptr},
      {"marked.nex", bom + "#NEXUS\nbegin data; dimensions ntax=1 nchar=2; matrix\na AC\n;\nend;\n", "a\tAC\n", nullptr},
      {"marked.fas", bom + ">a\nAC\n", "a\tAC\n", nullptr},
      {"marked.tps", bom + "LM=1\n1 2\nID=x\n", "x\t12\n", nullptr},
      {"marked.nts", bom + "1 1B 2 0\nr 1 2\n", "r\t12\n", nullptr},
      {"marked.phy", bom + "1 2\nalpha     AC\n", "alpha\tAC\n", nullptr},
      {"missing.nex", "#NEXUS\nbegin data; dimensions ntax=1 nchar=4; format missing=N; matrix\na AnNc\n;\nend;\n", "a\tA??c\n", nullptr},
      {"long.phy", "1 4\nab ACGTAC\n", nullptr, "holds more than a name and the 4 characters of a taxon: 6 characters after the name ab"},
      {"open.nex", "#NEXUS\nbegin data; dimensions ntax=1 nchar=4; matrix\na AC [unclosed\nGT\n;\nend;\n", nullptr,
       "The comment (\"[\") that begins on line 3 of the Nexus file is never closed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // A marker in the first data cell: a refused file must leave it standing, and a file that
    // opens must overwrite it, since the rows read below start at this cell.
    main->sheet.setcell(3, 4, QStringLiteral("kept"));
    main->dirtyflag = false;
    const QString file = put(QLatin1String(c.file), c.text);
    scripted().clear();
    scripted().fileNames = {file};
    scripted().confirmAnswers = {true};
    choose("MenuOpen");
    const auto* import = main->findChild<TimportfileForm*>();
    // The import window may never have been created, or may exist but be hidden; both mean the
    // file was not handed to it.
    EXPECT_TRUE(import == nullptr || !import->isVisible()) << "offered to the text import";
    if (!c.rows) {
      // An assertion that ends the whole test, later files included, because the next line reads
      // the first message and there must be one.
      ASSERT_EQ(scripted().messages.size(), 1u);
      EXPECT_TRUE(scripted().messages[0].text.contains(QLatin1String(c.message))) << scripted().messages[0].text.toStdString();
      EXPECT_EQ(main->sheet.cell(3, 4), QStringLiteral("kept"));
      continue;
    }
    EXPECT_EQ(main->windowTitle(), QLatin1String(c.file));
    QString rows;
    // Reading stops at the first row with nothing in column 4, and within a row at the first empty
    // cell. Anything left over from the file before would therefore show: comments.fas fills four
    // columns and three.tps three, so a T that stayed behind would turn "123" into "123T".
    for (int r = 3; r < main->sheet.rowcount() && !main->sheet.cellempty(r, 4); ++r) {
      rows += main->sheet.cell(r, 3) + QLatin1Char('\t');
      for (int col = 4; col < main->sheet.colcount() && !main->sheet.cellempty(r, col); ++col) rows += main->sheet.cell(r, col);
      rows += QLatin1Char('\n');
    }
    EXPECT_EQ(rows, QLatin1String(c.rows));
  }
}

} // namespace
