#pragma once
// Arlequin projects (population genetics), read only: one row per sample line (individual or
// haplotype), the sample number as a group column, one column per locus or sequence position.

#include <QByteArray>
#include <QString>
#include <string>

#include "fileformats/qarnfile.h"

// The first line begins with "[Profile]".
bool isarlequinFile(const QByteArray& content);

// 0 when read into `data`; 1 with the reason in `error` when the file is malformed, for instance a
// sample that ends before its SampleSize lines.
int readarlequinFile(LoadedData& data, const QByteArray& content, QString& error);

// The key of a trimmed line: the characters before the first blank, "=" or TAB (the whole line
// when there is none); `pos` is set to that separator.
std::string_view arltoken(std::string_view s, std::size_t& pos);
// The value from `pos`: up to a "#" comment, trimmed, a leading "=" dropped and trimmed again.
std::string_view endline(std::string_view s, std::size_t pos);
