#pragma once
// The graphics basket's file: a headerless sequence of tagged little-endian values, graph after
// graph (the name, a PNG thumbnail, the objects, then the settings). Fields the format has no
// room for (log axes, an object's transparent, nostroke and force_nofill, the label lists) come
// back at the defaults of a new graph.

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

#include "graphics/grcontext.h"

// The file's bytes for these graphs, in order (an empty list gives the bytes 2, 0).
QByteArray grbasketbytes(const std::vector<grcontextP>& graphs);
// Writes the file, replacing filename only when the whole write succeeded; error holds the reason.
bool grsavebasket(const QString& filename, const std::vector<grcontextP>& graphs, QString& error);

// Reads graphs from bytes and hands each one to add as soon as it is complete; add copies what it
// keeps, the reader frees the graph afterwards. Nothing is trusted: every count and length is
// checked against the bytes left before anything is allocated. On damage it stops with
// "Invalid property value" (a wrong tag or an impossible value) or "Stream read error" (the
// bytes run out) in error; the graphs handed over before that stay with the caller.
bool grreadbasket(const QByteArray& bytes, const std::function<void(grcontextP)>& add, QString& error);
bool grloadbasket(const QString& filename, const std::function<void(grcontextP)>& add, QString& error);
