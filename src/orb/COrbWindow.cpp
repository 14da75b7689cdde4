/*
 * Implements a room built from data. On load it mounts the room folder, brings the pause count to
 * zero, creates an event channel, registers as an event creator and copies the global variables.
 * It then reads the definition parsed at creation and builds the background, buttons, score text,
 * milestones and ambient movies, runs onstartroom.lua and starts the idle timer; unload undoes
 * these steps in reverse. While loaded, RoomUpdate fires idle time-outs and input restarts the
 * idle timer. Script events become command events whose OnCommand changes level, difficulty,
 * score, buttons and the idle timer.
 */
#include "orb/COrbWindow.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "app/CxApp.h"
#include "app/CxWindowApp.h"
#include "base/CxClock.h"
#include "core/CxDirectoryFileSystem.h"
#include "core/CxFileSystem.h"
#include "core/CxLog.h"
#include "graphics/CxDisplayTree.h"
#include "graphics/CxDrawSurface.h"
#include "media/CxMovie.h"
#include "media/CxMovieDriver.h"
#include "orb/COrbApp.h"
#include "orb/COrbButton.h"
#include "script/CxEventKinds.h"
#include "script/CxInterpolator.h"
#include "script/CxLuaEngine.h"
#include "ui/CxListBox.h"

bool COrbWindow::s_skipFade = false;

namespace {

// Command arguments: decimal integers clamped to int, 0 when missing.
int Argument(const std::vector<CxString>& arguments, size_t i) {
  if (i >= arguments.size()) return 0;
  // strtoll reads the leading digits and gives 0 for text with none; the clamp keeps the result in
  // int, so "9999999999" gives INT_MAX and "-5x" gives -5.
  const long long value = std::strtoll(arguments[i].c_str(), nullptr, 10);
  return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

const char* TextArgument(const std::vector<CxString>& arguments, size_t i) {
  // A missing text argument reads as the empty string, so a button command without a name argument
  // finds no button.
  return i < arguments.size() ? arguments[i].c_str() : "";
}

// Sums and steps of scores and levels saturate instead of overflowing.
int Saturate(long long value) { return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX)); }

// nullptr when there is no application; RunScriptFile then runs nothing.
CxLuaEngine* ScriptEngine() { return CxApp::Get() ? CxApp::Get()->GetScriptEngine() : nullptr; }

}  // namespace

// ---------------------------------------------------------------------------
// The room

COrbWindow::COrbWindow() = default;

// A room that is still loaded is unloaded so its scripts, channel, buttons and movies are torn
// down; the bulge timer is stopped because its listener points at this object.
COrbWindow::~COrbWindow() {
  if (m_loaded) OnRoomUnload();
  m_bulgeTimer.Stop();
}

void COrbWindow::OnRoomCreated() {
  // Only parses the file; its contents are read into the room on each OnRoomLoad.
  const CxString file = CxString::Format("%s/%s.ini", GetName().c_str(), GetName().c_str());
  // Without a file the room stays empty; that is no error.
  if (m_definition.Load(file) != 0) m_definition.ClearError();
}

void COrbWindow::MountRoomFolder() {
  // Mounts once; later loads keep the existing mount until unload resets it.
  if (m_roomFileSystem) return;
  if (m_roomPath.IsEmpty()) m_roomPath = CxString::Format("/%s", GetName().c_str());
  // The folder is looked up in the mounted data. A path found nowhere would
  // otherwise name a folder at the root of the disk, so it is not mounted.
  const CxDirectoryFileSystem::Root root = CxDirectoryFileSystem::ResolveRoot(m_roomPath, nullptr);
  if (!root.viaMount) {
    ElkLog("Room %s: no folder %s in the data; nothing mounted as <ActivityPath>", GetName().c_str(),
           m_roomPath.c_str());
    return;
  }
  m_roomFileSystem = std::make_unique<CxDirectoryFileSystem>(root.path.c_str(), "<ActivityPath>");
}

