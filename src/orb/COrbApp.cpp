/*
 * Builds the game layer's application on top of CxGameApp. Initialize sets up sound if no one has
 * yet, loads the optional "orb.ini", and creates the global variables, the system channel and the
 * system event handler. It then registers the script functions and builds the global buttons,
 * dialogs and cursors from the parsed file. Shutdown takes these down in an order that keeps
 * event-used state alive until the credits end. OnCommand dispatches the "system" command names;
 * music is one reused CxWave; sound effects are shared through a use-counted cache; and a modal
 * dialog requested during a frame is queued and run from OnFrame.
 */
#include "orb/COrbApp.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "app/CxGameWindow.h"
#include "core/CxFileSystem.h"
#include "core/CxLog.h"
#include "core/CxRandom.h"
#include "graphics/CxCursorManager.h"
#include "graphics/CxDisplayTree.h"
#include "graphics/CxDrawSurface.h"
#include "graphics/CxFont.h"
#include "graphics/CxImageFilters.h"
#include "media/CxMovie.h"
#include "media/CxMovieDriver.h"
#include "media/CxWave.h"
#include "orb/COrbButton.h"
#include "orb/COrbCreditsDialog.h"
#include "orb/COrbDialog.h"
#include "orb/COrbEvents.h"
#include "orb/COrbWindow.h"
#include "orb/OrbScriptFunctions.h"
#include "orb/OrbSpriteScriptFunctions.h"
#include "script/CxLuaEngine.h"

namespace {

// Skips spaces and tabs only.
const char* SkipBlanks(const char* p) {
  while (*p == ' ' || *p == '\t') ++p;
  return p;
}

// A decimal integer in int range; false without digits or when it overflows.
bool ReadInt(const char** p, int* out) {
  const char* start = SkipBlanks(*p);
  char* end = nullptr;
  // errno is reset so that an ERANGE seen afterwards can only come from this strtol call.
  errno = 0;
  const long value = std::strtol(start, &end, 10);
  // long can be wider than int, so the range is checked again: "3000000000" fits a 64-bit long but
  // exceeds INT_MAX, so it gives false.
  if (end == start || errno == ERANGE || value < INT_MIN || value > INT_MAX) return false;
  *out = static_cast<int>(value);
  *p = end;
  return true;
}

bool ReadComma(const char** p) {
  const char* q = SkipBlanks(*p);
  if (*q != ',') return false;
  *p = q + 1;
  return true;
}

}  // namespace

// " 4 ,7, arrow.png" gives hotX 4, hotY 7 and file "arrow.png". The outputs are written only after
// every check has passed, so on false they keep their old values.
bool ElkParseCursorLine(const char* text, int* hotX, int* hotY, CxString* file) {
  if (!text) return false;
  const char* p = text;
  int x = 0, y = 0;
  if (!ReadInt(&p, &x) || !ReadComma(&p) || !ReadInt(&p, &y) || !ReadComma(&p)) return false;
  CxString name(SkipBlanks(p));
  name.TrimRight();
  // The file name must hold between 1 and 255 characters once it is trimmed.
  if (name.IsEmpty() || name.Length() > 255) return false;
  *hotX = x;
  *hotY = y;
  *file = name;
  return true;
}

// Each list is cleared or assigned before it is filled, so reusing out does not add duplicates.
void ElkReadOrbIni(CxOptions& options, COrbIniDefinition* out) {
  out->buttons = ElkReadButtonDefinitions(options, COrbButtonKeys::kRoom);
  out->dialogs.clear();
  for (CxOptionVariable* v = options.FirstVariable("Dialogs"); v; v = options.NextVariable("Dialogs"))
    out->dialogs.emplace_back(v->m_name, v->m_value);
  out->cursors.clear();
  for (CxOptionVariable* v = options.FirstVariable("Cursors"); v; v = options.NextVariable("Cursors")) {
    COrbIniDefinition::Cursor cursor;
    cursor.name = v->m_name;
    // A cursor line that does not parse is logged and left out; the lines that parse keep their
    // file order.
    if (ElkParseCursorLine(v->m_value, &cursor.hotX, &cursor.hotY, &cursor.file))
      out->cursors.push_back(cursor);
    else
      ElkLog("orb.ini: cursor %s: \"%s\" is not \"x, y, file\"", v->m_name.c_str(), v->m_value.c_str());
  }
  out->introMovies.clear();
  for (CxOptionVariable* v = options.FirstVariable("IntroMovies"); v; v = options.NextVariable("IntroMovies"))
    out->introMovies.push_back(v->m_value);
  out->creditsMusic = options.GetString("Credits", "Music", "");
}

