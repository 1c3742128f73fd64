#pragma once
// Qt's seeded string hash (every QHash or QSet lookup with a QString key) returns with the upper
// halves of the AVX registers in use. Until something clears them, every SSE instruction after it,
// libm's included, runs many times slower: log10 over a selection read just after such a lookup
// took 14 times as long. Code that hashes strings and then hands over to number crunching calls
// this in between; it does nothing on processors without AVX.
void clearvectorstate();
