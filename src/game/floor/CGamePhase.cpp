/*
 * Runs the level room. On load it reads the current player's profile, runs the level's selection
 * script and builds the select panel from it. It then runs the basic and game scripts and builds
 * the tables, daters, ambient, candles, game queue, board and upgrade alert through CLevelSchema,
 * and enters the panel state. ClearLevel tears the same parts down on unload and again on
 * destruction. s_active points at the loaded room until unload or destruction. Score tables come
 * from an options file, and goodies won on earlier levels pick upgraded food and gift files.
 */
#include "game/floor/CGamePhase.h"

#include <cstdio>

#include "app/CxGameRoomRegistrar.h"
#include "core/CxFileSystem.h"
#include "core/CxLog.h"
#include "core/CxOptions.h"
#include "graphics/CxBlitParams.h"
#include "graphics/CxDrawSurface.h"
#include "game/CHeartlineApp.h"
#include "game/floor/CLevelSchema.h"
#include "game/floor/FloorTypes.h"
#include "game/floor/C_RoomAmbient.h"
#include "game/floor/C_SelectScore.h"
#include "game/floor/C_Single.h"
#include "game/floor/C_Table.h"
#include "script/CxLuaEngine.h"

namespace {

using K = eLevelKey;

std::unique_ptr<CxGameWindow> NewGamePhase() { return std::make_unique<CGamePhase>(); }
// Constructed during static initialisation with the room name and the factory that makes a new
// CGamePhase.
CxGameRoomRegistrar s_gamePhase("GamePhase", &NewGamePhase);

// A round without end (−1) is the board's; any other length must be positive
// and is kept below a day, so that the clock's sums stay in range.
constexpr float kLongestRound = 86400000.0f;

// Sounds this room loads on top of the base window's; one comes from Common rather than
// GamePhase/Sfx.
const char* const kRoomSounds[] = {
    "GamePhase/Sfx/sfx_Check.wav",          "GamePhase/Sfx/sfx_Plates.wav",
    "GamePhase/Sfx/sfx_Joke.wav",           "GamePhase/Sfx/sfx_gm_SelectRight.wav",
    "GamePhase/Sfx/sfx_ItemGrab.wav",       "GamePhase/Sfx/sfx_ItemRequest.wav",
    "GamePhase/Sfx/sfx_ItemAppears.wav",    "GamePhase/Sfx/sfx_ItemRemove.wav",
    "GamePhase/Sfx/sfx_GiftGrab.wav",       "GamePhase/Sfx/sfx_GiftAppears.wav",
    "GamePhase/Sfx/sfx_GiftDropped.wav",    "GamePhase/Sfx/sfx_Reveal.wav",
    "GamePhase/Sfx/sfx_EatingLoop.wav",     "GamePhase/Sfx/sfx_MenMove.wav",
    "GamePhase/Sfx/sfx_MenSit.wav",         "GamePhase/Sfx/sfx_MenStand.wav",
    "GamePhase/Sfx/sfx_ChemistryFull.wav",  "GamePhase/Sfx/sfx_Alert.wav",
    "GamePhase/Sfx/sfx_MakeRequest.wav",    "Common/sfx_countdown.wav",
    "GamePhase/Sfx/sfx_RoundEnd.wav",       "GamePhase/Sfx/sfx_Cheers.wav",
    "GamePhase/Sfx/sfx_GlassUpgrade.wav",   "GamePhase/Sfx/sfx_scoring1.wav",
    "GamePhase/Sfx/sfx_scoring2.wav",       "GamePhase/Sfx/sfx_scoring3.wav",
    "GamePhase/Sfx/sfx_bonus_delivery.wav", "GamePhase/Sfx/sfx_laff1.wav",
    "GamePhase/Sfx/sfx_laff2.wav",          "GamePhase/Sfx/sfx_laff3.wav",
    "GamePhase/Sfx/sfx_meter_filled.wav",   "GamePhase/Sfx/sfx_meter_expired.wav",
    "GamePhase/Sfx/sfx_select_upgrade.wav", "GamePhase/Sfx/sfx_superfastPippa.wav",
};

}  // namespace

// Key names in the score file, in the same order as the entries of the happy, chemistry,
// chemGrowth and score arrays; LoadScoreTables reads each name from each of the four sections.
const char* const stScoreTables::kNames[stScoreTables::Count] = {
    "GameRight", "GameWrong", "GotDrink", "GotFood",  "GotJoke", "GotGift",
    "GotCleared", "SetMood1", "SetMood2", "SetMood3", "Waiting", "MakeMatch"};

