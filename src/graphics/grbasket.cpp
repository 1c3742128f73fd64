/*
 * Stores a list of graphs as one binary stream of tagged values and reads it back, from memory or
 * from a file. Writer and Reader handle single values, writeobject and writegraph fix the order of
 * the fields, and readobject and readgraph must follow that order exactly, since no field is named
 * in the stream. Saving runs through writebasket to a sink that takes bytes in blocks. Loading
 * runs through readbasket, which hands each finished graph to a callback and turns a thrown Damage
 * into an error text.
 */
#include "graphics/grbasket.h"

#include <QBuffer>
#include <QFile>
#include <QStringDecoder>
#include <QtEndian>

#include <cstring>

#include "graphics/grsave.h"

namespace {

// The byte in front of a stored value, telling its kind and width. The numbers are part of the
// file format, so changing one makes existing baskets unreadable.
enum Tag : quint8 {
  Int8 = 2, Int16 = 3, Int32 = 4, Int64 = 19, Double = 21, Single = 15, False = 8, True = 9,
  Short8 = 6, Long8 = 12, Utf16 = 18, Utf8 = 20
};

// The fewest bytes one record can take (every number as a one-byte integer, every string empty),
// so that a stored count can be checked against the bytes left before anything is allocated.
constexpr qint64 minobjectbytes = 62;
// A tag and a one-byte payload: Reader::dbl also accepts integers, so a double need not take the
// nine bytes that Writer::dbl gives it.
constexpr qint64 mindoublebytes = 2;

// Values go into a buffer that is handed to the sink a megabyte at a time, so that a large basket
// is never held twice in memory.
class Writer {
public:
  explicit Writer(std::function<bool(const char*, qint64)> sink) : sink(std::move(sink)) { buf.resize(1 << 20); }

  // Hands over what is left; false when the sink failed at any point.
  bool finish()
  {
    // The last, partly filled buffer reaches the sink only here, so a writer dropped without
    // finish loses its tail.
    flush(0);
    return !failed;
  }

