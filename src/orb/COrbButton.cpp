/*
 * Finishes the game layer's button on top of the animated button. Each picture change ends in
 * ApplyPictureDepth, which picks alpha blit modes for a 32-bit picture and rebuilds the five
 * per-state frame actions; SetStateFrames edits those actions and hands all five to the animation.
 * Mouse events from the base class start or stop the rollover timer and run the script strings,
 * swapping the cursor on enter and restoring it on leave. After any call that can run a script, an
 * alive token is checked, and work stops if the button was deleted. One OnTimer serves two timers:
 * the rollover timer plays the sound once, and the flash timer toggles between the normal and
 * highlight blit parameters.
 */
#include "orb/COrbButton.h"

#include "app/CxApp.h"
#include "base/CxClock.h"
#include "core/CxLog.h"
#include "graphics/CxCursorManager.h"
#include "graphics/CxDrawSurface.h"
#include "media/CxWave.h"
#include "orb/COrbRoomDefinition.h"
#include "script/CxLuaEngine.h"

namespace {

// Shared by every button in the process; while it is null, PlayRolloverSound treats no movie as
// playing.
bool (*g_moviePlaying)() = nullptr;

}  // namespace

void COrbButton::SetMoviePlayingQuery(bool (*query)()) { g_moviePlaying = query; }

// Only the highlight set is filled here; the normal set keeps its defaults, and ApplyPictureDepth
// later switches both modes for a 32-bit picture.
COrbButton::COrbButton() : m_rolloverTimer(this, CxTimer::kNoEnd), m_flashTimer(this) {
  SetName("NoName");
  m_highlightParams.mode = kBlitAddChannels;
  m_highlightParams.value = 0;
  m_highlightParams.value2 = 50;
  m_highlightParams.value3 = 50;
}

COrbButton::~COrbButton() { m_rolloverTimer.Stop(); }

// Runs after every picture change, even a failed one. Pictures below 32 bits keep the current
// modes, and the frame layout is rebuilt either way.
void COrbButton::ApplyPictureDepth() {
  if (GetSurface() && GetSurface()->GetBitsPerPixel() == 32) {
    m_normalParams.mode = kBlitAlpha;
    m_highlightParams.mode = kBlitAlphaAdd;
  }
  // The layout fits the frames the picture really has.
  SetFrameLayout(GetFrameCount());
}

int COrbButton::SetSurface(std::unique_ptr<CxDrawSurface> surface, int frameCount) {
  // The base call comes first so that GetSurface and GetFrameCount already describe the new
  // picture; its result is passed back unchanged.
  const int result = CxAnimatedButton::SetSurface(std::move(surface), frameCount);
  ApplyPictureDepth();
  return result;
}

int COrbButton::Load(const char* fileName, int frameCount) {
  const int result = CxAnimatedButton::Load(fileName, frameCount);
  ApplyPictureDepth();
  return result;
}

void COrbButton::SetFrameLayout(int frameCount) {
  // Baseline: state i shows frame i once at kStateFrameRate. The switch below then overrides all
  // five states through SetStateFrames.
  for (int i = 0; i < kStateCount; ++i) {
    ST_ANIM_ACTION& action = m_stateActions[i];
    action = ST_ANIM_ACTION();
    action.flags = kAnimStopAtEnd | kAnimEndFrame;
    action.frameRate = kStateFrameRate;
    action.repeats = 1;
    action.startFrame = i;
    action.endFrame = i;
  }
  switch (frameCount) {
    case 5:
      SetStateFrames(0, 0, 0, false);
      SetStateFrames(1, 1, 1, false);
      SetStateFrames(4, 4, 4, false);
      SetStateFrames(2, 2, 2, false);
      SetStateFrames(3, 3, 3, false);
      break;
    case 3:
      SetStateFrames(0, 0, 0, false);
      SetStateFrames(1, 0, 0, false);
      SetStateFrames(2, 1, 1, false);
      SetStateFrames(3, 1, 1, false);
      SetStateFrames(4, 2, 2, false);
      break;
    default:
      SetStateFrames(0, 0, 0, false);
      // A last of -1 means the last frame. An 8-frame picture loops frames 1 to 7 for states 1 to
      // 4. In a 1-frame picture, first 1 clamps to 0 and last to 0, so every state shows frame 0.
      SetStateFrames(1, 1, -1, false);
      SetStateFrames(4, 1, -1, false);
      SetStateFrames(2, 1, -1, false);
      SetStateFrames(3, 1, -1, false);
      break;
  }
}

// Edits the master copy, then replaces the animation's whole action list with all five entries, so
// after each call the animation matches m_stateActions. frameRate keeps whatever the entry held
// before.
void COrbButton::SetStateFrames(int state, int first, int last, bool once) {
  if (state < 0 || state >= kStateCount) return;
  ST_ANIM_ACTION& action = m_stateActions[state];
  const int count = GetFrameCount();
  if (first < 0 || first >= count) first = 0;
  if (last < 0 || last >= count) last = count - 1;
  action.flags = 0;
  if (once || first == last) {
    action.flags = kAnimStopAtEnd;
    action.repeats = 1;
  } else {
    action.repeats = 99999999;
  }
  action.flags |= kAnimRepeats | kAnimFrameRate | kAnimStartFrame | kAnimEndFrame;
  action.startFrame = first;
  action.endFrame = last;
  GetAnimation()->ClearActions();
  GetAnimation()->AppendActions(m_stateActions, kStateCount);
}

