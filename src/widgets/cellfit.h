#pragma once
// Texts in cells too narrow for them. Cut at its end, a number reads as another number
// ("1.234567…" for 1.23456789E-5), so a number never loses its exponent or integer digits: it
// gives up significant digits instead, rounded (fewer decimals, or an exponent where the integer
// digits do not fit), and where not even one digit fits it shows a row of "#", as spreadsheets
// do. Other text is cut at its end with "…". The cell's editor and its tooltip show it whole.

#include <QStyledItemDelegate>

class QFontMetricsF;

// What a cell `width` pixels wide shows of `text`: the text itself where it fits; a number (when
// `numbers`) with fewer significant digits or "###"; any other text cut with "…".
QString fitcelltext(const QString& text, const QFontMetricsF& fm, qreal width, bool numbers = true);

// A text of the user (a cell, a name) as a tooltip shows it: as typed, never read as markup.
QString plaintooltip(const QString& text);

// A delegate that draws its cells' numbers as fitcelltext fits them (other text the style cuts
// alike, or wraps where the row is tall enough) and shows a text it cut whole in a tooltip.
class FittingDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;

protected:
  // Whether the cell's text may be shortened as a number (a text column's digits are names).
  virtual bool numeric(const QModelIndex&) const { return true; }

private:
  // The option of the cell as drawn, and whether its text was shortened to fit.
  bool fitted(QStyleOptionViewItem& option, const QModelIndex& index) const;
};