  void tag(quint8 t) { *room(1) = static_cast<char>(t); }
  template <class T>
  void le(T v)
  {
    // The stream is little-endian on every host. The copy goes through memcpy because the place in
    // the buffer need not be aligned for T.
    const T x = qToLittleEndian(v);
    std::memcpy(room(sizeof x), &x, sizeof x);
  }
  void bytes(const char* p, qsizetype n)
  {
    if (n > 0) std::memcpy(room(static_cast<std::size_t>(n)), p, static_cast<std::size_t>(n));
  }
  // Takes the narrowest of three widths: 100 becomes Int8 in two bytes, 200 becomes Int16 in
  // three, 40000 becomes Int32 in five. Callers must pass values that fit 32 bits; int64 is for
  // wider ones.
  void integer(qint64 v)
  {
    if (v >= -128 && v <= 127) {
      tag(Int8);
      le<qint8>(static_cast<qint8>(v));
    } else if (v >= -32768 && v <= 32767) {
      tag(Int16);
      le<qint16>(static_cast<qint16>(v));
    } else {
      tag(Int32);
      le<qint32>(static_cast<qint32>(v));
    }
  }
  // Uses the wide tag only outside the 32-bit range. Such fields must be read with Reader::int64,
  // since Reader::integer refuses that tag.
  void int64(qint64 v)
  {
    if (v >= INT32_MIN && v <= INT32_MAX) {
      integer(v);
      return;
    }
    tag(Int64);
    le<qint64>(v);
  }
  void dbl(double d)
  {
    quint64 bits;
    std::memcpy(&bits, &d, sizeof bits);
    // Tag and payload are reserved together, so one capacity check serves all nine bytes, which
    // matters for long point lists and matrices.
    char* p = room(9);
    *p = static_cast<char>(Double);
    bits = qToLittleEndian(bits);
    std::memcpy(p + 1, &bits, sizeof bits);
  }
  void single(float f)
  {
    tag(Single);
    quint32 bits;
    std::memcpy(&bits, &f, sizeof bits);
    le<quint32>(bits);
  }
  void boolean(bool b) { tag(b ? True : False); }
  // Chooses the shorter encoding: 8-bit or UTF-8 when that takes fewer bytes than two per UTF-16
  // unit, else UTF-16. "abc" takes 3 bytes against 6 and goes out as Short8; a lone "é" takes 2
  // against 2 and goes out as UTF-16.
  void string(const QString& s)
  {
    const qsizetype n = s.size();
    if (n == 0) {
      tag(Utf16);
      le<qint32>(0);
      return;
    }
    const QByteArray u = s.toUtf8();
    if (u.size() < 2 * n) {
      bool high = false;
      for (char c : u)
        if (static_cast<unsigned char>(c) >= 0x80) {
          high = true;
          break;
        }
      // Pure ASCII gets the 8-bit tags, whose length field is one byte up to 255 characters.
      // Anything else is tagged Utf8, so that the reader need not guess its encoding.
      if (high) {
        tag(Utf8);
        le<qint32>(static_cast<qint32>(u.size()));
      } else if (u.size() < 256) {
        tag(Short8);
        *room(1) = static_cast<char>(u.size());
      } else {
        tag(Long8);
        le<qint32>(static_cast<qint32>(u.size()));
      }
      bytes(u.constData(), u.size());
      return;
    }
    tag(Utf16);
    le<qint32>(static_cast<qint32>(n));
    for (QChar c : s) le<quint16>(c.unicode());
  }
  // Writes the byte length and then the PNG data without a tag of its own. A null image is stored
  // as length 0, which Reader::bitmap returns as an empty image.
  void bitmap(const QImage& image)
  {
    QByteArray png;
    if (!image.isNull()) {
      QBuffer b(&png);
      b.open(QIODevice::WriteOnly);
      image.save(&b, "PNG");
    }
    int64(png.size());
    bytes(png.constData(), png.size());
  }

private:
  // Reserves n bytes and returns where they start. The pointer holds only until the next call,
  // which may empty or resize the buffer.
  char* room(std::size_t n)
  {
    if (used + n > buf.size()) flush(n);
    char* p = buf.data() + used;
    used += n;
    return p;
  }
  // Hands over the buffer and makes room for need bytes.
  void flush(std::size_t need)
  {
    // After one failure the sink is not called again. Writing goes on into the buffer and is
    // discarded, so callers need to check only the result of finish.
    if (used > 0 && !failed && !sink(buf.data(), static_cast<qint64>(used))) failed = true;
    used = 0;
    // A single item larger than the buffer, such as a big PNG, enlarges it and so still lands in
    // one piece.
    if (need > buf.size()) buf.resize(need);
  }