void COrbButton::NotifyButton(int event) {
  // Taken before the base handling, which can end with the button deleted; a false token stops the
  // method before any member is touched.
  const std::shared_ptr<const bool> alive = AliveToken();
  CxAnimatedButton::NotifyButton(event);
  if (!*alive) return;
  switch (event) {
    case kEventEnter:
      m_rolloverTimer.Start(static_cast<uint32_t>(m_rolloverPause));
      RunOnMouseEnter();
      break;
    case kEventClick:
      RunOnClick();
      break;
    case kEventLeave:
      m_rolloverTimer.Stop();
      RunOnMouseLeave();
      break;
    default:
      break;
  }
}

void COrbButton::RunScript(const CxString& script) { CxApp::RunScript(script.c_str()); }

void COrbButton::RunOnClick() { RunScript(m_onClick); }

void COrbButton::RunOnMouseEnter() {
  const std::shared_ptr<const bool> alive = AliveToken();
  RunScript(m_onMouseEnter);
  if (!*alive) return;
  // With no cursor of its own, the saved value becomes -1, so the matching leave restores nothing.
  if (m_cursor >= 0) {
    m_savedCursor = CxCursorManager::GetCursor();
    CxCursorManager::SetCursor(m_cursor);
  } else {
    m_savedCursor = -1;
  }
}

void COrbButton::RunOnMouseLeave() {
  const std::shared_ptr<const bool> alive = AliveToken();
  RunScript(m_onMouseLeave);
  if (!*alive) return;
  if (m_savedCursor >= 0) CxCursorManager::SetCursor(m_savedCursor);
}

void COrbButton::OnTimer(CxTimerCallBack* timer) {
  if (timer == &m_rolloverTimer) {
    // Stopped at once, so the sound plays a single time per mouse entry.
    m_rolloverTimer.Stop();
    PlayRolloverSound();
  } else if (timer == &m_flashTimer) {
    if (IsHighlighted())
      UnHighlight();
    else
      Highlight();
  }
}

void COrbButton::PlayRolloverSound() {
  if (!m_rolloverSound || m_rolloverSound->IsPlaying()) return;
  if (g_moviePlaying && g_moviePlaying()) return;
  const int channel = m_rolloverSound->GetQueue();
  // Channel -1 plays regardless of queues; any other channel plays only when its queue is empty.
  if (channel == -1 || CxSound::IsQueueEmpty(channel)) m_rolloverSound->Play();
}

void COrbButton::SetRolloverSound(std::unique_ptr<CxWave> sound, int pause) {
  // A null sound keeps the previous sound, owned or borrowed; a pause of 0 or less keeps the
  // previous pause.
  if (sound) {
    m_ownedRollover = std::move(sound);
    m_rolloverSound = m_ownedRollover.get();
  }
  if (pause > 0) m_rolloverPause = pause;
}

void COrbButton::BorrowRolloverSound(CxWave* sound, int pause) {
  m_rolloverSound = sound;
  m_ownedRollover.reset();
  if (pause > 0) m_rolloverPause = pause;
}

void COrbButton::StartFlash(int period) {
  m_flashTimer.SetInterval(static_cast<uint32_t>(period));
  m_flashTimer.Start(CxTimer::kNoEnd);
  m_flashTimer.SetLastFire(ElkClock().Ticks());
}

void COrbButton::StopFlash() {
  // Does nothing when not flashing, so a highlight set directly by Highlight survives.
  if (!m_flashTimer.IsRunning()) return;
  m_flashTimer.Stop();
  UnHighlight();
}

void COrbButton::Highlight() {
  SetBlitParams(&m_highlightParams);
  Redraw();
}

void COrbButton::UnHighlight() {
  SetBlitParams(&m_normalParams);
  Redraw();
}

void COrbButton::Redraw() {
  // Only a redraw: a hidden button that flashes stays hidden.
  if (IsVisible()) Show();
}

bool COrbButton::IsHighlighted() const { return GetBlitMode() == m_highlightParams.mode; }

std::unique_ptr<COrbButton> ElkMakeOrbButton(const COrbButtonDefinition& definition) {
  auto button = std::make_unique<COrbButton>();
  button->SetName(definition.name);
  if (button->Load(definition.fileName, definition.numFrames) != 0)
    ElkLog("Button %s: could not load %s", definition.name.c_str(), definition.fileName.c_str());
  // A 32-bit picture draws by alpha. Otherwise the top-left pixel becomes the transparent colour,
  // which is tried only on a non-empty surface.
  if (CxDrawSurface* surface = button->GetSurface()) {
    if (surface->GetBitsPerPixel() == 32)
      button->SetBlitMode(kBlitAlpha);
    else if (surface->GetWidth() > 0 && surface->GetHeight() > 0)
      button->SetTransparentPixelAt(CxPoint{0, 0});
  }
  button->SetUserValue(definition.controlId);
  button->SetSpriteFlag(CxSprite::kPixelExact, definition.maskOnly);
  button->SetCursorID(definition.cursor);
  button->SetOnClick(definition.onClick);
  button->SetOnMouseEnter(definition.onMouseEnter);
  button->SetOnMouseLeave(definition.onMouseLeave);
  if (!definition.rolloverFile.IsEmpty()) {
    auto sound = std::make_unique<CxWave>();
    sound->SetQueue(definition.rolloverChannel);
    // The queue is set before Open. A failed open is logged, and the sound is still installed.
    if (sound->Open(definition.rolloverFile) != 0)
      ElkLog("Button %s: could not load the rollover sound %s", definition.name.c_str(),
             definition.rolloverFile.c_str());
    button->SetRolloverSound(std::move(sound), definition.rolloverPause);
  }
  return button;
}
