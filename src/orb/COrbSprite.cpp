#include "orb/COrbSprite.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <map>
#include <new>
#include <string>

#include "core/CxLog.h"
#include "core/CxRandom.h"
#include "graphics/CxDrawSurface.h"
#include "media/CxWave.h"
#include "orb/COrbSpriteDefinition.h"
#include "orb/COrbSpriteEvent.h"
#include "script/CxSystemEvents.h"

namespace {

// State sounds are shared by file name (case ignored) among all states that
// name the same file and live while any of them does. They are kept apart
// from the application's effect cache, which scripts may flush at any time.
std::shared_ptr<CxWave> StateSound(const CxString& file) {
  static std::map<std::string, std::weak_ptr<CxWave>> sounds;
  std::string key = file.str();
  std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
  for (auto it = sounds.begin(); it != sounds.end();) it = it->second.expired() ? sounds.erase(it) : std::next(it);
  if (std::shared_ptr<CxWave> shared = sounds[key].lock()) return shared;
  auto sound = std::make_shared<CxWave>();
  if (sound->Open(file.c_str()) != 0) return nullptr;  // the sound layer has reported it
  sound->SetName(file.c_str());
  sounds[key] = sound;
  return sound;
}

// Opens a state's picture with one frame: a still through the image
// loader, or an animation through the movie layer, which also finds the
// project's own animations under the ".bik" and ".smk" names of the data.
int OpenStatePicture(CxSprite& picture, const char* file, int movieDriverFlags) {
  picture.SetMovieDriverFlags(movieDriverFlags);
  return picture.Load(file, 1);
}

// Milliseconds a frame is held at rate frames per second, truncated.
int FramePeriod(float rate) {
  const double period = 1000.0 / static_cast<double>(rate);
  return period >= INT_MAX ? INT_MAX : static_cast<int>(period);
}

int Wrap(int number, int count) { return ((number % count) + count) % count; }

}  // namespace

// --- CSuperState --------------------------------------------------------------

// The sound goes with its last state (a wave stops when it is deleted).
CSuperState::~CSuperState() = default;

bool CSuperState::IsMovie() const { return m_sprite.GetMovieDriver() != nullptr; }

// --- COrbSprite -----------------------------------------------------------------

COrbSprite::COrbSprite() {
  SetInputMask(0x10008001u);
  m_animation.SetDisplayObject(this);
}

COrbSprite::~COrbSprite() {
  m_animation.Stop();
  UnloadDefinition();
  ElkRemoveEventCreator(this);
}

void COrbSprite::RegisterEventName(const char* name) {
  ElkRemoveEventCreator(this);
  m_eventName = name;
  ElkRegisterEventCreator(name, this);
}

void COrbSprite::LogProblems(COrbSpriteDefinition& definition) {
  // Odd values are clamped or replaced and the sprite goes on: the log says
  // what was used, an error would count towards ending the run.
  for (const CxString& problem : definition.TakeProblems()) ElkLog("%s", problem.c_str());
}

