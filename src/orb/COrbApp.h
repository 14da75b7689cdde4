#pragma once
// The game layer's application: its own options ("orb.ini"), the system
// event channel and the application-wide script variables, the "system"
// event creator and command handler, music and a cache of sound effects,
// named cursors, and pausing everything while the game is inactive.

#include <memory>
#include <vector>

#include "app/CxGameApp.h"
#include "core/CxOptions.h"
#include "orb/COrbRoomDefinition.h"
#include "script/CxEvent.h"
#include "script/CxInterpolator.h"
#include "script/EventScriptFunctions.h"

class CxWave;
class COrbButton;
class COrbDialog;
class COrbSystemEvents;

/// What "orb.ini" names, as plain records.
struct COrbIniDefinition {
  struct Cursor {
    CxString name;
    int hotX = 0, hotY = 0;
    CxString file;
  };
  std::vector<COrbButtonDefinition> buttons;           // "Button%d" from 0 while "FileName" is given
  std::vector<std::pair<CxString, CxString>> dialogs;  // "Dialogs": name, definition file
  std::vector<Cursor> cursors;                         // "Cursors": the lines that parse, in file order
  std::vector<CxString> introMovies;                   // "IntroMovies": the values in file order
  CxString creditsMusic;                               // "Credits"/"Music"
};

/// A "Cursors" value "hx, hy, file" (blanks allowed around the commas; the
/// file runs to the end, spaces included). False when it does not parse.
bool ElkParseCursorLine(const char* text, int* hotX, int* hotY, CxString* file);
/// Reads everything above; lines that do not parse are left out.
void ElkReadOrbIni(CxOptions& options, COrbIniDefinition* out);

class COrbApp : public CxGameApp, public CxEventCreator, public CCommandHandler, public CxEventScriptHost {
public:
  /// The application when it is the game layer's, else nullptr.
  static COrbApp* Get() { return dynamic_cast<COrbApp*>(CxApp::Get()); }
  explicit COrbApp(const CxAppDescriptor& descriptor);
  ~COrbApp() override;

  void Initialize() override;
  /// Runs "startup.lua" when there is one.
  void Start() override;
  void Shutdown() override;
  /// The frame, then a queued modal dialog runs (its loop runs further frames).
  void OnFrame() override;
  void OnActivate() override;
  void OnDeActivate() override;
  std::unique_ptr<CxGameWindow> CreateRoom(const CxGameRoomRegistrar& registration) override;

  // CxEventCreator: the "system" events.
  std::unique_ptr<CxEvent> CreateEvent(const char* creator, const char* name,
                                       const std::vector<CxString>& arguments) override;
  // CCommandHandler: commands reached through "system" command events.
  void OnCommand(const char* command, const std::vector<CxString>& arguments) override;
  // CxEventScriptHost
  CxChannelHandle GetSystemChannel() override { return m_systemChannel; }
  /// The current room's channel; 0 without a room of the game layer.
  CxChannelHandle GetRoomChannel() override;
  const CxInterpolator* GetGlobalVariables() override { return m_globals.get(); }
  CxInterpolator* GetGlobals() { return m_globals.get(); }

  CxOptions& GetOrbOptions() { return m_orbOptions; }

  // Music: one sound that repeats.
  void StartMusic(const char* file, int volume);
  void StopMusic();
  void PauseMusic();
  void ResumeMusic();
  bool IsMusicPlaying() const;
  void SetMusicVolume(int volume);
  int GetMusicVolume() const { return m_musicVolume; }

  /// The cached sound for file (case ignored), loaded on first use; each
  /// lookup counts a use, and the cache keeps the sound (for later plays)
  /// while it is counted. nullptr when it cannot be loaded. The caller's
  /// pointer keeps the object alive however the cache changes meanwhile.
  std::shared_ptr<CxWave> GetCachedSound(const char* file);
  /// Lowers the use count; at 0 the sound leaves the cache (its holders keep
  /// their object).
  void ReleaseCachedSound(const CxWave* sound);
  /// Stops every cached sound and empties the cache. Events and sprite states
  /// that hold one keep it, stopped, until they let go.
  void FlushSoundCache();
  /// Whether sound is in the cache (not flushed or released since it was handed out).
  bool IsCachedSound(const CxWave* sound) const;
  int CachedSoundCount() const { return static_cast<int>(m_soundCache.size()); }

  /// Named cursors of "orb.ini": id 10 + index; 0 for an unknown name.
  int GetCursorIdFromName(const char* name) const;
  void LoadCursors();

  // Global buttons and dialogs of "orb.ini"; they live from Initialize to Shutdown.
  const std::vector<std::unique_ptr<COrbButton>>& GetGlobalButtons() const { return m_globalButtons; }
  /// The global dialog made for that "Dialogs" key (or, failing that, of that
  /// dialog name), case ignored; nullptr when none.
  COrbDialog* FindGlobalDialog(const char* name) const;
  int GlobalDialogCount() const { return static_cast<int>(m_globalDialogs.size()); }
  /// Queues the global dialog to run modally at the end of the frame (the
  /// latest request wins). False for an unknown name.
  bool StartModalDialog(const char* name);
  /// Ends that global dialog's modal loop; a queued run of it is dropped.
  void EndModalDialog(const char* name);
  COrbDialog* GetQueuedDialog() const { return m_queuedDialog; }

  /// Plays each "IntroMovies" file that exists, centred, in file order.
  virtual void PlayIntroMovies();
  /// The credits dialog of "orb.ini" run modally over everything, with the
  /// "Credits"/"Music" playing when that file exists; nothing when "orb.ini"
  /// has no "Credits" section.
  virtual void ShowCredits();
  /// Plays file modally above everything, centred when x and y are −1.
  /// A missing file is skipped (0) unless mustExist: then error 2 "Could not
  /// open %s". Returns the movie's error code.
  int PlayMovie(const char* file, int x, int y, bool skippable, bool mustExist);

private:
  struct GlobalDialog {
    CxString key;
    std::unique_ptr<COrbDialog> dialog;
  };
  void CreateGlobalButtons(const COrbIniDefinition& ini);
  void CreateGlobalDialogs(const COrbIniDefinition& ini);
  void DeleteGlobals();

  struct CachedSound {
    std::shared_ptr<CxWave> sound;
    int uses = 0;
  };

  CxOptions m_orbOptions;
  std::unique_ptr<CxInterpolator> m_globals;
  CxChannelHandle m_systemChannel = 0;
  std::unique_ptr<COrbSystemEvents> m_systemEvents;
  std::unique_ptr<CxWave> m_music;
  int m_musicVolume = 100;
  std::vector<CachedSound> m_soundCache;
  std::vector<CxString> m_cursorNames;
  int m_savedMasterVolume = 0;
  std::vector<std::unique_ptr<COrbButton>> m_globalButtons;
  std::vector<GlobalDialog> m_globalDialogs;
  COrbDialog* m_queuedDialog = nullptr;  // one of m_globalDialogs
  int m_errorsAtStart = 0;               // errors reported before this run's Initialize
  bool m_soundStartedHere = false;
};
