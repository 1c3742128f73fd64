/*
 * Makes picture sets and picks the one to draw: the thread context's own first, else the
 * registered function's.
 */
#include "workbench/symbolpictures.h"

#include <QCoreApplication>
#include <QThread>

#include "numerics/threadcontext.h"

namespace {
std::function<SymbolPicturesP()>& programpictures()
{
  // Built at the first call, so even registration during static initialisation finds it ready.
  static std::function<SymbolPicturesP()> provider;
  return provider;
}
} // namespace

SymbolPicturesP nopictures() { return std::make_shared<const SymbolPictures>(); }

SymbolPicturesP makepictures(const std::array<QImage, 9>& images)
{
  return std::make_shared<const SymbolPictures>(SymbolPictures{images});
}

SymbolPicturesP withpicture(const SymbolPicturesP& set, int k, const QImage& picture)
{
  auto next = set ? std::make_shared<SymbolPictures>(*set) : std::make_shared<SymbolPictures>();
  // With k = 0 or 9 the result is a plain copy; 9 would index past the last entry, 8.
  if (k >= 1 && k <= 8) (*next)[static_cast<std::size_t>(k)] = picture;
  return next;
}

void grsetsymbolbitmaps(std::function<SymbolPicturesP()> program) { programpictures() = std::move(program); }

SymbolPicturesP grpictures()
{
  if (const SymbolPicturesP& own = threadcontext().pictures) return own;
  const QCoreApplication* app = QCoreApplication::instance();
  if (app && QThread::currentThread() != app->thread()) return nullptr;
  // Asked anew at each call, so a replaced set is picked up; null before registration.
  return programpictures() ? programpictures()() : nullptr;
}
