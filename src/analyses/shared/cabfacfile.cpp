/*
 * Converts a CABFAC transfer function between memory and its text file. Writing copies the model
 * out of an analysis, renders the whole text in memory and then puts it on disk; reading loads the
 * whole file and parses it line by line. The text has no labels, so the counts decide how many
 * lines and cells the parser expects, and transfertext and parsetransfertext must keep the same
 * order of blocks.
 */
#include "analyses/shared/cabfacfile.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "analyses/shared/cabfac.h"
#include "numerics/numbers.h"

namespace cabfac {

namespace {

// A finite coefficient reaches this width by its parts: sign 1, mantissa 16, E 1, exponent sign 1,
// exponent digits 4. Only the words for non-finite values are padded to it.
constexpr int fieldwidth = 23;

void appendline(QByteArray& out, const QByteArray& line)
{
  out += line;
  out += "\r\n";
}

// The TAB also follows the last value, so a line of n values splits into n + 1 cells.
QByteArray valueline(const TarrayD& v, int n, char sep)
{
  QByteArray line;
  for (int j = 1; j <= n; ++j) {
    line += QByteArray::fromStdString(formatgeneral(v[j], 15, sep));
    line += '\t';
  }
  return line;
}

// The reading rule: either separator becomes the program's, then the strict conversion.
bool readvalue(QByteArray text, double& x)
{
  const char sep = decimalseparator();
  text.replace(sep == ',' ? '.' : ',', sep);
  return parsenumber(text.trimmed().toStdString(), sep, x);
}

bool readcount(const QByteArray& line, int& n)
{
  const QByteArray t = line.trimmed();
  if (t.isEmpty()) return false;
  for (char c : t)
    if (c < '0' || c > '9') return false;
  return parseinteger(t.toStdString(), n);
}

} // namespace

TransferFunction transferfunction(const Analysis& a, const Factors& fac)
{
  TransferFunction tf;
  tf.N = a.N;
  tf.M = a.M;
  tf.R = a.eigensretain;
  tf.f = fac.factorsn;
  tf.Fpca = newmatrix(a.N, tf.R);
  for (int p = 1; p <= a.N; ++p)
    for (int k = 1; k <= tf.R; ++k) tf.Fpca[p][k] = a.Fpca[p][k];
  tf.rows = a.abund;
  tf.b = fac.b;
  return tf;
}

QString coefficientfield(double x)
{
  // Non-finite values must leave before the formatting: their printed text holds no E, and the
  // search for it below would give a null pointer.
  if (std::isnan(x)) return QStringLiteral("Nan").rightJustified(fieldwidth);
  if (std::isinf(x)) return (x > 0 ? QStringLiteral("+Inf") : QStringLiteral("-Inf")).rightJustified(fieldwidth);
  if (x == 0) x = 0;   // no sign for a negative zero
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.14E", std::fabs(x));
  // buf: d.ddddddddddddddE+xx (at least two exponent digits); widen the exponent to four.
  const char* e = std::strchr(buf, 'E');
  // Reading the exponent back as a number drops its padding: E-02 gives -2, which is then written
  // as E-0002.
  const int exponent = std::atoi(e + 1);
  QString s = QString::fromLatin1(buf, static_cast<int>(e - buf));
  s = (x < 0 ? QStringLiteral("-") : QStringLiteral(" ")) + s + QStringLiteral("E") +
      (exponent < 0 ? QLatin1Char('-') : QLatin1Char('+')) + QString::number(std::abs(exponent)).rightJustified(4, QLatin1Char('0'));
  return s;
}

QByteArray transfertext(const TransferFunction& tf, char sep)
{
  QByteArray out;
  for (int n : {tf.N, tf.M, tf.R, tf.f}) appendline(out, QByteArray::number(n));
  for (int p = 1; p <= tf.N; ++p) appendline(out, valueline(tf.Fpca[p], tf.R, sep));
  for (int i = 1; i <= tf.M; ++i) appendline(out, valueline(tf.rows[i], tf.N, sep));
  const int k = highindex(tf.b);
  appendline(out, QByteArray::number(k));
  for (int c = 1; c <= k; ++c) appendline(out, coefficientfield(tf.b[c]).toLatin1());
  return out;
}

bool writetransferfile(const QString& filename, const TransferFunction& tf, QString& error)
{
  const QByteArray bytes = transfertext(tf, decimalseparator());
  QFile file(filename);
  // A short write counts as a failure, and the flush brings out errors that buffering would
  // otherwise hold back until the close.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush()) {
    error = QStringLiteral("Could not write %1: %2").arg(QFileInfo(filename).fileName(), file.errorString());
    return false;
  }
  file.close();
  return true;
}