// Only a 32-bit surface switches to alpha blending; any other depth, or no surface, leaves the
// blit mode as it was.
void ElkUseAlphaWhenDeep(CxSprite& sprite) {
  if (sprite.GetSurface() && sprite.GetSurface()->GetBitsPerPixel() == 32) sprite.SetBlitMode(kBlitAlpha);
}

// A level's scripts are optional: without one, every value takes its default.
static void RunLevelScript(CxLuaEngine* lua, const char* path) {
  // With no engine, the file is not even looked for and nothing is logged.
  if (!lua) return;
  if (!ElkFsFileExists(path)) {
    ElkLog("%s: no such script; its values take their defaults", path);
    return;
  }
  lua->RunFile(path);
}

CGamePhase* CGamePhase::s_active = nullptr;

CGamePhase::CGamePhase() = default;

CGamePhase::~CGamePhase() {
  // Cleared only while it still points here, so another phase that became active later is kept.
  if (s_active == this) s_active = nullptr;
  ClearLevel();
}

void CGamePhase::LoadRoomSounds() {
  CBaseWindow::LoadRoomSounds();
  // Skips any name already in the list, so each of these sounds is added at most once.
  for (const char* file : kRoomSounds)
    if (!GetSoundList().Find(file)) AddSound(file);
}

bool CGamePhase::GoodieCounts(const stPlayerProfile& profile, int goodie, int map, int level) {
  // An index outside the goodie table never counts. An owned goodie counts only if won on an
  // earlier map, or on an earlier level of the same map: for map 2 level 3, one from map 1 level 9
  // or map 2 level 2 counts, one from map 2 level 3 does not.
  if (goodie < 0 || goodie >= CDatingGame::kGoodieCount) return false;
  const stGoodie& g = profile.goodies[goodie];
  return g.owned && (g.map < map || (g.map == map && g.level < level));
}

int CGamePhase::OnRoomLoad() {
  CBaseWindow::OnRoomLoad();
  s_active = this;
  m_reports.clear();
  CHeartlineApp* app = CHeartlineApp::Get();
  CxLuaEngine* lua = app ? app->GetScriptEngine() : nullptr;
  // Without an app, a default-constructed profile supplies the map, level and choices.
  static const stPlayerProfile kNoProfile;
  const stPlayerProfile& profile =
      app ? app->GetGame().Profile(app->GetGame().GetCurrentPlayer()) : kNoProfile;
  m_playMap = profile.lastMap;
  m_playLevel = profile.lastLevel;
  CLevelSchema schema(lua);

  char path[64];
  // Map 1 level 2 gives "Scripts/selection1_2.lua".
  snprintf(path, sizeof(path), "Scripts/selection%d_%d.lua", m_playMap, m_playLevel);
  RunLevelScript(lua, path);

  // The three level-select choices; one never made counts as the first entry.
  int chosen[3], preferred[3];
  CxString names[3];
  for (int i = 0; i < 3; ++i) {
    // Choices outside 0 to 7 are read as 0 as well. Schema rows are 1-based, so choice c reads row
    // c + 1; column 2 of a row holds the file, column 3 its name.
    chosen[i] = profile.levelSelect[i] >= 0 && profile.levelSelect[i] <= 7 ? profile.levelSelect[i] : 0;
    preferred[i] = schema.Int(K::Preferred, i + 1, 1);
  }
  m_venue = chosen[0];
  const CxString background = schema.Text(K::VenueEntry, chosen[0] + 1, 2);
  if (!background.IsEmpty()) {
    m_background = std::make_unique<CxSprite>();
    m_background->Load(background.c_str(), 1);
    ElkUseAlphaWhenDeep(*m_background);
    m_background->AttachTo(this);
    m_background->SetZOrder(10000);
    m_background->SetInputMask(0);
    m_background->Show(0, 0, 0);
  }
  // Settings are reset before the drink is set, so nothing carries over from an earlier load; an
  // empty drink entry keeps the default file.
  m_settings = stLevelSettings();
  const CxString drink = schema.Text(K::DrinkEntry, chosen[1] + 1, 2);
  if (!drink.IsEmpty()) m_settings.drinkFile = drink;
  const CxString music = schema.Text(K::MusicEntry, chosen[2] + 1, 2);
  // Music plays only when there is an app.
  if (!music.IsEmpty() && app) app->PlayMusic(music.c_str());
  names[0] = schema.Text(K::VenueEntry, chosen[0] + 1, 3);
  names[1] = schema.Text(K::DrinkEntry, chosen[1] + 1, 3);
  names[2] = schema.Text(K::MusicEntry, chosen[2] + 1, 3);

  m_panel = std::make_unique<C_SelectScore>();
  m_panel->SetOwner(this);
  m_panel->AttachTo(this);
  m_panel->SetZOrder(1);
  m_panel->SetUp(chosen, preferred, names);

  // The level loads behind the panel; the returned value is whatever m_error holds after loading.
  LoadLevel(schema, profile);
  SetState(kPanel);
  return m_error;
}