int COrbWindow::OnRoomLoad() {
  // The folder is mounted before the definition's files and the start script are loaded. The pause
  // count is then brought to zero, so a count of 2 takes two Resume calls and the room starts
  // running.
  MountRoomFolder();
  while (GetPauseCount() > 0) Resume();
  while (GetPauseCount() < 0) Pause();
  // The channel is created on the first load only and kept until unload destroys it; a failed
  // creation leaves 0 and nothing is watched.
  if (!m_roomChannel) {
    m_roomChannel = ElkCreateChannel();
    if (m_roomChannel) Watch(m_roomChannel);
  }
  // Answers to its own name and to "Room"; CreateEvent filters on the same two names.
  ElkRegisterEventCreator(GetName(), this);
  ElkRegisterEventCreator("Room", this);
  m_loaded = true;
  auto* app = COrbApp::Get();
  const CxInterpolator* globals = app ? app->GetGlobals() : nullptr;
  // A copy, so changes the room makes to its variables stay out of the application's global set.
  m_variables = globals ? std::make_unique<CxInterpolator>(*globals) : std::make_unique<CxInterpolator>();
  m_variables->SetString("ROOMNAME", GetName());

  COrbRoomDefinition definition;
  // The current ranges seed the definition before the read and are copied back after it, so a read
  // that leaves them untouched keeps the previous ranges.
  definition.minDifficulty = m_minDifficulty;
  definition.maxDifficulty = m_maxDifficulty;
  definition.minLevel = m_minLevel;
  definition.maxLevel = m_maxLevel;
  ElkReadRoomDefinition(m_definition, &definition);

  if (!definition.background.IsEmpty()) {
    // A failed load is logged, but the room is still attached and shown.
    if (Load(definition.background, 1) != 0)
      ElkLog("Room %s: could not load the background %s", GetName().c_str(), definition.background.c_str());
    AttachToRoot();
    Show(0, 0, kTopLeft);
  } else if (definition.size.x != 0 && definition.size.y != 0) {
    CxWindowApp* windowApp = CxWindowApp::Get();
    // -1 stands for the application's size: Size -1, 480 in an 800-wide application gives 800 x
    // 480. Without a window application the -1 stays and is rejected below.
    const int width = definition.size.x == -1 && windowApp ? windowApp->GetAppWidth() : definition.size.x;
    const int height = definition.size.y == -1 && windowApp ? windowApp->GetAppHeight() : definition.size.y;
    if (width > 0 && height > 0) {
      SetSize(width, height);
      SetPosition(0, 0, kTopLeft);
      AttachToRoot();
      Show(0, 0, kTopLeft);
    } else {
      ElkLog("Room %s: Size %d, %d is not a size", GetName().c_str(), definition.size.x, definition.size.y);
    }
  }

  // Own buttons are built before shared ones are added, so FindButton returns an own button before
  // a shared one with the same name.
  BuildButtons(definition);
  AddStaticButtons(definition);
  BuildScore(definition);
  m_milestones = definition.milestones;
  BuildAmbientMovies(definition);

  // The time-outs and ranges are stored before onstartroom.lua runs, so the script sees the
  // definition's values.
  m_timeOutScripts = definition.timeOutScripts;
  m_idleTime = definition.idleTime;
  m_maxIdleCount = definition.maxIdleCount;
  m_minDifficulty = definition.minDifficulty;
  m_maxDifficulty = definition.maxDifficulty;
  m_minLevel = definition.minLevel;
  m_maxLevel = definition.maxLevel;

  RunScriptFile("onstartroom.lua");
  // The idle timer starts only after the start script, so the script's run time does not count as
  // idle.
  StartIdleTimer();
  return m_error;
}

int COrbWindow::OnRoomEnter() {
  // The room is paused around the modal fade; OnPause pauses the idle timer, so the fade does not
  // count as idle time.
  if (!s_skipFade) {
    Pause();
    PlayFade("COMMON/FADE0.SMK");
    Resume();
  }
  // Cleared even when no fade was skipped, so one SetSkipFade(true) affects only the next entry.
  s_skipFade = false;
  return m_error;
}

