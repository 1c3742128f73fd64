// The basket file: exact bytes of its values, round trips of every object kind and setting, and
// damaged files that stop the load with one message while the graphs read before stay.
#include <gtest/gtest.h>

#include <QtEndian>

#include <cstring>

#include "grtesthelp.h"

namespace {

// Checks the basket reader and writer from both sides: graphs go through grbasketbytes and back
// through grreadbasket, and records assembled by hand reach the reader with one piece spoiled. The
// reader hands over graphs one at a time through a callback, so load() collects copies made by
// keep() and returns them with the result flag and the message. The first tests pin down exact
// bytes, the later ones compare graphs field by field with expectsamegraph, then damage or cut the
// bytes. The hand-built records depend on ObjectPieces::bytes and graphrecord joining their pieces
// in the order the reader expects.
struct Loaded {
  std::vector<Graph> graphs;
  QString error;
  bool ok = false;
};

// A copy of a loaded graph with everything the file sets (a clone leaves out the scale fields).
Graph keep(grcontextP g)
{
  // The callback only receives a bare pointer, so the test takes a clone of its own that can be
  // examined after the load has ended. The scale fields are copied by hand; without that the later
  // comparison would fail on height, width, scalex and scaley.
  Graph c(grclone(g));
  c->height = g->height;
  c->width = g->width;
  c->scalex = g->scalex;
  c->scaley = g->scaley;
  return c;
}

Loaded load(const QByteArray& bytes)
{
  Loaded l;
  // Graphs are pushed while the read is still running. When a later record fails, l.graphs
  // therefore still holds the ones completed before it, which the damage tests count.
  l.ok = grreadbasket(bytes, [&](grcontextP g) { l.graphs.push_back(keep(g)); }, l.error);
  return l;
}

QByteArray bytesof(const std::vector<grcontextP>& gs) { return grbasketbytes(gs); }

QImage picture(int w, int h, QRgb c)
{
  QImage i(w, h, QImage::Format_ARGB32);
  i.fill(c);
  // One nearly transparent pixel in an otherwise opaque picture. Its alpha of 4 and its small
  // colour values would not survive a pass through a format without alpha or with premultiplied
  // colours, so a lossy picture path shows up.
  i.setPixel(0, 0, qRgba(1, 2, 3, 4));
  return i;
}

// A graph holding one object of every kind, each with its own values, and settings off their
// defaults.
Graph fullgraph(const QString& name)
{
  Graph g(grcreate(QImage(), nullptr));
  g->name = name;
  g->thumbnail = picture(80, 60, qRgb(200, 10, 10));
  // Walks the kinds by number, so a kind added below otypeCount is covered without a change here.
  // The remainders of k below vary the fields at different rates, which mixes set and unset values
  // across the objects.
  for (int k = 0; k < otypeCount; ++k) {
    grobject& o = gradd(g.get(), static_cast<otype>(k));
    // Gives the sixteen fields different values of alternating sign: for k = 1 they run 1.25,
    // -4.375, 15.3125 and so on. Two fields swapped by the writer or the reader would then compare
    // unequal.
    double v = k + 0.25;
    for (double* d : {&o.x1, &o.y1, &o.z1, &o.x2, &o.y2, &o.z2, &o.x1r, &o.x2r, &o.y1r, &o.y2r, &o.z1r, &o.z2r,
                      &o.r, &o.a1, &o.a2, &o.fillValue}) {
      *d = v;
      v = -v * 3.5;
    }
    // Far beyond the range of a 4-byte float, so the width survives only if it is stored as a full
    // Double.
    o.width = 1e300 / (k + 1);
    o.Color = k % 2 ? 0xFF123456u : 0x00ABCDEFu;   // alpha 255 and 0
    o.fillColor = 0x80FEDCBAu;
    o.style = static_cast<TStrokeDash>(k % 6);
    o.text = k % 3 ? QStringLiteral("obj %1").arg(k) : QString();
    o.tag = k % 4;
    o.symbol = k % 16;
    o.visible = k % 2;
    o.colormapped = k % 3 == 0;
    // Objects with k divisible by 5 keep empty point lists; the others get k % 7 + 1 points, for
    // example one for k = 7 and seven for k = 6. Both lists grow together and stay equally long.
    if (k % 5 != 0) {
      for (int i = 0; i <= k % 7; ++i) {
        o.pointlistx.push_back(i * 1.5);
        // Thirds have no exact binary form, so the equality check later passes only when the bits
        // come back unchanged.
        o.pointlisty.push_back(-i / 3.0);
      }
    }
    // The picture is set only for this kind because the file drops it for others, as
    // FieldsTheFormatDoesNotCarry shows for a Polygon. Set elsewhere, it would break the round
    // trip.
    if (o.otyp == otype::Bbitmap) o.bitmap = picture(5, 4, qRgb(0, 255, 0));
    if (o.otyp == otype::Matrix)
      for (int r = 0; r < 3; ++r) o.matrix.push_back({r + 0.5, r * 2.0, -1.0, 1e-7 * r});
  }
  g->height = 400; g->width = 600; g->xscalestart = -3.5; g->yscalestart = 2; g->ellipselevel = 90;
  g->symbolsize = 2.5; g->xscaleend = 1e6; g->yscaleend = 7; g->doublescalefact = 0.5; g->colorscalemin = -1;
  g->colorscalemax = 3; g->scalex = 0.001; g->scaley = 12; g->xlabeloffset = 4;
  // These integers need different widths in the file: 5 and -90 fit a signed byte, 300 needs two
  // bytes and 70000 needs four.
  g->M = 5; g->vertfontrotation = -90; g->mintick = 300; g->mintick2 = 70000; g->penwidth = 2; g->colorscheme = 4;
  g->fontsize = 9.5f;
  g->xlabels = true; g->grid = true; g->axes = false; g->absolutey = false; g->negativey = true; g->frame = false;
  g->flipaxes = true; g->ternary = true; g->legend = true;
  // The texts cover different string encodings. The title is one character too long for a one-byte
  // length, "Länge" is shorter in UTF-8 than in UTF-16, "日本" is not, and ternarylabel3 is empty.
  g->xlabeltext = QStringLiteral("x"); g->ylabeltext = QStringLiteral("Länge"); g->title = QString(256, QLatin1Char('t'));
  g->ternarylabel1 = QStringLiteral("a"); g->ternarylabel2 = QStringLiteral("日本"); g->ternarylabel3 = QString();
  g->font = QStringLiteral("DejaVu Sans");
  return g;
}

void expectsameobject(const grobject& a, const grobject& b, int k)
{
  // Adds the object's index to a failure message; without it a mismatch in a graph with many
  // objects could not be placed.
  SCOPED_TRACE(k);
  EXPECT_EQ(a.otyp, b.otyp);
  // Looping over member pointers needs one common type in the list, so the Double fields stand
  // together here and other types are compared on their own. A new Double field that the file
  // stores has to be added to this list.
  for (auto f : {&grobject::x1, &grobject::y1, &grobject::z1, &grobject::x2, &grobject::y2, &grobject::z2,
                 &grobject::x1r, &grobject::x2r, &grobject::y1r, &grobject::y2r, &grobject::z1r, &grobject::z2r,
                 &grobject::r, &grobject::a1, &grobject::a2, &grobject::fillValue, &grobject::width})
    EXPECT_EQ(a.*f, b.*f);
  EXPECT_EQ(a.Color, b.Color);
  EXPECT_EQ(a.fillColor, b.fillColor);
  EXPECT_EQ(a.style, b.style);
  EXPECT_EQ(a.text, b.text);
  EXPECT_EQ(a.tag, b.tag);
  EXPECT_EQ(a.symbol, b.symbol);
  EXPECT_EQ(a.visible, b.visible);
  EXPECT_EQ(a.colormapped, b.colormapped);
  EXPECT_EQ(a.pointlistx, b.pointlistx);
  EXPECT_EQ(a.pointlisty, b.pointlisty);
  EXPECT_EQ(a.matrix, b.matrix);
  // QImage equality also looks at the pixel format. Both sides are brought to the same one first,
  // so only the picture decides; two null images stay null and compare equal.
  EXPECT_EQ(a.bitmap.get().convertToFormat(QImage::Format_ARGB32), b.bitmap.get().convertToFormat(QImage::Format_ARGB32));
}

void expectsamegraph(const grcontext& a, const grcontext& b)
{
  EXPECT_EQ(a.name, b.name);
  EXPECT_EQ(a.thumbnail.convertToFormat(QImage::Format_ARGB32), b.thumbnail.convertToFormat(QImage::Format_ARGB32));
  // Must be an ASSERT: the loop below indexes both vectors with the size of the first and would
  // run past the end of a shorter second one. It leaves only this function, not the calling test.
  ASSERT_EQ(a.grobjects.size(), b.grobjects.size());
  for (std::size_t i = 0; i < a.grobjects.size(); ++i) expectsameobject(*a.grobjects[i], *b.grobjects[i], int(i));
  // The settings are compared in groups of one type, since a list of member pointers cannot mix
  // types: first Doubles, then integers, Booleans and texts.
  for (auto f : {&grcontext::height, &grcontext::width, &grcontext::xscalestart, &grcontext::yscalestart,
                 &grcontext::ellipselevel, &grcontext::symbolsize, &grcontext::xscaleend, &grcontext::yscaleend,
                 &grcontext::doublescalefact, &grcontext::colorscalemin, &grcontext::colorscalemax,
                 &grcontext::scalex, &grcontext::scaley, &grcontext::xlabeloffset})
    EXPECT_EQ(a.*f, b.*f);
  for (auto f : {&grcontext::M, &grcontext::vertfontrotation, &grcontext::mintick, &grcontext::mintick2,
                 &grcontext::penwidth, &grcontext::colorscheme})
    EXPECT_EQ(a.*f, b.*f);
  EXPECT_EQ(a.fontsize, b.fontsize);
  for (auto f : {&grcontext::xlabels, &grcontext::grid, &grcontext::axes, &grcontext::centerAx, &grcontext::colors,
                 &grcontext::polargrid, &grcontext::colorscale, &grcontext::ternary, &grcontext::legend,
                 &grcontext::absolutey, &grcontext::negativey, &grcontext::pointsymbols, &grcontext::filledpoly,
                 &grcontext::frame, &grcontext::blue, &grcontext::nohorizaxis, &grcontext::doublescale,
                 &grcontext::flipaxes})
    EXPECT_EQ(a.*f, b.*f);
  for (auto f : {&grcontext::xlabeltext, &grcontext::ylabeltext, &grcontext::title, &grcontext::ternarylabel1,
                 &grcontext::ternarylabel2, &grcontext::ternarylabel3, &grcontext::font})
    EXPECT_EQ(a.*f, b.*f);
}

} // namespace

