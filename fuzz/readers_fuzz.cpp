// One libFuzzer target per file reader: the input is the file's bytes. Built with clang when
// QARN_FUZZ is on (see fuzz/README.md); each executable is this file with QARN_FUZZ_READER set to
// the reader's name. Messages go to the log, as before any dialogs are installed.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "analyses/shared/cabfacfile.h"
#include "analyses/stratigraphy/uafiles.h"
#include "analyses/timeseries/insolation.h"
#include "fileformats/arlequinfile.h"
#include "fileformats/datumfile.h"
#include "fileformats/excelfile.h"
#include "fileformats/fastafile.h"
#include "fileformats/nexusfile.h"
#include "fileformats/ntsysfile.h"
#include "fileformats/qarnfile.h"
#include "fileformats/rascfile.h"
#include "fileformats/textimport.h"
#include "fileformats/tpsfile.h"
#include "graphics/grbasket.h"
#include "numerics/numbers.h"
#include "workbench/workbook.h"

namespace {

QTemporaryDir* scratch = nullptr;

// The bytes as a file in the scratch folder (for the readers that open files themselves).
QString asfile(const QByteArray& bytes, const QString& name)
{
  const QString path = scratch->filePath(name);
  QFile f(path);
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
  return path;
}

using DataReader = int (*)(LoadedData&, const QByteArray&, QString&);

void readdata(DataReader read, const QByteArray& bytes, const QString& path = QString())
{
  static Workbook* wb = [] {
    auto* w = new Workbook;
    w->startup();
    return w;
  }();
  LoadedData data = startload(*wb);
  data.path = path;
  QString error;
  read(data, bytes, error);
}

void fuzzone(const QByteArray& bytes)
{
  const std::string_view reader = QARN_FUZZ_READER;
  QString error;
  if (reader == "qarn") readdata(readqarnfile, bytes);
  else if (reader == "oldqarn") readdata(readoldqarnfile, bytes);
  else if (reader == "nexus") readdata(ReadNexusFile, bytes);
  else if (reader == "tps") readdata(ReadTpsFile, bytes);
  else if (reader == "ntsys") readdata(readntsysfile, bytes);
  else if (reader == "phylip") readdata(readphylipfile, bytes);
  else if (reader == "fasta") readdata(readfastafile, bytes);
  else if (reader == "datum") readdata(ReadBgDatumFile, bytes);
  else if (reader == "arlequin") readdata(readarlequinFile, bytes);
  else if (reader == "rasc") {
    // The data, dictionary and depth files, in this order, separated by NUL bytes.
    const QList<QByteArray> parts = bytes.split('\0');
    const QString base = scratch->filePath(QStringLiteral("set"));
    for (int k = 0; k < 3; ++k) {
      QFile f(base + QLatin1String(k == 0 ? ".dat" : k == 1 ? ".dic" : ".dep"));
      if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(parts.value(k));
    }
    readdata(readrascfile, parts.value(0), base + QStringLiteral(".dat"));
  } else if (reader == "textimport") {
    // What the dialog does: it looks for the choices and previews them, and the user may pick any.
    const TextLines lines(bytes);
    guesschoice(lines.text());
    for (const SeparatorButton& b : separatorbuttons) {
      const TextSeparator sep = b.separator;
      const TextShape shape = scantext(lines, sep);
      importpreview(lines, TextImportChoice{3, 2, sep}, shape, 6);
      importnotes(lines, TextImportChoice{4, 3, sep}, shape);
      SheetGrid g;
      QString notice;
      importtext(lines, TextImportChoice{3, 2, sep}, g, error, &notice);
    }
  } else if (reader == "xls") {
    // The library in this process, as the child process runs it.
    SheetGrid g(1, 1);
    readxlsgrid(asfile(bytes, QStringLiteral("f.xls")), {1, 1}, g, error);
  } else if (reader == "basket") {
    grreadbasket(bytes, [](grcontextP) {}, error);
  } else if (reader == "cabfac") {
    cabfac::TransferFunction tf;
    cabfac::parsetransfertext(bytes, tf, error);
  } else if (reader == "orbital") {
    insolation::OrbitalStore store;
    double spacing = 0;
    if (store.TRANSBIN(-0.3, -0.01, asfile(bytes, QStringLiteral("La04.txt")), 4, 5, spacing)) {
      store.setitdebut();
      store.telor_firstcall = true;
      TarrayD el = newvector(5);
      for (double t = -300000; t <= -10000; t += 7000) store.Telor(t, el);
    }
  } else if (reader == "uagrid") {
    unitary::readgridtext(bytes, 3);
  }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QGuiApplication app(*argc, *argv);
  numberSettings().decimalSeparator = '.';
  scratch = new QTemporaryDir;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  fuzzone(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  return 0;
}
