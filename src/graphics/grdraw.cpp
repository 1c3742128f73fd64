#include "graphics/grdraw.h"

#include "graphics/graxes.h"
#include "graphics/grbasics.h"
#include "graphics/grcanvas.h"
#include "graphics/grdrawers.h"
#include "graphics/grexport.h"
#include "graphics/grmatrix.h"
#include "graphics/grshapes.h"
#include "graphics/grtext.h"
#include "numerics/numbers.h"

#include <QIODevice>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

std::atomic<bool> notetexts{false};

QByteArray latin(const QString& s) { return grwin1252(s); }

// Puts a scratch object in the place of the Run at grobjects[index] while its members are drawn,
// and the run back when done (also when an export write throws).
class RunSlot {
public:
  RunSlot(grcontextP grc, std::size_t index) : grc_(grc), index_(index), scratch_(std::make_unique<grobject>())
  {
    grc_->grobjects[index_].swap(scratch_);
  }
  ~RunSlot() { grc_->grobjects[index_].swap(scratch_); }
  RunSlot(const RunSlot&) = delete;
  RunSlot& operator=(const RunSlot&) = delete;
  const grobject& run() const { return *scratch_; }
  grobject& member() { return *grc_->grobjects[index_]; }

private:
  grcontextP grc_;
  std::size_t index_;
  std::unique_ptr<grobject> scratch_;
};

QByteArray offset10(long long v)
{
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.*lld", 10, v);
  return QByteArray(buf);
}

// The PDF image objects of the Matrix objects first..last (1-based, in list order).
void writematriximages(grcontextP grc, int first, int last, int C)
{
  int k = 0;
  for (int i = 0; i < static_cast<int>(grc->grobjects.size()); ++i)
    if (grc->grobjects[static_cast<std::size_t>(i)]->otyp == otype::Matrix && ++k >= first && k <= last)
      grwritematriximage(grc, i, grmatriximageobject(k, C));
}

void drawobject(grcontextP grc, int index, GrCanvas& canvas, const std::function<bool()>& going = {})
{
  switch (grc->grobjects[static_cast<std::size_t>(index)]->otyp) {
  case otype::Line: grdrawline(grc, index, canvas); break;
  case otype::Arc: grdrawarc(grc, index, canvas); break;
  case otype::Sector: grdrawsector(grc, index, canvas); break;
  case otype::Ellipse: grdrawellipse(grc, index, canvas); break;
  case otype::Colcircle: grdrawcolcircle(grc, index, canvas); break;
  case otype::Dot: case otype::Cross: case otype::Square: case otype::Crossx: case otype::Triangle:
  case otype::Circle: case otype::Diamond: case otype::Linesymbol: case otype::Bar: case otype::Filledsq:
  case otype::Star: case otype::Oval: case otype::Filledtri: case otype::Invtri: case otype::Fillinvtri:
  case otype::Filldiamond:
    grdrawmarker(grc, index, canvas);
    break;
  case otype::Image: grdrawimage(grc, index, canvas); break;
  case otype::Rec: grdrawrec(grc, index, canvas); break;
  case otype::Horibarline: grdrawhoribarline(grc, index, canvas); break;
  case otype::Vertbarline: grdrawvertbarline(grc, index, canvas); break;
  case otype::Bubble: grdrawbubble(grc, index, canvas); break;
  case otype::Polygon: grdrawpolygon(grc, index, canvas); break;
  case otype::Polyline: grdrawpolyline(grc, index, canvas); break;
  case otype::Txt: grdrawtext(grc, index, canvas); break;
  case otype::TxtRight: grdrawtextright(grc, index, canvas); break;
  case otype::TxtCenter: grdrawtextcenter(grc, index, canvas); break;
  case otype::TxtRot: grdrawtextrot(grc, index, canvas); break;
  case otype::Matrix: grdrawmatrix(grc, index, canvas, going); break;
  // Arc, Sector, Ellipse and Colcircle get their drawers with their own kinds; Toplabel
  // is drawn after the axes; Bbitmap, the 3-D kinds, Polybez and PolyCard are never drawn.
  default: break;
  }
}