TEST(GrBasketFile, EmptyBasketIsTwoBytes)
{
  const QByteArray b = bytesof({});
  // Tag 2 announces a one-byte integer, here the graph count 0. The length is passed explicitly
  // because the zero byte would otherwise end the literal early.
  EXPECT_EQ(b, QByteArray("\x02\x00", 2));
  const Loaded l = load(b);
  EXPECT_TRUE(l.ok);
  EXPECT_TRUE(l.graphs.empty());
}

TEST(GrBasketFile, NamesAreTaggedByTheirBytes)
{
  struct Case {
    QString name;
    QByteArray head;   // the bytes after the graph count
  };
  // The two sides of the one-byte length limit: 255 characters still fit tag 6, while 256 need tag
  // 0x0C with a four-byte length, written low byte first as 00 01 00 00.
  const QString s255(255, QLatin1Char('a')), s256(256, QLatin1Char('b'));
  // Non-ASCII names take UTF-8 (tag 0x14, length in bytes) only when that is strictly shorter than
  // UTF-16 (tag 0x12, length in characters); an empty name also ends up as tag 0x12. The literals
  // are split before letters such as "Abc" because a hex escape would swallow following hex
  // digits.
  const Case cases[] = {
      {QStringLiteral("Abc"), QByteArray("\x06\x03" "Abc", 5)},
      {QString(), QByteArray("\x12\x00\x00\x00\x00", 5)},
      {QStringLiteral("aé"), QByteArray("\x14\x03\x00\x00\x00" "a\xC3\xA9", 8)},   // 3 UTF-8 bytes < 4
      {QStringLiteral("é"), QByteArray("\x12\x01\x00\x00\x00\xE9\x00", 7)},       // 2 bytes, not < 2
      {QStringLiteral("日"), QByteArray("\x12\x01\x00\x00\x00\xE5\x65", 7)},
      {s255, QByteArray("\x06\xFF", 2) + s255.toLatin1()},
      {s256, QByteArray("\x0C\x00\x01\x00\x00", 5) + s256.toLatin1()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.left(8).toStdString());
    Graph g(grcreate(QImage(), nullptr));
    g->name = c.name;
    const QByteArray b = bytesof({g.get()});
    EXPECT_EQ(b.left(2), QByteArray("\x02\x01", 2));
    // Starts after the two bytes of the graph count, so the comparison covers the string's tag,
    // its length and its characters.
    EXPECT_EQ(b.mid(2, c.head.size()), c.head);
    const Loaded l = load(b);
    ASSERT_TRUE(l.ok) << l.error.toStdString();
    ASSERT_EQ(l.graphs.size(), 1u);
    EXPECT_EQ(l.graphs[0]->name, c.name);
  }
}

