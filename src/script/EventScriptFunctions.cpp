/*
 * Exposes channels and event posting to Lua as global functions that reach the application through
 * the CxEventScriptHost registered with them. Each function reads its arguments from the Lua
 * stack, turns an omitted channel into the system channel, and returns how many values it pushed.
 * Events made here are posted with kDeleteWhenFinished, so a channel that accepts one owns it from
 * then on.
 */
#include "script/EventScriptFunctions.h"

#include <memory>

#include "script/CxEventKinds.h"
#include "script/CxInterpolator.h"
#include "script/CxLuaBinding.h"
#include "script/CxLuaEngine.h"
#include "script/CxSequence.h"

namespace {

// The host is the target that RegisterEventScriptFunctions passes to ElkRegisterGlobals.
CxEventScriptHost* Host(lua_State* L) { return ElkTarget<CxEventScriptHost>(L); }

// An omitted channel is the system channel.
CxChannelHandle ChannelArgument(lua_State* L, int index) {
  if (lua_isnoneornil(L, index)) return Host(L)->GetSystemChannel();
  // A given number is cast to a handle as it is.
  return static_cast<CxChannelHandle>(ElkCheckNumber(L, index));
}

uint8_t PostFlags(bool continues) {
  // kDeleteWhenFinished is always set; kContinue is added only when asked for.
  return static_cast<uint8_t>(CxEvent::kDeleteWhenFinished | (continues ? CxEvent::kContinue : 0));
}

// Posts a new event for the channel to delete when it finishes; an event
// that cannot be queued is deleted here.
void PostOwned(std::unique_ptr<CxEvent> event, CxChannelHandle channel, bool continues) {
  // Nothing is posted when no event was made.
  if (!event) return;
  event->SetFlags(PostFlags(continues));
  // Post returns 0 when the channel took the event; otherwise the unique_ptr deletes the event on
  // return.
  if (event->Post(channel) == 0) event.release();  // the channel's now
}

int GetSystemChannel(lua_State* L) {
  lua_pushnumber(L, Host(L)->GetSystemChannel());
  return 1;
}

int GetRoomChannel(lua_State* L) {
  lua_pushnumber(L, Host(L)->GetRoomChannel());
  return 1;
}

int CreateChannel(lua_State* L) {
  lua_pushnumber(L, ElkCreateChannel());
  return 1;
}

int DestroyChannel(lua_State* L) {
  ElkDestroyChannel(ChannelArgument(L, 1));
  return 0;
}

int FlushChannel(lua_State* L) {
  ElkFlushChannel(ChannelArgument(L, 1));
  return 0;
}

int FlushRemainingEvents(lua_State* L) {
  ElkFlushRemainingEvents(ChannelArgument(L, 1));
  return 0;
}

int IsChannelEmpty(lua_State* L) {
  lua_pushboolean(L, ElkIsChannelEmpty(ChannelArgument(L, 1)));
  return 1;
}

int IsChannelPaused(lua_State* L) {
  lua_pushboolean(L, ElkIsChannelPaused(ChannelArgument(L, 1)));
  return 1;
}

int PauseChannel(lua_State* L) {
  ElkPauseChannel(ChannelArgument(L, 1));
  return 0;
}

int ResumeChannel(lua_State* L) {
  ElkResumeChannel(ChannelArgument(L, 1));
  return 0;
}

int DoSequence(lua_State* L) {
  // The sequence is loaded with no creator of its own and with the host's global variables, which
  // may be nullptr. It is never posted with kContinue.
  const char* file = ElkCheckString(L, 1);
  const CxChannelHandle channel = ChannelArgument(L, 2);
  auto sequence = std::make_unique<CxEventSequenceFile>(nullptr);
  sequence->Load(file, Host(L)->GetGlobalVariables());
  PostOwned(std::move(sequence), channel, false);
  return 0;
}

int DoEvent(lua_State* L) {
  const char* text = ElkCheckString(L, 1);
  const CxChannelHandle channel = ChannelArgument(L, 2);
  const bool continues = ElkOptBool(L, 3, false);
  // If ElkCreateEvent returns nullptr, PostOwned posts nothing.
  PostOwned(ElkCreateEvent(text, nullptr, nullptr), channel, continues);
  return 0;
}

int DoLuaEvent(lua_State* L) {
  const char* script = ElkCheckString(L, 1);
  const CxChannelHandle channel = ChannelArgument(L, 2);
  const bool continues = ElkOptBool(L, 3, false);
  PostOwned(std::make_unique<CxScriptEvent>(script), channel, continues);
  return 0;
}

int DoLuaTimerEvent(lua_State* L) {
  // Both numbers are cast to uint32_t before the timer event is made.
  const uint32_t duration = static_cast<uint32_t>(ElkCheckNumber(L, 1));
  const uint32_t interval = static_cast<uint32_t>(ElkCheckNumber(L, 2));
  const char* script = ElkCheckString(L, 3);
  const CxChannelHandle channel = ChannelArgument(L, 4);
  const bool continues = ElkOptBool(L, 5, false);
  PostOwned(std::make_unique<CxLuaTimerEvent>(duration, interval, script), channel, continues);
  return 0;
}

int Interpolate(lua_State* L) {
  const char* text = ElkCheckString(L, 1);
  const CxInterpolator* variables = Host(L)->GetGlobalVariables();
  // Without a global set the text comes back unchanged.
  if (!variables) {
    lua_pushstring(L, text);
    return 1;
  }
  const CxString expanded = variables->Expand(text);
  lua_pushstring(L, expanded.c_str());
  return 1;
}

// Each entry gives the Lua name under which its C function is registered, so renaming an entry
// changes what scripts must call.
const CxScriptFunction kEventFunctions[] = {
    {"GetSystemChannel", &GetSystemChannel},
    {"GetRoomChannel", &GetRoomChannel},
    {"FlushChannel", &FlushChannel},
    {"IsChannelEmpty", &IsChannelEmpty},
    {"FlushRemainingEvents", &FlushRemainingEvents},
    {"CreateChannel", &CreateChannel},
    {"DestroyChannel", &DestroyChannel},
    {"IsChannelPaused", &IsChannelPaused},
    {"PauseChannel", &PauseChannel},
    {"ResumeChannel", &ResumeChannel},
    {"DoSequence", &DoSequence},
    {"DoEvent", &DoEvent},
    {"DoLuaEvent", &DoLuaEvent},
    {"DoLuaTimerEvent", &DoLuaTimerEvent},
    {"Interpolate", &Interpolate},
};

}  // namespace

void RegisterEventScriptFunctions(CxLuaEngine& engine, CxEventScriptHost& host) {
  ElkRegisterGlobals(engine, kEventFunctions, &host);
}
