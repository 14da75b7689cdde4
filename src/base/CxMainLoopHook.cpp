#include "base/CxMainLoopHook.h"

#include "base/CxIdleFunctions.h"
#include "core/CxDynamicArray.h"

namespace {

CxDynamicArray<CxMainLoopHook*>& Hooks() {
  static CxDynamicArray<CxMainLoopHook*> hooks;
  return hooks;
}

// The walk is registered with the array, so a hook may delete itself or any
// other hook during its turn without a hook being skipped or run twice.
void RunHooks() {
  CxDynamicArrayIterator<CxMainLoopHook*> walk(Hooks());
  for (walk.First(); walk.Valid(); walk.Next()) walk.Current()->OnMainLoop();
}

}  // namespace

CxMainLoopHook::CxMainLoopHook() {
  if (Hooks().IndexOf(this) < 0) Hooks().Add(this);
  ElkAddIdleFunction(&RunHooks);
}

CxMainLoopHook::~CxMainLoopHook() {
  Hooks().Remove(this);
  if (Hooks().Count() == 0) ElkRemoveIdleFunction(&RunHooks);
}

int CxMainLoopHook::HookCount() { return Hooks().Count(); }
