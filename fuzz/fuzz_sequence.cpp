// Sequence-file parser and variable expansion: any bytes must parse and
// expand without crashing or running away.

#include <cstdint>
#include <string>

#include "script/CxInterpolator.h"
#include "script/CxSequence.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  const CxSequenceRecord record = ElkParseSequenceText(text, size);
  (void)record;

  CxInterpolator variables;
  variables.SetString("a", "x");
  variables.SetString("ax", "${a}");
  variables.SetString("who", "World");
  const std::string input(text, size);
  const CxString expanded = variables.Expand(input.c_str());
  (void)expanded;
  return 0;
}
