#include "graphics/CxScreenPort.h"

namespace {

// Used until a backend is installed: the back buffer is drawn as usual and
// shown nowhere, so the engine runs the same with or without a display.
class NoScreen final : public CxScreenPort {
public:
  bool Open(int, int, int, bool) override { return true; }
  void Close() override {}
  void Present(CxDrawSurface&, const CxRect*, int) override {}
};

NoScreen g_noScreen;
CxScreenPort* g_port = &g_noScreen;

}  // namespace

CxScreenPort* ElkScreenPort() { return g_port; }
void ElkSetScreenPort(CxScreenPort* port) { g_port = port ? port : &g_noScreen; }
