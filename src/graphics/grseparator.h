#pragma once
// A drawing pass formats and parses every number with "."; the program's separator comes back on
// every exit of the pass, also on an error.

#include "numerics/numbers.h"

class SeparatorGuard {
public:
  SeparatorGuard() : saved(numberSettings().decimalSeparator) { numberSettings().decimalSeparator = '.'; }
  ~SeparatorGuard() { numberSettings().decimalSeparator = saved; }
  SeparatorGuard(const SeparatorGuard&) = delete;
  SeparatorGuard& operator=(const SeparatorGuard&) = delete;

private:
  char saved;
};
