#pragma once
// The script functions of events and channels. The game layer's
// application registers them and answers for the system channel, the
// current room's channel and the global variables.

#include "script/CxEvent.h"

class CxInterpolator;
class CxLuaEngine;

class CxEventScriptHost {
public:
  virtual ~CxEventScriptHost() = default;
  virtual CxChannelHandle GetSystemChannel() = 0;
  /// 0 without a current room.
  virtual CxChannelHandle GetRoomChannel() = 0;
  /// nullptr when there is no global set.
  virtual const CxInterpolator* GetGlobalVariables() = 0;
};

/// GetSystemChannel … Interpolate, as globals carrying host.
void RegisterEventScriptFunctions(CxLuaEngine& engine, CxEventScriptHost& host);
