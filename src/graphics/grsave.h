#pragma once
// Writing a graph to a file: SVG and PDF through the drawing pass, bitmap formats from the
// graph's bitmap (GIF through giflib), and the list of its confidence ellipses.

#include <QImage>
#include <QString>

#include <functional>

class QIODevice;

#include "graphics/grcontext.h"

// The export formats in the order of the preferences dialog's list.
enum class GrFormat { Svg = 0, Pdf, Jpg, Tif, Gif, Png, Bmp };
inline constexpr int grformatcount = 7;
QString grformatname(GrFormat f);      // "SVG", "PDF", ...
QString grformatextension(GrFormat f); // ".svg", ".pdf", ...

// The typed file name with its extension replaced by (or extended with) the format's.
QString grexportname(const QString& typed, GrFormat f);

// Writes the graph; on failure error holds the message and an existing file is left as it was.
// A graph that draws nothing (bitmap too small, empty viewport) is a failure too.
bool grsavegraph(grcontextP grc, const QString& filename, GrFormat f, QString& error);
// Writes beside the target through `write` and moves the file over it only when `write`
// succeeds, so that a failure leaves an existing file as it was; error holds the reason.
bool grwritesafely(const QString& filename, QString& error, const std::function<bool(QIODevice&)>& write);
// A picture in one of the bitmap formats (JPG, TIF, GIF, PNG, BMP).
bool grsaveimage(const QImage& bitmap, const QString& filename, GrFormat f, QString& error);
bool grwritegif(const QImage& image, const QString& filename, QString& error);

// One line per confidence ellipse (Ellipse objects of n > 0 points): centre x, centre y, the two
// semi-axes and the angle. Groups too small for an ellipse (n < 3) are counted in skipped and
// not written.
bool grsaveellipses(grcontextP grc, const QString& filename, QString& error, int& skipped);
