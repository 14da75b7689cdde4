/*
 * Sets up and drives ambient sprites. CAmbient loads its definition, attaches to the borrowed
 * parent and loops state 0 from Start. CRandomRangeAmbient starts the same way, then stops and
 * hides at once and arms a random timer. Each Update that finds the timer run out plays state 0
 * once and re-arms. Its animation listener hides the sprite at the last action, so Update must be
 * called regularly or the random kind never shows.
 */
#include "game/floor/CAmbient.h"

#include "core/CxRandom.h"
#include "graphics/CxBlitParams.h"
#include "graphics/CxDrawSurface.h"

CAmbient::CAmbient(CxDisplayObject* parent, const char* file, int x, int y, int anchor)
    : m_x(x), m_y(y), m_anchor(anchor), m_file(file ? file : ""), m_parent(parent) {}

void CAmbient::SetUpSprite() {
  m_sprite.LoadDefinition(m_file.c_str(), nullptr);
  m_sprite.AttachTo(m_parent);
  CxDrawSurface* surface = m_sprite.GetSurface();
  // A 32-bit picture blends by its own alpha; any other depth takes the colour of its top-left
  // pixel as the transparent key. With no surface, neither is set.
  if (surface && surface->GetBitsPerPixel() == 32)
    m_sprite.SetBlitMode(kBlitAlpha);
  else if (surface)
    m_sprite.SetTransparentPixelAt(CxPoint{0, 0});
  m_sprite.SetZOrder(kZOrder);
}

void CAmbient::Start() {
  SetUpSprite();
  m_sprite.Show(m_x, m_y, m_anchor);
  m_sprite.PlayInfinite(0);
}

void CAmbient::Stop() { m_sprite.Unload(); }

CRandomRangeAmbient::CRandomRangeAmbient(CxDisplayObject* parent, const char* file, int minimumMs, int maximumMs, int x,
                                         int y, int anchor)
    : CAmbient(parent, file, x, y, anchor), m_minimum(minimumMs), m_maximum(maximumMs) {
  m_sprite.GetAnimation().SetListener(this);
}

CRandomRangeAmbient::~CRandomRangeAmbient() {
  m_sprite.Stop();
  m_sprite.GetAnimation().SetListener(nullptr);
}

void CRandomRangeAmbient::Rearm() {
  const int delay = CxRandom::Range(m_minimum, m_maximum);
  // A negative draw is clamped to 0 before the unsigned cast, so it cannot wrap to a huge delay; a
  // delay of 0 is due on the next Update.
  m_timer.Start(static_cast<uint32_t>(delay < 0 ? 0 : delay));
}

bool CRandomRangeAmbient::IsDue() const { return m_timer.IsRunning() && m_timer.HasEnd() && m_timer.Remaining() <= 0; }

void CRandomRangeAmbient::Start() {
  CAmbient::Start();
  m_sprite.Stop();
  m_sprite.Hide();
  Rearm();
}

void CRandomRangeAmbient::Update() {
  if (!IsDue()) return;
  m_sprite.PlayOnce(0);
  m_sprite.Show(m_x, m_y, m_anchor);
  Rearm();
}

void CRandomRangeAmbient::OnAnimationEvent(CxAnimation* animation) {
  if (animation && animation->GetCurAction() + 1 == animation->GetActionCount()) m_sprite.Hide();
}
