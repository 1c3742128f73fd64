#pragma once
// Varimax rotation of a loading matrix a[1..nv][1..nf] (Kaiser normalisation, plane rotations of
// factor pairs). T receives the accumulated rotation, h the communalities.

#include "numerics/types.h"

void varimax(int nf, int nv, TarrayDD& a, TarrayDD& T, TarrayD& h);