TEST(GrBasketFile, IntegersTakeTheSmallestTag)
{
  // The graph count is an Integer; the object's empty point list an Int64 of -1.
  std::vector<Graph> many;
  // Bare pointers for the writer, while `many` owns the graphs and has to live as long as they are
  // used.
  std::vector<grcontextP> ptrs;
  for (int i = 0; i < 200; ++i) {
    many.emplace_back(grcreate(QImage(), nullptr));
    ptrs.push_back(many.back().get());
  }
  // 200 does not fit a signed byte, whose largest value is 127, so the count moves to tag 3 with
  // two bytes, low byte first. The next check takes the limit itself, 127, which still uses tag 2.
  EXPECT_EQ(bytesof(ptrs).left(3), QByteArray("\x03\xC8\x00", 3));
  ptrs.resize(127);
  EXPECT_EQ(bytesof(ptrs).left(2), QByteArray("\x02\x7F", 2));
  Graph big(grcreate(QImage(), nullptr));
  grobject& o = gradd(big.get(), otype::Line);
  o.symbol = 70000;
  const QByteArray b = bytesof({big.get()});
  EXPECT_TRUE(b.contains(QByteArray("\x04\x70\x11\x01\x00", 5)));   // 70000 with tag 4
  // The empty point lists, then the matrix flag false.
  EXPECT_TRUE(b.contains(QByteArray("\x02\xFF\x02\xFF\x08", 5)));
}

