/*
 * Keeps one module slot for the process and builds the window backends from its table, or returns
 * nullptr with the slot's error.
 */
#include "platform/modules/WindowModule.h"

#include "platform/modules/ElkModule.h"

std::unique_ptr<ElkWindowBackends> ElkLoadWindowBackends(std::string* error) {
  static ElkModuleSlot slot(kElkWindowModuleFile, kElkWindowModuleEntry);
  const auto* table = static_cast<const ElkWindowModule*>(slot.Table());
  if (!table) {
    if (error) *error = slot.Error();
    return nullptr;
  }
  return table->create();
}