int COrbSprite::LoadDefinition(const char* file, const std::vector<int>* list) {
  UnloadDefinition();
  ClearError();
  SetStateFlag(kStatesBorrowed, false);
  SetStateFlag(kSharedMovieSurface, true);
  m_definitionPath = file ? file : "";

  COrbSpriteDefinition definition;
  if (definition.Load(m_definitionPath.c_str()) != 0)
    return ReportError(kErrFileNotFound, "Could not open %s", m_definitionPath.c_str());
  LogProblems(definition);

  const ST_ORB_SPRITE_DEF& d = definition.Sprite();
  if (d.name) SetName(d.name->c_str());
  if (d.controlId) SetUserValue(*d.controlId);
  if (d.autoRegisterEventName && !GetName().IsEmpty()) RegisterEventName(GetName().c_str());
  SetStateFlag(kAutoStopStateSounds, d.autoStopStateSounds);
  SetStateFlag(kManualStateSounds, d.manualStateSounds);
  if (d.position) SetPosition(d.position->x, d.position->y, 0);
  if (d.maskOnly) SetSpriteFlag(kPixelExact, *d.maskOnly);
  const std::vector<int>& states = list ? *list : d.preLoadList;
  if (!states.empty()) SetStateFlag(kSharedMovieSurface, false);

  if (d.numStates < 1) return ReportError(kErrUnknown, "No states found in %s", m_definitionPath.c_str());
  m_states.assign(static_cast<size_t>(d.numStates), nullptr);
  if (states.empty()) {
    for (int i = 0; i < d.numStates; ++i) LoadStateFrom(i, definition);
  } else {
    for (int number : states) LoadStateFrom(number, definition);
  }
  // A sprite shows a movie state in a surface of its own, made when the
  // state is shown and gone when another is: beyond the states' own
  // surfaces at most one is held, so there is no surface left to share.
  SetStateFlag(kSharedMovieSurface, false);
  SetState(0);

  if (GetSurface() && GetSurface()->GetBitsPerPixel() == 32)
    SetBlitMode(kBlitAlpha);
  else if (d.maskColorPosition)
    SetTransparentPixelAt(*d.maskColorPosition);
  OnDefinitionLoaded(definition.Options());
  return m_error;
}

int COrbSprite::UnloadDefinition() {
  ElkRemoveEventCreator(this);
  m_eventName.Clear();
  // An animation without actions has nothing left to play.
  m_animation.Stop();
  if (!(m_stateFlags & kStatesBorrowed))
    for (int i = 0; i < GetStateCount(); ++i) UnLoadState(i);
  m_states.clear();
  m_copiedActions.clear();
  m_animation.ClearActions();
  ForgetPicture();
  m_shown.reset();
  m_definitionPath.Clear();
  return m_error;
}

void COrbSprite::SetStateObject(std::shared_ptr<CSuperState> state, int number) {
  if (number < 0 || number >= GetStateCount()) return;
  UnLoadState(number);
  if (m_stateFlags & kStatesBorrowed) {
    if (m_copiedActions.size() < m_states.size()) m_copiedActions.resize(m_states.size());
    m_copiedActions[static_cast<size_t>(number)] = state ? state->m_actions : std::vector<ST_ANIM_ACTION>{};
  }
  m_states[static_cast<size_t>(number)] = std::move(state);
}

int COrbSprite::LoadState(int number, COrbSpriteDefinition* definition) {
  if (definition) return LoadStateFrom(number, *definition);
  if (number < 0 || number >= GetStateCount())
    return ReportError(kErrInvalidArgument, "State %d is outside the %d states of %s", number, GetStateCount(),
                       m_definitionPath.c_str());
  COrbSpriteDefinition stored;
  if (stored.Load(m_definitionPath.c_str()) != 0)
    return ReportError(kErrFileNotFound, "Could not open %s", m_definitionPath.c_str());
  stored.TakeProblems();  // the sprite's own section was reported when it loaded
  return LoadStateFrom(number, stored);
}

