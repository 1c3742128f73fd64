#pragma once
// The objects of one kind that a graph holds, for tests that count what was drawn.

#include <vector>

#include "graphics/graphics.h"

// A graph's runs are first replaced by their members (drawn alike), so each can be read on its own.
inline std::vector<const grobject*> ofkind(grcontextP g, otype k)
{
  grexpandruns(g);
  std::vector<const grobject*> out;
  for (const auto& o : g->grobjects)
    if (o->otyp == k) out.push_back(o.get());
  return out;
}

inline int countkind(grcontextP g, otype k) { return static_cast<int>(ofkind(g, k).size()); }
