#pragma once
// The pictures of the column types in the data sheet's column headers.

#include <QImage>
#include <QString>

// The picture of a column type ("b_blue", "g_blue", "n_blue", "o_blue", "s_blue" for "Binary",
// "Group", "Nominal", "Ordinal", "String"); a null image for "-" and any other text.
const QImage& typepicture(const QString& type);