int COrbSprite::LoadStateFrom(int number, COrbSpriteDefinition& definition) {
  if (number < 0 || number >= GetStateCount())
    return ReportError(kErrInvalidArgument, "State %d is outside the %d states of %s", number, GetStateCount(),
                       m_definitionPath.c_str());
  ST_ORB_STATE_DEF def;
  const bool found = definition.ReadState(number, &def);
  LogProblems(definition);
  if (!found) {
    const CxString section = CxString::Format("State%03d", number);
    return ReportError(kErrInvalidArgument, "%s does not exist in this OrbSprite", section.c_str());
  }

  std::shared_ptr<CSuperState> state;
  try {
    state = std::make_shared<CSuperState>();
  } catch (const std::bad_alloc&) {
    return ReportError(kErrOutOfMemory, "Could not allocate a new CSuperState");
  }
  state->m_name = def.stateName;
  if (OpenStatePicture(state->m_sprite, def.fileName.c_str(), definition.Sprite().movieDriverFlags) != 0 ||
      !state->m_sprite.GetSurface())
    return ReportError(kErrOpenFile, "Could not load a SuperState");

  // A still whose NumFrames divides its width is a strip of that many equal
  // cells side by side, frame i showing cell i, as every other sprite cuts
  // its picture; one that does not divide shows whole as a single frame.
  CxSprite& picture = state->m_sprite;
  const int pictureFrames = picture.GetFrameCount();
  const int numFrames = def.numFrames.value_or(pictureFrames);
  if (numFrames != pictureFrames) picture.SetFrameCount(numFrames);
  const int shownFrames = std::max(1, picture.GetFrameCount());
  if (!state->IsMovie()) SetStateFlag(kSharedMovieSurface, false);
  if (picture.GetSurface()->GetBitsPerPixel() == 32) picture.SetBlitMode(kBlitAlpha);
  if (!def.waveFileName.IsEmpty()) state->m_sound = StateSound(def.waveFileName);
  state->m_frameRate = def.frameRate;
  state->m_startFrame = static_cast<int16_t>(def.startFrame);

  std::vector<ST_ANIM_ACTION>& actions = state->m_actions;
  if (def.xyPerFrame) {
    const int hold = FramePeriod(def.frameRate);
    for (int i = 0; i < numFrames; ++i) {
      const ST_ORB_FRAME_POS p = def.FramePosition(def.startFrame + i);
      ST_ANIM_ACTION a;
      a.flags = kAnimStartFrame | kAnimPosition | kAnimDuration;
      a.startFrame = p.frame;
      a.x = p.x;
      a.y = p.y;
      a.duration = hold;
      actions.push_back(a);
    }
  } else {
    ST_ANIM_ACTION a;
    a.flags = kAnimStartFrame | kAnimFrameRate;
    a.startFrame = def.startFrame;
    a.frameRate = def.frameRate;
    if (def.duration > 0) {
      a.flags |= kAnimDuration | kAnimAbsoluteFrames;
      a.duration = def.duration;
    } else {
      // A played state ends on its last frame; one the picture cannot show
      // would never come, and a one-shot play would never end.
      a.flags |= kAnimEndFrame;
      a.endFrame = std::min(numFrames, shownFrames) - 1;
      if (numFrames > shownFrames)
        ElkLog("%s: [%s] NumFrames=%d, but %s shows %d; the state ends on frame %d", m_definitionPath.c_str(),
               def.section.c_str(), numFrames, def.fileName.c_str(), shownFrames, a.endFrame);
    }
    if (def.position) {
      a.flags |= kAnimPosition;
      a.x = def.position->x;
      a.y = def.position->y;
    }
    actions.push_back(a);
  }
  state->m_numActions = static_cast<int16_t>(actions.size());
  SetStateObject(std::move(state), number);
  return m_error;
}

int COrbSprite::UnLoadState(int number) {
  if (m_stateFlags & kStatesBorrowed) return m_error;
  if (number < 0 || number >= GetStateCount()) return m_error;
  // The shown state stays alive (m_shown) until another one is shown.
  m_states[static_cast<size_t>(number)].reset();
  return m_error;
}

CSuperState* COrbSprite::GetStateObject(int number) const {
  if (number < 0 || number >= GetStateCount()) return nullptr;
  return m_states[static_cast<size_t>(number)].get();
}

CxWave* COrbSprite::CurrentSound() const {
  const CSuperState* state = GetStateObject(m_currentState);
  return state ? state->m_sound.get() : nullptr;
}

void COrbSprite::PlayOnce(int number) {
  m_animation.SetLoopCount(1);
  Play(number);
}

void COrbSprite::PlayInfinite(int number) {
  m_animation.SetLoopCount(kInfiniteLoops);
  Play(number);
}

