#include "widgets/cellfit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QRegularExpression>
#include <QTextDocument>
#include <QToolTip>
#include <cmath>

#include "numerics/decimaldigits.h"
#include "numerics/numbers.h"

namespace {

// A number as the cell writes it: its digits and the form it is written in.
struct NumberText {
  bool finite = true;
  DecimalDigits digits;     // at most the 17 a double holds
  QChar mark;               // the decimal mark written
  int decimals = 0;         // digits after the mark
  bool scientific = false;  // written with an exponent, in this form:
  QChar letter = QLatin1Char('E');
  bool plus = false;        // a "+" before a positive exponent
  int expwidth = 0;         // the exponent's digits, zeros before it counted
};

bool readnumber(const QString& text, NumberText& n)
{
  static const QRegularExpression pattern(QStringLiteral(R"(^\s*([+-]?)(\d*)(?:([.,])(\d*))?(?:([eE])([+-]?)(\d+))?\s*$)"));
  const QRegularExpressionMatch m = pattern.match(text);
  if (!m.hasMatch()) return false;
  const QString whole = m.captured(2), fraction = m.captured(4);
  if (whole.isEmpty() && fraction.isEmpty()) return false;
  n.mark = m.hasCaptured(3) ? m.captured(3).at(0) : QLatin1Char(decimalseparator());
  n.decimals = int(fraction.size());
  n.scientific = m.hasCaptured(5);
  if (n.scientific) {
    n.letter = m.captured(5).at(0);
    n.plus = m.captured(6) == QLatin1String("+");
    n.expwidth = int(m.captured(7).size());
  }
  QString plain = m.captured(1) + (whole.isEmpty() ? QStringLiteral("0") : whole);
  if (!fraction.isEmpty()) plain += QLatin1Char('.') + fraction;
  if (n.scientific) plain += QLatin1Char('e') + m.captured(6) + m.captured(7);
  bool ok = false;
  const double value = plain.toDouble(&ok);
  n.finite = ok && std::isfinite(value);
  // The digits typed, zeros after the last one included (they were given too), where the double
  // holds them all; else the double's own.
  const QString typed = whole + fraction;
  qsizetype first = 0;
  while (first < typed.size() && typed[first] == QLatin1Char('0')) ++first;
  n.digits.negative = m.captured(1) == QLatin1String("-");
  long long exponent = 0;
  const bool readable = !n.scientific || n.expwidth <= 9;
  if (readable && n.scientific) exponent = m.captured(7).toLongLong() * (m.captured(6) == QLatin1String("-") ? -1 : 1);
  if (first == typed.size()) {
    n.digits.digits.clear(); // zero
  } else if (typed.size() - first <= 17 && readable) {
    n.digits.digits = typed.mid(first).toStdString();
    n.digits.exponent = whole.size() - 1 - first + exponent;
  } else {
    n.digits = shortestdigits(value);
  }
  // A number too small for a double reads as zero: none of its digits is held.
  if (!n.digits.digits.empty() && value == 0) n.finite = false;
  return true;
}

QString fixedtext(const NumberText& n, const DecimalDigits& d, int decimals)
{
  return QString::fromStdString(fixednotation(d, decimals, '.')).replace(QLatin1Char('.'), n.mark);
}

// The digits with an exponent, written as `n` writes its exponent.
QString scientifictext(const NumberText& n, const DecimalDigits& d)
{
  std::string mantissa = d.digits.substr(0, 1);
  if (d.digits.size() > 1) mantissa += '.' + d.digits.substr(1);
  QString out = d.negative ? QStringLiteral("-") : QString();
  out += QString::fromStdString(mantissa).replace(QLatin1Char('.'), n.mark);
  out += n.letter;
  if (d.exponent < 0) out += QLatin1Char('-');
  else if (n.plus) out += QLatin1Char('+');
  out += QString::number(std::abs(d.exponent)).rightJustified(n.expwidth, QLatin1Char('0'));
  return out;
}

// The number in fewer significant digits, the form that keeps most of them within `width`,
// written plainly or with an exponent, whichever way it was typed; a row of "#" where none fits.
QString shortnumber(const NumberText& n, const QFontMetricsF& fm, qreal width)
{
  QString best;
  long long bestdigits = 0;
  const auto consider = [&](const QString& text, long long digits) {
    if (digits > bestdigits && fm.horizontalAdvance(text) <= width) {
      best = text;
      bestdigits = digits;
    }
  };
  if (n.finite) {
    const DecimalDigits& d = n.digits;
    const long long s = static_cast<long long>(d.digits.size());
    if (s == 0) {
      for (int k = n.decimals; k >= 0; --k) consider(fixedtext(n, d, k), 1);
    } else {
      // Plainly: as many decimals as keep a significant digit, never fewer integer digits.
      for (long long p = s; p >= 1; --p)
        if (p - 1 - d.exponent >= 0) consider(fixedtext(n, rounddigits(d, p), static_cast<int>(p - 1 - d.exponent)), p);
      for (long long p = s; p >= 1; --p) consider(scientifictext(n, rounddigits(d, p)), p);
    }
  }
  if (!best.isEmpty()) return best;
  return QString(std::max(int(width / fm.horizontalAdvance(QLatin1Char('#'))), 1), QLatin1Char('#'));
}

} // namespace

QString plaintooltip(const QString& text)
{
  // A tooltip reads a text that looks like markup as markup.
  return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNoWrap) : text;
}

QString fitcelltext(const QString& text, const QFontMetricsF& fm, qreal width, bool numbers)
{
  if (fm.horizontalAdvance(text) <= width) return text;
  NumberText n;
  if (numbers && readnumber(text, n)) return shortnumber(n, fm, width);
  return fm.elidedText(text, Qt::ElideRight, width);
}

bool FittingDelegate::fitted(QStyleOptionViewItem& option, const QModelIndex& index) const
{
  initStyleOption(&option, index);
  if (!(option.features & QStyleOptionViewItem::HasDisplay) || option.text.isEmpty()) return false;
  const QWidget* widget = option.widget;
  const QStyle* style = widget ? widget->style() : QApplication::style();
  // The room the style gives the text: its rectangle less the margin it keeps on either side.
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
  const int room = style->subElementRect(QStyle::SE_ItemViewItemText, &option, widget).width() - 2 * margin;
  const QFontMetricsF fm(option.font);
  if (fm.horizontalAdvance(option.text) <= room) {
    // Drawn whole: the style, measuring its own way, would cut it by a fraction of a pixel.
    option.textElideMode = Qt::ElideNone;
    return false;
  }
  NumberText n;
  if (numeric(index) && readnumber(option.text, n)) {
    option.text = shortnumber(n, fm, room);
    option.textElideMode = Qt::ElideNone;
  }
  // Other text the style cuts at its end, or wraps where the row is tall enough.
  return true;
}

void FittingDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
  QStyleOptionViewItem opt = option;
  fitted(opt, index);
  const QWidget* widget = option.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
}

bool FittingDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                const QModelIndex& index)
{
  if (event && view && event->type() == QEvent::ToolTip && index.isValid() && !index.data(Qt::ToolTipRole).isValid()) {
    QStyleOptionViewItem opt = option;
    if (fitted(opt, index)) {
      QToolTip::showText(event->globalPos(), plaintooltip(index.data(Qt::DisplayRole).toString()), view->viewport(), option.rect);
      return true;
    }
  }
  return QStyledItemDelegate::helpEvent(event, view, option, index);
}
