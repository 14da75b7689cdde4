// Options-file parser: any bytes must parse without crashing, and the
// written form must read back to the same written form.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/CxOptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CxOptions options;
  options.LoadFromText(reinterpret_cast<const char*>(data), size);
  int value = options.GetInt("Engine", "MaxErrorCount", 3);
  CxRect rect;
  options.GetRect("Engine.Window", "Rect", &rect, CxRect{0, 0, 799, 599});
  CxArray<int> list;
  options.GetIntList("Options", "List", &list);
  (void)value;

  const std::string written = options.ToText();
  CxOptions again;
  again.LoadFromText(written.data(), written.size());
  if (again.ToText() != written) std::abort();
  return 0;
}
