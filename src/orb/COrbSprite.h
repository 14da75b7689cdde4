#pragma once
// A sprite with named, numbered states, each a picture (a still or a movie)
// with the animation that plays it and an optional sound, described by a
// state-sprite definition file (".xni"). Code, scripts and event texts
// addressed to the sprite's name switch, play, stop, show and hide it.

#include <cstdint>
#include <memory>
#include <vector>

#include "base/CxPauseResume.h"
#include "core/CxString.h"
#include "graphics/CxAnimation.h"
#include "graphics/CxSprite.h"
#include "script/CxEvent.h"

class COrbSpriteDefinition;
class CxOptions;
class CxWave;

/// One state: its picture, the actions that play it and its sound. Shared
/// between a sprite and the sprites that borrow its states, so a state
/// lives as long as anyone shows it.
class CSuperState {
public:
  CSuperState() = default;
  ~CSuperState();
  CSuperState(const CSuperState&) = delete;
  CSuperState& operator=(const CSuperState&) = delete;

  bool IsMovie() const;

  CxString m_name;    // "StateName"
  CxSprite m_sprite;  // owns the picture
  std::vector<ST_ANIM_ACTION> m_actions;
  std::shared_ptr<CxWave> m_sound;  // null without "WaveFileName"
  float m_frameRate = 12.0f;
  int16_t m_numActions = 0;
  int16_t m_startFrame = 0;
};

class COrbSprite : public CxSprite, public CxPauseResume, public CxEventCreator, public CCommandHandler {
public:
  enum StateFlags : uint8_t {
    kStatesBorrowed = 0x01,       // states come from another sprite (CopyStatesFrom)
    kKeepFrame = 0x02,            // switching states keeps the current frame
    kSharedMovieSurface = 0x04,   // movie states share one surface (LoadDefinition clears it: see there)
    kManualStateSounds = 0x08,    // Play leaves the state sounds alone
    kAutoStopStateSounds = 0x10,  // Stop also stops the state sound
  };
  static constexpr int kInfiniteLoops = 999999999;

  COrbSprite();
  /// Stops, unregisters its event name and lets go of its states.
  ~COrbSprite() override;

  // Added operations, in slot order.
  /// Reads file and loads the states of list (nullptr: "PreLoadList", else
  /// all). 9 "Could not open %s"; 13 "No states found in %s" (also for a
  /// refused NumStates); a failing state reports its own error and stays
  /// empty, to be tried again when shown.
  virtual int LoadDefinition(const char* file, const std::vector<int>* list);
  /// Unregisters the event name, lets go of the states and the picture and
  /// forgets the definition path.
  virtual int UnloadDefinition();
  virtual void SetStateObject(std::shared_ptr<CSuperState> state, int number);
  /// Reads "State%03d" from definition (nullptr: the stored definition path).
  /// 16 for a number outside the states or a missing section ("%s does not
  /// exist in this OrbSprite"), 1 when no record can be made, 2 "Could not
  /// load a SuperState" for a picture that does not load.
  virtual int LoadState(int number, COrbSpriteDefinition* definition);
  virtual int UnLoadState(int number);
  virtual void PlayOnce(int number);
  virtual void PlayInfinite(int number);
  /// Stop; then, with states: unless number is −1, SetState (number) and the
  /// state's sound; then the animation from its first action.
  virtual void Play(int number);
  virtual void Stop();
  /// Called at the end of LoadDefinition with the open definition.
  virtual void OnDefinitionLoaded(CxOptions& definition) {}
  virtual bool IsPlaying() const;
  virtual bool IsFinished() const { return !IsPlaying(); }
  /// Wraps number modulo the state count (−1 is the last state).
  virtual void SetState(int number);
  virtual int GetState() const { return m_currentState; }
  virtual int GetStateCount() const { return static_cast<int>(m_states.size()); }
  /// Borrows other's states (loading them in other first) with copies of
  /// their actions. Both sprites share the states, whichever goes first.
  virtual void CopyStatesFrom(COrbSprite& other);
  /// Shows state number (loading it when needed) at frame.
  virtual void ActivateState(int number, int frame);

  // Replaced operations.
  /// Stop, UnloadDefinition, Hide, Detach, FreeSurface.
  void Unload() override;
  /// The current state's frame count (0 outside the states); without states
  /// the picture's.
  int GetFrameCount() const override;

  // CxPauseResume: the first pause holds the animation and the state sound.
  void OnPause() override;
  void OnResume() override;

  // CxEventCreator: answers for "this" and for the name it registered.
  std::unique_ptr<CxEvent> CreateEvent(const char* creator, const char* name,
                                       const std::vector<CxString>& arguments) override;
  // CCommandHandler
  void OnCommand(const char* command, const std::vector<CxString>& arguments) override;

  CxAnimation& GetAnimation() { return m_animation; }
  CSuperState* GetStateObject(int number) const;
  const CxString& GetDefinitionPath() const { return m_definitionPath; }
  /// The name the sprite is registered under as an event creator ("" when none).
  const CxString& GetEventName() const { return m_eventName; }
  uint8_t GetStateFlags() const { return m_stateFlags; }
  void SetStateFlag(uint8_t flag, bool on) { m_stateFlags = on ? (m_stateFlags | flag) : (m_stateFlags & ~flag); }

private:
  void ForgetPicture();
  void RegisterEventName(const char* name);
  void LogProblems(COrbSpriteDefinition& definition);
  int LoadStateFrom(int number, COrbSpriteDefinition& definition);
  const std::vector<ST_ANIM_ACTION>& ActionsOf(int number) const;
  CxWave* CurrentSound() const;

  CxAnimation m_animation;
  std::vector<std::shared_ptr<CSuperState>> m_states;  // one slot per state; empty = not loaded
  CxString m_definitionPath;
  std::vector<std::vector<ST_ANIM_ACTION>> m_copiedActions;  // per state, when borrowed
  int m_currentState = 0;
  uint8_t m_stateFlags = kSharedMovieSurface | kAutoStopStateSounds;
  std::shared_ptr<CSuperState> m_shown;  // the state whose picture this sprite borrows
  CxString m_eventName;
};