// Why one axis from start to end over length pixels cannot be drawn, or empty.
QString axisfault(const char* name, double start, double end, double length)
{
  const auto text = [&](double v) { return QString::fromStdString(grlimittext(v, start, end)); };
  const QString axis = QStringLiteral("its %1 axis").arg(QLatin1String(name));
  if (!std::isfinite(start) || !std::isfinite(end)) return axis + QStringLiteral(" has no finite start and end");
  if (start == end) return axis + QStringLiteral(" starts and ends at ") + text(start);
  if (start > end) return axis + QStringLiteral(" starts at ") + text(start) + QStringLiteral(", above its end at ") + text(end);
  if (!std::isfinite(grscalefactor(length, start, end)))
    return axis + QStringLiteral(" from ") + text(start) + QStringLiteral(" to ") + text(end) + QStringLiteral(" is too short to draw");
  return QString();
}

bool drawpass(grcontextP grc, const QString& cannot, const std::function<bool(double)>& keepgoing)
{
  QImage& bmp = grc->bitmap;
  // The passes over the objects before the first layer ask with the start's share; once told to
  // stop, the pass ends without asking again.
  bool halted = false;
  const std::function<bool()> going = keepgoing ? std::function<bool()>([&] { return !(halted = !keepgoing(0)); })
                                                : std::function<bool()>();
  const int nmatrix = grmatrixcount(grc, going);
  if (halted) return false;
  const bool hasmatrix = nmatrix > 0;
  if (bmp.isNull()) return false;
  const int W = bmp.width(), H = bmp.height();
  GrCanvas canvas(bmp);
  grc->drawntexts.clear();
  if (notetexts.load(std::memory_order_relaxed)) canvas.texts = &grc->drawntexts;
  canvas.setFont(grc->font, grc->fontsize);
  canvas.painter().fillRect(QRect(0, 0, W, H), Qt::white);
  if (W < grminimumwidth || H < grminimumheight) return false;
  if (!cannot.isEmpty()) {
    // Rather than a blank: what keeps the graph from being drawn.
    canvas.painter().setPen(Qt::darkGray);
    canvas.painter().drawText(QRect(20, 20, W - 40, H - 40), Qt::AlignCenter | Qt::TextWordWrap, cannot);
    return false;
  }

  const QString Ws = QString::number(W), Hs = QString::number(H);
  const QString pw = QString::number(W - 120), ph = QString::number(H - 140);
  const int C = hasmatrix ? 7 : 6;
  long long objoffset[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  if (grc->svg) {
    grsvgline(grc, QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.2\" "
                                  "xmlns:xlink=\"http://www.w3.org/1999/xlink\" viewBox=\"0 0 ") +
                       Ws + QLatin1Char(' ') + Hs + QStringLiteral("\" width=\"100%\" height=\"100%\">"));
    grsvgline(grc, QStringLiteral("<defs>"));
    grsvgline(grc, QStringLiteral("  <clipPath id=\"cliprect\">"));
    grsvgline(grc, QStringLiteral("    <rect x=\"60\" y=\"70\" width=\"") + pw + QStringLiteral("\" height=\"") + ph +
                       QStringLiteral("\" />"));
    grsvgline(grc, QStringLiteral("  </clipPath>"));
    grsvgline(grc, QStringLiteral("</defs>"));
  }
  if (grc->pdf) {
    grc->pdfoffset = 0;
    grc->pdfhasimage = hasmatrix;
    long long& off = grc->pdfoffset;
    QIODevice* f = grc->pdffile;
    grpdfline(f, "%PDF-1.4", off);
    objoffset[1] = off;
    grpdfline(f, "1 0 obj <</Type /Catalog /Pages 2 0 R>>", off);
    grpdfline(f, "endobj", off);
    objoffset[2] = off;
    grpdfline(f, "2 0 obj <</Type /Pages /Kids [3 0 R] /Count 1>>", off);
    grpdfline(f, "endobj", off);
    objoffset[3] = off;
    grpdfline(f, latin(QStringLiteral("3 0 obj<</Type /Page /Parent 2 0 R /Resources 4 0 R /MediaBox [0 0 ") + Ws +
                       QLatin1Char(' ') + Hs + QStringLiteral("] /Contents ") + QString::number(C) + QStringLiteral(" 0 R>>")),
              off);
    grpdfline(f, "endobj", off);
    objoffset[4] = off;
    grpdfline(f, "4 0 obj<</Font <</F1 5 0 R>> /ExtGState << /GS1 <</ca 0.25>> >>", off);
    if (hasmatrix) grpdfline(f, "/ProcSet [/PDF /ImageB] /XObject << " + grmatrixresources(nmatrix, C) + " >>", off);
    grpdfline(f, ">>", off);
    grpdfline(f, "endobj", off);
    objoffset[5] = off;
    // Texts are written in Windows-1252; the font must say so, or accented letters come out wrong.
    grpdfline(f, "5 0 obj<</Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding>>", off);
    grpdfline(f, "endobj", off);
    if (hasmatrix) {
      objoffset[6] = off;
      writematriximages(grc, 1, 1, C);
    }
    objoffset[C] = off;
    grpdfline(f, QByteArray::number(C) + " 0 obj", off);
    grc->pdfcontent.clear();
    grc->pdfcontentlength = 0;
  }

  // Frame.
  const QRectF plot(QPointF(60, 70), QPointF(W - 60, H - 70));
  if (grc->frame) {
    if (grc->blue) {
      canvas.fillColor = grc->framecol;
      canvas.fillRect(plot);
    }
    canvas.strokeColor = 0xFF000000u;
    canvas.drawRect(plot);
    if (grc->svg)
      grsvgline(grc, grsvgelement("rect", {{"width", pw}, {"height", ph}, {"x", "60"}, {"y", "70"}, {"stroke", "black"},
                                           {"fill", grc->blue ? grsvgcolor(grc->framecol) : QStringLiteral("none")}}));
    if (grc->pdf) {
      if (grc->blue)
        grpdfop(grc, QStringLiteral("1 w ") + grpdfcolor(grc->framecol) + QStringLiteral(" rg 0 0 0 RG 60 70 ") + pw +
                         QLatin1Char(' ') + ph + QStringLiteral(" re B "));
      else
        grpdfop(grc, QStringLiteral("1 w 0 0 0 RG 60 70 ") + pw + QLatin1Char(' ') + ph + QStringLiteral(" re S "));
    }
  }

  grplacelabels(grc, canvas, going);
  if (halted) {
    canvas.painter().end();
    return false;
  }

  // Layers, clipped to the plot area. A marker (or bubble) that reaches over the border of the
  // plot area is drawn whole: the pass steps out of the clip for it (its own size bounds it), so
  // the points at the extremes of an autoscaled graph are not cut in half.
  const QRectF layerclip = grc->frame ? plot : QRectF(0, 0, W, H);
  bool clipped = false;
  // Off a framed graph texts may stand in the margins (the label drawer keeps them in the picture).
  const auto freetext = [&](otype t) {
    return !grc->frame && (t == otype::Txt || t == otype::TxtRight || t == otype::TxtCenter);
  };
  auto enterclip = [&] {
    if (clipped) return;
    clipped = true;
    canvas.beginClip(layerclip);
    if (grc->svg) grsvgline(grc, QStringLiteral("<g clip-path=\"url(#cliprect)\">"));
    if (grc->pdf) grpdfop(grc, QStringLiteral("q 60 70 ") + pw + QLatin1Char(' ') + ph + QStringLiteral(" re W n "));
  };
  auto leaveclip = [&] {
    if (!clipped) return;
    clipped = false;
    canvas.endClip();
    if (grc->svg) grsvgline(grc, QStringLiteral("</g>"));
    if (grc->pdf) grpdfop(grc, QStringLiteral("Q "));
  };
  const auto stopped = [&](double fraction) {
    if (!keepgoing || keepgoing(fraction)) return false;
    canvas.painter().end();
    return true;
  };
  if (stopped(0)) return false;
  enterclip();
  const int count = static_cast<int>(grc->grobjects.size());
  // Asked every few hundred objects: a million lines take seconds to draw, and a few hundred
  // polylines of thousands of points a tenth of one.
  constexpr int every = 256;
  // A run's members are drawn one by one as the objects they stand for, each in turn standing in
  // the run's place in the list, so that every drawer reads it as an object of its own.
  const auto drawrun = [&](int i, int layer) {
    RunSlot slot(grc, static_cast<std::size_t>(i));
    const grobject& run = slot.run();
    const std::size_t n = grmembers(run);
    // Hidden labels draw nothing; each would only have entered the clip.
    if (run.run.get().kind == otype::Txt && !run.visible) {
      if (n > 0) enterclip();
      return true;
    }
    for (std::size_t k = 0; k < n; ++k) {
      if (keepgoing && k % every == every - 1 &&
          !keepgoing((layer * static_cast<double>(count) + i + static_cast<double>(k) / n) / (4.0 * count)))
        return false;
      grrunmember(run, k, slot.member());
      QRectF bounds;
      if (freetext(run.run.get().kind) || (grmarkerbounds(grc, i, canvas, bounds) && !plot.contains(bounds))) leaveclip();
      else enterclip();
      drawobject(grc, i, canvas, going);
      if (halted) return false;
    }
    return true;
  };
  for (int layer = 0; layer <= 3; ++layer) {
    for (int i = 0; i < count; ++i) {
      if (keepgoing && i % every == every - 1 && !keepgoing((layer * static_cast<double>(count) + i) / (4.0 * count))) {
        leaveclip();
        canvas.painter().end();
        return false;
      }
      const grobject& o = *grc->grobjects[static_cast<std::size_t>(i)];
      if (o.tag != layer) continue;
      if (o.otyp == otype::Run) {
        if (!drawrun(i, layer)) {
          leaveclip();
          canvas.painter().end();
          return false;
        }
        continue;
      }
      QRectF bounds;
      if (freetext(o.otyp) || (grmarkerbounds(grc, i, canvas, bounds) && !plot.contains(bounds))) leaveclip();
      else enterclip();
      if (o.otyp == otype::Sector) {
        const int last = grsectorrun(grc, i);
        if (last > i) {
          grdrawsectorrun(grc, i, last, canvas);
          i = last;
          continue;
        }
      }
      drawobject(grc, i, canvas, going);
      if (halted) {
        leaveclip();
        canvas.painter().end();
        return false;
      }
    }
    // The grid lies above layer 0 and below the others.
    if (layer == 0 && grc->grid) {
      enterclip();
      grgrid(grc, canvas);
    }
  }
  leaveclip();
  if (stopped(1)) return false;

  if (grc->axes) graxes(grc, canvas);
  const std::function<bool()> ending = keepgoing ? std::function<bool()>([&keepgoing] { return keepgoing(1); })
                                                 : std::function<bool()>();
  if (grc->legend && !grlegend(grc, canvas, ending)) {
    canvas.painter().end();
    return false;
  }

  float topsize = 0;   // found at the first heading
  for (int i = 0; i < count; ++i) {
    if (ending && static_cast<std::size_t>(i) % grobjectstride == grobjectstride - 1 && !ending()) {
      canvas.painter().end();
      return false;
    }
    const grobject& o = *grc->grobjects[static_cast<std::size_t>(i)];
    if (o.tag == 10 && o.otyp == otype::Toplabel) {
      if (topsize == 0) topsize = grtoplabelsize(grc, canvas);
      grdrawtoplabel(grc, i, canvas, topsize);
    }
  }

  // Marks a log axis has no place for are counted in a note at the foot of the picture, on screen
  // and in every export, not dropped without a word.
  if (const long long hidden = grunloggable(*grc); hidden > 0) {
    const QString note = hidden == 1 ? QStringLiteral("1 value <= 0 not drawn on the log axis")
                                     : QStringLiteral("%1 values <= 0 not drawn on the log axis").arg(hidden);
    const double tw = canvas.textWidth(note), th = canvas.textHeight(note);
    canvas.fillColor = 0xFF000000u;
    canvas.fillText(QRectF(4, H - 4 - th, tw, th), note);
    if (grc->svg)
      grsvgline(grc, QStringLiteral("<text x=\"4\" y=\"") + grnum(H - 4 - th / 4) + QStringLiteral("\" font-size=\"") +
                         grnumf(grc->fontsize) + QStringLiteral("\" fill=\"black\" font-family=\"") + grsvgfontfamily(grc) +
                         QStringLiteral("\">") + grxmlescape(note) + QStringLiteral("</text>"));
    if (grc->pdf) grpdftext(grc, note, 4, 4 + th / 4, 0xFF000000u, grc->fontsize);
  }

  if (!grc->title.isEmpty() && !grc->legend) {
    const double tw = canvas.textWidth(grc->title), th = canvas.textHeight(grc->title);
    canvas.fillColor = 0xFF000000u;
    canvas.fillText(QRectF(W / 2.0 - tw / 2, 35 - th / 2, tw, th), grc->title);
    if (grc->svg)
      grsvgline(grc, QStringLiteral("<text x=\"") + grnum(W / 2.0) + QStringLiteral("\" y=\"45\" font-size=\"") +
                         grnumf(grc->fontsize) +
                         QStringLiteral("\" text-anchor=\"middle\" fill=\"black\" font-family=\"") + grsvgfontfamily(grc) + QStringLiteral("\">") +
                         grxmlescape(grc->title) + QStringLiteral("</text>"));
    if (grc->pdf) grpdftext(grc, grc->title, W / 2.0 - tw / 2, H - 45, 0xFF000000u, grc->fontsize);
  }

  if (grc->svg) grsvgline(grc, QStringLiteral("</svg>"));
  if (grc->pdf) {
    long long& off = grc->pdfoffset;
    QIODevice* f = grc->pdffile;
    grpdfline(f, "<< /Length " + QByteArray::number(grc->pdfcontentlength) + ">>", off);
    grpdfline(f, "stream", off);
    grpdfline(f, grc->pdfcontent, off);
    grpdfline(f, "endstream", off);
    grpdfline(f, "endobj", off);
    // Further matrices follow the content, so that a graph with one keeps the classic layout.
    std::vector<long long> imageoffsets;
    for (int k = 2; k <= nmatrix; ++k) {
      imageoffsets.push_back(off);
      writematriximages(grc, k, k, C);
    }
    const long long xref = off;
    grpdfline(f, "xref", off);
    const int size = C + 1 + std::max(0, nmatrix - 1);
    grpdfline(f, "0 " + QByteArray::number(size), off);
    grpdfline(f, offset10(0) + " 65535 f", off);
    for (int k = 1; k <= 5; ++k) grpdfline(f, offset10(objoffset[k]) + " 00000 n", off);
    if (hasmatrix) grpdfline(f, offset10(objoffset[6]) + " 00000 n", off);
    grpdfline(f, offset10(objoffset[C]) + " 00000 n", off);
    for (long long o : imageoffsets) grpdfline(f, offset10(o) + " 00000 n", off);
    grpdfline(f, "trailer <</Size " + QByteArray::number(size) + "/Root 1 0 R>>", off);
    grpdfline(f, "startxref", off);
    grpdfline(f, QByteArray::number(xref), off);
    grpdfline(f, "%%EOF", off);
    grc->pdfcontent.clear();
  }
  canvas.painter().end();
  // A picture tens of thousands of pixels wide (a dendrogram) takes a moment to shrink.
  if (keepgoing && !keepgoing(1)) return false;
  grc->thumbnail = bmp.scaled(80, 80, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  return true;
}

} // namespace

