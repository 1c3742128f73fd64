// The exchange formats: Nexus, TPS, NTSYS, PHYLIP, FASTA and Arlequin files through the same
// opening as every data file, and the writers' files read back.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include "ScriptedDialogs.h"
#include "fileformats/datafile.h"
#include "fileformats/fastafile.h"
#include "fileformats/nexusfile.h"
#include "fileformats/ntsysfile.h"
#include "fileformats/tpsfile.h"
#include "numerics/numbers.h"
#include "scratchfiles.h"
#include "workbench/datasheet.h"
#include "workbench/selection.h"
#include "workbench/workbook.h"

namespace {

QString fixture(const char* name) { return QStringLiteral(QARN_FIXTURES "/fileformats/exchange/") + QLatin1String(name); }

class ExchangeFiles : public ::testing::Test, protected ScratchFiles {
protected:
  void SetUp() override
  {
    scripted().clear();
    numberSettings().decimalSeparator = '.';
    ASSERT_TRUE(dir.isValid());
    wb.startup();
  }
  void TearDown() override { numberSettings().decimalSeparator = '.'; }

  bool open(const QString& file)
  {
    OpenedFile o;
    return opendatafile(wb, file, o);
  }
  QString cell(int r, int c) const { return wb.sheet.cell(r, c); }
  // The cells of row r from column 4 on, "_" for an empty one.
  std::string states(int r, int count) const
  {
    std::string s;
    for (int c = 4; c < 4 + count; ++c) s += wb.sheet.cellempty(r, c) ? std::string("_") : wb.sheet.cell(r, c).toStdString();
    return s;
  }
  void sheet(const std::vector<std::vector<QString>>& rows, const std::vector<QString>& names)
  {
    for (std::size_t i = 0; i < rows.size(); ++i) {
      wb.sheet.setcell(static_cast<int>(i) + 3, 3, names[i]);
      for (std::size_t j = 0; j < rows[i].size(); ++j)
        wb.sheet.setcell(static_cast<int>(i) + 3, static_cast<int>(j) + 4, rows[i][j]);
    }
  }

  Workbook wb;
};

// A refused file leaves the sheet as it was, with one message saying why.
TEST_F(ExchangeFiles, MalformedFilesAreRefusedWithOneMessage)
{
  struct Case {
    const char* file;
    QByteArray content;
    const char* message;
  };
  const Case cases[] = {
      {"a.nex", "#NEXUS\nbegin data; dimensions nchar=4; format interleave; matrix\na ACGT\n;\nend;\n", "NTAX"},
      {"a.nex", "#NEXUS\nbegin data; dimensions ntax=1; matrix\na ACGT\n;\nend;\n", "NCHAR"},
      {"a.nex", "#NEXUS\nbegin data; dimensions ntax=x nchar=2;\nend;\n", "NTAX"},
      {"a.nex", "#NEXUS\nbegin data; dimensions ntax=2 nchar=5; matrix\na ACGTA\nb ACG;\nend;\n", "has 3 of its 5 states"},
      {"a.nex", "#NEXUS\nbegin data; dimensions ntax=2 nchar=5; matrix\na ACGTA\nb AC", "has 2 of its 5 states"},
      {"a.nex", "#NEXUS\nbegin data; dimensions ntax=2 nchar=6; format interleave; matrix\na ACG\nb ACG\n;\nend;\n",
       "after 3 of its 6 characters"},
      {"a.nex", "#NEXUS\nbegin data; dimensions ntax=1 nchar=3; format interleave=yes; matrix\na ACGT\n;\nend;\n",
       "more than 3 states"},
      {"a.nex", "#NEXUS\nbegin data; dimensions ntax=1 nchar=3; format missing=; matrix\na ACG\n;\nend;\n", "MISSING"},
      {"a.tps", "ID=1\nIMAGE=x.jpg\n", "No LM tags found in TPS file"},
      {"a.tps", "LM=2\n1 2\n3\n", "ends inside the points of specimen 1"},
      {"a.tps", "LM=1\n1 x\n", "\"x\", which is no number"},
      {"a.tps", "LM=1\n1 1\nID=x\nCURVES=1\nPOINTS=1\n1 2\n", "No support for combination of landmarks/curves/outlines in one specimen"},
      {"a.tps", "LM=0\nCURVES=2\nPOINTS=1\n1 2\n", "No support for multiple curves/outlines in one specimen"},
      {"a.nts", "4 2 2 0\n1 2\n3 4\n", "type 4"},
      {"a.nts", "1 2 2\n1 2\n3 4\n", "header line"},
      {"a.nts", "1 2x 2 0\n1 2\n3 4\n", "label code"},
      {"a.nts", "1 3 2 0\n1 2\n3 4\n", "ends after 2 of its 3 rows"},
      {"a.nts", "1 2 3 0\n1 2 3\n4\n", "ends inside row 2"},
      {"a.nts", "1 2L 2 0\nonly\n1 2\n3 4\n", "row labels are fewer"},
      {"a.nts", "1 1 2L 0\nc1\n1 2\n", "column labels are fewer"},
      {"a.nts", "2 3 2 0\n1\n2 3\n", "as many columns as rows"},
      {"a.nts", "1 1 1 -99x\n1\n", "missing-value code"},
      {"a.phy", "3 8\nalpha     ACGTA\n", "Taxon 1 of the PHYLIP file (line 2) has 5 of its 8 characters"},
      {"a.phy", "2 3\nalpha     ACG\n", "ends after 1 of its 2 taxa"},
      {"a.phy", "2 x\n", "numbers of taxa and characters"},
      {"a.txt", "[Profile]\n[Data]\n[[Samples]]\nSampleSize=3\nSampleData={\nx 1 A\ny 1 C\n}\n",
       "Sample 1 ends after 2 of its 3 individuals"},
      {"a.txt", "[Profile]\n[Data]\n[[Samples]]\nSampleSize=3\nSampleData={\nx 1 A\n", "ends after 1 of its 3"},
      {"a.txt", "[Profile]\nGenotypicData=1\n[Data]\n[[Samples]]\nSampleSize=1\nSampleData={\nx 1 A C\n",
       "lacks its second line"},
      {"a.txt", "[Profile]\nGenotypicData=1\n[Data]\n[[Samples]]\nSampleSize=1\nSampleData={\nx 1 A C\n}\n",
       "lacks its second line"},
      {"a.txt", "[Profile]\n[Data]\n[[Samples]]\nSampleSize=two\n", "SampleSize"},
      {"a.txt", "[Profile]\n[Data]\n[[Samples]]\nSampleSize=1\nSampleData={\nx 1\n}\n", "no states after its count"},
      {"a.txt", "[Profile]\nMissingData=?\n[Data]\n", "MissingData"},
      // Truncated or garbage files that would have left an empty sheet.
      {"a.nex", "#NEXUS\nthis is no nexus at all\n", "holds no data matrix"},
      {"a.nex", "#NEXUS\nbegin data; dimensions ntax=2 nchar=3;", "holds no data matrix"},
      {"a.nex", "#NEXUS\nbegin taxa; taxlabels a b; end;\nbegin trees; tree t = (a,b); end;\n", "holds no data matrix"},
      {"a.nex", "#NEXUS\nbegin data; dimensions ntax=3 nchar=3; matrix\na ACG\nb ACG\n", "ends after 2 of the 3 taxa"},
      {"a.txt", "[Profile]\nDataType=DNA\n[Da", "holds no sample data"},
      {"a.txt", "[Profile]\n\x01\x02 garbage\n[Data]\n[[Samples]]\n", "holds no sample data"},
      // A count far beyond what the file holds (twice it overflows).
      {"a.tps", "LM=4611686018427387904\n1 2\n", "gives 4611686018427387904 points, more than the file holds"},
      {"a.tps", "LM=0\nCURVES=1\nPOINTS=9223372036854775807\n1 2\n", "more than the file holds"},
      // Values the matrix cannot hold as numbers.
      {"a.nts", "1 2 2 0\n1 2\n3 x\n", "Line 3 of the NTSYS file holds \"x\" where a number is due"},
      {"a.nts", "\"comment\n1 1 2 0\nA 1\n", "Line 3 of the NTSYS file holds \"A\" where a number is due"},
      // Ragged files of some 100 kB: one long record among 15000 short ones would make a sheet of
      // their product of cells.
      {"a.txt", ">a\n" + QByteArray(15000, 'A') + "\n" + QByteArray(">\nA\n").repeated(15000), "more than this program can hold"},
      {"a.nex", "#NEXUS\nbegin data; dimensions ntax=1 nchar=1; taxlabels " + QByteArray("t ").repeated(15000) + ";\ncharlabels " +
                    QByteArray("c ").repeated(15000) + ";\nmatrix\nx A;\nend;\n",
       "TAXLABELS on line 2 give 15000 labels for the 1 taxa (NTAX)"},
      {"a.txt", "[Profile]\n[Data]\n[[Samples]]\nSampleSize=15001\nSampleData={\nx 1 " + QByteArray("A ").repeated(15000) + "\n" +
                    QByteArray("y 1 A\n").repeated(15000) + "}\n",
       "more than this program can hold"},
      {"a.tps", "LM=15000\n" + QByteArray("1 2\n").repeated(15000) + QByteArray("LM=0\n").repeated(15000), "more than this program can hold"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content.toStdString());
    scripted().clear();
    wb.sheet.setcell(3, 4, QStringLiteral("kept"));
    const SheetGrid before = wb.sheet.grid();
    EXPECT_FALSE(open(put(QLatin1String(c.file), c.content)));
    ASSERT_EQ(scripted().messages.size(), 1u);
    EXPECT_TRUE(scripted().messages[0].text.contains(QLatin1String(c.message))) << scripted().messages[0].text.toStdString();
    // Each names the line it stopped at, but for the TPS messages the format's documentation words
    // so, a file too large for the sheet and the Arlequin files (".txt").
    const QString& said = scripted().messages[0].text;
    if (!QByteArray(c.file).endsWith(".txt") && !said.startsWith(QLatin1String("No ")) && !said.contains(QLatin1String("this program can hold"))) {
      EXPECT_TRUE(said.contains(QRegularExpression(QStringLiteral("[Ll]ine \\d+")))) << said.toStdString();
    }
    EXPECT_EQ(wb.sheet.rowcount(), before.rowcount());
    EXPECT_EQ(wb.sheet.colcount(), before.colcount());
    EXPECT_EQ(cell(3, 4), QStringLiteral("kept"));
    EXPECT_EQ(wb.sheet.caption(), QStringLiteral("Untitled"));
  }
}

// ---- Nexus ------------------------------------------------------------------------------------

TEST_F(ExchangeFiles, NexusFilesWrittenByApeRead)
{
  struct Case {
    const char* file;
    std::vector<const char*> names;
    std::vector<const char*> rows;
  };
  const std::vector<const char*> dnanames{"alpha", "beta", "gamma_3"};
  const std::vector<const char*> dna{"acgtacgtnnacgt?acgtaa", "acgaacgttnacgtcacgtca", "tcgtacg?tnacgtgacgtga"};
  const std::vector<const char*> stdnames{"t1", "t2", "t3", "t4"};
  const std::vector<const char*> standard{"01120?1", "1100210", "201110?", "0001221"};
  const Case cases[] = {
      {"ape_dna.nex", dnanames, dna},
      {"ape_dna_interleaved.nex", dnanames, dna},
      {"ape_standard.nex", stdnames, standard},
      {"ape_standard_interleaved.nex", stdnames, standard},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    scripted().clear();
    ASSERT_TRUE(open(fixture(c.file)));
    EXPECT_TRUE(scripted().messages.empty());
    const int width = static_cast<int>(std::string(c.rows[0]).size());
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      EXPECT_EQ(cell(static_cast<int>(i) + 3, 3), QLatin1String(c.names[i]));
      EXPECT_EQ(states(static_cast<int>(i) + 3, width + 1), std::string(c.rows[i]) + "_");
    }
    EXPECT_TRUE(wb.sheet.cellempty(static_cast<int>(c.rows.size()) + 3, 4));
  }
}

