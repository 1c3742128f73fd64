#pragma once
// Writing a whole file at once: made beside the old file and put in its place only when
// complete, so a failed write leaves the old file as it was.

#include <QByteArray>
#include <QString>
#include <functional>
#include <string_view>

class DataSheet;

// 0 when written; 1 after one message "Could not write <name>: <reason>" (the system's own words
// where Qt has none). With `keepgoing`, a write asked to stop before the file is put in place
// leaves the old file and returns 2 without a message.
int savefile(const QString& filename, std::string_view bytes, const std::function<bool(double)>& keepgoing = {});

// A file's bytes made from a copy of the sheet, as a background task makes them for a large sheet;
// `error` says why none could be made (empty bytes then).
struct FileBytes {
  QByteArray bytes;
  QString error;
};
// What a writer makes in the task: the bytes from the sheet's copy, asking `keepgoing` now and
// then (a stopped one returns empty bytes and no error). It reads nothing but its arguments and
// what it captured on the UI thread.
using SheetBytes = std::function<FileBytes(const DataSheet& sheet, const std::function<bool(double)>& keepgoing)>;
