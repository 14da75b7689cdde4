/*
 * Loads glitter definitions from an ini file, copies one definition into many live particles in
 * Burst, and steps and deletes those particles in Update. Live particles copy their definition's
 * picture, so Clear drops them before the definitions, and LoadDefinitions must run before any
 * burst makes something.
 */
#include "game/CGlitterSprite.h"

#include <algorithm>
#include <cmath>

#include "core/CxFileSystem.h"
#include "core/CxOptions.h"
#include "core/CxRandom.h"
#include "graphics/CxDrawSurface.h"

namespace {

// A random fraction in [0, 1].
float Fraction() { return static_cast<float>(CxRandom::Range(0, 9999)) / 9999.0f; }

}  // namespace

bool CGlitterSprite::Update(uint64_t now) {
  // The first call only records the time, so a new particle does not jump by a whole clock value.
  if (lastUpdate == 0) {
    lastUpdate = now;
    return true;
  }
  const int dt = static_cast<int>(now - lastUpdate);
  lastUpdate = now;
  const float seconds = static_cast<float>(dt) / 1000.0f;
  life -= dt;
  // Velocity is stepped before position, so this step's gravity already moves the particle.
  velocity.x += acceleration.x * seconds;
  velocity.y += acceleration.y * seconds;
  velocity.z += acceleration.z * seconds;
  position.x += velocity.x * seconds;
  position.y += velocity.y * seconds;
  position.z += velocity.z * seconds;
  frameCountdown -= dt;
  if (frameCountdown < 0) {
    const int before = GetFrame();
    NextFrame();
    // A frame number not above the one before means the animation wrapped; with loops 1 the
    // particle dies after one full pass.
    if (GetFrame() <= before && --loops <= 0) life = 0;  // wrapped past the last frame
    // A frameRate of 12 gives 83 ms per frame; max keeps a zero or negative rate from dividing by
    // zero.
    frameCountdown = 1000 / std::max(1, frameRate);
  }
  const CxPoint at{static_cast<int>(position.x), static_cast<int>(position.y)};
  // The default bounds {0, 0, -1, -1} count as empty, so such a particle is never killed for
  // leaving them.
  if (!bounds.IsEmpty() && !bounds.Contains(at)) life = 0;
  if (life <= 0) return false;
  SetPosition(at.x, at.y, 0);
  return true;
}

CGlitterSystem::CGlitterSystem() = default;
CGlitterSystem::~CGlitterSystem() { Clear(); }

void CGlitterSystem::LoadDefinitions(const char* file) {
  Clear();  // particles borrow their definitions' pictures
  if (!ElkFsFileExists(file)) return;  // no glitter then; bursts do nothing
  CxOptions ini;
  ini.Load(file);
  ini.ClearError();
  for (int i = 0; i < kMaxDefinitions; ++i) {
    const CxString section = CxString::Format("Glitter%d", i);
    const CxString name = ini.GetString(section.c_str(), "Name", "");
    // Sections must be numbered without gaps from Glitter0: the first one without a Name ends the
    // list.
    if (name.IsEmpty()) break;
    const int frames = ini.GetInt(section.c_str(), "Frames", 1);
    auto definition = std::make_unique<CGlitterSprite>();
    // Skipped sections are not kept, so a burst's d counts loaded definitions, not section
    // numbers.
    if (definition->Load(name.c_str(), frames) != 0 || !definition->GetSurface()) continue;
    definition->SetBlitMode(definition->GetSurface()->GetBitsPerPixel() == 32 ? 3 : 0);
    m_definitions.push_back(std::move(definition));
  }
  ini.MarkClean();
}

void CGlitterSystem::Burst(int d, int n, int x, int y, CxDisplayObject* parent) {
  if (m_definitions.empty() || n < 1) return;
  int count = 64;
  int from = 0;
  bool centred = true;
  // d 0 or 1 with n 3 gives 15 centred particles of that definition; d 2 gives 64 centred ones of
  // definition 2; any other d gives 64 uncentred ones of definition 0.
  if (d == 0 || d == 1) {
    count = n * 5;
    from = d;
  } else if (d == 2) {
    from = 2;
  } else {
    centred = false;
  }
  // A definition the file does not have makes nothing.
  if (from >= static_cast<int>(m_definitions.size())) return;
  const CGlitterSprite& definition = *m_definitions[static_cast<size_t>(from)];
  const int w = centred ? definition.GetWidth() : 0;
  const int h = centred ? definition.GetHeight() : 0;
  for (int i = 0; i < count; ++i) {
    auto particle = std::make_unique<CGlitterSprite>();
    particle->CopyFrom(definition);
    particle->bounds = CxRect{0, 0, 800, 600};
    particle->life = CxRandom::Range(500, 1500);
    particle->frameRate = CxRandom::Range(6, 24);
    particle->acceleration = CxVec3{0.0f, 198.0f, 0.0f};
    const int r1 = CxRandom::Range(-5, 5);
    const int r2 = CxRandom::Range(-5, 5);
    // Half the picture size is subtracted so the picture's centre lands within ±5 pixels of (x,
    // y).
    particle->position = CxVec3{static_cast<float>(x + r1 - w / 2), static_cast<float>(y + r2 - h / 2), 0.0f};
    const float u1 = Fraction();
    const float u2 = Fraction();
    // Centred particles start at −150 to 150 pixels per second on each axis; the others at −300 to
    // 300 across and −150 to 450 down, the way gravity pulls.
    particle->velocity = centred ? CxVec3{150.0f - 300.0f * u1, 150.0f - 300.0f * u2, 0.0f}
                                 : CxVec3{300.0f - 600.0f * u1, 450.0f - 600.0f * u2, 0.0f};
    particle->AttachTo(parent);
    particle->Show(static_cast<int>(particle->position.x), static_cast<int>(particle->position.y), 0);
    m_live.push_back(std::move(particle));
  }
}

void CGlitterSystem::Update(uint64_t now) {
  // Dead particles go at once; the list is walked by index as it shrinks.
  for (size_t i = 0; i < m_live.size();) {
    if (m_live[i]->Update(now)) {
      ++i;
    } else {
      m_live.erase(m_live.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
}

void CGlitterSystem::DeleteLiveOf(const CxDisplayObject* parent) {
  m_live.erase(std::remove_if(m_live.begin(), m_live.end(), [parent](const auto& p) { return p->GetParent() == parent; }),
               m_live.end());
}

void CGlitterSystem::DeleteLive() { m_live.clear(); }

void CGlitterSystem::Clear() {
  m_live.clear();
  m_definitions.clear();
}
