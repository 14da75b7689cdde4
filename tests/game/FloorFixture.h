#pragma once
// The dating floor run in-process on the built pack, with level scripts
// written by the test: the harness's folder links the pack's folders and
// holds its own "Scripts/".

#include <functional>
#include <string>
#include <vector>

#include "support/AppHarness.h"

class CGamePhase;
struct stPlayerProfile;
class CHeartlineApp;

/// A level script made to measure. Daters: seated i (type 15 + i) sits at
/// table i; guest i (type i) starts at table i.
struct FloorLevel {
  int map = 1;
  int level = 1;
  int tables = 3;
  int seated = 3;
  int guests = 3;
  int totalTime = 6000;
  std::string extraSetting;  // more "key = value," inside levelSetting
  std::string extraGlobals;  // more Lua after the tables
  std::string GameScript() const;
};

/// A selection script with the preferred entries (venue, refreshment, music).
std::string SelectionScript(int venue, int drink, int music);

class FloorRun {
public:
  /// frameStep: ms per main-loop iteration.
  explicit FloorRun(uint32_t frameStep = 16);
  /// False when the built pack is absent (the test then skips).
  bool Ready() const { return m_ready; }
  void Write(const std::string& name, const std::string& text) { harness.dir.Write(name, text); }
  /// Writes game%d_%d.lua, selection%d_%d.lua for level, and basicSetting.
  void WriteLevel(const FloorLevel& level, const std::string& selection = SelectionScript(0, 0, 0));

  /// Enters "GamePhase" with the profile's LastMap/LastLevel and choices,
  /// then calls step each frame on the floor (nullptr until it has loaded)
  /// until it returns false. Returns the exit code.
  int Run(const std::function<bool(CGamePhase* floor, CHeartlineApp& app, int frame)>& step, int map = 1,
          int level = 1, std::vector<int> choices = {0, 0, 0});

  AppHarness harness;
  /// Changes the player's profile before the floor is entered.
  std::function<void(stPlayerProfile& profile)> profileSetup;

private:
  bool m_ready = false;
};

/// Every distinct state the floor was seen in, in order.
class StateTrail {
public:
  void See(int state) {
    if (states.empty() || states.back() != state) states.push_back(state);
  }
  std::vector<int> states;
};
