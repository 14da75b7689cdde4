/*
 * Keeps ten player profiles and the global settings in memory, and moves them to and from a
 * sectioned key-value store at the store path. A separate top-ten table lives in its own file.
 * LoadProfiles opens the store, reads it and closes it. SaveAll works only after a load that
 * opened the store, and writes everything back. Each player and global read or write does nothing
 * unless the store is open, so these calls belong between Open and Close. The top-ten calls load
 * their own table each time. Names are cut at UTF-8 character boundaries, by character count or
 * byte count.
 */
#include "game/CDatingGame.h"

#include <algorithm>

#include "core/CxError.h"
#include "core/CxFileSystem.h"

namespace {

constexpr const char* kGlobal = "GLOBAL";

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Slot 7 gives the section "PLAYER_007".
CxString PlayerSection(int slot) { return CxString::Format("%s%03d", "PLAYER_", slot); }

// Volumes are held to 0 through kMaxVolume.
int ClampVolume(int volume) { return std::clamp(volume, 0, CDatingGame::kMaxVolume); }

}  // namespace

CDatingGame::CDatingGame(const char* storePath, const char* topTenPath)
    : m_storePath(storePath ? storePath : ""), m_topTenPath(topTenPath ? topTenPath : "") {}

CDatingGame::~CDatingGame() = default;

// ---------------------------------------------------------------------------
// The store

int CDatingGame::Open() {
  const int code = m_store.Load(m_storePath);
  // A missing file reads as all defaults and is made at the first Close
  // that has something to write.
  m_open = code == kErrNone || code == kErrFileNotFound;
  return code;
}

int CDatingGame::Close() {
  const int code = m_store.Save();
  // A failed write has been reported; the records stay in memory for the
  // next save, and the store must not try (and report) again.
  if (code != kErrNone) m_store.MarkClean();
  m_store.Close();
  m_open = false;
  return code;
}

int CDatingGame::LoadProfiles() {
  const int code = Open();
  // m_loaded stays false when the store could not be read. SaveAll then refuses, so an unreadable
  // file is not overwritten with defaults.
  m_loaded = m_open;
  // If the store did not open, these reads return at once and the in-memory profiles and settings
  // stay as they were.
  ReadAllPlayers();
  ReadGlobals();
  Close();
  return code;
}

int CDatingGame::SaveAll() {
  // Without a successful load, this returns kErrOpenFile and leaves the file untouched.
  if (!m_loaded) return kErrOpenFile;
  const int code = Open();
  if (!m_open) return code;
  WriteAllPlayers();
  WriteGlobals();
  // The result is the save's code from Close.
  return Close();
}

void CDatingGame::ReadGlobals() {
  if (!m_open) return;
  // Both stored values go through the volume clamps.
  SetSfxVolume(m_store.GetInt(kGlobal, "GlobalSfxVolume", 100));
  SetMusicVolume(m_store.GetInt(kGlobal, "GlobalMusicVolume", 12));
  // A hand-edited slot number outside the ten would index past the profiles.
  const int current = m_store.GetInt(kGlobal, "GlobalCurrentPlayer", 0);
  m_currentPlayer = IsSlot(current) ? current : 0;
}

void CDatingGame::WriteGlobals() {
  if (!m_open) return;
  m_store.SetInt(kGlobal, "GlobalSfxVolume", m_sfxVolume);
  m_store.SetInt(kGlobal, "GlobalMusicVolume", m_musicVolume);
  m_store.SetInt(kGlobal, "GlobalCurrentPlayer", m_currentPlayer);
}

void CDatingGame::ReadPlayer(const char* section, int slot) {
  if (!m_open || !IsSlot(slot)) return;
  stPlayerProfile& p = m_profiles[slot];
  C_Options& s = m_store;
  // The name is held to kMaxNameCharacters UTF-8 characters, not bytes.
  p.name = CutCharacters(s.GetString(section, "PlayerName", ""), stPlayerProfile::kMaxNameCharacters);
  p.lastMap = s.GetInt(section, "LastMap", 1);
  p.lastLevel = s.GetInt(section, "LastLevel", 0);
  p.curScore = s.GetInt(section, "CurScore", 0);
  p.totalScore = s.GetInt(section, "TotalScore", 0);
  p.highMap = s.GetInt(section, "HighMap", 1);
  p.highLevel = s.GetInt(section, "HighLevel", 0);
  // The keys are LevelSelect0 to LevelSelect2, each defaulting to -1.
  for (int i = 0; i < 3; ++i) p.levelSelect[i] = s.GetInt(section, CxString::Format("%s%d", "LevelSelect", i), -1);
  for (int map = 1; map <= 5; ++map)
    for (int level = 1; level <= 10; ++level)
      p.levelProgress[map - 1][level - 1] = s.GetInt(section, CxString::Format("LevelProg%d_%d", map, level), 0);
  for (int i = 0; i < kUpgradeSlots; ++i) {
    stUpgradeSlot& u = p.upgrades[i];
    // The default id of -1 is what RecordUpgrade looks for as a free slot.
    u.id = s.GetInt(section, CxString::Format("Upgrade%d", i), -1);
    u.map = s.GetInt(section, CxString::Format("Upgrade%d Map", i), 0);
    u.level = s.GetInt(section, CxString::Format("Upgrade%d Level", i), 0);
    u.lastId = s.GetInt(section, CxString::Format("Upgrade%d Last", i), -1);
    u.lastMap = s.GetInt(section, CxString::Format("Upgrade%d Last Map", i), 0);
    u.lastLevel = s.GetInt(section, CxString::Format("Upgrade%d Last Level", i), 0);
  }
  for (int i = 0; i < kGoodieCount; ++i) {
    stGoodie& g = p.goodies[i];
    g.owned = s.GetBool(section, CxString::Format("Goodie%d", i), false);
    g.map = s.GetInt(section, CxString::Format("Goodie%d Map", i), 0);
    g.level = s.GetInt(section, CxString::Format("Goodie%d Level", i), 0);
  }
  p.upgradeLevel = s.GetInt(section, "UpgradeLevel", 0);
  p.finishedMatchTutorial = s.GetBool(section, "FinishedMatchTutorial", false);
}