void CGamePhase::LoadScoreTables() {
  m_scoreTables = stScoreTables();
  CxOptions file;
  // Load reports failure as nonzero; the tables were reset just above, so every entry stays 0.
  if (file.Load(kScoreFile) != 0) return;  // no file: every value 0
  for (int e = 0; e < stScoreTables::Count; ++e) {
    const char* key = stScoreTables::kNames[e];
    m_scoreTables.happy[e] = file.GetInt("Happy", key, 0);
    m_scoreTables.chemistry[e] = file.GetFloat("Chemistry", key, 0);
    m_scoreTables.chemGrowth[e] = file.GetFloat("ChemGrowth", key, 0);
    m_scoreTables.score[e] = file.GetInt("Score", key, 0);
  }
}

void CGamePhase::LoadLevel(const CLevelSchema& schema, const stPlayerProfile& profile) {
  // Per-level play state is reset, since the room can be loaded again after an unload.
  m_lastArrival = nullptr;
  m_lastDelivered = -1;
  m_combo = 0;
  m_tableCount = 0;
  m_round = 0;
  m_activeUpgrade = -1;
  m_firstDateChemistry = 0;
  m_frozen = false;

  CxLuaEngine* lua = schema.Lua();
  // Host speeds are read after the basic script and before the level's game script, so the game
  // script cannot change them; every value read later sees both scripts.
  RunLevelScript(lua, kBasicScript);
  // HostSpeed1 to HostSpeed3 are consecutive keys, reached by adding i.
  for (int i = 0; i < 3; ++i) m_settings.hostSpeed[i] = schema.Real(static_cast<K>(static_cast<int>(K::HostSpeed1) + i));
  m_settings.currentHostSpeed = m_settings.hostSpeed[0];

  char path[64];
  snprintf(path, sizeof(path), "Scripts/game%d_%d.lua", m_playMap, m_playLevel);
  RunLevelScript(lua, path);
  m_settings.map = schema.Int(K::Map);
  m_settings.level = schema.Int(K::Level);
  m_settings.roundTime = schema.Real(K::TotalTime);
  // Keeps kNoClock, or a length above 0 and at most kLongestRound; anything else, NaN included
  // since its comparisons are false, falls back to the TotalTime default. For example 0 or
  // 90000000 is replaced.
  if (m_settings.roundTime != C_Board::kNoClock &&
      !(m_settings.roundTime > 0 && m_settings.roundTime <= kLongestRound)) {
    ElkLog("levelSetting.totalTime %g is no round length; %g ms it is", m_settings.roundTime,
           CLevelSchema::Entry(K::TotalTime).def);
    m_settings.roundTime = static_cast<float>(CLevelSchema::Entry(K::TotalTime).def);
  }
  m_settings.revealLevel = schema.Int(K::RevealLevel);
  m_settings.hostMaxQueue = schema.Int(K::HostMaxQueue);
  // The snack countdown starts at the full snack time.
  m_settings.snackTime = m_settings.snackCountdown = schema.Int(K::SnackTime);
  m_settings.passScore = schema.Int(K::PassScore);
  m_settings.expertScore = schema.Int(K::HighScore);
  m_settings.maxChemistry = schema.Real(K::MaxChemistry);
  // A maximum chemistry of zero, below zero or NaN takes the default.
  if (!(m_settings.maxChemistry > 0)) m_settings.maxChemistry = static_cast<float>(CLevelSchema::Entry(K::MaxChemistry).def);
  LoadScoreTables();

  // Goodies won before this level bring better food and gifts.
  const int M = m_playMap, L = m_playLevel;
  // The best upgrade owned wins: goodie 5 over 3 over 1 for food, 4 over 0 for gifts; with none,
  // the plain file.
  if (GoodieCounts(profile, 5, M, L)) m_settings.foodFile = schema.Text(K::FoodUpgrade3);
  else if (GoodieCounts(profile, 3, M, L)) m_settings.foodFile = schema.Text(K::FoodUpgrade2);
  else if (GoodieCounts(profile, 1, M, L)) m_settings.foodFile = schema.Text(K::FoodUpgrade1);
  else m_settings.foodFile = schema.Text(K::FoodFile);
  if (GoodieCounts(profile, 4, M, L)) m_settings.giftFile = schema.Text(K::GiftUpgrade2);
  else if (GoodieCounts(profile, 0, M, L)) m_settings.giftFile = schema.Text(K::GiftUpgrade1);
  else m_settings.giftFile = schema.Text(K::GiftFile);

  m_survey.SetNotifyTarget(this);
  // Read before the tables and daters are made: CreateTables loops up to this count and
  // CreateDaters checks seats against it.
  m_tableCount = schema.Length(K::TableCount);
  m_bar.SetNotifyTarget(this);
  m_shop.SetNotifyTarget(this);
  m_busStation.SetNotifyTarget(this);
  m_settings.usePodium = schema.Int(K::UsePodium);
  // Only the value 1 creates a podium; any other value leaves m_podium empty.
  if (m_settings.usePodium == 1) {
    m_podium = std::make_unique<C_HostStation>();
    m_podium->SetNotifyTarget(this);
  }
  // Tables come before daters, since seating looks tables up by index in m_tables.
  CreateTables(schema);
  CreateDaters(schema);
  m_host.SetNotifyTarget(this);

  m_ambient = NewVenueAmbient(m_venue, this);
  // The venue may have no ambient; then none starts.
  if (m_ambient) m_ambient->Start();

  m_candles.SetNotifyTarget(this);
  const int candles = schema.Length(K::CandleCount);
  for (int i = 1; i <= candles; ++i)
    m_candles.AddCandle(schema.Int(K::CandleX, i), schema.Int(K::CandleY, i), schema.Int(K::CandleDuration, i));

  // Entries start at -1 and are filled from GameList rows 1 to the count.
  m_gameList.assign(static_cast<size_t>(schema.Length(K::GameListCount)), -1);
  for (size_t i = 0; i < m_gameList.size(); ++i) m_gameList[i] = schema.Int(K::GameList, static_cast<int>(i) + 1);
  m_gameManager.SetNotifyTarget(this);
  const int queued = schema.Length(K::GameQueueCount);
  for (int i = 1; i <= queued; ++i) m_gameManager.QueueGame(schema.Int(K::GameQueue, i));

  // Days 6–10 of a month fall on the 8th to the 12th.
  char label[16];
  // Level 7 gives the label "9"; levels 1 to 5 show their own number.
  snprintf(label, sizeof(label), "%d", m_settings.level > 5 ? m_settings.level + 2 : m_settings.level);
  m_board.SetNotifyTarget(this);
  m_board.SetUp(this, m_settings.roundTime, m_tableCount, label, m_settings.passScore, m_settings.expertScore);
  m_upgradeBar.SetNotifyTarget(this);

  // Placed at (440, 600) and hidden at once, leaving it positioned but invisible.
  m_alert.Load(C_UpgradeAlert::kPicture, 1);
  ElkUseAlphaWhenDeep(m_alert);
  m_alert.AttachTo(this);
  m_alert.SetZOrder(22);
  m_alert.SetInputMask(0);
  m_alert.Show(440, 600, 0);
  m_alert.Hide();
}