int COrbWindow::OnRoomLeave() {
  // With no application the fade still plays; only a quitting application skips it.
  if (!CxApp::Get() || !CxApp::Get()->IsQuitting()) {
    Pause();
    PlayFade("COMMON/FADE1.SMK");
    Resume();
  }
  return m_error;
}

int COrbWindow::OnRoomUnload() {
  if (m_scoreMade) {
    m_scoreText.Unload();
    m_scoreMade = false;
  }
  m_bulgeTimer.Stop();
  // The font is freed only when BuildScore loaded one; kNoFontHandle marks that there is none.
  if (m_scoreFont != kNoFontHandle) ElkFreeFont(m_scoreFont);
  m_scoreFont = kNoFontHandle;
  StopIdleTimer();
  // onstoproom.lua runs before the event creators, channel, movies and buttons are removed, so the
  // script can still reach them.
  if (m_loaded) RunScriptFile("onstoproom.lua");
  m_milestones.clear();
  ElkRemoveEventCreator(this);
  if (m_roomChannel) {
    Unwatch(m_roomChannel);
    ElkDestroyChannel(m_roomChannel);
    m_roomChannel = 0;
  }
  DeleteAmbientMovies();
  RemoveButtons();
  Unload();
  m_roomFileSystem.reset();
  m_variables.reset();
  m_loaded = false;
  return CxGameWindow::OnRoomUnload();
}

void COrbWindow::RoomUpdate() {
  // A time-out fires only when the timer is running, not paused, has an end and has run out, and
  // fewer than m_maxIdleCount have fired. With the default of 3, scripts 1, 2 and 3 run; after
  // that nothing fires until input (with m_resetCountOnInput set), ResetIdleCount or
  // StartIdleTimer zeroes the count.
  if (m_idleTimer.IsRunning() && !IsPaused() && m_idleTimer.HasEnd() && m_idleTimer.Remaining() <= 0 &&
      m_idleCount < m_maxIdleCount) {
    ++m_idleCount;
    OnTimeOut(m_idleCount);
    // The script may have stopped the timer or changed the idle time.
    if (m_idleTimer.IsRunning()) m_idleTimer.Start(IdleDuration());
  }
  CxGameWindow::RoomUpdate();
}

// ---------------------------------------------------------------------------
// Input and notifications

void COrbWindow::OnInput() { ResetIdleTimer(); }

void COrbWindow::OnMouseMove(int flags, const CxPoint& point) {
  // Each handled input passes through OnInput first, restarting the idle timer before the base
  // class acts on it.
  OnInput();
  CxGameWindow::OnMouseMove(flags, point);
}

void COrbWindow::OnLButtonDown(int flags, const CxPoint& point) {
  OnInput();
  CxGameWindow::OnLButtonDown(flags, point);
}

void COrbWindow::OnLButtonUp(int flags, const CxPoint& point) {
  OnInput();
  CxGameWindow::OnLButtonUp(flags, point);
}

void COrbWindow::OnRButtonDown(int flags, const CxPoint& point) {
  OnInput();
  CxGameWindow::OnRButtonDown(flags, point);
}

void COrbWindow::OnKeyHit(int key, int flags) {
  OnInput();
  CxGameWindow::OnKeyHit(key, flags);
}

// Pausing the room pauses the idle timer, so paused time does not count as idle.
void COrbWindow::OnPause() { m_idleTimer.Pause(); }

void COrbWindow::OnResume() { m_idleTimer.Resume(); }

// ---------------------------------------------------------------------------
// Level, difficulty, score

void COrbWindow::OnTimeOut(int n) {
  // n counts from 1; values outside 1 to the number of scripts run nothing, e.g. a fourth time-out
  // with three scripts.
  if (n >= 1 && n <= static_cast<int>(m_timeOutScripts.size())) RunScriptText(m_timeOutScripts[n - 1]);
}

