#pragma once
// The numerical library: one include for everything the analyses share.

#include "numerics/bitsets.h"
#include "numerics/descriptive.h"
#include "numerics/distributions.h"
#include "numerics/eigen.h"
#include "numerics/hooks.h"
#include "numerics/linsolve.h"
#include "numerics/normality.h"
#include "numerics/numbers.h"
#include "numerics/random.h"
#include "numerics/sorting.h"
#include "numerics/specialfunctions.h"
#include "numerics/svd.h"
#include "numerics/twosampletests.h"
#include "numerics/types.h"