TEST(GrBasketFile, MatrixSizesThenValues)
{
  Graph g(grcreate(QImage(), nullptr));
  grobject& o = gradd(g.get(), otype::Matrix);
  for (int r = 0; r < 3; ++r) o.matrix.push_back({1, 2, 3, 4.5});
  const QByteArray b = bytesof({g.get()});
  // Flag true, rows - 1 = 2, columns - 1 = 3, then the first Double.
  const qsizetype at = b.indexOf(QByteArray("\x09\x02\x02\x02\x03\x15", 6));
  // indexOf gives -1 when the pattern is missing; going on would start the count of Doubles at a
  // meaningless offset.
  ASSERT_GE(at, 0);
  int doubles = 0;
  // A Double takes nine bytes, its tag and eight of value, so the walk moves from tag to tag and
  // ends at the first other tag. It starts at + 5, the 0x15 that closes the pattern. The total of
  // 26 works because the matrix ends the only object's record and the graph's Doubles follow
  // directly.
  for (qsizetype p = at + 5; p < b.size() && b[p] == '\x15'; p += 9) ++doubles;
  EXPECT_EQ(doubles, 12 + 14);   // the matrix, then the graph's 14 Doubles
  const Loaded l = load(b);
  ASSERT_TRUE(l.ok);
  EXPECT_EQ(l.graphs[0]->grobjects[0]->matrix, o.matrix);
}

TEST(GrBasketFile, RoundTripOfEveryKindAndSetting)
{
  Graph a = fullgraph(QStringLiteral("First"));
  // 300 times "é" is 600 bytes in UTF-8 as well as in UTF-16. As UTF-8 is not shorter, this name
  // exercises a long UTF-16 string.
  Graph b = fullgraph(QString(300, QChar(0x00E9)));
  Graph c(grcreate(QImage(), nullptr));   // empty, never drawn: no thumbnail
  const QByteArray bytes = bytesof({a.get(), b.get(), c.get()});
  const Loaded l = load(bytes);
  ASSERT_TRUE(l.ok) << l.error.toStdString();
  ASSERT_EQ(l.graphs.size(), 3u);
  expectsamegraph(*a, *l.graphs[0]);
  expectsamegraph(*b, *l.graphs[1]);
  expectsamegraph(*c, *l.graphs[2]);
  // And it writes back to the same bytes.
  EXPECT_EQ(bytesof({l.graphs[0].get(), l.graphs[1].get(), l.graphs[2].get()}), bytes);
}