TEST_F(ExchangeFiles, NexusTokensCommentsAndFormat)
{
  // Labels: blanks become "_" in TAXLABELS, a matrix name keeps them; MISSING and GAP read as "?";
  // comments inside words and states are passed over; an unknown block is skipped whole.
  const QByteArray text =
      "#NEXUS\n"
      "begin assumptions; options deftype=unord; end;\n"
      "BEGIN TAXA; DIMENSIONS NTAX=3; TAXLABELS 'taxon one' two 'it''s'; END;\n"
      "begin characters; dimensions nchar=4; charlabels c1 'char two';\n"
      "  format datatype=standard missing=- gap=. ;\n"
      "  matrix\n"
      "  'taxon one' 0-[a [nested] comment]1.\n"
      "  two 01 (01)1\n"
      "  'it''s' 1111\n"
      "  ;\nend;\n"
      "begin trees; tree t = (a,b); end;\n";
  ASSERT_TRUE(open(put(QStringLiteral("labels.nex"), text)));
  EXPECT_EQ(cell(3, 3), QStringLiteral("taxon one"));
  EXPECT_EQ(cell(4, 3), QStringLiteral("two"));
  EXPECT_EQ(cell(5, 3), QStringLiteral("it's"));   // a quote doubled in a quoted name
  EXPECT_EQ(cell(2, 4), QStringLiteral("c1"));
  EXPECT_EQ(cell(2, 5), QStringLiteral("char_two"));
  EXPECT_EQ(cell(2, 6), QStringLiteral("C"));      // unlabelled columns keep their names
  EXPECT_EQ(states(3, 4), "0?1?");
  EXPECT_EQ(cell(4, 6), QStringLiteral("(01)"));
  // The polymorphism is read as its text and reported after the read.
  EXPECT_EQ(scripted().messageTexts(), QStringList{QStringLiteral("Polymorphisms not supported")});

  // A taxon of 50000 polymorphisms reads at once (each was sought among all before it).
  const QByteArray many = "#NEXUS\nbegin data; dimensions ntax=1 nchar=50000; matrix\nx " + QByteArray("(AC)").repeated(50000) + "\n;\nend;\n";
  ASSERT_TRUE(open(put(QStringLiteral("many.nex"), many)));
  EXPECT_EQ(cell(3, 4), QStringLiteral("(AC)"));
  EXPECT_EQ(cell(3, 50003), QStringLiteral("(AC)"));
}

TEST_F(ExchangeFiles, NexusInterleavedBlocksFillOnwardColumns)
{
  // Three taxa in blocks of 20 and 10 characters: the second block starts at column 24, and the
  // columns beyond the reset sheet are named by their character number.
  const QByteArray text = "#NEXUS\nbegin data; dimensions ntax=3 nchar=30; format interleave; matrix\n"
                          "a AAAAAAAAAACCCCCCCCCC\nb CCCCCCCCCCAAAAAAAAAA\nc GGGGGGGGGGTTTTTTTTTT\n\n"
                          "a TTTTTGGGGG\nb TTTTT GGGGG\nc ACGTAACGTA\n;\nend;\n";
  ASSERT_TRUE(open(put(QStringLiteral("inter.nex"), text)));
  EXPECT_EQ(states(3, 31), "AAAAAAAAAACCCCCCCCCCTTTTTGGGGG_");
  EXPECT_EQ(states(4, 30), "CCCCCCCCCCAAAAAAAAAATTTTTGGGGG");
  EXPECT_EQ(states(5, 30), "GGGGGGGGGGTTTTTTTTTTACGTAACGTA");
  EXPECT_EQ(wb.sheet.colcount(), 34);
  EXPECT_EQ(cell(2, 29), QStringLiteral("Z"));
  EXPECT_EQ(cell(2, 30), QStringLiteral("27"));
  EXPECT_EQ(cell(2, 33), QStringLiteral("30"));
  EXPECT_EQ(cell(1, 33), QStringLiteral("-"));
}