void CGamePhase::CreateTables(const CLevelSchema& schema) {
  for (int i = 1; i <= m_tableCount; ++i) {
    auto table = std::make_unique<C_Table>();
    (void)schema.Int(K::TableType, i);  // read; it has no effect
    table->SetUp(this, i - 1, schema.Int(K::TableX, i), schema.Int(K::TableY, i), m_venue, m_settings.maxChemistry);
    table->SetNotifyTarget(this);
    // Each table adds two rects, table then chairs, so m_obstacles holds two entries per table in
    // table order.
    m_obstacles.push_back(table->GetTableRect());
    m_obstacles.push_back(table->GetChairsRect());
    m_tables.push_back(std::move(table));
  }
}

void CGamePhase::CreateDaters(const CLevelSchema& schema) {
  CxLuaEngine* lua = schema.Lua();
  const int seated = schema.Length(K::SeatedCount);
  const int guests = schema.Length(K::GuestCount);
  char path[64];
  for (int i = 1; i <= seated; ++i) {
    auto dater = std::make_unique<C_Seated>();
    snprintf(path, sizeof(path), "gameObject.seatedList[%d]", i);
    // The index passed is the dater's position in m_daters: seated daters first, then guests.
    // Without an engine the dater is created but not loaded.
    if (lua) dater->Load(*lua, schema, path, static_cast<int>(m_daters.size()), this);
    dater->AttachTo(this);
    const int tableIdx = schema.Int(K::DaterTableIdx, path);
    dater->SetTableIndex(tableIdx);
    // Outside the tables, or at a table that has its seated dater: created, never seated.
    if (tableIdx >= 1 && tableIdx <= m_tableCount && !m_tables[tableIdx - 1]->GetSeated()) {
      C_Table* table = m_tables[tableIdx - 1].get();
      table->SetSeated(dater.get());
      dater->SitAt(table);
      dater->Show(table->SeatPoint(C_Table::kSeatedSeat), 2);
    } else {
      ElkLog("%s.tableIdx %d names no free table of %d: the dater is not seated", path, tableIdx, m_tableCount);
      dater->Hide();
    }
    m_daters.push_back(std::move(dater));
  }
  for (int i = 1; i <= guests; ++i) {
    auto dater = std::make_unique<C_Guest>();
    snprintf(path, sizeof(path), "gameObject.guestList[%d]", i);
    if (lua) dater->Load(*lua, schema, path, static_cast<int>(m_daters.size()), this);
    dater->AttachTo(this);
    // Guest i takes the guest seat of table i.
    if (i <= m_tableCount) {
      C_Table* table = m_tables[i - 1].get();
      table->SetGuest(dater.get());
      dater->SitAt(table);
      dater->SetAlone(true);
      dater->Show(table->SeatPoint(C_Table::kGuestSeat), 2);
    } else {
      // Guests beyond the tables would share a seat when the tables turn.
      ElkLog("gameObject.guestList[%d] has no table of %d: the dater is not seated", i, m_tableCount);
      dater->SetAlone(true);
      dater->Hide();
    }
    m_daters.push_back(std::move(dater));
  }
}

