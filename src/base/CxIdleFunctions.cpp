/*
 * Keeps the idle functions, without duplicates, in one function-local static list created on first
 * use; running walks it with the array's iterator.
 */
#include "base/CxIdleFunctions.h"

#include "core/CxDynamicArray.h"

namespace {
CxDynamicArray<CxIdleFunction>& List() {
  static CxDynamicArray<CxIdleFunction> list;
  return list;
}
}  // namespace

void ElkAddIdleFunction(CxIdleFunction function) {
  // Null functions and ones already listed are ignored, so each function is called at most once
  // per run.
  if (function && !ElkHasIdleFunction(function)) List().Add(function);
}

void ElkRemoveIdleFunction(CxIdleFunction function) { List().Remove(function); }

bool ElkHasIdleFunction(CxIdleFunction function) { return List().IndexOf(function) >= 0; }

int ElkIdleFunctionCount() { return List().Count(); }

void ElkRunIdleFunctions() {
  CxDynamicArrayIterator<CxIdleFunction> walk(List());
  for (walk.First(); walk.Valid(); walk.Next()) {
    const CxIdleFunction function = walk.Current();
    function();
  }
}

void ElkRemoveAllIdleFunctions() { List().RemoveAll(); }
