#include "app/CxDisplayApp.h"

#include "core/CxLog.h"

CxDisplayApp::CxDisplayApp(const CxAppDescriptor& descriptor) : CxWindowApp(descriptor) {}

void CxDisplayApp::Create() {
  CxPoint size;
  GetPoint("Engine.Window", "InternalSize", &size, CxPoint{-1, -1});
  m_internalSize = CxSize{size.x, size.y};
  CxWindowApp::Create();
}

void CxDisplayApp::Initialize() {
  CxWindowApp::Initialize();
  m_previousErrorCallback =
      ElkSetErrorCallback([this](int code, const char* text) { return OnDisplayError(code, text); });
  m_errorHandlerInstalled = true;
}

void CxDisplayApp::Shutdown() {
  if (m_errorHandlerInstalled) {
    ElkSetErrorCallback(std::move(m_previousErrorCallback));
    m_previousErrorCallback = nullptr;
    m_errorHandlerInstalled = false;
  }
  CxWindowApp::Shutdown();
}

CxDisplayApp::ErrorBoxChoice CxDisplayApp::ShowErrorBox(const char* caption, const char* text) {
  ElkLog("%s: %s", caption, text);
  return kContinue;
}

int CxDisplayApp::OnDisplayError(int code, const char* text) {
  if (ShowErrorBox(ElkErrorName(code), text) == kQuit) {
    // Later errors are only counted; the run ends through Run's guard.
    ElkSetErrorCallback(nullptr);
    throw CxTextException("DisplayAppError");
  }
  return 0;
}