void COrbWindow::SetDifficulty(int difficulty) {
  // Out-of-range values are dropped, not clamped: with the range 0..2, a value of 3 leaves the
  // difficulty unchanged.
  if (difficulty >= m_minDifficulty && difficulty <= m_maxDifficulty) m_difficulty = difficulty;
}

void COrbWindow::SetLevel(int level) {
  if (level >= m_minLevel && level <= m_maxLevel) m_level = level;
}

void COrbWindow::NextLevel() {
  // OnLevelChanged runs even when SetLevel refuses the step, e.g. level 9 in the range 0..9 stays
  // 9; Saturate keeps INT_MAX + 1 from overflowing.
  SetLevel(Saturate(static_cast<long long>(m_level) + 1));
  OnLevelChanged();
}

void COrbWindow::ReapplyLevel() {
  // Stores the current level again if it is still in range, then notifies, so a subclass can
  // rebuild the same level.
  SetLevel(m_level);
  OnLevelChanged();
}

void COrbWindow::SetScore(int score) {
  // The score itself is not range-checked, and lowering it does not clear milestones already
  // reached.
  m_score = score;
  ShowScore();
  // Ascending thresholds, so milestones are reached in that order.
  for (size_t i = 0; i < m_milestones.size(); ++i) {
    // With thresholds 100 and 200, a jump from 0 to 250 reaches both, 100 first; each milestone
    // fires once until ResetMilestones clears the flags.
    if (m_milestones[i].reached || m_milestones[i].threshold > m_score) continue;
    m_milestones[i].reached = true;
    OnScoreMilestone(m_milestones[i].number);
  }
}

void COrbWindow::ShowScore() {
  // Does nothing until BuildScore has made the text.
  if (m_scoreMade) m_scoreText.SetText(CxString::Format("%d", m_score));
}

void COrbWindow::BuildScore(const COrbRoomDefinition& definition) {
  const COrbScoreDefinition& score = definition.score;
  if (!score.IsMade()) return;
  // The text renders into a surface of the area's size; outside the room it
  // would never show, so the area is cut to the room first.
  CxRect area;
  if (!CxRect::Intersect(score.area, CxRect::FromSize(0, 0, GetWidth(), GetHeight()), &area)) {
    ElkLog("Room %s: the score area lies outside the room", GetName().c_str());
    return;
  }
  // A font that fails to load falls back to the default font handle.
  if (ElkLoadFont(score.font, &m_scoreFont) != 0) m_scoreFont = kNoFontHandle;
  m_scoreText.SetFont(m_scoreFont == kNoFontHandle ? kDefaultFontHandle : m_scoreFont);
  m_scoreText.SetPosition(area.left, area.top, kTopLeft);
  m_scoreText.SetSize(area.Width(), area.Height());
  m_scoreText.SetTextColor(score.color);
  m_scoreText.SetTextFlags(kTextCenter | kTextVCenter);
  m_scoreText.SetPointSize(score.pointSize);
  // The normal size is kept as the size StepBulge shrinks back to.
  m_scorePointSize = score.pointSize;
  m_scoreText.SetRenderFlag(CxDrawText::kAlwaysRender, score.alwaysDirty);
  m_scoreText.AttachTo(this);
  m_scoreMade = true;
  ShowScore();
  m_scoreText.Show();
}

void COrbWindow::BulgeScore(int size) {
  if (!m_scoreMade) return;
  // Clamped to 1..CxFont::kMaxSize, so 0 or a negative size becomes 1.
  m_bulgeSize = std::clamp(size, 1, CxFont::kMaxSize);
  m_scoreText.SetPointSize(m_bulgeSize);
  m_scoreText.Invalidate();
  m_scoreText.Show();
  // The timer runs without an end until StepBulge stops it. Setting the last fire to the current
  // tick measures the first step from now.
  m_bulgeTimer.Start(CxTimer::kNoEnd);
  m_bulgeTimer.SetLastFire(ElkClock().Ticks());
}

