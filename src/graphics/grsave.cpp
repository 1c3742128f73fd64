/*
 * Exports a graph, a picture or the list of confidence ellipses to a file. The public writers all
 * end in writesafely, which opens a QSaveFile, runs the caller's lambda on it and commits only on
 * success. SVG and PDF are produced by running the drawing pass with the file hooked into the
 * graph context, while the other formats encode an image that exists already. Errors travel as
 * text through the error argument, set by whichever step failed.
 */
#include "graphics/grsave.h"

#include "graphics/grbasics.h"
#include "graphics/grdraw.h"
#include "graphics/grshapes.h"
#include "numerics/numbers.h"

#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

#include <gif_lib.h>

#include <vector>

namespace {

// This table and the two below are indexed by the numeric value of GrFormat, so a new format needs
// its entry at the same position in all three.
const char* const names[grformatcount] = {"SVG", "PDF", "JPG", "TIF", "GIF", "PNG", "BMP"};
const char* const extensions[grformatcount] = {".svg", ".pdf", ".jpg", ".tif", ".gif", ".png", ".bmp"};
// Read only for JPG, TIF, PNG and BMP: grsaveimage turns SVG and PDF away and hands GIF to
// grwritegif before it gets to this table.
const char* const writers[grformatcount] = {"", "", "jpeg", "tiff", "gif", "png", "bmp"};


// The output callback for giflib. UserData is the pointer given to EGifOpen, and the result is the
// number of bytes the device took, or -1 on an error.
int gifwrite(GifFileType* gif, const GifByteType* data, int len)
{
  auto* f = static_cast<QIODevice*>(gif->UserData);
  return static_cast<int>(f->write(reinterpret_cast<const char*>(data), len));
}

// Writes beside the target and moves the file over it only when `write` succeeds, so that a
// failure leaves the target as it was; `write` reports its own failures in error.
bool writesafely(const QString& filename, QString& error, const std::function<bool(QSaveFile&)>& write)
{
  QSaveFile file(filename);
  if (!file.open(QIODevice::WriteOnly)) {
    error = file.errorString();
    return false;
  }
  if (!write(file)) {
    file.cancelWriting();
    return false;
  }
  // QSaveFile remembers a failed write, so one that went unnoticed in `write` still makes commit
  // fail here and the target is kept.
  if (!file.commit()) {
    error = file.errorString();
    return false;
  }
  return true;
}

} // namespace

bool grwritesafely(const QString& filename, QString& error, const std::function<bool(QIODevice&)>& write)
{
  error.clear();
  return writesafely(filename, error, [&](QSaveFile& file) { return write(file); });
}

bool grsaveimage(const QImage& bitmap, const QString& filename, GrFormat f, QString& error)
{
  error.clear();
  if (f == GrFormat::Svg || f == GrFormat::Pdf) {
    error = QStringLiteral("Not a bitmap format");
    return false;
  }
  // Qt has no GIF writer of its own, so this format goes through giflib.
  if (f == GrFormat::Gif) return grwritegif(bitmap, filename, error);
  return writesafely(filename, error, [&](QSaveFile& file) {
    QImageWriter writer(&file, writers[static_cast<int>(f)]);
    // JPEG and BMP carry no alpha channel: flatten onto white as the screen shows it.
    QImage image = bitmap;
    if (f != GrFormat::Png && f != GrFormat::Tif) image = image.convertToFormat(QImage::Format_RGB32);
    if (writer.write(image)) return true;
    error = writer.errorString();
    return false;
  });
}

QString grformatname(GrFormat f) { return QLatin1String(names[static_cast<int>(f)]); }
QString grformatextension(GrFormat f) { return QLatin1String(extensions[static_cast<int>(f)]); }

QString grexportname(const QString& typed, GrFormat f)
{
  const QFileInfo fi(typed);
  const QString suffix = fi.suffix();
  QString base = typed;
  // Only the part after the last dot of the file name goes: "plot.v2.txt" as PNG becomes
  // "plot.v2.png", and "plot" becomes "plot.png". A dot in a directory name does not count as a
  // suffix.
  if (!suffix.isEmpty()) base.chop(suffix.size() + 1);
  return base + grformatextension(f);
}

