/*
 * Holds the installed device as a borrowed file-scope pointer; a new install replaces it without
 * freeing the old one.
 */
#include "media/CxAudioDevice.h"

namespace {
CxAudioDevice* g_device = nullptr;
}  // namespace

CxAudioDevice* ElkAudioDevice() { return g_device; }

void ElkSetAudioDevice(CxAudioDevice* device) { g_device = device; }