COrbApp::COrbApp(const CxAppDescriptor& descriptor) : CxGameApp(descriptor) {}

COrbApp::~COrbApp() = default;

void COrbApp::Initialize() {
  // This is the baseline Shutdown compares against: credits run only if no errors were reported
  // after this point.
  m_errorsAtStart = ElkGetErrorCount();
  // Sound is set up here only if it is not set up yet, and m_soundStartedHere makes Shutdown close
  // only what was opened here.
  if (!CxSound::IsInitialised()) {
    CxSound::Setup(*this);
    m_soundStartedHere = true;
  }
  CxGameApp::Initialize();
  m_orbOptions.Load("orb.ini");
  m_orbOptions.ClearError();  // the file is optional
  // Allocation failure is reported but initialisation goes on with m_globals null, and
  // SetVarRandom checks for that.
  m_globals.reset(new (std::nothrow) CxInterpolator);
  if (!m_globals) ReportError(kErrOutOfMemory, "Could not create global interpolater.");
  m_systemChannel = ElkCreateChannel();
  m_systemEvents = std::make_unique<COrbSystemEvents>(this);
  // The script functions are registered only when there is a script engine.
  if (CxLuaEngine* engine = GetScriptEngine()) {
    RegisterEventScriptFunctions(*engine, *this);
    RegisterOrbScriptFunctions(*engine, *this);
    RegisterOrbSpriteScriptFunctions(*engine);
  }
  // Rollover sounds keep quiet while a movie plays.
  COrbButton::SetMoviePlayingQuery(&ElkIsAnyMoviePlaying);
  // The file is parsed here for buttons and dialogs; LoadCursors and PlayIntroMovies each parse
  // m_orbOptions again themselves.
  COrbIniDefinition ini;
  ElkReadOrbIni(m_orbOptions, &ini);
  CreateGlobalButtons(ini);
  CreateGlobalDialogs(ini);
  LoadCursors();
  if (!GetBool("Startup", "SkipIntroMovies", false)) PlayIntroMovies();
  // CreateEvent forwards to m_systemEvents, which was created above.
  ElkRegisterEventCreator("system", this);
}

void COrbApp::Start() {
  if (GetScriptEngine() && ElkFsFileExists("startup.lua")) GetScriptEngine()->RunFile("startup.lua");
}

void COrbApp::Shutdown() {
  // A queued dialog and the global dialogs and buttons go before the credits run.
  DeleteGlobals();
  // The credits run main-loop iterations, so events still queued (a
  // sequence's Dynamic line) may run meanwhile: the variables and the
  // "system" creator they use stay until the credits are over and the
  // channel holding them is gone.
  // Credits after a run that reported errors could hide what went wrong.
  if (!GetBool("Startup", "SkipCredits", false) && ElkGetErrorCount() == m_errorsAtStart) ShowCredits();
  m_cursorNames.clear();
  // The channel goes only after the credits, as the comment above requires.
  if (m_systemChannel) ElkDestroyChannel(m_systemChannel);
  m_systemChannel = 0;
  CxGameApp::Shutdown();
  ElkRemoveEventCreators("*");
  ElkUnregisterFontLoaders("*");
  ElkUnregisterMovieDrivers("*");
  CxImageFilters::Unregister("*");
  m_systemEvents.reset();
  m_globals.reset();
  // Cached sounds are stopped, and the music object dropped, while the sound system is still set
  // up; it is shut down only if Initialize started it.
  FlushSoundCache();
  m_music.reset();
  if (m_soundStartedHere) CxSound::Shutdown();
  m_soundStartedHere = false;
}

void COrbApp::OnFrame() {
  CxGameApp::OnFrame();
  // The queue is cleared before DoModal, because the modal loop runs further frames; otherwise the
  // nested OnFrame would start the same dialog again.
  if (COrbDialog* dialog = m_queuedDialog) {
    m_queuedDialog = nullptr;
    dialog->DoModal();
  }
}

