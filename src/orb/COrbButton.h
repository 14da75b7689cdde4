#pragma once
// The game layer's button: an animated button whose five states play frame
// ranges of its picture, with script texts for click, mouse enter and mouse
// leave, a cursor shown while the mouse is over it, a rollover sound played
// a pause after the mouse came, a highlight and flashing. Rooms, dialogs and
// the application's global buttons all use it.

#include <memory>

#include "base/CxTimer.h"
#include "graphics/CxBlitParams.h"
#include "ui/CxAnimatedButton.h"

class CxWave;
struct COrbButtonDefinition;

class COrbButton : public CxAnimatedButton, public CxTimerListener {
public:
  static constexpr float kStateFrameRate = 15.0f;  // frames per second of looping states
  static constexpr int kDefaultFlashPeriod = 500;  // ms

  COrbButton();
  /// Stops the rollover timer.
  ~COrbButton() override;

  /// The sprite's work, then: a 32-bit picture draws by its alpha (normal
  /// mode 3, highlight mode 9); then the frame layout for its frame count.
  int SetSurface(std::unique_ptr<CxDrawSurface> surface, int frameCount) override;
  int Load(const char* fileName, int frameCount) override;
  /// The button's work, then: 2 starts the rollover timer and runs the
  /// mouse-enter script, 10 runs the click script, 11 stops the rollover
  /// timer and runs the mouse-leave script.
  void NotifyButton(int event) override;
  void OnTimer(CxTimerCallBack* timer) override;

  // Virtual operations added to the animated button's, in slot order.
  /// Fills the five state actions for a picture of frameCount frames: 5 →
  /// one frame per state; 3 → up 0, hover and pressed 1, disabled 2; any
  /// other → up 0, every other state loops frames 1 to the last.
  virtual void SetFrameLayout(int frameCount);
  virtual void RunOnClick();
  /// The script, then the button's cursor (the current one is remembered).
  virtual void RunOnMouseEnter();
  /// The script, then the remembered cursor comes back.
  virtual void RunOnMouseLeave();
  /// Frames first to last of the picture for state (0–4; others ignored);
  /// out-of-range ends become the first or last frame. once (or a single
  /// frame) stops on the last frame, else the range loops.
  virtual void SetStateFrames(int state, int first, int last, bool once);
  /// Plays the rollover sound unless it or a movie plays, and only when its
  /// channel is −1 or that channel's queue is idle.
  virtual void PlayRolloverSound();

  void SetOnClick(const char* script) { m_onClick = script; }
  void SetOnMouseEnter(const char* script) { m_onMouseEnter = script; }
  void SetOnMouseLeave(const char* script) { m_onMouseLeave = script; }
  const CxString& GetOnClick() const { return m_onClick; }
  const CxString& GetOnMouseEnter() const { return m_onMouseEnter; }
  const CxString& GetOnMouseLeave() const { return m_onMouseLeave; }
  /// −1: the cursor does not change over the button.
  void SetCursorID(int id) { m_cursor = id; }
  int GetCursorID() const { return m_cursor; }
  /// Takes sound when not nullptr (the button owns it) and the pause only
  /// when above 0 (ms after the mouse came).
  void SetRolloverSound(std::unique_ptr<CxWave> sound, int pause);
  /// The same with a sound the caller keeps owning (nullptr: none); it must
  /// outlive its use here or be replaced first. A sound the button owned goes.
  void BorrowRolloverSound(CxWave* sound, int pause);
  CxWave* GetRolloverSound() const { return m_rolloverSound; }
  int GetRolloverPause() const { return m_rolloverPause; }
  /// Toggles the highlight every period ms, the first time one period from now.
  void StartFlash(int period);
  /// Only while flashing: stops, and the normal parameters come back.
  void StopFlash();
  bool IsFlashing() const { return m_flashTimer.IsRunning(); }
  void Highlight();
  void UnHighlight();
  bool IsHighlighted() const;
  const CxBlitParams& GetHighlightParams() const { return m_highlightParams; }
  const CxBlitParams& GetNormalParams() const { return m_normalParams; }
  void SetHighlightParams(const CxBlitParams& params) { m_highlightParams = params; }
  void SetNormalParams(const CxBlitParams& params) { m_normalParams = params; }
  /// The master copy of a state's action (0–4).
  const ST_ANIM_ACTION& GetStateAction(int state) const {
    return m_stateActions[state >= 0 && state < kStateCount ? state : 0];
  }

  /// Answers whether any movie is playing (rollover sounds keep quiet then).
  /// Installed by whoever plays movies; without it no movie is taken to play.
  static void SetMoviePlayingQuery(bool (*query)());

private:
  void RunScript(const CxString& script);
  void ApplyPictureDepth();
  void Redraw();

  ST_ANIM_ACTION m_stateActions[kStateCount];
  CxBlitParams m_highlightParams;
  CxBlitParams m_normalParams;
  CxTimerCallBack m_rolloverTimer;
  CxTimerCallBack m_flashTimer;
  CxString m_onClick, m_onMouseEnter, m_onMouseLeave;
  int m_cursor = -1;
  int m_savedCursor = -1;
  std::unique_ptr<CxWave> m_ownedRollover;
  CxWave* m_rolloverSound = nullptr;  // m_ownedRollover, or borrowed from the caller
  int m_rolloverPause = -1;           // −1: the rollover timer never fires
};

/// A button made from its definition (a room's, "orb.ini"'s or a dialog's):
/// picture and frames (per-pixel alpha at 32 bits, else the colour key of
/// its top-left pixel), control id, hit mode, cursor, name, scripts and its
/// own rollover sound; not attached anywhere. A picture or sound that fails
/// to load still leaves the button (the load has reported why; a log line
/// names the button).
std::unique_ptr<COrbButton> ElkMakeOrbButton(const COrbButtonDefinition& definition);
