#pragma once
// Shared set-up of the graph tests: a graph on a white bitmap with a fixed viewport and the fixed
// font, its SVG and PDF exports as text, golden files, and the outside tools that check exports.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <ostream>

#include "graphics/graphics.h"
#include "graphobjects.h"

// Readable test failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

struct GraphDeleter {
  void operator()(grcontext* g) const { grfree(g); }
};
using Graph = std::unique_ptr<grcontext, GraphDeleter>;

inline Graph makegraph(int w = 720, int h = 540, double xs = 0, double xe = 10, double ys = 0, double ye = 1)
{
  setGraphFontOverride(QStringLiteral("DejaVu Sans"));
  QImage bmp(w, h, QImage::Format_ARGB32_Premultiplied);
  bmp.fill(Qt::white);
  Graph g(grcreate(bmp, nullptr));
  g->xscalestart = xs;
  g->xscaleend = xe;
  g->yscalestart = ys;
  g->yscaleend = ye;
  grsetscale(g.get());
  return g;
}

inline QString svgof(grcontextP g) { return QString::fromUtf8(exportof(g, false)); }
inline QByteArray pdfof(grcontextP g) { return exportof(g, true); }

// The lines of the layer group of an SVG export (between <g ...> and </g>).
inline QStringList svglayerlines(const QString& svg)
{
  const QStringList lines = svg.split(QStringLiteral("\r\n"));
  QStringList out;
  bool in = false;
  for (const QString& l : lines) {
    if (l.startsWith(QStringLiteral("<g clip-path"))) {
      in = true;
      continue;
    }
    if (l == QStringLiteral("</g>")) break;
    if (in) out << l;
  }
  return out;
}

// The page-content lines drawn inside the clip of the plot area (between "q 60 70 ..." and "Q ").
inline QStringList pdflayerlines(const QByteArray& pdf)
{
  const QStringList lines = QString::fromLatin1(pdf).split(QStringLiteral("\r\n"));
  QStringList out;
  bool in = false;
  for (const QString& l : lines) {
    if (l.startsWith(QStringLiteral("q 60 70 ")) && l.endsWith(QStringLiteral(" re W n "))) {
      in = true;
      continue;
    }
    if (l == QStringLiteral("Q ")) break;
    if (in) out << l;
  }
  return out;
}

inline QString fixture(const QString& name) { return QStringLiteral(QARN_FIXTURES "/graphics/") + name; }

// QARN_UPDATE_GOLDEN=1 writes the golden files afresh instead of comparing with them.
inline bool updating() { return qEnvironmentVariableIsSet("QARN_UPDATE_GOLDEN"); }

// Compares a bitmap pixel by pixel with its golden PNG.
inline void expectgoldenpng(const QImage& bitmap, const QString& name)
{
  const QString path = fixture(name);
  const QImage got = bitmap.convertToFormat(QImage::Format_RGB32);
  if (updating()) {
    ASSERT_TRUE(got.save(path));
    return;
  }
  const QImage expected = QImage(path).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(expected.isNull()) << "run with QARN_UPDATE_GOLDEN=1 to create " << path.toStdString();
  ASSERT_EQ(got.size(), expected.size());
  int differing = 0;
  for (int y = 0; y < got.height(); ++y)
    for (int x = 0; x < got.width(); ++x)
      if (got.pixel(x, y) != expected.pixel(x, y)) ++differing;
  EXPECT_EQ(differing, 0) << name.toStdString();
}

// Compares an SVG export line by line with its golden file (both through normalise when given).
inline void expectgoldensvg(const QString& svg, const QString& name, QString (*normalise)(const QString&) = nullptr)
{
  QFile f(fixture(name));
  if (updating()) {
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(svg.toUtf8());
    return;
  }
  ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "run with QARN_UPDATE_GOLDEN=1 to create " << f.fileName().toStdString();
  const QString golden = QString::fromUtf8(f.readAll());
  const QStringList expected = (normalise ? normalise(golden) : golden).split(QStringLiteral("\r\n"));
  const QStringList got = (normalise ? normalise(svg) : svg).split(QStringLiteral("\r\n"));
  ASSERT_EQ(got.size(), expected.size());
  for (qsizetype i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], expected[i]) << "line " << i + 1;
}

// Runs an outside checking tool (xmllint, qpdf) and expects it to accept its input.
inline void runtool(const QString& tool, const QStringList& args)
{
  const QString exe = QStandardPaths::findExecutable(tool);
  ASSERT_FALSE(exe.isEmpty()) << tool.toStdString() << " missing: run scripts/setup";
  QProcess p;
  p.start(exe, args);
  ASSERT_TRUE(p.waitForFinished(60000));
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().toStdString() << p.readAllStandardError().toStdString();
}

// Writes the SVG and PDF exports of g to files and expects xmllint and qpdf to accept them. With
// QARN_KEEP_EXPORTS set the files stay, with the bitmap as g.png beside them.
inline void expecttoolsaccept(grcontextP g)
{
  QTemporaryDir dir;
  if (qEnvironmentVariableIsSet("QARN_KEEP_EXPORTS")) dir.setAutoRemove(false);
  QFile svg(dir.filePath(QStringLiteral("g.svg")));
  ASSERT_TRUE(svg.open(QIODevice::WriteOnly));
  svg.write(svgof(g).toUtf8());
  svg.close();
  QFile pdf(dir.filePath(QStringLiteral("g.pdf")));
  ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
  pdf.write(pdfof(g));
  pdf.close();
  if (!dir.autoRemove()) g->bitmap.save(dir.filePath(QStringLiteral("g.png")));
  runtool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), svg.fileName()});
  runtool(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf.fileName()});
}
