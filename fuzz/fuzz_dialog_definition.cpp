// Dialog definition reader: any bytes must give a record within its limits
// (texts cut to their sizes, lists ending at their first gap) without crashing.

#include <cstdint>
#include <cstdlib>

#include "orb/COrbDialogDefinition.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  COrbDialogDefinition definition;
  ElkParseDialogDefinition(reinterpret_cast<const char*>(data), size, &definition);
  using D = COrbDialogDefinition;
  using B = COrbButtonDefinition;
  if (definition.name.Length() > D::kNameSize || definition.background.Length() > D::kTextSize) std::abort();
  if (definition.onLoad.Length() > D::kTextSize || definition.onDoModal.Length() > D::kTextSize) std::abort();
  for (const CxString& script : definition.timeOutScripts)
    if (script.Length() > D::kTextSize) std::abort();
  for (size_t i = 0; i < definition.buttons.size(); ++i) {
    const B& b = definition.buttons[i];
    if (b.fileName.IsEmpty() || b.fileName.Length() > B::kTextSize || b.name.Length() > B::kNameSize) std::abort();
    if (b.section != CxString::Format("Button%d", static_cast<int>(i))) std::abort();
  }
  return 0;
}