  std::function<bool(const char*, qint64)> sink;
  std::vector<char> buf;
  std::size_t used = 0;
  bool failed = false;
};

// The order of these writes is the record layout. A field added, dropped or moved here needs the
// same change in readobject, and minobjectbytes must follow.
void writeobject(Writer& w, const grobject& o)
{
  for (double d : {o.x1, o.y1, o.z1, o.x2, o.y2, o.z2, o.x1r, o.x2r, o.y1r, o.y2r, o.z1r, o.z2r, o.r, o.a1, o.a2,
                   o.fillValue})
    w.dbl(d);
  for (TAlphaColor c : {o.Color, o.fillColor}) {
    // Colour and alpha are stored as two numbers: 0x80FF0000 becomes 16711680 and 128, which
    // readobject joins again with a shift of 24 bits.
    w.int64(c & 0xFFFFFFu);
    w.int64(c >> 24);
  }
  w.integer(static_cast<int>(o.style));
  w.string(o.text);
  w.integer(o.tag);
  w.integer(static_cast<int>(o.otyp));
  // A constant slot in the layout: readobject reads one integer here and drops it, so leaving it
  // out would shift every later field.
  w.integer(0);
  const bool hasbitmap = o.otyp == otype::Bbitmap;
  w.boolean(hasbitmap);
  if (hasbitmap) w.bitmap(o.bitmap);
  w.integer(o.symbol);
  w.boolean(o.visible);
  w.boolean(o.colormapped);
  w.dbl(o.width);
  for (const auto* list : {&o.pointlistx, &o.pointlisty}) {
    // Lists are stored by their last index, so an empty one is -1 and three points are 2.
    w.int64(static_cast<qint64>(list->size()) - 1);
    for (double d : *list) w.dbl(d);
  }
  const bool hasmatrix = o.otyp == otype::Matrix;
  w.boolean(hasmatrix);
  if (hasmatrix) {
    const qint64 rows = static_cast<qint64>(o.matrix.size());
    const qint64 cols = rows > 0 ? static_cast<qint64>(o.matrix[0].size()) : 0;
    // Both sizes go out as last indices too; a matrix without rows gives -1 and -1, after which no
    // entries follow.
    w.int64(rows - 1);
    w.int64(cols - 1);
    // Every row is stored with the length of row 0.
    for (const auto& row : o.matrix)
      for (qint64 j = 0; j < cols; ++j) w.dbl(j < static_cast<qint64>(row.size()) ? row[static_cast<std::size_t>(j)] : 0.0);
  }
}

void writegraph(Writer& w, const grcontext& g)
{
  w.string(g.name);
  w.bitmap(g.thumbnail);
  // A run is stored as its members: files stay as they were and every reader reads them.
  w.integer(static_cast<qint64>(grobjectcount(g)));
  // The number of calls made here must equal the count written just before, because readgraph
  // reads exactly that many records before it turns to the graph's own fields.
  grforeachobject(g, [&w](const grobject& o) { writeobject(w, o); });
  for (double d : {g.height, g.width, g.xscalestart, g.yscalestart, g.ellipselevel, g.symbolsize, g.xscaleend,
                   g.yscaleend, g.doublescalefact, g.colorscalemin, g.colorscalemax, g.scalex, g.scaley,
                   g.xlabeloffset})
    w.dbl(d);
  for (int i : {g.M, g.vertfontrotation, g.mintick, g.mintick2, g.penwidth, g.colorscheme}) w.integer(i);
  w.single(g.fontsize);
  for (bool b : {g.xlabels, g.grid, g.axes, g.centerAx, g.colors, g.polargrid, g.colorscale, g.ternary, g.legend,
                 g.absolutey, g.negativey, g.pointsymbols, g.filledpoly, g.frame, g.blue, g.nohorizaxis,
                 g.doublescale, g.flipaxes, g.svg})
    w.boolean(b);
  for (const QString* s : {&g.xlabeltext, &g.ylabeltext, &g.title, &g.ternarylabel1, &g.ternarylabel2,
                           &g.ternarylabel3, &g.font})
    w.string(*s);
}

// Why a load stopped; caught in grreadbasket.
struct Damage {
  // True when the data ends before a value or a stored count exceeds what the rest can hold; false
  // when a tag or value is not allowed at its place. readbasket picks the message by it.
  bool outofbytes;
};

// Text in an 8-bit string: UTF-8 when it is valid UTF-8, else Windows-1252.
QString eightbit(const char* p, qsizetype n)
{
  // Stateless makes a multi-byte sequence cut off at the end count as an error too, so such text
  // takes the fallback instead of losing its last character.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString s = utf8.decode(QByteArrayView(p, n));
  if (!utf8.hasError()) return s;
  static const char16_t high[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                    0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
  s.resize(n);
  for (qsizetype i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(p[i]);
    // Only bytes 0x80 to 0x9F go through the table: 0x80 gives high[0], U+20AC. The others equal
    // their code point, as 0xE9 gives U+00E9.
    s[i] = QChar(c >= 0x80 && c < 0xA0 ? high[c - 0x80] : char16_t(c));
  }
  return s;
}

// Walks over bytes it does not own, which must stay in place while it is used. Each read checks
// the bytes left before touching them and throws Damage when they fall short.
class Reader {
public:
  Reader(const char* data, qint64 size) : p(reinterpret_cast<const uchar*>(data)), end(p + size) {}

  qint64 left() const { return end - p; }
  // Fails unless n more bytes are there.
  void need(qint64 n) const
  {
    if (n > left()) throw Damage{true};
  }
  [[noreturn]] static void invalid() { throw Damage{false}; }

  quint8 tag()
  {
    need(1);
    return *p++;
  }
  template <class T>
  T le()
  {
    need(sizeof(T));
    T v;
    std::memcpy(&v, p, sizeof v);
    p += sizeof v;
    return qFromLittleEndian(v);
  }
  // The payload of an integer tag; false for any other tag.
  bool intpayload(quint8 t, bool wide, qint64& v)
  {
    switch (t) {
    case Int8: v = le<qint8>(); return true;
    case Int16: v = le<qint16>(); return true;
    case Int32: v = le<qint32>(); return true;
    case Int64:
      // A 64-bit integer is refused where the field is a 32-bit one, so what integer() returns
      // fits an int and callers can cast it without loss.
      if (!wide) return false;
      v = le<qint64>();
      return true;
    default: return false;
    }
  }
  qint64 integer()
  {
    qint64 v;
    if (!intpayload(tag(), false, v)) invalid();
    return v;
  }
  qint64 int64()
  {
    qint64 v;
    if (!intpayload(tag(), true, v)) invalid();
    return v;
  }
  // Integers are accepted as well as doubles and converted; a Single tag is refused as invalid.
  double dbl()
  {
    const quint8 t = tag();
    if (t == Double) {
      const quint64 bits = le<quint64>();
      double d;
      std::memcpy(&d, &bits, sizeof d);
      return d;
    }
    qint64 v;
    if (!intpayload(t, true, v)) invalid();
    return static_cast<double>(v);
  }
  float single()
  {
    const quint8 t = tag();
    if (t == Single) {
      const quint32 bits = le<quint32>();
      float f;
      std::memcpy(&f, &bits, sizeof f);
      return f;
    }
    qint64 v;
    if (!intpayload(t, true, v)) invalid();
    return static_cast<float>(v);
  }
  // The tag itself is the value, with no payload after it.
  bool boolean()
  {
    const quint8 t = tag();
    if (t == True) return true;
    if (t != False) invalid();
    return false;
  }
  QString string()
  {
    const quint8 t = tag();
    qint64 n;
    switch (t) {
    case Short8: n = le<quint8>(); break;
    case Long8:
    case Utf16:
    case Utf8: n = le<qint32>(); break;
    default: invalid();
    }
    // The four-byte lengths are signed, so a damaged one can be negative; it must not reach need,
    // which would let it pass.
    if (n < 0) invalid();
    const auto* at = reinterpret_cast<const char*>(p);
    if (t == Utf16) {
      // Checked before the string is allocated, so a false length costs no memory. n comes from at
      // most 32 bits, so doubling it cannot overflow.
      need(2 * n);
      QString s(n, Qt::Uninitialized);
      for (qint64 i = 0; i < n; ++i) s[i] = QChar(qFromLittleEndian<quint16>(p + 2 * i));
      p += 2 * n;
      return s;
    }
    need(n);
    p += n;
    return t == Utf8 ? QString::fromUtf8(at, n) : eightbit(at, n);
  }
  QImage bitmap()
  {
    const qint64 n = int64();
    if (n < 0) invalid();
    need(n);
    QImage image;
    // A picture that does not decode leaves an empty one: the records around it are intact.
    if (n > 0) image.loadFromData(p, static_cast<int>(std::min<qint64>(n, INT32_MAX)), "PNG");
    p += n;
    return image;
  }
  // A point list: its stored last index, then the entries.
  void pointlist(std::vector<double>& list)
  {
    const qint64 last = int64();
    // -1 is the empty list and the lowest index allowed.
    if (last < -1) invalid();
    // Compared before the count is formed: the last index may be the largest integer.
    if (last >= left() / mindoublebytes) throw Damage{true};
    const qint64 n = last + 1;
    list.resize(static_cast<std::size_t>(n));
    for (auto& d : list) d = dbl();
  }

private:
  const uchar* p;
  const uchar* end;
};

std::unique_ptr<grobject> readobject(Reader& r)
{
  auto o = std::make_unique<grobject>();
  for (double* d : {&o->x1, &o->y1, &o->z1, &o->x2, &o->y2, &o->z2, &o->x1r, &o->x2r, &o->y1r, &o->y2r, &o->z1r,
                    &o->z2r, &o->r, &o->a1, &o->a2, &o->fillValue})
    *d = r.dbl();
  for (TAlphaColor* c : {&o->Color, &o->fillColor}) {
    const auto low = static_cast<quint32>(r.int64());
    const auto alpha = static_cast<quint32>(r.int64());
    *c = (alpha << 24) + low;
  }
  const qint64 style = r.integer();
  // Range-checked before the cast, so that no value outside the enumeration gets into the object.
  // The kind below is treated the same way.
  if (style < 0 || style > static_cast<int>(TStrokeDash::Custom)) Reader::invalid();
  o->style = static_cast<TStrokeDash>(style);
  o->text = r.string();
  o->tag = static_cast<int>(r.integer());
  const qint64 kind = r.integer();
  if (kind < 0 || kind >= otypeCount) Reader::invalid();
  o->otyp = static_cast<otype>(kind);
  r.integer();
  // The stored flag, not the object's kind, tells whether a picture follows; the matrix flag
  // further down works alike.
  if (r.boolean()) o->bitmap = r.bitmap();
  o->symbol = static_cast<int>(r.integer());
  o->visible = r.boolean();
  o->colormapped = r.boolean();
  o->width = r.dbl();
  r.pointlist(o->pointlistx.mut());
  r.pointlist(o->pointlisty.mut());
  if (r.boolean()) {
    const qint64 lastrow = r.int64(), lastcol = r.int64();
    if (lastrow < -1 || lastcol < -1) Reader::invalid();
    if (lastrow >= 0) {
      // Rows of no entries take no bytes; still no more of them than the file has bytes. The last
      // indices are compared before the counts are formed, as either may be the largest integer.
      if (lastrow >= r.left() || lastcol >= r.left() / mindoublebytes) throw Damage{true};
      const qint64 rows = lastrow + 1, cols = lastcol + 1;
      // Divides instead of multiplying rows by cols, which might overflow. With 100 bytes left and
      // 10 columns, 100 / 2 / 10 allows 5 rows. Zero columns skip the test and the division.
      if (cols > 0 && rows > r.left() / mindoublebytes / cols) throw Damage{true};
      o->matrix.assign(static_cast<std::size_t>(rows), std::vector<double>(static_cast<std::size_t>(cols)));
      for (auto& row : o->matrix.mut())
        for (auto& d : row) d = r.dbl();
    }
  }
  return o;
}

// Mirrors writegraph field by field. The caller owns the result and must pass it to grfree.
grcontextP readgraph(Reader& r)
{
  // The guard frees the half-filled graph when a read below throws; release at the end gives it up
  // to the caller.
  std::unique_ptr<grcontext, void (*)(grcontextP)> g(grcreate(QImage(), nullptr), grfree);
  g->name = r.string();
  g->thumbnail = r.bitmap();
  const qint64 k = r.integer();
  if (k < 0) Reader::invalid();
  // Keeps reserve from asking for more than the data can back: with 620 bytes left, at most 10
  // records are believed.
  if (k > r.left() / minobjectbytes) throw Damage{true};
  g->grobjects.reserve(static_cast<std::size_t>(k));
  for (qint64 i = 0; i < k; ++i) g->grobjects.push_back(readobject(r));
  for (double* d : {&g->height, &g->width, &g->xscalestart, &g->yscalestart, &g->ellipselevel, &g->symbolsize,
                    &g->xscaleend, &g->yscaleend, &g->doublescalefact, &g->colorscalemin, &g->colorscalemax,
                    &g->scalex, &g->scaley, &g->xlabeloffset})
    *d = r.dbl();
  for (int* i : {&g->M, &g->vertfontrotation, &g->mintick, &g->mintick2, &g->penwidth, &g->colorscheme})
    *i = static_cast<int>(r.integer());
  g->fontsize = r.single();
  for (bool* b : {&g->xlabels, &g->grid, &g->axes, &g->centerAx, &g->colors, &g->polargrid, &g->colorscale,
                  &g->ternary, &g->legend, &g->absolutey, &g->negativey, &g->pointsymbols, &g->filledpoly,
                  &g->frame, &g->blue, &g->nohorizaxis, &g->doublescale, &g->flipaxes, &g->svg})
    *b = r.boolean();
  // A stored graph is never mid-export.
  g->svg = false;
  for (QString* s : {&g->xlabeltext, &g->ylabeltext, &g->title, &g->ternarylabel1, &g->ternarylabel2,
                     &g->ternarylabel3, &g->font})
    *s = r.string();
  return g.release();
}

} // namespace

namespace {

// The layout of a whole basket: the number of graphs, then each graph. Returns false when the sink
// refused a block.
bool writebasket(const std::vector<grcontextP>& graphs, const std::function<bool(const char*, qint64)>& sink)
{
  Writer w(sink);
  w.integer(static_cast<qint64>(graphs.size()));
  for (grcontextP g : graphs) writegraph(w, *g);
  return w.finish();
}

} // namespace

QByteArray grbasketbytes(const std::vector<grcontextP>& graphs)
{
  QByteArray out;
  // Appending to memory reports no failure, so the result of writebasket is not looked at.
  writebasket(graphs, [&](const char* p, qint64 n) {
    out.append(p, n);
    return true;
  });
  return out;
}

bool grsavebasket(const QString& filename, const std::vector<grcontextP>& graphs, QString& error)
{
  return grwritesafely(filename, error, [&](QIODevice& file) {
    // A short write counts as a failure, and the false result goes back through writebasket to
    // grwritesafely.
    return writebasket(graphs, [&](const char* p, qint64 n) { return file.write(p, n) == n; });
  });
}

namespace {

// Graphs are delivered one at a time, so when damage turns up later, those before it have already
// gone to add although the result is false. Empty input fails at the count with "Stream read
// error".
bool readbasket(const char* data, qint64 size, const std::function<void(grcontextP)>& add, QString& error)
{
  error.clear();
  Reader r(data, size);
  try {
    const qint64 count = r.integer();
    if (count < 0) Reader::invalid();
    // Each graph is read whole before it is handed over, so no count is trusted here.
    for (qint64 i = 0; i < count; ++i) {
      grcontextP g = readgraph(r);
      add(g);
      // The graph is freed as soon as add returns, so the callback must not keep the pointer.
      grfree(g);
    }
  } catch (const Damage& d) {
    error = d.outofbytes ? QStringLiteral("Stream read error") : QStringLiteral("Invalid property value");
    return false;
  }
  return true;
}

} // namespace

bool grreadbasket(const QByteArray& bytes, const std::function<void(grcontextP)>& add, QString& error)
{
  return readbasket(bytes.constData(), bytes.size(), add, error);
}

bool grloadbasket(const QString& filename, const std::function<void(grcontextP)>& add, QString& error)
{
  QFile file(filename);
  if (!file.open(QIODevice::ReadOnly)) {
    error = QStringLiteral("Cannot open file \"%1\". %2").arg(filename, file.errorString());
    return false;
  }
  // Read in place where the file can be mapped; otherwise read it whole.
  const qint64 size = file.size();
  // An empty file cannot be mapped and goes on to the path below, where it fails like any empty
  // input.
  if (size > 0)
    if (const uchar* mapped = file.map(0, size)) {
      const bool ok = readbasket(reinterpret_cast<const char*>(mapped), size, add, error);
      // Unmapping must wait until readbasket is done, since the Reader works directly on the
      // mapped bytes.
      file.unmap(const_cast<uchar*>(mapped));
      return ok;
    }
  QByteArray bytes;
  bytes.resize(size);
  const qint64 got = size > 0 ? file.read(bytes.data(), size) : 0;
  if (got < 0) {
    error = QStringLiteral("Cannot read file \"%1\". %2").arg(filename, file.errorString());
    return false;
  }
  // Fewer bytes than expected may have been read. Cutting the array to them keeps the unread rest
  // from being parsed as data.
  bytes.truncate(got);
  return readbasket(bytes.constData(), bytes.size(), add, error);
}
