#pragma once
// The pictures of the markers "Image 1" to "Image 8", entries 1 to 8 (entry 0 unused). A set is
// never changed once made: the workbook replaces its set whole, on the UI thread, and a task keeps
// the set it took when it started (ThreadContext::pictures), so no picture is replaced while
// another thread copies it.

#include <QImage>
#include <QString>
#include <array>
#include <functional>
#include <memory>

struct SymbolPictures : std::array<QImage, 9> {};
using SymbolPicturesP = std::shared_ptr<const SymbolPictures>;

// A set of no pictures, and a set of the given ones.
SymbolPicturesP nopictures();
SymbolPicturesP makepictures(const std::array<QImage, 9>& images);
// The set with picture k (1 to 8) replaced; the others are shared with `set`.
SymbolPicturesP withpicture(const SymbolPicturesP& set, int k, const QImage& picture);

// Where the UI thread finds the program's set (the workbook's, graphics/grworkbook.h).
void grsetsymbolbitmaps(std::function<SymbolPicturesP()> program);
// The set this thread draws: its own context's (a task's, taken when it started); on the UI thread
// without one, the program's; on any other thread none, so that no task reaches the program's.
SymbolPicturesP grpictures();