void CDatingGame::ReadPlayer(int slot) {
  if (IsSlot(slot)) ReadPlayer(PlayerSection(slot), slot);
}

void CDatingGame::ReadAllPlayers() {
  for (int slot = 0; slot < kPlayerCount; ++slot) ReadPlayer(slot);
}

void CDatingGame::WritePlayer(const char* section, int slot) {
  if (!m_open || !IsSlot(slot)) return;
  const stPlayerProfile& p = m_profiles[slot];
  C_Options& s = m_store;
  // The order of a first save: the level progress, then the upgrade level,
  // then the upgrades and goodies.
  s.SetString(section, "PlayerName", p.name);
  s.SetInt(section, "LastMap", p.lastMap);
  s.SetInt(section, "LastLevel", p.lastLevel);
  s.SetInt(section, "CurScore", p.curScore);
  s.SetInt(section, "TotalScore", p.totalScore);
  s.SetInt(section, "HighMap", p.highMap);
  s.SetInt(section, "HighLevel", p.highLevel);
  for (int i = 0; i < 3; ++i) s.SetInt(section, CxString::Format("%s%d", "LevelSelect", i), p.levelSelect[i]);
  for (int map = 1; map <= 5; ++map)
    for (int level = 1; level <= 10; ++level)
      s.SetInt(section, CxString::Format("LevelProg%d_%d", map, level), p.levelProgress[map - 1][level - 1]);
  s.SetInt(section, "UpgradeLevel", p.upgradeLevel);
  for (int i = 0; i < kUpgradeSlots; ++i) {
    const stUpgradeSlot& u = p.upgrades[i];
    s.SetInt(section, CxString::Format("Upgrade%d", i), u.id);
    s.SetInt(section, CxString::Format("Upgrade%d Map", i), u.map);
    s.SetInt(section, CxString::Format("Upgrade%d Level", i), u.level);
    s.SetInt(section, CxString::Format("Upgrade%d Last", i), u.lastId);
    s.SetInt(section, CxString::Format("Upgrade%d Last Map", i), u.lastMap);
    s.SetInt(section, CxString::Format("Upgrade%d Last Level", i), u.lastLevel);
  }
  for (int i = 0; i < kGoodieCount; ++i) {
    const stGoodie& g = p.goodies[i];
    // Flags are written as 1 or 0 and read back with GetBool.
    s.SetInt(section, CxString::Format("Goodie%d", i), g.owned ? 1 : 0);
    s.SetInt(section, CxString::Format("Goodie%d Map", i), g.map);
    s.SetInt(section, CxString::Format("Goodie%d Level", i), g.level);
  }
  s.SetInt(section, "FinishedMatchTutorial", p.finishedMatchTutorial ? 1 : 0);
}

void CDatingGame::WritePlayer(int slot) {
  if (IsSlot(slot)) WritePlayer(PlayerSection(slot), slot);
}

void CDatingGame::WriteAllPlayers() {
  for (int slot = 0; slot < kPlayerCount; ++slot) WritePlayer(slot);
}

// ---------------------------------------------------------------------------
// Profile operations

void CDatingGame::ResetSlot(int slot) {
  // The cleared profile reaches the file only at the next SaveAll.
  if (IsSlot(slot)) m_profiles[slot] = stPlayerProfile();
}