void COrbSprite::Play(int number) {
  Stop();
  if (m_states.empty()) return;
  if (number != -1) {
    SetState(number);
    if (!(m_stateFlags & kManualStateSounds))
      if (CxWave* sound = CurrentSound()) sound->Play();
  }
  m_animation.Start(0);
}

void COrbSprite::Stop() {
  if (!(m_stateFlags & kManualStateSounds) && (m_stateFlags & kAutoStopStateSounds))
    if (CxWave* sound = CurrentSound()) sound->Stop();
  m_animation.Stop();
}

bool COrbSprite::IsPlaying() const { return m_animation.IsPlaying(); }

void COrbSprite::SetState(int number) {
  if (m_states.empty()) return;
  const int frame = (m_stateFlags & kKeepFrame) ? GetFrame() : 0;
  ActivateState(Wrap(number, GetStateCount()), frame);
  SetFrame(frame);
}

const std::vector<ST_ANIM_ACTION>& COrbSprite::ActionsOf(int number) const {
  const size_t i = static_cast<size_t>(number);
  if ((m_stateFlags & kStatesBorrowed) && i < m_copiedActions.size()) return m_copiedActions[i];
  return m_states[i]->m_actions;
}

void COrbSprite::ForgetPicture() {
  // A still state's picture is borrowed and stays with its state; a movie
  // state is shown in a surface of this sprite's own (its driver borrowed),
  // which goes now.
  FreeSurface();
}

void COrbSprite::ActivateState(int number, int frame) {
  if (number < 0 || number >= GetStateCount()) {
    ReportError(kErrInvalidArgument, "State %d is outside the %d states of %s", number, GetStateCount(),
                m_definitionPath.c_str());
    return;
  }
  if (!m_states[static_cast<size_t>(number)]) LoadState(number, nullptr);
  const bool visible = IsVisible();
  if (visible) Hide();
  ForgetPicture();
  m_animation.ClearActions();
  std::shared_ptr<CSuperState> state = m_states[static_cast<size_t>(number)];
  if (state && state->m_sprite.GetSurface()) {
    CxSprite& picture = state->m_sprite;
    if (state->IsMovie()) {
      // Each sprite decodes the movie into a surface of its own, so sprites
      // sharing the state may show different frames. The state's key and
      // blit parameters must not replace this sprite's.
      const int key = GetColorKey();
      CxBlitParams params;
      GetBlitParams(&params);
      const bool exact = (GetSpriteFlags() & kPixelExact) != 0;
      CopyFrom(picture);
      SetColorKey(key);
      SetBlitParams(&params);
      SetSpriteFlag(kPixelExact, exact);
      SetFrame(frame);
    } else {
      BorrowSurface(picture.GetSurface(), picture.GetFrameCount());  // the state owns it
    }
    const std::vector<ST_ANIM_ACTION>& actions = ActionsOf(number);
    if (!actions.empty()) m_animation.AppendActions(actions.data(), static_cast<int>(actions.size()));
    // 32-bit pictures, still or animated, draw with per-pixel alpha.
    if (picture.GetSurface()->GetBitsPerPixel() == 32 && GetBlitMode() == kBlitCopy) SetBlitMode(kBlitAlpha);
  }
  m_shown = std::move(state);
  if (visible) Show();
  m_currentState = number;
}

void COrbSprite::CopyStatesFrom(COrbSprite& other) {
  if (&other == this) return;
  UnloadDefinition();
  const int count = other.GetStateCount();
  m_states.assign(static_cast<size_t>(count), nullptr);
  m_copiedActions.assign(static_cast<size_t>(count), {});
  for (int i = 0; i < count; ++i) {
    if (!other.m_states[static_cast<size_t>(i)]) other.LoadState(i, nullptr);
    m_states[static_cast<size_t>(i)] = other.m_states[static_cast<size_t>(i)];
    if (m_states[static_cast<size_t>(i)])
      m_copiedActions[static_cast<size_t>(i)] = m_states[static_cast<size_t>(i)]->m_actions;
  }
  SetColorKey(other.GetColorKey());
  CxBlitParams params;
  other.GetBlitParams(&params);
  SetBlitParams(&params);
  SetStateFlag(kSharedMovieSurface, (other.m_stateFlags & kSharedMovieSurface) != 0);
  SetStateFlag(kStatesBorrowed, true);
  SetName(other.GetName().c_str());
  SetUserValue(other.GetUserValue());
  SetSpriteFlag(kPixelExact, (other.GetSpriteFlags() & kPixelExact) != 0);
  SetStateFlag(kManualStateSounds, (other.m_stateFlags & kManualStateSounds) != 0);
  m_definitionPath = other.m_definitionPath;
  SetState(0);
}

