#pragma once
// The numerical library: one include for everything the analyses share.

#include "numerics/bitsets.h"
#include "numerics/descriptive.h"
#include "numerics/distances.h"
#include "numerics/eigen.h"
#include "numerics/hooks.h"
#include "numerics/linsolve.h"
#include "numerics/mixeddistance.h"
#include "numerics/numbers.h"
#include "numerics/random.h"
#include "numerics/sorting.h"
#include "numerics/svd.h"
#include "numerics/types.h"
