/*
 * Keeps the one borrowed modal-loop host; nullptr until one is installed.
 */
#include "base/CxModalLoop.h"

namespace {
CxModalLoopHost* g_host = nullptr;
}  // namespace

void ElkSetModalLoopHost(CxModalLoopHost* host) { g_host = host; }

CxModalLoopHost* ElkModalLoopHost() { return g_host; }