bool parsetransfertext(const QByteArray& text, TransferFunction& tf, QString& error)
{
  // Splitting at LF and then dropping a CR accepts both kinds of line end. Lines after the last
  // coefficient are not looked at.
  QList<QByteArray> lines = text.split('\n');
  for (QByteArray& l : lines)
    if (l.endsWith('\r')) l.chop(1);
  int at = 0;   // index of the next line
  auto fail = [&](const QString& what) {
    error = QStringLiteral("Invalid transfer function file, line %1: %2").arg(at + 1).arg(what);
    return false;
  };
  auto count = [&](int& n) {
    if (at >= lines.size() || !readcount(lines[at], n)) return false;
    ++at;
    return true;
  };
  TransferFunction r;
  if (!count(r.N) || r.N < 1) return fail(QStringLiteral("number of variables expected"));
  if (!count(r.M) || r.M < 1) return fail(QStringLiteral("number of rows expected"));
  if (!count(r.R) || r.R < 1 || r.R > r.N) return fail(QStringLiteral("number of axes expected"));
  if (!count(r.f) || r.f < 1 || r.f > r.R) return fail(QStringLiteral("number of factors expected"));
  auto values = [&](TarrayD& v, int n) {
    if (at >= lines.size()) return fail(QStringLiteral("%1 values expected").arg(n));
    QList<QByteArray> cells = lines[at].split('\t');
    // The closing TAB leaves one empty cell, dropped here. No more than one is dropped, so a blank
    // last value still fails the size check.
    if (!cells.isEmpty() && cells.last().trimmed().isEmpty()) cells.removeLast();
    if (cells.size() != n) return fail(QStringLiteral("%1 values expected").arg(n));
    v = newvector(n);
    for (int j = 1; j <= n; ++j)
      if (!readvalue(cells[j - 1], v[j])) return fail(QStringLiteral("'%1' is not a number").arg(QString::fromLatin1(cells[j - 1])));
    ++at;
    return true;
  };
  // Index 0 stays empty so that row p lands at index p. Rows are added as their lines are read, so
  // a large count in a short file fails at the first absent line instead of reserving memory for
  // every row.
  r.Fpca.assign(1, TarrayD());
  for (int p = 1; p <= r.N; ++p) {
    r.Fpca.emplace_back();
    if (!values(r.Fpca.back(), r.R)) return false;
  }
  r.rows.assign(1, TarrayD());
  for (int i = 1; i <= r.M; ++i) {
    r.rows.emplace_back();
    if (!values(r.rows.back(), r.N)) return false;
  }
  int k = 0;
  // The count is redundant and serves as a check on f: with f = 2 it must be 1 + 2 * 5 / 2 = 6.
  if (!count(k) || k != 1 + r.f * (r.f + 3) / 2) return fail(QStringLiteral("number of coefficients expected"));
  r.b = newvector(k);
  for (int c = 1; c <= k; ++c) {
    if (at >= lines.size()) return fail(QStringLiteral("coefficient expected"));
    const QByteArray t = lines[at].trimmed();
    if (t == "+Inf" || t == "-Inf" || t == "Nan") return fail(QStringLiteral("the coefficient is not finite"));
    if (!readvalue(t, r.b[c])) return fail(QStringLiteral("'%1' is not a number").arg(QString::fromLatin1(t)));
    ++at;
  }
  // The caller's model is replaced only here, so a refused text leaves it as it was.
  tf = std::move(r);
  return true;
}

bool readtransferfile(const QString& filename, TransferFunction& tf, QString& error)
{
  QFile file(filename);
  if (!file.open(QIODevice::ReadOnly)) {
    error = QStringLiteral("Could not read %1: %2").arg(QFileInfo(filename).fileName(), file.errorString());
    return false;
  }
  return parsetransfertext(file.readAll(), tf, error);
}

} // namespace cabfac