void COrbWindow::StepBulge() {
  // Bulging to 40 over a normal size of 30 takes ten ticks of 50 ms, shrinking by one per tick.
  if (m_bulgeSize > m_scorePointSize) {
    --m_bulgeSize;
    m_scoreText.SetPointSize(m_bulgeSize);
    m_scoreText.Invalidate();
    m_scoreText.Show();
  }
  // A bulge at or below the normal size stops the timer on its first tick.
  if (m_bulgeSize <= m_scorePointSize) m_bulgeTimer.Stop();
}

// ---------------------------------------------------------------------------
// Idle timer

uint32_t COrbWindow::IdleDuration() const {
  // A negative idle time never runs out (−1 is the timer's own "no end").
  return m_idleTime < 0 ? CxTimer::kNoEnd : static_cast<uint32_t>(m_idleTime);
}

void COrbWindow::StartIdleTimer() {
  // Unlike ResetIdleTimer, this also zeroes the time-out count and starts a stopped timer.
  m_idleTimer.Stop();
  m_idleCount = 0;
  m_idleTimer.Start(IdleDuration());
}

void COrbWindow::ResetIdleTimer() {
  // A stopped timer stays stopped: input only restarts a running one, and not while the room is
  // paused.
  if (!m_idleTimer.IsRunning() || IsPaused()) return;
  m_idleTimer.Start(IdleDuration());
  if (m_resetCountOnInput) m_idleCount = 0;
}

// ---------------------------------------------------------------------------
// Events and commands

std::unique_ptr<CxEvent> COrbWindow::CreateEvent(const char* creator, const char* name,
                                                 const std::vector<CxString>& arguments) {
  // Asked first as a direct creator, the room makes only its own events;
  // "system.Sleep(…)" and the like go on to their definitions.
  const CxString prefix(creator ? creator : "");
  // Creator names compare without case; any other creator gets nullptr.
  if (!prefix.EqualsNoCase("Room") && !prefix.EqualsNoCase(GetName())) return nullptr;
  if (!name || CxString(name).EqualsNoCase("TODO")) return nullptr;
  return std::make_unique<CCommandEvent>(this, name, arguments);
}

void COrbWindow::OnCommand(const char* command, const std::vector<CxString>& arguments) {
  const CxString name(command ? command : "");
  auto is = [&name](const char* text) { return name.EqualsNoCase(text); };
  // Button commands are tried first; names match without case, and an unknown command falls
  // through every branch and is ignored.
  if (OnButtonCommand(name, arguments)) {
  } else if (is("Erase")) {
    Hide();
  } else if (is("Paint")) {
    Show();
  } else if (is("LoadSurface")) {
    Load(TextArgument(arguments, 0), 1);
    Show();
  } else if (is("SetState")) {
    SetRoomState(Argument(arguments, 0));
  } else if (is("OnNextState")) {
    OnNextState();
  } else if (is("SetIdleTime")) {
    // Only stored; the new time applies from the next start or restart of the idle timer.
    m_idleTime = Argument(arguments, 0);
  } else if (is("StartIdleTimer")) {
    StartIdleTimer();
  } else if (is("ResetIdleTimer")) {
    ResetIdleTimer();
  } else if (is("KillIdleTimer") || is("StopIdleTimer")) {
    StopIdleTimer();
  } else if (is("ResetIdleCount")) {
    m_idleCount = 0;
  } else if (is("SetLevel")) {
    SetLevel(Argument(arguments, 0));
    OnLevelChanged();
  } else if (is("NextLevel")) {
    NextLevel();
  } else if (is("PrevLevel")) {
    // Saturate keeps INT_MIN - 1 from overflowing; SetLevel then drops any value below the range.
    SetLevel(Saturate(static_cast<long long>(m_level) - 1));
    OnLevelChanged();
  } else if (is("SetDifficulty")) {
    SetDifficulty(Argument(arguments, 0));
  } else if (is("IncreaseDifficulty")) {
    SetDifficulty(Saturate(static_cast<long long>(m_difficulty) + 1));
  } else if (is("DecreaseDifficulty")) {
    SetDifficulty(Saturate(static_cast<long long>(m_difficulty) - 1));
  } else if (is("SetScore")) {
    SetScore(Argument(arguments, 0));
  } else if (is("AddScore")) {
    // The sum is taken in long long and saturated, so AddScore 1 at INT_MAX leaves INT_MAX.
    SetScore(Saturate(static_cast<long long>(m_score) + Argument(arguments, 0)));
  } else if (is("SubScore")) {
    SetScore(Saturate(static_cast<long long>(m_score) - Argument(arguments, 0)));
  } else if (is("BuldgeScore")) {
    BulgeScore(Argument(arguments, 0));
  } else if (is("ResetMilestones")) {
    for (COrbMilestone& m : m_milestones) m.reached = false;
  } else if (is("KillMilestones")) {
    m_milestones.clear();
  }
}

