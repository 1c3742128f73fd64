#include "widgets/cellfit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QRegularExpression>
#include <QToolTip>
#include <charconv>
#include <cmath>

#include "numerics/numbers.h"

namespace {

// A number as the cell writes it: its value and the form it is written in.
struct NumberText {
  double value = 0;
  bool finite = true;
  QChar mark;               // the decimal mark written
  int decimals = 0;         // digits after the mark
  int significant = 1;      // significant digits written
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
  n.mark = m.hasCaptured(3) ? m.captured(3).at(0) : QLatin1Char(numberSettings().decimalSeparator);
  n.decimals = int(fraction.size());
  const QString digits = whole + fraction;
  qsizetype first = 0;
  while (first < digits.size() && digits[first] == QLatin1Char('0')) ++first;
  n.significant = std::max(int(digits.size() - first), 1);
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
  n.value = plain.toDouble(&ok);
  n.finite = ok && std::isfinite(n.value);
  return true;
}

// Significant digits shown by a number text: its digits from the first that is not 0.
int digitsshown(const QString& text)
{
  int count = 0;
  bool started = false;
  for (QChar ch : text) {
    if (ch.isLetter()) break;   // the exponent
    if (!ch.isDigit()) continue;
    started = started || ch != QLatin1Char('0');
    if (started) ++count;
  }
  return std::max(count, 1);
}

// The value with `precision` significant digits and an exponent, written as `n` writes its
// exponent.
QString scientific(const NumberText& n, int precision)
{
  char buf[48];
  const auto end = std::to_chars(buf, buf + sizeof buf, std::fabs(n.value), std::chars_format::scientific, precision - 1).ptr;
  const std::string_view s(buf, static_cast<std::size_t>(end - buf));
  const std::size_t e = s.find('e');
  std::string mantissa(s.substr(0, e));
  if (mantissa.find('.') != std::string::npos) {
    while (mantissa.back() == '0') mantissa.pop_back();
    if (mantissa.back() == '.') mantissa.pop_back();
  }
  int exponent = 0;
  std::from_chars(s.data() + e + (s[e + 1] == '+' ? 2 : 1), s.data() + s.size(), exponent);
  QString out = n.value < 0 ? QStringLiteral("-") : QString();
  out += QString::fromLatin1(mantissa).replace(QLatin1Char('.'), n.mark);
  out += n.letter;
  if (exponent < 0) out += QLatin1Char('-');
  else if (n.plus) out += QLatin1Char('+');
  out += QString::number(std::abs(exponent)).rightJustified(n.expwidth, QLatin1Char('0'));
  return out;
}

// The number in fewer significant digits, the form that keeps most of them within `width`; a row
// of "#" where none fits.
QString shortnumber(const NumberText& n, const QFontMetricsF& fm, qreal width)
{
  QString best;
  int bestdigits = 0;
  const auto consider = [&](const QString& text, int digits) {
    if (digits > bestdigits && fm.horizontalAdvance(text) <= width) {
      best = text;
      bestdigits = digits;
    }
  };
  if (n.finite) {
    // Written plainly: first fewer decimals, while a significant digit stays; then an exponent.
    if (!n.scientific) {
      for (int d = n.decimals - 1; d >= 0; --d) {
        if (n.value != 0 && std::fabs(n.value) < std::pow(10.0, -d)) break;
        QString text = QString::number(n.value, 'f', d);
        text.replace(QLatin1Char('.'), n.mark);
        consider(text, digitsshown(text));
      }
    }
    for (int p = std::min(n.significant - (n.scientific ? 1 : 0), 17); p >= 1; --p) consider(scientific(n, p), p);
  }
  if (!best.isEmpty()) return best;
  return QString(std::max(int(width / fm.horizontalAdvance(QLatin1Char('#'))), 1), QLatin1Char('#'));
}

} // namespace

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
      QToolTip::showText(event->globalPos(), index.data(Qt::DisplayRole).toString(), view->viewport(), option.rect);
      return true;
    }
  }
  return QStyledItemDelegate::helpEvent(event, view, option, index);
}