TEST(GrBasketFile, FieldsTheFormatDoesNotCarry)
{
  Graph g(grcreate(QImage(), nullptr));
  g->logx = g->logy = true;
  grobject& o = gradd(g.get(), otype::Polygon);
  o.transparent = o.nostroke = o.force_nofill = true;
  o.bitmap = picture(3, 3, qRgb(1, 1, 1));   // only a Bbitmap object keeps its picture
  const Loaded l = load(bytesof({g.get()}));
  ASSERT_EQ(l.graphs.size(), 1u);
  const grcontext& r = *l.graphs[0];
  EXPECT_FALSE(r.logx || r.logy);
  const grobject& ro = *r.grobjects[0];
  EXPECT_FALSE(ro.transparent || ro.nostroke || ro.force_nofill);
  EXPECT_TRUE(ro.bitmap.get().isNull());
}

namespace {

// A small encoder of the file's values, to build damaged records by hand.
QByteArray i8(int v) { return QByteArray(1, '\x02') + QByteArray(1, static_cast<char>(v)); }
// Tag 4 and four bytes, low byte first on any machine thanks to qToLittleEndian: 256 becomes 04 00
// 01 00 00.
QByteArray i32(qint32 v)
{
  QByteArray b(1, '\x04');
  const qint32 x = qToLittleEndian(v);
  return b + QByteArray(reinterpret_cast<const char*>(&x), 4);
}
// Tag 0x13 and eight bytes, for sizes beyond 32 bits such as the 2^40 used in the damage cases.
QByteArray i64(qint64 v)
{
  QByteArray b(1, '\x13');
  const qint64 x = qToLittleEndian(v);
  return b + QByteArray(reinterpret_cast<const char*>(&x), 8);
}
// The bits are copied into an integer with memcpy, since byte order can be swapped on an integer
// and reading a double through another pointer type is undefined in C++.
QByteArray dbl(double d)
{
  QByteArray b(1, '\x15');
  quint64 bits;
  std::memcpy(&bits, &d, 8);
  bits = qToLittleEndian(bits);
  return b + QByteArray(reinterpret_cast<const char*>(&bits), 8);
}
// The length is a single byte, so s may have at most 255 bytes: str("g") gives 06 01 67.
QByteArray str(const QByteArray& s) { return QByteArray(1, '\x06') + QByteArray(1, static_cast<char>(s.size())) + s; }
QByteArray boolean(bool b) { return QByteArray(1, b ? '\x09' : '\x08'); }

// An object record in its pieces; a case replaces one.
struct ObjectPieces {
  // The defaults form a valid object. A list stores its last index before its values, so i8(0) +
  // dbl(5) is a list of one entry, and -1 would mean an empty one.
  QByteArray doubles, colors, style = i8(0), text = str("t"), tag = i8(1), otyp = i8(0), zero = i8(0),
                      bitmap = boolean(false), symbol = i8(3), flags = boolean(true) + boolean(false),
                      width = dbl(1), px = i8(0) + dbl(5), py = i8(0) + dbl(6), matrix = boolean(false);
  ObjectPieces()
  {
    for (int i = 0; i < 16; ++i) doubles += dbl(i);
    // A colour is two integers, the RGB part and then the alpha, first for the line and then for
    // the fill. Alpha 127 is 0x7F, which is why HandBuiltRecordReads expects 0x7F123456.
    colors = i32(0x123456) + i8(127) + i8(0) + i8(0);
  }
  // The order of this sum is the layout of an object in the file. Moving a piece would make the
  // reader meet a wrong tag or take a value for another field.
  QByteArray bytes() const
  {
    return doubles + colors + style + text + tag + otyp + zero + bitmap + symbol + flags + width + px + py + matrix;
  }
};

// The count is passed apart from the objects so that a case can announce more objects than follow,
// or a negative number. The default thumbnail size of 0 means no picture.
QByteArray graphrecord(const QByteArray& objects, const QByteArray& count = i8(1), const QByteArray& name = str("g"),
                       const QByteArray& thumb = i8(0))
{
  QByteArray b = name + thumb + count + objects;
  for (int i = 0; i < 14; ++i) b += dbl(i);
  for (int i = 0; i < 6; ++i) b += i8(i);
  b += QByteArray("\x0F\x00\x00\x30\x41", 5);   // Single 11
  for (int i = 0; i < 19; ++i) b += boolean(i % 2);
  for (int i = 0; i < 7; ++i) b += str("s");
  return b;
}

} // namespace