// ---------------------------------------------------------------------------
// Scripts

void COrbWindow::RunScriptFile(const char* file) {
  CxLuaEngine* engine = ScriptEngine();
  // A missing file or a missing script engine runs nothing, and nothing is logged.
  if (engine && ElkFsFileExists(file)) engine->RunFile(file);
}

void COrbWindow::RunScriptText(const char* text) { CxApp::RunScript(text); }

// ---------------------------------------------------------------------------
// Buttons

void COrbWindow::BuildButtons(const COrbRoomDefinition& definition) {
  for (const COrbButtonDefinition& d : definition.buttons) {
    std::unique_ptr<COrbButton> button = ElkMakeOrbButton(d);
    // Each button maps its five states to frames from the definition; z-order 1000 keeps buttons
    // in front of the ambient movies.
    for (int state = 0; state < 5; ++state) button->SetStateFrame(state, d.stateMap[state]);
    button->SetZOrder(1000);
    button->AttachTo(this);
    button->Show(d.position.x, d.position.y, kTopLeft);
    button->SetButtonState(CxButton::kStateUp);
    // The raw pointer is taken before the unique_ptr moves into m_ownButtons, which owns the
    // button until RemoveButtons.
    m_buttons.push_back(button.get());
    m_ownButtons.push_back(std::move(button));
  }
}

void COrbWindow::AddStaticButtons(const COrbRoomDefinition& definition) {
  auto* app = COrbApp::Get();
  if (!app || definition.staticButtons.empty()) return;
  // Walks the application's list, so shared buttons follow the application's order rather than the
  // order the definition names them in; names match without case.
  for (const std::unique_ptr<COrbButton>& shared : app->GetGlobalButtons()) {
    const bool listed = std::any_of(definition.staticButtons.begin(), definition.staticButtons.end(),
                                    [&shared](const CxString& name) { return shared->GetName().EqualsNoCase(name); });
    if (!listed) continue;
    COrbButton* button = shared.get();
    button->SetZOrder(1000);
    button->AttachTo(this);
    button->Show();
    // Flash and state are reset because a shared button may still carry them from another room.
    button->StopFlash();
    button->SetButtonState(CxButton::kStateUp);
    m_buttons.push_back(button);
  }
}

void COrbWindow::RemoveButtons() {
  // Shared buttons live on in the application; the room's own are deleted.
  for (COrbButton* button : m_buttons) {
    // Own buttons are only dropped from the lists, and clearing m_ownButtons deletes them; shared
    // buttons are hidden and detached but kept.
    const bool own = std::any_of(m_ownButtons.begin(), m_ownButtons.end(),
                                 [button](const std::unique_ptr<COrbButton>& b) { return b.get() == button; });
    if (!own) {
      button->Hide();
      button->Detach();
    }
  }
  // m_buttons is cleared first, and its pointers into m_ownButtons are not used after that.
  m_buttons.clear();
  m_ownButtons.clear();
}