void COrbSprite::Unload() {
  Stop();
  UnloadDefinition();
  Hide();
  Detach();
  FreeSurface();
}

int COrbSprite::GetFrameCount() const {
  if (m_states.empty()) return CxSprite::GetFrameCount();
  if (m_currentState < 0 || m_currentState >= GetStateCount()) return 0;
  if (!m_states[static_cast<size_t>(m_currentState)]) const_cast<COrbSprite*>(this)->LoadState(m_currentState, nullptr);
  const CSuperState* state = GetStateObject(m_currentState);
  return state ? state->m_sprite.GetFrameCount() : 0;
}

void COrbSprite::OnPause() {
  if (CxWave* sound = CurrentSound()) sound->Pause();
  m_animation.Pause();
}

void COrbSprite::OnResume() {
  if (CxWave* sound = CurrentSound()) sound->Resume();
  m_animation.Resume();
}

std::unique_ptr<CxEvent> COrbSprite::CreateEvent(const char* creator, const char* name,
                                                 const std::vector<CxString>& arguments) {
  const CxString who(creator ? creator : "");
  if (!who.EqualsNoCase("this") && (m_eventName.IsEmpty() || !who.EqualsNoCase(m_eventName.c_str()))) return nullptr;
  if (CxString(name ? name : "").EqualsNoCase("PlayOnce")) {
    const int state = arguments.empty()
                          ? 0
                          : ElkEventArgumentToInt(arguments[static_cast<size_t>(CxRandom::Next()) % arguments.size()]);
    return std::unique_ptr<CxEvent>(new (std::nothrow) COrbSpritePlayOnceEvent(this, state));
  }
  return std::unique_ptr<CxEvent>(new (std::nothrow) COrbSpriteCommandEvent(this, name ? name : "", arguments));
}

void COrbSprite::OnCommand(const char* command, const std::vector<CxString>& arguments) {
  const CxString name(command ? command : "");
  auto number = [&](size_t i) { return i < arguments.size() ? ElkEventArgumentToInt(arguments[i]) : 0; };
  auto randomNumber = [&]() {
    return ElkEventArgumentToInt(arguments[static_cast<size_t>(CxRandom::Next()) % arguments.size()]);
  };
  if (name.EqualsNoCase("Erase")) {
    Hide();
  } else if (name.EqualsNoCase("Paint")) {
    if (arguments.size() >= 2)
      Show(number(0), number(1), 0);
    else
      Show();
  } else if (name.EqualsNoCase("UnLoadState")) {
    UnLoadState(number(0));
  } else if (name.EqualsNoCase("LoadState")) {
    const int state = number(0);
    if (state >= 0 && state < GetStateCount() && !m_states[static_cast<size_t>(state)]) LoadState(state, nullptr);
  } else if (name.EqualsNoCase("Stop")) {
    Stop();
  } else if (name.EqualsNoCase("Kill")) {
    Unload();
  } else if (name.EqualsNoCase("PlayOnceAndContinue")) {
    if (!arguments.empty()) PlayOnce(randomNumber());
  } else if (name.EqualsNoCase("PlayInfinite")) {
    if (!arguments.empty()) PlayInfinite(randomNumber());
  } else if (name.EqualsNoCase("SetState")) {
    SetState(number(0));
  }
}
