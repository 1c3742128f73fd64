#pragma once
// The numerical library: one include for everything the analyses share.

#include "numerics/bitsets.h"
#include "numerics/descriptive.h"
#include "numerics/elliptic.h"
#include "numerics/fft.h"
#include "numerics/hooks.h"
#include "numerics/levenberg.h"
#include "numerics/multitaper.h"
#include "numerics/numbers.h"
#include "numerics/random.h"
#include "numerics/sorting.h"
#include "numerics/types.h"
