#pragma once
// The refusal of two columns read as pairs (x and y, time and value, angle and angle) whose spans,
// from the first to the last filled cell of each, differ in length: an empty cell at the end of
// one column is no value at all to the reader, while "?" is a missing value that leaves its row
// out. The message names the shorter column and says how to mark a missing value.

#include <QString>

struct Tcolumn;

// `rule` is the window's own sentence ("Equal number of values in the two columns required"); the
// text that follows it names both spans.
QString unequalspans(const QString& rule, const Tcolumn& a, const Tcolumn& b);