TEST(GrBasketFile, HandBuiltRecordReads)
{
  // Shows that the default pieces make a readable file. Without this, a failure in the damage test
  // could come from the encoder instead of the piece a case has spoiled.
  const Loaded l = load(i8(1) + graphrecord(ObjectPieces().bytes()));
  ASSERT_TRUE(l.ok) << l.error.toStdString();
  ASSERT_EQ(l.graphs.size(), 1u);
  const grobject& o = *l.graphs[0]->grobjects[0];
  EXPECT_EQ(o.Color, 0x7F123456u);
  EXPECT_EQ(o.pointlistx, std::vector<double>{5});
  EXPECT_EQ(l.graphs[0]->fontsize, 11.0f);
}

TEST(GrBasketFile, DamagedFilesStopWithOneMessageAndKeepEarlierGraphs)
{
  const QString invalid = QStringLiteral("Invalid property value"), ranout = QStringLiteral("Stream read error");
  // Builds a graph record from default pieces after the case has altered them, so that one piece
  // differs from the valid record.
  auto with = [](auto change) {
    ObjectPieces p;
    change(p);
    return graphrecord(p.bytes());
  };
  struct Case {
    const char* what;
    QByteArray second;   // the second graph record
    QString error;
  };
  // 2^40 entries are a possible size for a 64-bit count but far more than the file holds, so the
  // reader must refuse it by comparing with the bytes left, before trying to allocate.
  const qint64 huge = qint64(1) << 40;
  // Two kinds of damage give two messages: a wrong tag or an impossible value is invalid, while a
  // plausible size larger than the remaining bytes counts as running out. Kind 256 guards against
  // cutting the number to one byte, which would turn it into the valid kind 0. Rows without
  // columns take no bytes themselves, yet their number must still be refused.
  const Case cases[] = {
      {"unknown tag", QByteArray(1, '\x07'), invalid},
      {"Double tag where an Integer belongs", graphrecord(ObjectPieces().bytes(), dbl(1)), invalid},
      {"negative object count", graphrecord(QByteArray(), i8(-1)), invalid},
      {"object count beyond the bytes", graphrecord(ObjectPieces().bytes(), i32(0x7FFFFFFF)), ranout},
      {"name longer than the file", graphrecord(ObjectPieces().bytes(), i8(1), QByteArray("\x0C\xFF\xFF\xFF\x7F", 5)), ranout},
      {"UTF-16 name longer than the file", graphrecord(ObjectPieces().bytes(), i8(1), QByteArray("\x12\x00\x00\x00\x40", 5)), ranout},
      {"negative string length", graphrecord(ObjectPieces().bytes(), i8(1), QByteArray("\x14\xFF\xFF\xFF\xFF", 5)), invalid},
      {"thumbnail beyond the bytes", graphrecord(ObjectPieces().bytes(), i8(1), str("g"), i64(huge)), ranout},
      {"negative thumbnail size", graphrecord(ObjectPieces().bytes(), i8(1), str("g"), i8(-5)), invalid},
      {"kind 55", with([](ObjectPieces& p) { p.otyp = i8(55); }), invalid},
      {"kind -1", with([](ObjectPieces& p) { p.otyp = i8(-1); }), invalid},
      {"kind 256", with([](ObjectPieces& p) { p.otyp = i32(256); }), invalid},
      {"dash style 9", with([](ObjectPieces& p) { p.style = i8(9); }), invalid},
      {"point list beyond the bytes", with([](ObjectPieces& p) { p.px = i64(huge); }), ranout},
      {"point list of -2 entries", with([](ObjectPieces& p) { p.px = i8(-2); }), invalid},
      {"object bitmap beyond the bytes", with([](ObjectPieces& p) { p.bitmap = boolean(true) + i64(huge); }), ranout},
      {"matrix rows beyond the bytes", with([](ObjectPieces& p) { p.matrix = boolean(true) + i64(huge) + i8(0); }), ranout},
      {"matrix of empty rows beyond the bytes", with([](ObjectPieces& p) { p.matrix = boolean(true) + i64(huge) + i8(-1); }), ranout},
      {"matrix size overflowing", with([](ObjectPieces& p) { p.matrix = boolean(true) + i64(qint64(1) << 32) + i64(qint64(1) << 32); }), ranout},
      {"negative matrix size", with([](ObjectPieces& p) { p.matrix = boolean(true) + i8(-3) + i8(0); }), invalid},
      // Last indices of the largest integer, which the count (one more) overflowed.
      {"point list ending at the largest index", with([](ObjectPieces& p) { p.px = i64(INT64_MAX); }), ranout},
      {"matrix rows ending at the largest index", with([](ObjectPieces& p) { p.matrix = boolean(true) + i64(INT64_MAX) + i8(0); }), ranout},
      {"matrix columns ending at the largest index", with([](ObjectPieces& p) { p.matrix = boolean(true) + i8(0) + i64(INT64_MAX); }), ranout},
      {"Boolean tag 10", with([](ObjectPieces& p) { p.flags = QByteArray(1, '\x0A') + boolean(false); }), invalid},
  };
  const QByteArray first = graphrecord(ObjectPieces().bytes(), i8(1), str("first"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The count promises two graphs and the first record is intact, so the failure can only arise
    // in the second.
    const Loaded l = load(i8(2) + first + c.second);
    EXPECT_FALSE(l.ok);
    EXPECT_EQ(l.error, c.error);
    // Exactly one graph must have arrived: the first was handed over before the damage was met,
    // and the damaged one must not reach the callback. The ASSERT also protects the index below.
    ASSERT_EQ(l.graphs.size(), 1u);
    EXPECT_EQ(l.graphs[0]->name, QStringLiteral("first"));
  }
  // A negative graph count.
  EXPECT_EQ(load(i8(-1)).error, invalid);
}

TEST(GrBasketFile, CutAnywhereKeepsTheCompleteGraphs)
{
  Graph a = fullgraph(QStringLiteral("a"));
  Graph b = fullgraph(QStringLiteral("b"));
  // Small pictures keep the many loads quick; cuts still fall inside them.
  a->thumbnail = b->thumbnail = picture(4, 3, qRgb(9, 9, 9));
  const QByteArray one = bytesof({a.get()});
  const QByteArray both = bytesof({a.get(), b.get()});
  // Counts 1 and 2 both take two bytes, so the first record ends at the same offset in either
  // file.
  const qsizetype firstend = one.size();   // the same record follows the count in both files
  // Stops one byte short of the full length, so no cut leaves a complete file and failure is
  // expected throughout.
  for (qsizetype cut = 0; cut < both.size(); ++cut) {
    int graphs = 0;
    QString error;
    ASSERT_FALSE(grreadbasket(both.left(cut), [&](grcontextP) { ++graphs; }, error)) << cut;
    ASSERT_EQ(error, QStringLiteral("Stream read error")) << cut;
    // A cut exactly at firstend already delivers the first graph, because its last byte is present
    // and only the second record is missing.
    ASSERT_EQ(graphs, cut >= firstend ? 1 : 0) << cut;
  }
}

TEST(GrBasketFile, SaveReplacesOnlyAfterAWholeWrite)
{
  QTemporaryDir dir;
  Graph a = fullgraph(QStringLiteral("a"));
  const QString file = dir.filePath(QStringLiteral("b.bsk"));
  QString error;
  ASSERT_TRUE(grsavebasket(file, {a.get()}, error)) << error.toStdString();
  std::vector<Graph> got;
  // The graphs are copied inside the callback, as in load(), so they can be compared after the
  // file has been read.
  ASSERT_TRUE(grloadbasket(file, [&](grcontextP g) { got.push_back(keep(g)); }, error));
  ASSERT_EQ(got.size(), 1u);
  expectsamegraph(*a, *got[0]);
  // The folder does not exist, so the save has to return false with a message instead of creating
  // the path.
  EXPECT_FALSE(grsavebasket(dir.filePath(QStringLiteral("no/such/folder/x")), {a.get()}, error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(grloadbasket(dir.filePath(QStringLiteral("missing")), [](grcontextP) {}, error));
  EXPECT_FALSE(error.isEmpty());
}