void CGamePhase::RemovePanel() {
  // Does nothing without a panel, so a second call is harmless.
  if (!m_panel) return;
  m_panel->Release();
  m_panel->Detach();
  m_panel.reset();
}

void CGamePhase::ClearLevel() {
  RemovePanel();
  m_outro.Close();
  ReleaseTutorial();
  // Unfreezes only if frozen; daters and tables are released before the vectors that own them are
  // emptied.
  if (m_frozen) Freeze(false);
  for (auto& dater : m_daters) dater->Release();
  m_daters.clear();
  for (auto& table : m_tables) table->Release();
  m_tables.clear();
  m_blurs.clear();
  m_obstacles.clear();
  m_blips.Clear();
  m_gameManager.Clear();
  m_candles.Clear();
  m_board.Clear();
  m_upgradeBar.Clear();
  m_survey.Clear();
  m_gameList.clear();
  m_bar.Clear();
  m_shop.Clear();
  m_busStation.Clear();
  m_podium.reset();
  m_host.Clear();
  if (m_ambient) {
    m_ambient->Stop();
    m_ambient.reset();
  }
  // The alert's display timer stops before its picture is unloaded.
  m_alert.GetDisplayTimer().Stop();
  m_alert.Unload();
  if (m_background) {
    m_background->Unload();
    m_background.reset();
  }
}

int CGamePhase::OnRoomUnload() {
  CBaseWindow::OnRoomUnload();
  ClearLevel();
  // Cleared only if still pointing here, as in the destructor.
  if (s_active == this) s_active = nullptr;
  return m_error;
}

// One state per blur, in the order of m_blurs.
std::vector<int> CGamePhase::GetBlurStates() const {
  std::vector<int> states;
  for (const auto& blur : m_blurs) states.push_back(blur->GetState());
  return states;
}