void CDatingGame::RecordUpgrade(int slot, int upgrade, int map, int level) {
  if (!IsSlot(slot)) return;
  // A second tier replaces its first; everything else takes a free slot.
  int predecessor = -1;
  // Upgrade 1 replaces 0, 3 replaces 2 and 5 replaces 4. Any other upgrade looks for a slot whose
  // id is -1. If no slot matches, nothing is recorded.
  if (upgrade == 1) predecessor = 0;
  if (upgrade == 3) predecessor = 2;
  if (upgrade == 5) predecessor = 4;
  for (stUpgradeSlot& u : m_profiles[slot].upgrades) {
    if (u.id != predecessor) continue;
    // The replaced id, map and level move into the last fields. Recording 3 over 2 leaves lastId
    // 2.
    u.lastId = u.id;
    u.lastMap = u.map;
    u.lastLevel = u.level;
    u.id = upgrade;
    u.map = map;
    u.level = level;
    return;
  }
}

void CDatingGame::RecordGoodie(int slot, int goodie, int map, int level) {
  if (!IsSlot(slot) || goodie < 0 || goodie >= kGoodieCount) return;
  // Sets owned and overwrites any earlier map and level for this goodie.
  m_profiles[slot].goodies[goodie] = stGoodie{true, map, level};
}

void CDatingGame::SetCurrentPlayer(int slot) {
  // A slot outside the ten is ignored and the current player stays.
  if (IsSlot(slot)) m_currentPlayer = slot;
}

void CDatingGame::SetSfxVolume(int volume) { m_sfxVolume = ClampVolume(volume); }

void CDatingGame::SetMusicVolume(int volume) { m_musicVolume = ClampVolume(volume); }

// ---------------------------------------------------------------------------
// The top ten

namespace {

void ReadTopTenFrom(C_Options& table, stTopTenData out[CDatingGame::kTopTenCount]) {
  for (int n = 1; n <= CDatingGame::kTopTenCount; ++n) {
    const CxString section = CxString::Format("Score%d", n);
    out[n - 1].name = CDatingGame::CutBytes(table.GetString(section, "Name", ""), stTopTenData::kMaxNameBytes);
    out[n - 1].score = table.GetInt(section, "Score", 0);
  }
}

}  // namespace

int CDatingGame::ReadTopTen(stTopTenData out[kTopTenCount]) {
  C_Options table;
  const int code = table.Load(m_topTenPath);
  // A read error returns the code without filling out. A missing file fills it with empty names
  // and zero scores.
  if (code != kErrNone && code != kErrFileNotFound) return code;
  ReadTopTenFrom(table, out);
  table.MarkClean();
  return kErrNone;
}

int CDatingGame::TopTenInsert(int slot) {
  if (!IsSlot(slot)) return 0;
  C_Options table;
  const int code = table.Load(m_topTenPath);
  // A table that exists but cannot be read is left as it is.
  if (code != kErrNone && code != kErrFileNotFound) return -1;
  // The extra entry lets the shift below push the tenth entry out without losing anything. Only
  // ten are written back.
  stTopTenData entries[kTopTenCount + 1];
  ReadTopTenFrom(table, entries);
  const stPlayerProfile& player = m_profiles[slot];
  int place = 0;
  while (place < kTopTenCount && entries[place].score >= player.totalScore) ++place;
  // A score that beats none of the ten writes nothing and returns 0.
  if (place == kTopTenCount) {
    table.MarkClean();
    return 0;
  }
  for (int i = kTopTenCount; i > place; --i) entries[i] = entries[i - 1];
  entries[place] = stTopTenData{CutBytes(player.name, stTopTenData::kMaxNameBytes), player.totalScore};
  for (int n = 1; n <= kTopTenCount; ++n) {
    const CxString section = CxString::Format("Score%d", n);
    table.SetString(section, "Name", entries[n - 1].name);
    table.SetInt(section, "Score", entries[n - 1].score);
  }
  // The table lives in a folder of its own under the save folder.
  const std::string path = m_topTenPath.str();
  const size_t slash = path.rfind('/');
  // The folder is created only when the path contains a slash.
  if (slash != std::string::npos) {
    const std::string folder = path.substr(0, slash);
    if (!ElkFsDirectoryExists(folder.c_str())) ElkFsCreateDirectory(folder.c_str());
  }
  if (table.Save() != kErrNone) {
    table.MarkClean();
    return -1;
  }
  // The result is the 1-based rank.
  return place + 1;
}

// ---------------------------------------------------------------------------
// Text limits

CxString CDatingGame::CutCharacters(const CxString& text, int maxCharacters) {
  int characters = 0;
  for (int i = 0; i < text.Length(); ++i) {
    if (IsContinuationByte(text.At(i))) continue;
    // Only lead bytes are counted. "héllo" with a limit of 2 reaches 'l' at index 3 with two
    // characters counted, so the result is "hé".
    if (characters == maxCharacters) return text.Left(i);
    ++characters;
  }
  return text;
}

CxString CDatingGame::CutBytes(const CxString& text, int maxBytes) {
  // Checking the length first keeps At(maxBytes) inside the string.
  if (text.Length() <= maxBytes) return text;
  int end = maxBytes;
  while (end > 0 && IsContinuationByte(text.At(end))) --end;
  return text.Left(end);
}