TEST_F(ExchangeFiles, NexusWriterReadsBackAndQuotesNames)
{
  sheet({{"A", "C", "", "T", "G", "?"},
         {"a", "c", "g", "t", "-", "n"},
         {"0", "1", "2", "3", "4", "5"},
         {"(01)", "1", "1", "1", "1", "1"}},
        {"plain", "two words", "it's", "x;y"});
  const QString file = path(QStringLiteral("out.nex"));
  ASSERT_EQ(writeNexus(wb, file), 0);
  const QByteArray text = content(file);
  EXPECT_TRUE(text.contains("  dimensions ntax=4 nchar=6;\n"));
  EXPECT_TRUE(text.contains("'two words'\tac gt-n\n"));   // a blank after sheet column 5
  EXPECT_TRUE(text.contains("'it''s'\t"));

  Workbook back;
  back.startup();
  OpenedFile o;
  scripted().clear();
  ASSERT_TRUE(opendatafile(back, file, o));
  for (int r = 3; r <= 6; ++r) {
    EXPECT_EQ(back.sheet.cell(r, 3), wb.sheet.cell(r, 3));
    for (int c = 4; c <= 9; ++c)
      EXPECT_EQ(back.sheet.cell(r, c), wb.sheet.cellempty(r, c) ? QStringLiteral("?") : wb.sheet.cell(r, c)) << r << "," << c;
  }
}

TEST_F(ExchangeFiles, EmptySheetSavedAsNexusOpensAgain)
{
  const QString file = path(QStringLiteral("empty.nex"));
  ASSERT_EQ(writeNexus(wb, file), 0);
  EXPECT_TRUE(content(file).contains("dimensions ntax=0 nchar=0;"));
  wb.sheet.setcell(3, 4, QStringLiteral("x"));
  ASSERT_TRUE(open(file));
  EXPECT_TRUE(wb.sheet.cellempty(3, 4));
  EXPECT_EQ(wb.sheet.rowcount(), 102);
}

TEST_F(ExchangeFiles, SequenceWritersRefuseCellsOfSeveralCharacters)
{
  sheet({{"A", "CG", "T"}}, {"first"});
  wb.sheet.setcell(2, 5, QStringLiteral("site2"));
  for (auto writer : {&writeNexus, &writeFASTA}) {
    scripted().clear();
    const QString file = path(QStringLiteral("refused"));
    EXPECT_EQ(writer(wb, file), 1);
    EXPECT_FALSE(QFile::exists(file));
    ASSERT_EQ(scripted().messages.size(), 1u);
    EXPECT_TRUE(scripted().messages[0].text.contains(QLatin1String("row first, column site2 holds \"CG\"")))
        << scripted().messages[0].text.toStdString();
  }
}

