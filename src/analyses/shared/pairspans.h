#pragma once
// The refusal of two columns read as pairs (x and y, time and value, angle and angle) whose spans,
// from the first to the last filled cell of each, differ in length: an empty cell at the end of
// one column is no value at all to the reader, while "?" is a missing value that leaves its row
// out. The message names the shorter column and says how to mark a missing value.

#include <QString>

struct Tcolumn;

// Every window says it in these words ("Columns of different lengths: column ..."), naming both
// spans.
QString unequalspans(const Tcolumn& a, const Tcolumn& b);
