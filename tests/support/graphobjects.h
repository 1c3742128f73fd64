#pragma once
// What a graph holds and exports, for tests that count what was drawn or compare its exports.

#include <QBuffer>
#include <QByteArray>

#include <vector>

#include "graphics/graphics.h"

// A graph's runs are first replaced by their members (drawn alike), so each can be read on its own.
inline std::vector<const grobject*> ofkind(grcontextP g, otype k)
{
  grexpandruns(g);
  std::vector<const grobject*> out;
  for (const auto& o : g->grobjects)
    if (o->otyp == k) out.push_back(o.get());
  return out;
}

inline int countkind(grcontextP g, otype k) { return static_cast<int>(ofkind(g, k).size()); }

// The PDF (pdf) or SVG export of g, drawn into memory.
inline QByteArray exportof(grcontextP g, bool pdf)
{
  QByteArray bytes;
  QBuffer buf(&bytes);
  buf.open(QIODevice::WriteOnly);
  bool& on = pdf ? g->pdf : g->svg;
  QIODevice*& file = pdf ? g->pdffile : g->svgfile;
  file = &buf;
  on = true;
  grdraw(g);
  on = false;
  file = nullptr;
  return bytes;
}