// Our files read by the peers (the scripts beside the fixtures wrote what they read).
TEST_F(ExchangeFiles, OurSequenceFilesReadByPeers)
{
  ASSERT_TRUE(open(fixture("ape_dna.nex")));
  struct Case {
    bool (*text)(const SheetGrid&, int, int, std::string&, QString&);
    const char* ours;
    std::vector<const char*> peers;
  };
  const Case cases[] = {
      // Neither peer reads our Nexus file as the format has it written (the scripts keep their
      // messages): ape takes no blank inside a sequence, Bio.Nexus no FORMAT without DATATYPE.
      {&nexustext, "ours_dna.nex", {}},
      {&fastatext, "ours_dna.fas", {"ours_dna.fas.ape.txt", "ours_dna.fas.bio.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ours);
    std::string text;
    QString error;
    ASSERT_TRUE(c.text(wb.sheet.grid(), 5, 24, text, error));
    EXPECT_EQ(content(fixture(c.ours)).toStdString(), text);
    for (const char* peer : c.peers) {
      SCOPED_TRACE(peer);
      const QList<QByteArray> lines = content(fixture(peer)).trimmed().split('\n');
      ASSERT_EQ(lines.size(), 3);
      for (int i = 0; i < 3; ++i) {
        std::string expected = cell(i + 3, 3).toStdString() + "\t";
        for (int col = 4; col <= 24; ++col) expected += cell(i + 3, col).toUpper().toStdString();
        // The peers read a "?" as such or as their own missing code.
        std::string got = lines[i].toStdString();
        std::replace(got.begin(), got.end(), 'N', '?');
        std::replace(expected.begin(), expected.end(), 'N', '?');
        EXPECT_EQ(got, expected);
      }
    }
  }
}

// ---- FASTA ------------------------------------------------------------------------------------

TEST_F(ExchangeFiles, FastaReadsSequencesOfAnyLength)
{
  const QByteArray text = ">  seq one  \r\nacgtn-\r\n\r\nACGTAC\r\n>two\nACGTA\n\nCGTA\n";
  ASSERT_TRUE(open(put(QStringLiteral("s.fas"), text)));
  EXPECT_EQ(cell(3, 3), QStringLiteral("seq one"));
  EXPECT_EQ(cell(4, 3), QStringLiteral("two"));
  EXPECT_EQ(states(3, 13), "ACGT??ACGTAC_");
  EXPECT_EQ(states(4, 12), "ACGTACGTA___");
  EXPECT_EQ(cell(2, 4), QStringLiteral("4"));
  EXPECT_EQ(cell(2, 29), QStringLiteral("29"));

  // A long sequence among 300 short ones keeps its states in its own row.
  QByteArray ragged = QByteArray(">s\nA\n").repeated(300);
  ragged.insert(5 * 200, ">long\n" + QByteArray(40, 'C') + "\n");
  ASSERT_TRUE(open(put(QStringLiteral("ragged.fas"), ragged)));
  EXPECT_EQ(cell(203, 3), QStringLiteral("long"));
  EXPECT_EQ(cell(203, 43), QStringLiteral("C"));
  EXPECT_EQ(states(202, 2), "A_");
  EXPECT_EQ(states(204, 40), "A" + std::string(39, '_'));

  // 8-bit text that is not UTF-8 is read as Windows-1252.
  ASSERT_TRUE(open(put(QStringLiteral("latin.fas"), ">caf\xE9 \x80\nAC\n")));
  EXPECT_EQ(cell(3, 3), QStringLiteral("caf\u00e9 \u20ac"));

  // Sequences longer than the sheet widen it, and the peers' files read alike.
  for (const char* f : {"ape_dna.fas", "bio.fas"}) {
    SCOPED_TRACE(f);
    ASSERT_TRUE(open(fixture(f)));
  }
  EXPECT_EQ(states(5, 14), "TCGTACG?ACAGTG");
  EXPECT_EQ(states(3, 14), "ACGTACGTAC?GT?");
  QByteArray longer = ">long\n" + QByteArray(30, 'G') + "\n";
  ASSERT_TRUE(open(put(QStringLiteral("l.fas"), longer)));
  EXPECT_EQ(wb.sheet.colcount(), 34);
  EXPECT_EQ(cell(2, 33), QStringLiteral("33"));
  EXPECT_EQ(cell(3, 33), QStringLiteral("G"));
}

TEST_F(ExchangeFiles, FastaWriterReadsBack)
{
  // An empty cell inside a sequence keeps the positions after it in place as "?"; empty cells at
  // the end of a row are left out.
  sheet({{"A", "C", "G", "T"}, {"T", "", "A", ""}}, {"one", "second seq"});
  const QString file = path(QStringLiteral("out.fas"));
  ASSERT_EQ(writeFASTA(wb, file), 0);
  EXPECT_EQ(content(file), QByteArray(">one\nACGT\n>second seq\nT?A\n"));
  ASSERT_TRUE(open(file));
  EXPECT_EQ(states(3, 4), "ACGT");
  EXPECT_EQ(states(4, 4), "T?A_");
  EXPECT_EQ(cell(4, 3), QStringLiteral("second seq"));
}

// What the reader takes in, the writer gives back: a sequence that begins with ">" (read from a
// line with a blank before it) and sequences that are names only.
TEST_F(ExchangeFiles, FastaWriterKeepsWhatItReads)
{
  const QByteArray text = ">one\n >AC\n>two\n>three\nGT\n";
  ASSERT_TRUE(open(put(QStringLiteral("in.fas"), text)));
  EXPECT_EQ(states(3, 3), ">AC");
  const QString file = path(QStringLiteral("out.fas"));
  ASSERT_EQ(writeFASTA(wb, file), 0);
  EXPECT_EQ(content(file), QByteArray(">one\n >AC\n>two\n\n>three\nGT\n"));
  ASSERT_TRUE(open(file));
  EXPECT_EQ(cell(4, 3), QStringLiteral("two"));
  EXPECT_EQ(cell(5, 3), QStringLiteral("three"));
  EXPECT_EQ(states(3, 3), ">AC");
  EXPECT_EQ(states(4, 3), "___");
  EXPECT_EQ(states(5, 3), "GT_");

  ASSERT_TRUE(open(put(QStringLiteral("names.fas"), ">a\n>b\n")));
  ASSERT_EQ(writeFASTA(wb, file), 0);
  EXPECT_EQ(content(file), QByteArray(">a\n\n>b\n\n"));
  ASSERT_TRUE(open(file));
  EXPECT_EQ(cell(4, 3), QStringLiteral("b"));

  // Nothing to write: a message, and no file that would not open again.
  Workbook empty;
  empty.startup();
  scripted().clear();
  EXPECT_EQ(writeFASTA(empty, path(QStringLiteral("empty.fas"))), 1);
  EXPECT_EQ(scripted().messageTexts(), QStringList{"There are no sequences to write"});
  EXPECT_FALSE(QFile::exists(path(QStringLiteral("empty.fas"))));
}

// ---- TPS --------------------------------------------------------------------------------------

TEST_F(ExchangeFiles, TpsLayoutsRead)
{
  struct Case {
    const char* file;
    std::vector<const char*> names;
    std::vector<std::vector<const char*>> coords;
  };
  const Case cases[] = {
      {"ids_after.tps", {"7", "specimen B"}, {{"10.5", "20", "11", "21.25", "12", "22"}, {"30", "40", "31", "41", "32", "42"}}},
      // 3 and 5 landmarks: the short specimen's last cells stay empty; the SCALE after the
      // second specimen's points scales it alone.
      {"ids_before.tps",
       {"first", "second", "third"},
       {{"1", "2", "3", "4", "5", "6", "", "", "", ""},
        {"3.5", "4", "4.5", "5", "5.5", "6", "6.5", "7", "7.5", "8"},
        {"2", "4", "", "", "", "", "", "", "", ""}}},
      {"scale.tps", {"1", "2"}, {{"5", "10"}, {"10", "20"}}},
      {"curve_only.tps", {"c1"}, {{"1", "1", "2", "3", "4", "5"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_TRUE(open(fixture(c.file)));
    EXPECT_EQ(wb.sheet.rowcount(), static_cast<int>(c.names.size()) + 3);
    for (std::size_t i = 0; i < c.names.size(); ++i) {
      const int r = static_cast<int>(i) + 3;
      EXPECT_EQ(cell(r, 3), QLatin1String(c.names[i]));
      for (std::size_t k = 0; k < c.coords[i].size(); ++k)
        EXPECT_EQ(cell(r, static_cast<int>(k) + 4), QLatin1String(c.coords[i][k])) << "row " << r << " coordinate " << k;
    }
  }
  EXPECT_EQ(cell(2, 4), QStringLiteral("X1"));
  EXPECT_EQ(cell(2, 9), QStringLiteral("Y3"));

  // With a decimal comma the coordinates take it too.
  numberSettings().decimalSeparator = ',';
  ASSERT_TRUE(open(fixture("ids_after.tps")));
  EXPECT_EQ(cell(3, 4), QStringLiteral("10,5"));
  EXPECT_EQ(cell(3, 7), QStringLiteral("21,25"));
}

TEST_F(ExchangeFiles, TpsWriterWritesColumnPairsAndRefusesMissingValues)
{
  sheet({{"1", "2", "3", "4.5", "9"}, {"5", "6", "7", "8", "9"}}, {"first one", "b"});
  const QString file = path(QStringLiteral("out.tps"));
  ASSERT_EQ(writeTPS(wb, SheetSelection::range(3, 4, 4, 8), file), 0);
  EXPECT_EQ(content(file), QByteArray("LM=2\n1 2\n3 4.5\nID=first one\nLM=2\n5 6\n7 8\nID=b\n"));
  ASSERT_TRUE(open(file));
  EXPECT_EQ(cell(3, 3), QStringLiteral("first one"));
  EXPECT_EQ(cell(3, 7), QStringLiteral("4.5"));
  EXPECT_TRUE(wb.sheet.cellempty(3, 8));

  Workbook holes;
  holes.startup();
  holes.sheet.setcell(3, 4, QStringLiteral("1"));
  holes.sheet.setcell(3, 5, QStringLiteral("?"));
  scripted().clear();
  EXPECT_EQ(writeTPS(holes, SheetSelection::range(3, 4, 3, 5), path(QStringLiteral("holes.tps"))), 1);
  EXPECT_FALSE(QFile::exists(path(QStringLiteral("holes.tps"))));
  ASSERT_EQ(scripted().messages.size(), 1u);
  EXPECT_TRUE(scripted().messages[0].text.contains(QLatin1String("no code for missing values")));
}

// Rows picked apart with Ctrl: their specimens alone, each with its own row's points and ID.
TEST_F(ExchangeFiles, TpsWriterWritesRowsPickedApartAlone)
{
  sheet({{"1", "2"}, {"3", "4"}, {"5", "6"}}, {"a", "b", "c"});
  const QString file = path(QStringLiteral("picked.tps"));
  ASSERT_EQ(writeTPS(wb, SheetSelection::rowsof({3, 5}, wb.sheet.colcount()), file), 0);
  EXPECT_EQ(content(file), QByteArray("LM=1\n1 2\nID=a\nLM=1\n5 6\nID=c\n"));
}

// Files the reader takes are written back as they were, the whole sheet selected: specimens
// without points (first, inside, and last with an ID of their own) and specimens of different
// numbers of points.
TEST_F(ExchangeFiles, TpsWriterKeepsEverySpecimen)
{
  const QByteArray files[] = {
      "LM=0\nID=empty\nLM=1\n1 2\nID=b\n",
      "LM=2\n1 2\n3 4.5\nID=a\nLM=0\nID=gap\nLM=1\n5 6\nID=c\nLM=0\nID=tail\n",
  };
  for (const QByteArray& text : files) {
    SCOPED_TRACE(text.toStdString());
    ASSERT_TRUE(open(put(QStringLiteral("in.tps"), text)));
    const QString file = path(QStringLiteral("out.tps"));
    ASSERT_EQ(writeTPS(wb, SheetSelection::range(3, 4, wb.sheet.rowcount() - 1, wb.sheet.colcount() - 1), file), 0);
    EXPECT_EQ(content(file), text);
  }
}

// ---- NTSYS and PHYLIP -------------------------------------------------------------------------

TEST_F(ExchangeFiles, NtsysMatricesOfEachTypeAndLabelCode)
{
  struct Case {
    const char* name;
    QByteArray text;
    std::vector<const char*> rownames, colnames;
    std::vector<std::string> rows;   // states() of each row
  };
  const Case cases[] = {
      {"rectangular, labels first and on a line", "1 2B 3L 0\nc1 c2 c3\nr1 1 2 3\nr2 4 5 6\n", {"r1", "r2"}, {"c1", "c2", "c3"},
       {"123", "456"}},
      {"labels at the end, lower case", "1 2e 2 0\n1 2 first\n3 4 second\n", {"first", "second"}, {"A", "B"}, {"12", "34"}},
      {"symmetric, labels on a line", "2 4L 4 0\na b c d\n1\n2 3\n4 5 6\n7 8 9 10\n", {"a", "b", "c", "d"},
       {"a", "b", "c", "d"}, {"1247", "2358", "4569", "78910"}},
      {"symmetric, unlabelled, a row over two lines", "3 3 3 0\n1\n2 3\n4\n5 6\n", {"1", "2", "3"}, {"A", "B", "C"},
       {"124", "235", "456"}},
      {"a missing-value code", "1 1 3 999\n999 999.0 1\n", {"1"}, {"A", "B", "C"}, {"?999.01"}},
      {"our writer's flag and code", "1 1B 2l 1 -9999\nx y\nr -9999 2.5\n", {"r"}, {"x", "y"}, {"?2.5"}},
      {"comments and commas", "\"a comment\n1,2,2,0\n'another\n1,2\n3,4\n", {"1", "2"}, {"A", "B"}, {"12", "34"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(open(put(QStringLiteral("m.nts"), c.text)));
    EXPECT_EQ(wb.sheet.rowcount(), static_cast<int>(c.rows.size()) + 3);
    EXPECT_EQ(wb.sheet.colcount(), static_cast<int>(c.colnames.size()) + 4);
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      EXPECT_EQ(cell(static_cast<int>(i) + 3, 3), QLatin1String(c.rownames[i]));
      std::string got;
      for (int col = 4; col < wb.sheet.colcount(); ++col) got += cell(static_cast<int>(i) + 3, col).toStdString();
      EXPECT_EQ(got, c.rows[i]);
    }
    for (std::size_t k = 0; k < c.colnames.size(); ++k) EXPECT_EQ(cell(2, static_cast<int>(k) + 4), QLatin1String(c.colnames[k]));
  }
}

TEST_F(ExchangeFiles, NtsysWriterReadsBack)
{
  sheet({{"1", "2.5", "3"}, {"-4", "5", "6e-7"}}, {"r1", "r2"});
  for (int c = 4; c <= 6; ++c) wb.sheet.setcell(2, c, QStringLiteral("c%1").arg(c));
  const QString file = path(QStringLiteral("out.nts"));
  ASSERT_EQ(writeNTSYS(wb, SheetSelection::range(3, 4, 4, 6), file), 0);
  EXPECT_TRUE(scripted().messages.empty());
  EXPECT_EQ(content(file).toStdString(), "1 2B 3L 0\nc4 c5 c6 \nr1 1 2.5 3 \nr2 -4 5 6E-7 \n");
  Workbook back;
  back.startup();
  OpenedFile o;
  ASSERT_TRUE(opendatafile(back, file, o));
  EXPECT_EQ(back.sheet.cell(4, 5), QStringLiteral("5"));
  EXPECT_EQ(back.sheet.cell(2, 6), QStringLiteral("c6"));

  // A missing value and names with blanks: the flag and code, "_" in the names and a message.
  wb.sheet.setcell(3, 5, QString());
  wb.sheet.setcell(3, 3, QStringLiteral("row, one"));
  wb.sheet.setcell(2, 4, QStringLiteral("'quoted"));
  ASSERT_EQ(writeNTSYS(wb, SheetSelection::range(3, 4, 4, 6), file), 0);
  EXPECT_EQ(content(file).left(content(file).indexOf('\n')), QByteArray("1 2B 3L 1 -9999"));
  ASSERT_EQ(scripted().messages.size(), 1u);
  ASSERT_TRUE(opendatafile(back, file, o));
  EXPECT_EQ(back.sheet.cell(3, 5), QStringLiteral("?"));
  EXPECT_EQ(back.sheet.cell(3, 3), QStringLiteral("row__one"));
  EXPECT_EQ(back.sheet.cell(2, 4), QStringLiteral("_quoted"));

  // A value -9999 beside a missing one: the code moves out of its way.
  wb.sheet.setcell(4, 4, QStringLiteral("-9999"));
  ASSERT_EQ(writeNTSYS(wb, SheetSelection::range(3, 4, 4, 6), file), 0);
  EXPECT_EQ(content(file).left(content(file).indexOf('\n')), QByteArray("1 2B 3L 1 -99999"));
  ASSERT_TRUE(opendatafile(back, file, o));
  EXPECT_EQ(back.sheet.cell(3, 5), QStringLiteral("?"));
  EXPECT_EQ(back.sheet.cell(4, 4), QStringLiteral("-9999"));

  // A letter, which the selection reads as a number, is refused with its place.
  wb.sheet.setcell(4, 6, QStringLiteral("g"));
  scripted().clear();
  const QString refused = path(QStringLiteral("letter.nts"));
  EXPECT_EQ(writeNTSYS(wb, SheetSelection::range(3, 4, 4, 6), refused), 1);
  EXPECT_FALSE(QFile::exists(refused));
  EXPECT_EQ(scripted().messageTexts(), QStringList{"The cell at row r2, column c6 holds \"g\": an NTSYS matrix holds numbers only"});
}

TEST_F(ExchangeFiles, PhylipFromBiopythonReads)
{
  ASSERT_TRUE(open(fixture("bio.phy")));
  EXPECT_EQ(wb.sheet.rowcount(), 6);
  EXPECT_EQ(wb.sheet.colcount(), 18);
  EXPECT_EQ(cell(3, 3), QStringLiteral("Homo"));
  EXPECT_EQ(cell(5, 3), QStringLiteral("Gorilla123"));
  EXPECT_EQ(states(3, 14), "ACGTACGTAC-GTN");
  EXPECT_EQ(states(5, 14), "TCGTACG?ACAGTG");
  EXPECT_EQ(cell(2, 4), QStringLiteral("1"));
  EXPECT_EQ(cell(2, 17), QStringLiteral("14"));
}

// ---- Arlequin ---------------------------------------------------------------------------------

TEST_F(ExchangeFiles, ArlequinSamplesRead)
{
  struct Case {
    const char* file;
    std::vector<const char*> ids;
    int cells;
    std::vector<std::string> rows;   // states() from column 4: the sample, then the states
  };
  const Case cases[] = {
      {"haplotypic.arp", {"h1", "h2", "h3", "h4", "h5"}, 6, {"0ACGT_", "0AC?T_", "0TTGA_", "1GGCC_", "1AAAA_"}},
      {"nosep.arp", {"s1", "s2"}, 5, {"0ACGT", "0AC?T"}},
      {"genotypic.arp", {"ind1", "ind2"}, 10, {"012132211_", "000111010_"}},
      {"frequency.arp", {"hapA", "hapB", "hapA"}, 3, {"012_", "03_", "17_"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_TRUE(open(fixture(c.file)));
    for (std::size_t i = 0; i < c.ids.size(); ++i) {
      EXPECT_EQ(cell(static_cast<int>(i) + 3, 3), QLatin1String(c.ids[i]));
      EXPECT_EQ(states(static_cast<int>(i) + 3, c.cells), c.rows[i]);
    }
    EXPECT_EQ(cell(1, 4), QStringLiteral("Group"));
    EXPECT_EQ(cell(2, 4), QStringLiteral("4"));
    EXPECT_EQ(cell(2, 5), QStringLiteral("5"));
  }
}

// States are whole: alleles of several digits between separators, and characters (not bytes)
// where nothing separates them; names come through in any encoding.
TEST_F(ExchangeFiles, ArlequinStatesAreWholeAllelesAndCharacters)
{
  auto file = [](const char* profile, const QByteArray& lines) {
    return "[Profile]\n" + QByteArray(profile) + "[Data]\n[[Samples]]\nSampleSize=2\nSampleData={\n" + lines + "}\n";
  };
  struct Case {
    const char* why;
    QByteArray text;
    std::vector<std::vector<const char*>> rows;   // the cells from column 5
  };
  const Case cases[] = {
      {"microsatellites", file("GenotypicData=1\n", "i1 1 10 112 -9\n 12 8 7\ni2 1 9 9 10\n 100 1 2 3\n"),
       {{"10", "112", "-9", "12", "8", "7"}, {"9", "9", "10", "100", "1", "2"}}},
      {"no separators, UTF-8", file("LocusSeparator=NONE\nMissingData='\xc3\xa9'\n", "Z\xc3\xbcrich 1 A\xc3\xa9\xc3\x9f\nb 1 \xe2\x82\xac" "C\n"),
       {{"A", "?", "\xc3\x9f"}, {"\xe2\x82\xac", "C", ""}}},
      {"a separator character", file("LocusSeparator=;\n", "x 1 1;22;333\ny 1 4;5;6\n"), {{"1", "22", "333"}, {"4", "5", "6"}}},
      {"Windows-1252", file("LocusSeparator=NONE\n", "Z\xfcrich 1 \xe4\xf6\nb 1 AC\n"), {{"\xc3\xa4", "\xc3\xb6"}, {"A", "C"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ASSERT_TRUE(open(put(QStringLiteral("a.arp"), c.text)));
    for (std::size_t i = 0; i < c.rows.size(); ++i)
      for (std::size_t k = 0; k < c.rows[i].size(); ++k)
        EXPECT_EQ(cell(static_cast<int>(i) + 3, static_cast<int>(k) + 5), QString::fromUtf8(c.rows[i][k])) << i << "," << k;
  }
  EXPECT_EQ(cell(3, 3), QStringLiteral("Z\u00fcrich"));
}

} // namespace

// ---- The table of exchange files ---------------------------------------------------------------

namespace {

// What ape holds for the files formats_ape.R wrote: name and states, capitals, gaps and N as "?".
std::vector<std::pair<QString, std::string>> apeholds()
{
  QFile f(fixture("expected_ape.txt"));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  std::vector<std::pair<QString, std::string>> rows;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.contains('\t')) rows.emplace_back(QString::fromUtf8(line.left(line.indexOf('\t'))), line.mid(line.indexOf('\t') + 1).toStdString());
  return rows;
}

// A state as the comparison with ape takes it.
std::string asape(std::string s)
{
  for (char& ch : s) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    if (ch == '-' || ch == 'N') ch = '?';
  }
  return s;
}

} // namespace

// Every layout ape writes, hand-written files for each rule of the formats, and our own files: each
// reads as the file holds it, cell by cell, or is refused with a message that names what it cannot
// read. Nothing reads shifted, short or long.
TEST_F(ExchangeFiles, FilesReadAsWrittenOrRefusedByName)
{
  struct Case {
    const char* file;    // a fixture, or the name of `text` when that is given
    QByteArray text;
    // The rows read (name and states from column 4, "_" for one left empty; states compared as
    // ape holds them when `ape`), or the message.
    std::vector<std::pair<const char*, const char*>> rows;
    const char* message = nullptr;
    bool ape = false;
  };
  const std::vector<std::pair<const char*, const char*>> none;
  const Case cases[] = {
      // PHYLIP: ape's sequential files, a name and a blank then blocks of ten or one run.
      {"ape_seq.phy", {}, {}, nullptr, true},
      {"ape_seq_nogaps.phy", {}, {}, nullptr, true},
      {"ape_interleaved.phy", {}, none, "Taxon 1 of the PHYLIP file (line 2) has 10 of its 24 characters (interleaved files"},
      {"a.phy", "1 4\nalpha      ACGT\n", {{"alpha", "ACGT"}}},                 // blanks after a padded name
      {"a.phy", "2 8\nalpha     ACGT ACGT\r\nbeta_gamm1AC-TACGT\r\n", {{"alpha", "ACGTACGT"}, {"beta_gamm1", "AC-TACGT"}}},
      {"a.phy", "1 4\nt two     ACGT\n", {{"t two", "ACGT"}}},                 // a name of 10 with a blank
      {"a.phy", "1 4\nalongername_x ACGT\n", {{"alongername_x", "ACGT"}}},   // a relaxed name
      {"a.phy", "1 4\nalpha     ACGTAC\n", none, "Line 2 of the PHYLIP file holds more than a name and the 4 characters"},
      {"a.phy", "1 4\nalpha     AC GTAC\n", none, "Line 2 of the PHYLIP file holds more than a name and the 4 characters"},
      {"a.phy", "2 8\nalpha     ACGT\nACGT\nbeta      ACGTACGT\n", none, "Taxon 1 of the PHYLIP file (line 2) has 4 of its 8"},
      {"a.phy", "1 4\nalpha     ACGT\nbeta      ACGT\n", none, "goes on after its 1 taxa at line 3 (interleaved files"},
      {"a.phy", "2 4\nalpha     ACGT\n          ACGT\n", none, "Taxon 2 of the PHYLIP file (line 3) has no name"},
      // FASTA: blanks inside sequence lines only group the positions.
      {"ape_blocks.fas", {}, {}, nullptr, true},
      {"ape_oneline.fas", {}, {}, nullptr, true},
      {"a.fas", ">a\nACG TA\tC \r\n>b c\nAC\n", {{"a", "ACGTAC"}, {"b c", "AC____"}}},
      // Nexus: ape's names with blanks (unquoted), one block or interleaved.
      {"ape_names.nex", {}, {}, nullptr, true},
      {"ape_names_interleaved.nex", {}, {}, nullptr, true},
      {"a.nex", "#NEXUS\nbegin data; dimensions ntax=2 nchar=3; matrix\n't two' 01?\r\nt three 1-0\r\n;\nend;\n",
       {{"t two", "01?"}, {"t three", "1-0"}}},
      {"a.nex", "#NEXUS\nbegin data; dimensions ntax=2 nchar=4; format matchchar=.; matrix\na ACGT\nb ..T.\n;\nend;\n",
       {{"a", "ACGT"}, {"b", "ACTT"}}},
      {"a.nex", "#NEXUS\nbegin data; dimensions ntax=2 nchar=6; format interleave matchchar=.; matrix\na ACG\nb .T.\n\na TTA\nb ..C\n;\nend;\n",
       {{"a", "ACGTTA"}, {"b", "ATGTTC"}}},
      {"a.nex", "#NEXUS\nbegin data; dimensions ntax=2 nchar=3; format datatype=continuous; matrix\na 1.5 2 -3e2\nb 0 ? 4\n;\nend;\n",
       {{"a", "1.52-3e2"}, {"b", "0?4"}}},
      {"a.nex", "#NEXUS\nbegin data; dimensions ntax=5 nchar=3; matrix\na 011\nb 110\nc 101\n;\nend;\n", none,
       "The MATRIX holds 3 of its 5 taxa (NTAX)"},
      {"a.nex", "#NEXUS\nbegin data; dimensions ntax=2 nchar=3; matrix\na 011\nb 110\nc 101\n;\nend;\n", none,
       "The MATRIX holds more than its 2 taxa (NTAX): \"c\" on line 5"},
      {"a.nex", "#NEXUS\nbegin data; dimensions ntax=2 nchar=3; matrix\na 01101\nb 01101\n;\nend;\n", none,
       "Taxon a of the MATRIX has more than its 3 states (NCHAR) on line 3"},
      {"a.nex", "#NEXUS\nbegin data; dimensions ntax=2 nchar=2; format matchchar=.; matrix\na .1\nb 01\n;\nend;\n", none,
       "Taxon a of the MATRIX matches (MATCHCHAR .)"},
      {"a.nex", "#NEXUS\nbegin data; dimensions ntax=2 nchar=2; format transpose; matrix\nc1 01\nc2 10\n;\nend;\n", none,
       "Transposed matrices (FORMAT TRANSPOSE) are not read"},
      {"a.nex", "#NEXUS\nbegin data; dimensions ntax=2 nchar=4; format interleave; matrix\na AC\nb t AC\n\na GT\nb t GT\n;\nend;\n",
       {{"a", "ACGT"}, {"b t", "ACGT"}}},
      // Each taxon's lines follow one another, however long each is.
      {"a.nex", "#NEXUS\nbegin data; dimensions ntax=2 nchar=4; format interleave; matrix\na AC\nb ACG\n\na GT\nb T\n;\nend;\n",
       {{"a", "ACGT"}, {"b", "ACGT"}}},
      // Rows are taxa found by name. Interleaved blocks in another order, or that name a taxon
      // the first block does not have.
      {"a.nex", "#NEXUS\nbegin data; dimensions ntax=2 nchar=6; format interleave; matrix\na ACG\nb TTT\n\nb CCC\na GGG\n;\nend;\n",
       {{"a", "ACGGGG"}, {"b", "TTTCCC"}}},
      {"a.nex", "#NEXUS\nbegin data; dimensions ntax=2 nchar=6; format interleave; matrix\na ACG\nb TTT\n\na GGG\nc CCC\n;\nend;\n", none,
       "Line 7 of the MATRIX names the taxon c, which is not among the 2 taxa of the first block of the MATRIX"},
      {"a.nex", "#NEXUS\nbegin data; dimensions ntax=2 nchar=6; format interleave; matrix\na ACG\nb TTT\n\na GGG\na CCC\n;\nend;\n", none,
       "Line 7 of the interleaved MATRIX gives taxon a a second time in its block of 2 taxa, which lacks taxon b"},
      // A second CHARACTERS block goes beside the first; its taxa in any order, by name.
      {"a.nex", "#NEXUS\nbegin taxa; dimensions ntax=2; taxlabels a b; end;\n"
                "begin characters; dimensions nchar=3; format datatype=dna; matrix\na TAC\nb GGA\n;\nend;\n"
                "begin characters; dimensions nchar=3; format datatype=standard; matrix\nb 210\na 012\n;\nend;\n",
       {{"a", "TAC012"}, {"b", "GGA210"}}},
      // A later block of fewer taxa leaves the others' characters missing.
      {"a.nex", "#NEXUS\nbegin data; dimensions ntax=2 nchar=2; matrix\na AC\nb GT\n;\nend;\nbegin data; dimensions ntax=1 nchar=2; matrix\nb 01\n;\nend;\n",
       {{"a", "AC??"}, {"b", "GT01"}}},
      {"a.nex", "#NEXUS\nbegin data; dimensions ntax=2 nchar=2; matrix\na AC\nb GT\n;\nend;\nbegin data; dimensions ntax=2 nchar=1; matrix\nb 1\nx 0\n;\nend;\n",
       none, "Line 9 of the MATRIX names the taxon x, which is not among the 2 taxa of the first MATRIX"},
      // TAXLABELS name the taxa in their order; a matrix row of another name is refused; labels
      // more than NTAX are names with blanks left unquoted (as ape writes them) when the matrix
      // gives those names, else refused.
      {"a.nex", "#NEXUS\nbegin taxa; dimensions ntax=2; taxlabels b a; end;\nbegin characters; dimensions nchar=2; matrix\na AC\nb GT\n;\nend;\n",
       {{"b", "GT"}, {"a", "AC"}}},
      {"a.nex", "#NEXUS\nbegin taxa; dimensions ntax=2; taxlabels a b; end;\nbegin characters; dimensions nchar=2; matrix\na AC\nc GT\n;\nend;\n",
       none, "Line 5 of the MATRIX names the taxon c, which is not among the 2 taxa of the TAXLABELS"},
      {"a.nex", "#NEXUS\nBEGIN TAXA;\n  DIMENSIONS NTAX=3;\n  TAXLABELS\n    Homo sapiens b it's \n  ;\nEND;\n"
                "BEGIN CHARACTERS;\n  DIMENSIONS NCHAR=4;\n  FORMAT MISSING=? GAP=- DATATYPE=DNA INTERLEAVE=NO;\n  MATRIX\n"
                "    Homo sapiens      acgt\n    b                 ac-t\n    it's              nnnn\n  ;\nEND;\n",
       {{"Homo sapiens", "acgt"}, {"b", "ac?t"}, {"it's", "nnnn"}}},
      {"a.nex", "#NEXUS\nbegin taxa; dimensions ntax=3; taxlabels a b c d; end;\nbegin characters; dimensions nchar=1; matrix\na A\nb C\nc G\n;\nend;\n",
       none, "The TAXLABELS on line 2 give 4 labels for the 3 taxa (NTAX)"},
      {"a.nex", "#NEXUS\nbegin taxa; dimensions ntax=3; taxlabels a b; end;\nbegin characters; dimensions nchar=1; matrix\na A\nb C\nc G\n;\nend;\n",
       none, "The TAXLABELS on line 2 give 2 labels for the 3 taxa (NTAX)"},
      // ape's interleaved layout, its first taxon's name holding a blank.
      {"a.nex", "#NEXUS\nBEGIN DATA;\n  DIMENSIONS NTAX=3 NCHAR=7;\n  FORMAT DATATYPE=DNA MISSING=? GAP=- INTERLEAVE=YES;\n  MATRIX\n"
                "    Homo sapiens      acgta\n    b                 acgta\n    it's              nnnnn\n\n"
                "    Homo sapiens      cg\n    b                 -g\n    it's              nn\n  ;\nEND;\n",
       {{"Homo sapiens", "acgtacg"}, {"b", "acgta?g"}, {"it's", "nnnnnnn"}}},
      // MISSING and GAP in either case; a comment or a quote left open is named, not what follows.
      {"a.nex", "#NEXUS\nbegin data; dimensions ntax=1 nchar=4; format missing=N; matrix\na AnNc\n;\nend;\n", {{"a", "A??c"}}},
      {"a.nex", "#NEXUS\nbegin data; dimensions ntax=1 nchar=4; matrix\na AC [unclosed\nGT\n;\nend;\n", none,
       "The comment (\"[\") that begins on line 3 of the Nexus file is never closed"},
      {"a.nex", "#NEXUS\nbegin data; dimensions ntax=2 nchar=2; matrix\n'a AC\nb GT\n;\nend;\n", none,
       "The quoted name that begins on line 3 of the Nexus file is never closed"},
      // A ";" in a name left unquoted ends the matrix inside the name: said so.
      {"a.nex", "#NEXUS\nbegin data; dimensions ntax=2 nchar=2; matrix\n  sa;piens AC\n  b GT\n;\nend;\n", none,
       "Line 3 of the MATRIX has a \";\" inside the taxon name \"sa;piens\""},
      {"a.nex", "#NEXUS\nbegin data; dimensions ntax=2 nchar=2; format interleave; matrix\n  b G\n  sa;piens A\n\n  b T\n  sa;piens C\n;\nend;\n", none,
       "Line 4 of the MATRIX has a \";\" inside the taxon name \"sa;piens\""},
      // PHYLIP: a relaxed name ends at its first blank; a row too long says so.
      {"a.phy", "2 4\nHomo sapiens acgt\nb            ac-t\n", none,
       "Line 2 of the PHYLIP file names taxon 1 \"Homo sapiens\", a name longer than 10 characters that holds a blank"},
      {"a.phy", "1 4\nab ACGTAC\n", none, "Line 2 of the PHYLIP file holds more than a name and the 4 characters of a taxon: 6 characters after the name ab"},
      // FASTA: comment lines.
      {"a.fas", ">a\n;comment\nACGT\n;another; >not a header\n>b\nAC\n", {{"a", "ACGT"}, {"b", "AC"}}},
      // A byte-order mark before the first keyword or character of each format.
      {"a.nex", "\xEF\xBB\xBF#NEXUS\nbegin data; dimensions ntax=1 nchar=2; matrix\na AC\n;\nend;\n", {{"a", "AC"}}},
      {"a.fas", "\xEF\xBB\xBF>a\nAC\n", {{"a", "AC"}}},
      {"a.tps", "\xEF\xBB\xBFLM=1\n1 2\nID=x\n", {{"x", "12"}}},
      {"a.nts", "\xEF\xBB\xBF" "1 1B 2 0\nr 1 2\n", {{"r", "12"}}},
      {"a.phy", "\xEF\xBB\xBF" "1 2\nalpha     AC\n", {{"alpha", "AC"}}},
      {"a.txt", "\xEF\xBB\xBF[Profile]\n[Data]\n[[Samples]]\nSampleSize=1\nSampleData={\nx 1 A C\n}\n", {{"x", "0AC"}}},
      {"a.txt", "\xEF\xBB\xBF" "DATUM\nSECTION A from 1 to 2\nt1 2 2\n", {{"A-2", "A1"}, {"A-1", "A0"}}},
      // TPS: three-dimensional landmarks read in triples; a file of both kinds is refused.
      {"a.tps", "LM3=2\n1 2 3\n4 5 6\nID=x\nLM3=1\n7 8 9\nID=y\n", {{"x", "123456"}, {"y", "789"}}},
      {"a.tps", "LM=1\n1 2\nID=x\nLM3=1\n1 2 3\nID=y\n", none,
       "Specimen 2 of the TPS file (line 4) has landmarks of 3 coordinates (LM3) where specimen 1 (line 1) has landmarks of 2 coordinates (LM)"},
      {"a.tps", "ID=a\nLM3=1\n1 2 3\nID=b\nLM=1\n1 2\n", none, "Specimen 2 of the TPS file (line 5) has landmarks of 2 coordinates (LM)"},
      // TPS: the count of points is the count of points.
      {"a.tps", "LM=2\n1 2\n3 4\nID=x\n", {{"x", "1234"}}},
      {"a.tps", "LM=2\n1 2\n3 4\n5 6\nID=x\n", none, "Specimen 1 of the TPS file holds more than its 2 points of two coordinates (line 4)"},
      {"a.tps", "LM=2\n1 2 3\n4 5 6\nLM=2\n1 2 3\n4 5 6\n", none, "Specimen 1 of the TPS file holds more than its 2 points"},
      // NTSYS: rows and label lines as long as the header says.
      {"a.nts", "1 2 2 0\n1 2 3\n4 5\n", none, "Line 2 of the NTSYS file holds more than the 2 values of row 1"},
      {"a.nts", "1 2E 2 0\n1 2 a b\n4 5 c\n", none, "Line 2 of the NTSYS file holds more than the 2 values and the label of row 1"},
      {"a.nts", "2 2 2 0\n1 9\n2 3\n", none, "Line 2 of the NTSYS file holds more than the 1 values of row 1"},
      {"a.nts", "1 2L 2 0\na b c\n1 2\n3 4\n", none, "Line 2 of the NTSYS file holds 3 row labels for its 2 rows"},
      {"a.nts", "1 2 2L 0\nx y z\n1 2\n3 4\n", none, "Line 2 of the NTSYS file holds 3 column labels for its 2 columns"},
      {"a.nts", "1 2B 2 0\nr1 1 2\r\nr2 3 4\r\n", {{"r1", "12"}, {"r2", "34"}}},
  };
  const auto ape = apeholds();
  ASSERT_EQ(ape.size(), 3u);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + ": " + c.text.toStdString());
    scripted().clear();
    wb.sheet.setcell(3, 4, QStringLiteral("kept"));
    const int rowsbefore = wb.sheet.rowcount(), colsbefore = wb.sheet.colcount();
    const QString file = c.text.isEmpty() ? fixture(c.file) : put(QLatin1String(c.file), c.text);
    if (c.message) {
      EXPECT_FALSE(open(file));
      EXPECT_EQ(scripted().messages.size(), 1u);
      EXPECT_TRUE(!scripted().messages.empty() && scripted().messages[0].text.contains(QLatin1String(c.message)))
          << scripted().messageTexts().join(QStringLiteral("; ")).toStdString();
      EXPECT_EQ(cell(3, 4), QStringLiteral("kept"));
      EXPECT_EQ(wb.sheet.rowcount(), rowsbefore);
      EXPECT_EQ(wb.sheet.colcount(), colsbefore);
      continue;
    }
    if (!open(file)) {
      ADD_FAILURE() << "refused: " << scripted().messageTexts().join(QStringLiteral("; ")).toStdString();
      continue;
    }
    EXPECT_TRUE(scripted().messages.empty()) << scripted().messageTexts().join(QStringLiteral("; ")).toStdString();
    std::vector<std::pair<QString, std::string>> expected;
    if (c.ape) expected = ape;
    for (const auto& [name, row] : c.rows) expected.emplace_back(QString::fromUtf8(name), row);
    // Each row's cells joined (continuous states are words), up to the last that holds something.
    auto trimmedrow = [](std::string s) { return s.substr(0, s.find_last_not_of('_') + 1); };
    for (std::size_t i = 0; i <= expected.size() && static_cast<int>(i) + 3 < wb.sheet.rowcount(); ++i) {
      const int r = static_cast<int>(i) + 3;
      std::string got;
      for (int col = 4; col < wb.sheet.colcount(); ++col) got += wb.sheet.cellempty(r, col) ? std::string("_") : cell(r, col).toStdString();
      if (i == expected.size()) {
        EXPECT_EQ(trimmedrow(got), "") << "a row beyond those of the file";
        break;
      }
      EXPECT_EQ(cell(r, 3), expected[i].first);
      EXPECT_EQ(trimmedrow(c.ape ? asape(got) : got), trimmedrow(expected[i].second));
    }
    EXPECT_GE(wb.sheet.rowcount(), static_cast<int>(expected.size()) + 3);
  }
}

// Our own Nexus and FASTA files, of sequences with gaps and missing states, read back as written.
TEST_F(ExchangeFiles, OurSequenceFilesReadBack)
{
  sheet({{"A", "C", "?", "T", "G", "A", "C"}, {"a", "c", "g", "t", "?", "t", "t"}}, {"plain", "two words"});
  for (auto writer : {&writeNexus, &writeFASTA}) {
    const QString file = path(writer == &writeNexus ? QStringLiteral("ours.nex") : QStringLiteral("ours.fas"));
    ASSERT_EQ(writer(wb, file), 0);
    Workbook back;
    back.startup();
    OpenedFile o;
    scripted().clear();
    ASSERT_TRUE(opendatafile(back, file, o));
    for (int r = 3; r <= 4; ++r) {
      EXPECT_EQ(back.sheet.cell(r, 3), wb.sheet.cell(r, 3));
      for (int col = 4; col <= 10; ++col)
        EXPECT_EQ(back.sheet.cell(r, col).toUpper(), wb.sheet.cell(r, col).toUpper()) << file.toStdString() << " " << r << "," << col;
      EXPECT_TRUE(back.sheet.cellempty(r, 11));
    }
  }
}