void COrbApp::CreateGlobalButtons(const COrbIniDefinition& ini) {
  for (const COrbButtonDefinition& d : ini.buttons) {
    std::unique_ptr<COrbButton> button = ElkMakeOrbButton(d);
    // A button whose load set an error is not kept, and the unique_ptr destroys it.
    if (button->GetError() != 0) continue;  // skipped; the load has said why
    button->SetPosition(d.position.x, d.position.y, CxDisplayObject::kTopLeft);
    m_globalButtons.push_back(std::move(button));
  }
}

void COrbApp::CreateGlobalDialogs(const COrbIniDefinition& ini) {
  for (const auto& [key, file] : ini.dialogs) {
    auto dialog = std::make_unique<COrbDialog>();
    dialog->SetName(key);
    // A dialog whose definition does not load is logged and dropped.
    if (dialog->LoadDefinition(file) != 0) {
      ElkLog("orb.ini: dialog %s: could not load %s", key.c_str(), file.c_str());
      continue;
    }
    m_globalDialogs.push_back(GlobalDialog{key, std::move(dialog)});
  }
}

void COrbApp::DeleteGlobals() {
  // The queued pointer is cleared before the dialogs it points into are destroyed.
  m_queuedDialog = nullptr;
  m_globalDialogs.clear();
  m_globalButtons.clear();
}

COrbDialog* COrbApp::FindGlobalDialog(const char* name) const {
  if (!name) return nullptr;
  // Two passes, so a key match anywhere in the list wins over a name match: a dialog keyed
  // "Options" is found before another dialog whose own name is "Options".
  for (const GlobalDialog& g : m_globalDialogs)
    if (g.key.EqualsNoCase(name)) return g.dialog.get();
  for (const GlobalDialog& g : m_globalDialogs)
    if (g.dialog->GetName().EqualsNoCase(name)) return g.dialog.get();
  return nullptr;
}

bool COrbApp::StartModalDialog(const char* name) {
  COrbDialog* dialog = FindGlobalDialog(name);
  // A later request replaces one still queued; an unknown name leaves the queue as it is.
  if (dialog) m_queuedDialog = dialog;
  return dialog != nullptr;
}

void COrbApp::EndModalDialog(const char* name) {
  COrbDialog* dialog = FindGlobalDialog(name);
  if (!dialog) return;
  // Dropping the queued run keeps OnFrame from starting a dialog that has just been ended.
  if (m_queuedDialog == dialog) m_queuedDialog = nullptr;
  dialog->EndModalLoop();
}

void COrbApp::PlayIntroMovies() {
  COrbIniDefinition ini;
  ElkReadOrbIni(m_orbOptions, &ini);
  // x and y of -1 centre each movie, and mustExist false lets a missing file pass silently.
  for (const CxString& file : ini.introMovies) PlayMovie(file, -1, -1, true, false);
}

void COrbApp::ShowCredits() {
  // Without a "Credits" section there is nothing to show, and a blank screen
  // that only a click ends would hold up every run without a player.
  if (!CxDisplayTree::Root() || !m_orbOptions.FindSection("Credits")) return;
  COrbCreditsDialog credits(m_orbOptions);
  const CxString music = m_orbOptions.GetString("Credits", "Music", "");
  const bool withMusic = !music.IsEmpty() && ElkFsFileExists(music);
  // A volume of -1 keeps the current music volume.
  if (withMusic) StartMusic(music, -1);
  credits.AttachToRoot();
  credits.CenterInParent();
  credits.DoModal();
  // The music stops once the modal loop has returned.
  if (withMusic) StopMusic();
  credits.Hide();
  credits.Detach();
}

int COrbApp::PlayMovie(const char* file, int x, int y, bool skippable, bool mustExist) {
  // A null file is treated as an empty name.
  const CxString name = ElkResolveMovieFileName(file ? file : "");
  if (!ElkFsFileExists(name)) {
    if (mustExist) return ReportError(kErrOpenFile, "Could not open %s", file ? file : "");
    return 0;
  }
  return ElkPlayMovieModal(name, x, y, false, false, skippable);
}

void COrbApp::OnActivate() {
  // Repeated activation does nothing, so the saved volume is restored only once.
  if (IsActive()) return;
  CxGameApp::OnActivate();
  // A saved value of 0 means either nothing was saved or the volume was already 0, and in both
  // cases there is nothing to restore.
  if (m_savedMasterVolume != 0) {
    CxSound::SetMasterVolume(m_savedMasterVolume);
    m_savedMasterVolume = 0;
  }
}

