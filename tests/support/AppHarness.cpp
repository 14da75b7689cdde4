#include "support/AppHarness.h"

#include "core/CxError.h"
#include "graphics/CxScreenPort.h"
#include "ui/CxCommonMessageBox.h"

AppHarness::AppHarness(uint32_t frameStep) : clock(0x00100000u, frameStep), system(dir.Path()) {
  ElkSetClock(&clock);
  ElkSetSystem(&system);
  CxWindowApp::SetWindowPort(&window);
  ElkSetScreenPort(&screen);
  ElkResetErrorCount();
  // No player answers message boxes here: each is answered with its first
  // button ("Continue" for errors). Tests of the boxes themselves remove this.
  ElkSetMessageBoxResponder([](const char*, const char*, const std::vector<std::string>&) { return 0; });
  m_optionsPath = dir.File("options.ini");
}

AppHarness::~AppHarness() {
  ElkSetMessageBoxResponder(nullptr);
  ElkSetScreenPort(nullptr);
  CxWindowApp::SetWindowPort(nullptr);
  ElkSetSystem(nullptr);
  ElkSetClock(nullptr);
}

std::string AppHarness::WriteOptions(const std::string& text) { return dir.Write("options.ini", text); }

CxAppDescriptor AppHarness::Descriptor(const char* name) {
  CxAppDescriptor d;
  d.name = name;
  d.optionsFile = m_optionsPath.c_str();
  d.buildStamp = "Jan  1 2026 00:00:00";
  d.majorVersion = 1;
  d.minorVersion = 2;
  d.buildNumber = 34;
  return d;
}
