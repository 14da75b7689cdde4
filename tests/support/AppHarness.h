#pragma once
// Runs application objects on the null platform: a manual clock, in-memory
// system services and a scripted window, installed for the harness's life.
// Message boxes are answered with their first button, as no player is there.

#include <string>
#include <vector>

#include "app/CxWindowApp.h"
#include "base/CxClock.h"
#include "base/CxSystemPort.h"
#include "platform/null/NullClock.h"
#include "platform/null/NullScreen.h"
#include "platform/null/NullSystem.h"
#include "platform/null/NullWindow.h"
#include "support/TestSupport.h"

class AppHarness {
public:
  /// frameStep: milliseconds the clock advances per main-loop iteration.
  explicit AppHarness(uint32_t frameStep = 16);
  ~AppHarness();

  /// Writes an options file with these lines and returns its path.
  std::string WriteOptions(const std::string& text);
  /// A descriptor naming the options file written by WriteOptions.
  CxAppDescriptor Descriptor(const char* name = "TestApp");

  TempDir dir;  // first: the system services are rooted in it
  NullClock clock;
  NullSystem system;
  NullWindow window;
  NullScreen screen;

private:
  std::string m_optionsPath;
};