void COrbApp::OnDeActivate() {
  if (!IsActive()) return;
  CxGameApp::OnDeActivate();
  // For example, volume 80 is saved and the sound muted, then activation restores 80 and resets
  // the saved value to 0. A volume of 0 is left as it is and is not restored.
  m_savedMasterVolume = CxSound::GetMasterVolume();
  if (m_savedMasterVolume > 0) CxSound::SetMasterVolume(0);
}

std::unique_ptr<CxGameWindow> COrbApp::CreateRoom(const CxGameRoomRegistrar& registration) {
  std::unique_ptr<CxGameWindow> room = CxGameApp::CreateRoom(registration);
  // OnRoomCreated runs only for a room that was actually made.
  if (room) room->OnRoomCreated();
  return room;
}

CxChannelHandle COrbApp::GetRoomChannel() {
  // A room that is not a COrbWindow, or no room at all, gives channel 0.
  auto* room = dynamic_cast<COrbWindow*>(GetCurrentRoom());
  return room ? room->GetRoomChannel() : 0;
}

std::unique_ptr<CxEvent> COrbApp::CreateEvent(const char* creator, const char* name,
                                              const std::vector<CxString>& arguments) {
  return m_systemEvents ? m_systemEvents->CreateEvent(creator, name, arguments) : nullptr;
}

void COrbApp::OnCommand(const char* command, const std::vector<CxString>& arguments) {
  const CxString name(command);
  // A missing argument reads as an empty string rather than going out of range.
  auto arg = [&](size_t i) { return i < arguments.size() ? arguments[i].c_str() : ""; };
  auto number = [&](size_t i) { return ElkEventArgumentToInt(arg(i)); };
  // Names are compared ignoring case, and only the first match in the chain runs.
  if (name.EqualsNoCase("FlushAudioChannel")) {
    CxSound::StopQueue(number(0));
  } else if (name.EqualsNoCase("FlushAllAudioChannels")) {
    CxSound::StopAllQueues();
  } else if (name.EqualsNoCase("EndModalDialog")) {
    EndModalDialog(arg(0));
  } else if (name.EqualsNoCase("Quit")) {
    RequestQuit();
  } else if (name.EqualsNoCase("Restart")) {
    RequestRestart();
  } else if (name.EqualsNoCase("DisableCursor")) {
    CxCursorManager::HideCursor();
    SetMouseAllowed(false);
  } else if (name.EqualsNoCase("EnableCursor")) {
    SetMouseAllowed(true);
    CxCursorManager::ShowCursor();
  } else if (name.EqualsNoCase("SetVarRandom")) {
    // SetVarRandom needs a name and two bounds, and needs the global variables to exist.
    if (arguments.size() >= 3 && m_globals) m_globals->SetInt(arg(0), CxRandom::Range(number(1), number(2)));
  } else if (name.EqualsNoCase("PopRoom")) {
    PopRoom();
  } else if (name.EqualsNoCase("PushRoom")) {
    PushRoom(arg(0));
  } else if (name.EqualsNoCase("GotoRoom")) {
    GotoRoom(arg(0));
  } else if (name.EqualsNoCase("PopUntil")) {
    PopUntil(arg(0));
  } else if (name.EqualsNoCase("RunScript")) {
    if (GetScriptEngine()) GetScriptEngine()->RunFile(arg(0));
  } else if (name.EqualsNoCase("RunScriptString")) {
    if (GetScriptEngine()) GetScriptEngine()->RunString(arg(0));
  } else if (name.EqualsNoCase("StartMusic")) {
    // Without a second argument the volume is -1, which keeps the current music volume.
    StartMusic(arg(0), arguments.size() > 1 ? number(1) : -1);
  } else if (name.EqualsNoCase("StopMusic")) {
    StopMusic();
  } else if (name.EqualsNoCase("PauseMusic")) {
    PauseMusic();
  } else if (name.EqualsNoCase("ResumeMusic")) {
    ResumeMusic();
  }
  // "SetDebugWindowText" and unknown names do nothing.
}