bool grwritegif(const QImage& image, const QString& filename, QString& error)
{
  // Qt picks a palette of at most 256 colours; GIF wants a power of two.
  const QImage ix = image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
  const QList<QRgb> table = ix.colorTable();
  // The table always has 256 entries, a power of two that matches the 8 bits per pixel declared
  // below. Entries the image does not use stay black.
  std::vector<GifColorType> colours(256, GifColorType{0, 0, 0});
  for (int i = 0; i < table.size() && i < 256; ++i)
    colours[static_cast<std::size_t>(i)] = GifColorType{static_cast<GifByteType>(qRed(table[i])),
                                                        static_cast<GifByteType>(qGreen(table[i])),
                                                        static_cast<GifByteType>(qBlue(table[i]))};
  return writesafely(filename, error, [&](QSaveFile& file) {
    int err = 0;
    GifFileType* gif = EGifOpen(&file, gifwrite, &err);
    if (!gif) {
      error = QString::fromUtf8(GifErrorString(err));
      return false;
    }
    ColorMapObject* map = GifMakeMapObject(256, colours.data());
    bool ok = map && EGifPutScreenDesc(gif, ix.width(), ix.height(), 8, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, ix.width(), ix.height(), false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < ix.height(); ++y) {
      // The line is copied because EGifPutLine wants a buffer it may change. Only width bytes are
      // taken, as Qt pads its scan lines to a multiple of four.
      std::vector<GifPixelType> line(ix.constScanLine(y), ix.constScanLine(y) + ix.width());
      ok = EGifPutLine(gif, line.data(), ix.width()) == GIF_OK;
    }
    // The code has to be read before EGifCloseFile, which frees gif.
    if (!ok) error = QString::fromUtf8(GifErrorString(gif->Error));
    // Closing writes the end of the GIF, so it must happen before writesafely commits, and its
    // failure fails the export. An earlier error keeps its message.
    if (EGifCloseFile(gif, &err) != GIF_OK && ok) {
      ok = false;
      error = QString::fromUtf8(GifErrorString(err));
    }
    if (map) GifFreeMapObject(map);
    return ok;
  });
}

bool grsavegraph(grcontextP grc, const QString& filename, GrFormat f, QString& error)
{
  error.clear();
  // A picture worth writing: the drawing pass draws nothing below 120 x 140 or on an empty viewport.
  error = grcannotdraw(grc);
  if (!error.isEmpty()) return false;
  if (f == GrFormat::Svg || f == GrFormat::Pdf) {
    return writesafely(filename, error, [&](QSaveFile& file) {
      const bool svg = f == GrFormat::Svg;
      (svg ? grc->svgfile : grc->pdffile) = &file;
      (svg ? grc->svg : grc->pdf) = true;
      const bool drawn = grdraw(grc);
      // Reset whether or not the pass succeeded: the file lives only until writesafely returns,
      // and a later pass must not find its pointer or export again.
      grc->svg = grc->pdf = false;
      grc->svgfile = grc->pdffile = nullptr;
      // A message left by the pass itself comes first; without one, the reason is asked for again.
      if (!drawn) error = grc->exporterror.isEmpty() ? grcannotdraw(grc) : grc->exporterror;
      return drawn;
    });
  }
  return grsaveimage(grc->bitmap, filename, f, error);
}

bool grsaveellipses(grcontextP grc, const QString& filename, QString& error, int& skipped)
{
  skipped = 0;
  const char sep = decimalseparator();
  // Numbers use the program's decimal separator, which is why blanks and not commas divide the
  // fields. Centre and angle get 15 digits, the semi-axes 6.
  auto g = [sep](double v, int digits) { return QString::fromStdString(formatgeneral(v, digits, sep)); };
  QByteArray text;
  for (const auto& op : grc->grobjects) {
    const grobject& o = *op;
    // Written as a negation so that a count that is not a number is passed over too.
    if (o.otyp != otype::Ellipse || !(o.a1 > 0)) continue;
    double a, b;
    if (!grellipseaxes(grc, o, a, b)) {
      ++skipped;
      continue;
    }
    text += (g(o.x1, 15) + QLatin1Char(' ') + g(o.y1, 15) + QLatin1Char(' ') + g(a, 6) + QLatin1Char(' ') + g(b, 6) +
             QLatin1Char(' ') + g(o.r, 15) + QStringLiteral("\r\n"))
                .toUtf8();
  }
  return writesafely(filename, error, [&](QSaveFile& file) {
    // A short write counts as a failure, so a truncated list never replaces an existing file. With
    // no ellipses the file is written empty.
    if (file.write(text) == text.size()) return true;
    error = file.errorString();
    return false;
  });
}
