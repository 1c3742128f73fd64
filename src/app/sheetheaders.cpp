/*
 * Lays out and paints the sheet's header sections and shows cut names in tooltips. SheetHeader
 * lets Qt paint an empty section, asks the subclass's label for the geometry, draws the name there
 * and leaves the picture or symbol to paintbeside. The tooltip code asks the same label with the
 * same rectangle, so painting and tooltip agree on whether a name is cut. headerlabel does the
 * arithmetic for both subclasses.
 */
#include "app/sheetheaders.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyleOptionHeader>
#include <QToolTip>

#include "app/rowsymbols.h"
#include "widgets/cellfit.h"
#include "workbench/datasheet.h"

namespace {
const int padding = 3;   // between the section's edges, the picture and the name
const int rowheight = 20;
} // namespace

// Works inwards from the section's edges: padding and reserve first, then the badge, and the name
// gets the rest. A section from x = 0 to 99 with a 16 pixel badge and no reserve leaves 3 to 96;
// the badge takes 3 to 18 and the name 22 to 96, which is 75 pixels.
HeaderLabel headerlabel(const QRect& section, const QString& name, const QSize& badge, int reserve,
                        const QFontMetrics& fm, Qt::Alignment align)
{
  HeaderLabel label;
  QRect room = section.adjusted(padding, 0, -padding - std::max(reserve, 0), 0);
  if (!badge.isEmpty()) {
    label.badge = QRect(QPoint(room.left(), section.top() + (section.height() - badge.height()) / 2), badge);
    room.setLeft(label.badge.right() + 1 + padding);
  }
  if (room.width() <= 0 || name.isEmpty()) {
    label.text = QRect(room.topLeft(), QSize(0, room.height()));
    return label;
  }
  label.shown = fm.elidedText(name, Qt::ElideRight, room.width());
  label.elided = label.shown != name;
  // A cut name starts at the left whatever align asks for; only the horizontal part of align
  // counts, as the name is centred vertically.
  const Qt::Alignment h = label.elided ? Qt::AlignLeft : (align & Qt::AlignHorizontal_Mask);
  label.text = fm.boundingRect(room, int(h | Qt::AlignVCenter | Qt::TextSingleLine), label.shown);
  // The measured box can reach past the room it was given; trimming it keeps it off the badge and
  // the reserved pixels.
  label.text.setLeft(std::max(label.text.left(), room.left()));
  label.text.setRight(std::min(label.text.right(), room.right()));
  return label;
}

void SheetHeader::initStyleOptionForIndex(QStyleOptionHeader* option, int logical) const
{
  QHeaderView::initStyleOptionForIndex(option, logical);
  // The section is drawn bare; paintSection adds the name and what stands beside it.
  option->text.clear();
  // The picture beside the name is left to paintbeside.
  option->icon = QIcon();
}

void SheetHeader::paintSection(QPainter* painter, const QRect& rect, int logical) const
{
  painter->save();
  QHeaderView::paintSection(painter, rect, logical);
  painter->restore();   // the style may leave a clip behind
  const HeaderLabel l = label(rect, logical);
  painter->save();
  // Keeps the name and whatever paintbeside draws from spilling into neighbouring sections.
  painter->setClipRect(rect);
  painter->setPen(palette().color(QPalette::ButtonText));
  // Left alignment is right for centred names too, since l.text already stands where the name
  // belongs.
  painter->drawText(l.text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, l.shown);
  paintbeside(painter, rect, logical, l);
  painter->restore();
}

bool SheetHeader::viewportEvent(QEvent* event)
{
  if (event->type() != QEvent::ToolTip) return QHeaderView::viewportEvent(event);
  // The name of the section under the pointer, when the section shows it cut.
  auto* help = static_cast<QHelpEvent*>(event);
  const int logical = logicalIndexAt(help->pos());
  if (logical < 0 || !model()) return false;
  // Rebuilds the section's rectangle in viewport coordinates, as painting gets it; another size
  // here could give another verdict on the cut.
  const int at = sectionViewportPosition(logical);
  const QRect rect = orientation() == Qt::Horizontal ? QRect(at, 0, sectionSize(logical), viewport()->height())
                                                     : QRect(0, at, viewport()->width(), sectionSize(logical));
  if (label(rect, logical).elided) {
    QToolTip::showText(help->globalPos(), plaintooltip(model()->headerData(logical, orientation()).toString()), this);
  } else {
    // Takes down a tooltip still open from a neighbouring section.
    QToolTip::hideText();
    event->ignore();
  }
  return true;
}

SheetColumnHeader::SheetColumnHeader(QWidget* parent) : SheetHeader(Qt::Horizontal, parent)
{
  setSectionsClickable(true);
  setHighlightSections(true);
}

HeaderLabel SheetColumnHeader::label(const QRect& rect, int logical) const
{
  const QImage image = model()->headerData(logical, Qt::Horizontal, Qt::DecorationRole).value<QImage>();
  const QString name = model()->headerData(logical, Qt::Horizontal).toString();
  return headerlabel(rect, name, image.isNull() ? QSize() : image.size(), 0, fontMetrics(), Qt::AlignHCenter);
}

void SheetColumnHeader::paintbeside(QPainter* painter, const QRect&, int logical, const HeaderLabel& l) const
{
  // The badge box has the image's own size, so the picture is drawn unscaled.
  if (!l.badge.isEmpty())
    painter->drawImage(l.badge, model()->headerData(logical, Qt::Horizontal, Qt::DecorationRole).value<QImage>());
}

// Sheet and pictures are held by reference and must outlive the header. Since the pointer itself
// is referenced, a set swapped in later is seen at the next paint.
SheetRowHeader::SheetRowHeader(DataSheet& s, const SymbolPicturesP& pictures, QWidget* parent)
    : SheetHeader(Qt::Vertical, parent), sheet(s), images(pictures)
{
  setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  setSectionResizeMode(QHeaderView::Interactive);
  setDefaultSectionSize(rowheight);
  setMinimumSectionSize(1);
  setHighlightSections(true);
  // A replaced header starts unclickable: without this no row could be selected by its header.
  setSectionsClickable(true);
}

// An ordinary symbol reserves 10 + 1 pixels: in a section 72 wide the name gets 72 - 3 - 3 - 11 =
// 55. A 40 x 20 picture in a row 20 high takes 2 * 19 = 38, plus 1.
HeaderLabel SheetRowHeader::label(const QRect& rect, int logical) const
{
  const int r = DataSheet::gridrow(logical);
  const QString name = model()->headerData(logical, Qt::Vertical).toString();
  // Data rows keep the right edge for their symbol.
  const int reserve = r >= 3 ? sheetsymbolwidth(rect, sheet.cell(r, 2), &(*images)[1]) + 1 : 0;
  return headerlabel(rect, name, QSize(), reserve, fontMetrics(), Qt::AlignLeft);
}

void SheetRowHeader::paintbeside(QPainter* painter, const QRect& rect, int logical, const HeaderLabel&) const
{
  const int r = DataSheet::gridrow(logical);
  // Passing the address of element 1 makes "Image 1" the first entry for drawsheetsymbol, which
  // counts from 0. Grid rows below 3 carry no symbol; label uses the same limit, and the two must
  // stay in step.
  if (r >= 3) drawsheetsymbol(*painter, rect, sheet.cell(r, 2), sheet.rowcolorat(r), &(*images)[1]);
}