QString grcannotdraw(grcontextP grc)
{
  const QImage& bmp = grc->bitmap;
  if (bmp.isNull() || bmp.width() < grminimumwidth || bmp.height() < grminimumheight)
    return QStringLiteral("The graph cannot be drawn: its picture is too small.");
  QString why = axisfault("x", grc->xscalestart, grc->xscaleend, bmp.width() - 2.0 * grleftmargin);
  if (why.isEmpty()) why = axisfault("y", grc->yscalestart, grc->yscaleend, bmp.height() - 2.0 * grtopmargin);
  return why.isEmpty() ? why : QStringLiteral("The graph cannot be drawn: ") + why + QLatin1Char('.');
}

void grnotedrawntexts(bool on) { notetexts.store(on, std::memory_order_relaxed); }

long long grunloggable(const grcontext& g)
{
  if (!g.logx && !g.logy) return 0;
  const auto marker = [](otype t) {
    const int k = static_cast<int>(t);
    return (k >= 1 && k <= 8) || k == 10 || k == 11 || (k >= 22 && k <= 26);
  };
  const auto out = [&g](double x, double y) {
    return (g.logx && std::isfinite(x) && x <= 0) || (g.logy && std::isfinite(y) && y <= 0);
  };
  long long n = 0;
  for (const auto& p : g.grobjects) {
    const grobject& o = *p;
    if (o.otyp == otype::Run) {
      if (o.run.get().kind == otype::Txt) continue;
      const std::size_t members = grmembers(o);
      for (std::size_t i = 0; i < members; ++i) n += out(o.pointlistx[i], o.pointlisty[i]);
    } else if (marker(o.otyp)) {
      n += out(o.x1, o.y1);
    }
  }
  return n;
}

bool grdraw(grcontextP grc, const std::function<bool(double)>& keepgoing)
{
  // In the program's own numbers, before the pass writes its own with ".".
  const QString cannot = grcannotdraw(grc);
  NumberFormatScope separator('.');
  grc->exporterror.clear();
  try {
    return drawpass(grc, cannot, keepgoing);
  } catch (const GrWriteError& e) {
    grc->exporterror = QString::fromStdString(e.what());
    return false;
  }
}
