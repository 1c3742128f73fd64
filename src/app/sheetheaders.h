#pragma once
// The data sheet's headers: column headers show the column's name beside its type picture, row
// headers the row's name beside its symbol. A name that does not fit is cut at its end with an
// ellipsis and shown whole in a tooltip.

#include <QHeaderView>
#include <QImage>
#include <array>

#include "workbench/symbolpictures.h"

class DataSheet;
class QFontMetrics;

// Where a header draws its picture and its name.
struct HeaderLabel {
  QRect badge;        // the type picture, at the left; empty without one
  QRect text;         // the box the shown name takes
  QString shown;      // the name, cut at its end with "…" when it does not fit
  bool elided = false;
};
// The label of a header section `section`: `badge` the size of its picture (empty for none),
// `reserve` pixels at the right kept for the row symbol, `align` the name's alignment where it
// fits.
HeaderLabel headerlabel(const QRect& section, const QString& name, const QSize& badge, int reserve,
                        const QFontMetrics& fm, Qt::Alignment align);

// A header that draws its sections bare and then the name, elided where it does not fit, beside
// what the section shows besides it; a tooltip shows a cut name whole.
class SheetHeader : public QHeaderView {
public:
  using QHeaderView::QHeaderView;

protected:
  // Where the section's picture and name go.
  virtual HeaderLabel label(const QRect& rect, int logical) const = 0;
  // Draws what stands beside the name (the type picture, the row symbol).
  virtual void paintbeside(QPainter* painter, const QRect& rect, int logical, const HeaderLabel& l) const = 0;

  void initStyleOptionForIndex(QStyleOptionHeader* option, int logical) const override;
  void paintSection(QPainter* painter, const QRect& rect, int logical) const override;
  bool viewportEvent(QEvent* event) override;
};

class SheetColumnHeader : public SheetHeader {
public:
  explicit SheetColumnHeader(QWidget* parent);

protected:
  HeaderLabel label(const QRect& rect, int logical) const override;
  void paintbeside(QPainter* painter, const QRect& rect, int logical, const HeaderLabel& l) const override;
};

class SheetRowHeader : public SheetHeader {
public:
  SheetRowHeader(DataSheet& s, const SymbolPicturesP& pictures, QWidget* parent);

protected:
  HeaderLabel label(const QRect& rect, int logical) const override;
  void paintbeside(QPainter* painter, const QRect& rect, int logical, const HeaderLabel& l) const override;

private:
  DataSheet& sheet;
  // The workbook's set, replaced whole when a picture changes.
  const SymbolPicturesP& images;
};