COrbButton* COrbWindow::FindButton(const char* name) const {
  if (!name) return nullptr;
  for (COrbButton* button : m_buttons)
    if (button->GetName().EqualsNoCase(name)) return button;
  return nullptr;
}

bool COrbWindow::OnButtonCommand(const CxString& command, const std::vector<CxString>& arguments) {
  // A name's index in this table selects the switch case below, so the two must stay in the same
  // order.
  static const char* const kCommands[] = {"StartFlashButton", "StopFlashButton", "SetButtonState", "ShowButton",
                                          "HideButton",       "DisableButton",   "EnableButton"};
  const char* const* known = std::find_if(std::begin(kCommands), std::end(kCommands),
                                          [&command](const char* c) { return command.EqualsNoCase(c); });
  if (known == std::end(kCommands)) return false;
  // Argument 0 is the button's name; argument 1 is the flash period or the new state.
  COrbButton* button = FindButton(TextArgument(arguments, 0));
  if (!button) return true;  // a button the room does not have: nothing
  switch (known - std::begin(kCommands)) {
    case 0:
      // Without a second argument the flash uses COrbButton::kDefaultFlashPeriod.
      button->StartFlash(arguments.size() > 1 ? Argument(arguments, 1) : COrbButton::kDefaultFlashPeriod);
      break;
    case 1:
      button->StopFlash();
      break;
    case 2:
      button->SetButtonState(Argument(arguments, 1));
      break;
    case 3:
      button->Show();
      break;
    case 4:
      button->Hide();
      break;
    case 5:
      button->Disable();
      break;
    default:
      button->Enable();
      break;
  }
  return true;
}

void COrbWindow::OnNotify(int a, int b, int c, int d) {
  // Children name themselves by their sprite handle.
  if (a == CxButton::kNotifyCode) {
    // dynamic_cast gives nullptr for a handle that names no live COrbButton, so OnButtonEvent can
    // receive nullptr.
    OnButtonEvent(dynamic_cast<COrbButton*>(CxSprite::FromHandle(static_cast<uint32_t>(b))), c);
  } else if (a == CxListBox::kNotifyCode) {
    OnListEvent(CxSprite::FromHandle(static_cast<uint32_t>(b)), c);
  } else {
    CxGameWindow::OnNotify(a, b, c, d);
  }
}

// ---------------------------------------------------------------------------
// Movies

void COrbWindow::BuildAmbientMovies(const COrbRoomDefinition& definition) {
  for (const COrbAmbientMovieDefinition& d : definition.ambientMovies) {
    auto movie = std::make_unique<CxMovie>();
    movie->SetLooping(true);
    // A movie that fails to open is logged, and its unique_ptr destroys it when the loop moves on.
    if (movie->Open(d.fileName, nullptr) != 0) {
      ElkLog("Room %s: could not open the ambient movie %s", GetName().c_str(), d.fileName.c_str());
      continue;
    }
    // The colour of the top-left pixel becomes the transparent colour.
    movie->SetTransparentPixelAt(CxPoint{0, 0});
    movie->SetZOrder(2147483647u);  // behind everything else in the room
    movie->AttachTo(this);
    movie->Show(d.position.x, d.position.y, kTopLeft);
    movie->Play(false, false);
    m_ambientMovies.push_back(std::move(movie));
  }
}

void COrbWindow::DeleteAmbientMovies() {
  // Each movie is closed before the vector destroys it.
  for (const std::unique_ptr<CxMovie>& movie : m_ambientMovies) movie->Close();
  m_ambientMovies.clear();
}

void COrbWindow::PlayFade(const char* file) {
  // Fades are optional: a missing file (and its open-format sibling) is skipped.
  const CxString name = ElkResolveMovieFileName(file);
  if (ElkFsFileExists(name)) ElkPlayMovieModal(name, -1, -1, false, false, false);
}