void COrbApp::StartMusic(const char* file, int volume) {
  if (!m_music) m_music = std::make_unique<CxWave>();
  m_music->Stop();
  // Clearing the flags keeps flags from an earlier piece from carrying over to this one.
  m_music->SetFlags(0);
  // If the open fails the music stays stopped, and m_musicVolume is not changed.
  if (m_music->Open(file) != 0) return;
  if (volume != -1) m_musicVolume = volume;
  m_music->SetVolume(m_musicVolume);
  m_music->SetLoopCount(999999);  // repeats for as long as anyone listens
  m_music->Play();
}

void COrbApp::StopMusic() {
  if (m_music) m_music->Stop();
}

void COrbApp::PauseMusic() {
  if (m_music) m_music->Pause();
}

void COrbApp::ResumeMusic() {
  if (m_music) m_music->Resume();
}

bool COrbApp::IsMusicPlaying() const { return m_music && m_music->IsPlaying(); }

void COrbApp::SetMusicVolume(int volume) {
  m_musicVolume = volume;
  if (m_music) m_music->SetVolume(volume);
}

std::shared_ptr<CxWave> COrbApp::GetCachedSound(const char* file) {
  // A null or empty name gives nullptr and adds no entry to the cache.
  if (!file || !file[0]) return nullptr;
  for (CachedSound& cached : m_soundCache) {
    // A hit, matched ignoring case, counts one more use.
    if (cached.sound->GetName().EqualsNoCase(file)) {
      ++cached.uses;
      return cached.sound;
    }
  }
  auto sound = std::make_shared<CxWave>();
  // A load that fails is not cached, so the next request tries the file again.
  if (sound->Open(file) != 0) return nullptr;
  // The entry is named after the requested file so that later lookups for it match.
  sound->SetName(file);
  m_soundCache.push_back(CachedSound{sound, 1});
  return sound;
}

void COrbApp::ReleaseCachedSound(const CxWave* sound) {
  for (auto it = m_soundCache.begin(); it != m_soundCache.end(); ++it) {
    if (it->sound.get() != sound) continue;
    // The loop returns right after the first match, so the iterator is never used after erase;
    // holders of the shared_ptr keep the object.
    if (--it->uses <= 0) m_soundCache.erase(it);
    return;
  }
}

bool COrbApp::IsCachedSound(const CxWave* sound) const {
  for (const CachedSound& cached : m_soundCache)
    if (cached.sound.get() == sound) return true;
  return false;
}

void COrbApp::FlushSoundCache() {
  // Taken out first: stopping a sound may run code that looks at the cache.
  std::vector<CachedSound> flushed;
  flushed.swap(m_soundCache);
  // Stopped sounds stay alive for as long as outside holders keep their shared_ptr.
  for (CachedSound& cached : flushed) cached.sound->Stop();
}

int COrbApp::GetCursorIdFromName(const char* name) const {
  for (size_t i = 0; i < m_cursorNames.size(); ++i)
    if (m_cursorNames[i].EqualsNoCase(name)) return 10 + static_cast<int>(i);
  return 0;
}

void COrbApp::LoadCursors() {
  m_cursorNames.clear();
  COrbIniDefinition ini;
  ElkReadOrbIni(m_orbOptions, &ini);
  int last = -1;
  for (const COrbIniDefinition::Cursor& cursor : ini.cursors) {
    std::unique_ptr<CxDrawSurface> picture = CxImageLoader::Load(cursor.file, 0);
    if (!picture || picture->GetError() != 0) {
      ElkLog("orb.ini: cursor %s: could not load %s", cursor.name.c_str(), cursor.file.c_str());
      continue;
    }
    // The id comes from the count of names already kept, not from the position in the file, so a
    // cursor that fails leaves no gap: if the first of three fails, the other two get 10 and 11,
    // which matches GetCursorIdFromName.
    const int id = 10 + static_cast<int>(m_cursorNames.size());
    // If AddCursor fails, the name is not recorded, so its id is used by the next cursor.
    if (CxCursorManager::AddCursor(std::move(picture), id, cursor.hotX, cursor.hotY) != 0) continue;
    m_cursorNames.push_back(cursor.name);
    last = id;
  }
  // The last cursor loaded becomes both the current and the default cursor; if none loaded, the
  // cursor is left untouched.
  if (last >= 0) {
    CxCursorManager::SetCursor(last);
    CxCursorManager::SetDefaultCursor(last);
  }
}
