#pragma once
// The game's glitter: particle definitions read from
// "<InstallPath>COMMON/fx_files.ini" ("Glitter%d" sections with "Name" and
// "Frames"), bursts of particles at a point, and their flight: gravity,
// animation loops, a life in ms, and death on leaving the screen.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/CxRect.h"
#include "core/CxVec3.h"
#include "graphics/CxSprite.h"

class CxDisplayObject;

/// One particle, or one definition particles copy their picture from.
class CGlitterSprite : public CxSprite {
public:
  uint64_t lastUpdate = 0;  // ms; 0: not updated yet
  int life = 1000;          // ms; dies at 0 or below
  int frameCountdown = 83;  // ms to the next frame
  int frameRate = 12;       // frames per second
  int loops = 1;            // animation loops until death
  CxVec3 position;          // screen pixels
  CxVec3 velocity;          // pixels per second
  CxVec3 acceleration;      // pixels per second squared
  CxRect bounds{0, 0, -1, -1};  // when valid, leaving it kills the particle

  /// One step of the flight at now (ms). False when the particle died.
  bool Update(uint64_t now);
};

class CGlitterSystem {
public:
  static constexpr const char* kDefinitionFile = "<InstallPath>COMMON/fx_files.ini";
  static constexpr int kMaxDefinitions = 100;
  static constexpr uint32_t kUpdateMs = 30;

  CGlitterSystem();
  ~CGlitterSystem();
  /// Reads the definitions (a missing file gives none); pictures that do not
  /// load are skipped.
  void LoadDefinitions(const char* file = kDefinitionFile);
  /// Definition d, strength n, at (x, y), attached to parent (borrowed; the
  /// current room). Nothing without definitions, with n < 1, or when d names
  /// no definition.
  void Burst(int d, int n, int x, int y, CxDisplayObject* parent);
  /// Moves every live particle; the dead are deleted.
  void Update(uint64_t now);
  /// Deletes the live particles attached to parent (a room that unloads).
  void DeleteLiveOf(const CxDisplayObject* parent);
  void DeleteLive();
  /// Live particles first, then the definitions.
  void Clear();

  int DefinitionCount() const { return static_cast<int>(m_definitions.size()); }
  const CGlitterSprite& Definition(int i) const { return *m_definitions[static_cast<size_t>(i)]; }
  int LiveCount() const { return static_cast<int>(m_live.size()); }
  const std::vector<std::unique_ptr<CGlitterSprite>>& Live() const { return m_live; }

private:
  std::vector<std::unique_ptr<CGlitterSprite>> m_definitions;
  std::vector<std::unique_ptr<CGlitterSprite>> m_live;
};
