#pragma once
// Shared set-up of the graph tests: a graph on a white bitmap with a fixed viewport and the fixed
// font, and its SVG and PDF exports as text.

#include <QBuffer>
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <ostream>

#include "graphics/graphics.h"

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

inline QString svgof(grcontextP g)
{
  QByteArray bytes;
  QBuffer buf(&bytes);
  buf.open(QIODevice::WriteOnly);
  g->svgfile = &buf;
  g->svg = true;
  grdraw(g);
  g->svg = false;
  g->svgfile = nullptr;
  return QString::fromUtf8(bytes);
}

inline QByteArray pdfof(grcontextP g)
{
  QByteArray bytes;
  QBuffer buf(&bytes);
  buf.open(QIODevice::WriteOnly);
  g->pdffile = &buf;
  g->pdf = true;
  grdraw(g);
  g->pdf = false;
  g->pdffile = nullptr;
  return bytes;
}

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
