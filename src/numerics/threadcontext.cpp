/*
 * Gives each thread its own ThreadContext, built on first use.
 */
#include "numerics/threadcontext.h"

ThreadContext& threadcontext()
{
  thread_local ThreadContext context;
  return context;
}
