#pragma once
// The game's one state object: ten player profiles with their progress,
// scores, upgrades and goodies, the current player and the two volumes, kept
// in the profile store "<AppData>config.ini"; and the top-ten table.

#include "core/CxString.h"
#include "game/C_Options.h"

/// An upgrade held by a player: where it was taken and the one it replaced.
struct stUpgradeSlot {
  int id = -1;  // -1: free
  int map = 0;
  int level = 0;
  int lastId = -1;
  int lastMap = 0;
  int lastLevel = 0;
};

/// A goodie and where it was won.
struct stGoodie {
  bool owned = false;
  int map = 0;
  int level = 0;
};

/// One profile slot; a slot is in use when its name is not empty.
struct stPlayerProfile {
  static constexpr int kMaxNameCharacters = 9;  // UTF-8 characters, not bytes

  CxString name;
  int lastMap = 1;  // maps 1 (May) to 5 (September)
  int lastLevel = 0;
  int curScore = 0;  // floor score of the level in progress
  int totalScore = 0;
  int highMap = 1;  // the furthest level passed
  int highLevel = 0;
  int levelSelect[3] = {-1, -1, -1};  // the level select's tab choices
  int levelProgress[5][10] = {};      // [map − 1][level − 1]: 0 never, 1 failed, 2 passed, 3 expert
  stUpgradeSlot upgrades[5];
  stGoodie goodies[6];
  int upgradeLevel = 0;  // last map whose upgrade was taken
  bool finishedMatchTutorial = false;

  bool InUse() const { return !name.IsEmpty(); }
};

/// One line of the top ten.
struct stTopTenData {
  static constexpr int kMaxNameBytes = 255;

  CxString name;
  int score = 0;
};

class CDatingGame {
public:
  static constexpr int kPlayerCount = 10;
  static constexpr int kUpgradeSlots = 5;
  static constexpr int kGoodieCount = 6;
  static constexpr int kTopTenCount = 10;
  static constexpr int kMaxVolume = 127;

  /// storePath and topTenPath name the files in the virtual file system.
  explicit CDatingGame(const char* storePath = "<AppData>config.ini",
                       const char* topTenPath = "<AppData>Scripts/topTen.ini");
  virtual ~CDatingGame();
  CDatingGame(const CDatingGame&) = delete;
  CDatingGame& operator=(const CDatingGame&) = delete;

  // Virtual operations, in slot order.
  /// Reads the store (closing it first). The store counts as open when the
  /// file was read or does not exist (9, not reported); otherwise the read
  /// error is reported and returned and later reads and writes do nothing.
  virtual int Open();
  /// Writes the file when anything changed, then empties the store. 0 or
  /// the write error (reported with the path; the records stay in memory).
  virtual int Close();
  virtual void ReadGlobals();
  virtual void WriteGlobals();
  virtual void ReadPlayer(const char* section, int slot);
  /// Section "PLAYER_%03d" of the slot.
  virtual void ReadPlayer(int slot);
  virtual void ReadAllPlayers();
  virtual void WritePlayer(const char* section, int slot);
  virtual void WritePlayer(int slot);
  virtual void WriteAllPlayers();

  /// Start-up: Open, read all players, read the globals, Close. Remembers
  /// whether the store was read (or found missing): only then may this run
  /// write it. Returns Open's code (9 for a missing file).
  int LoadProfiles();
  /// Open, write all players, write the globals, Close. The file is read
  /// again first, so sections, keys and comments the game does not know
  /// survive. Does nothing and returns 2 unless LoadProfiles read the store
  /// (or found none): a file that was never read is never overwritten.
  int SaveAll();
  bool IsLoaded() const { return m_loaded; }
  /// Forgets that the store was read, so that saves do nothing until
  /// LoadProfiles reads it again (each run of the application does).
  void ForgetStore() { m_loaded = false; }
  bool IsOpen() const { return m_open; }

  // Profile operations; slots outside 0–9 change nothing.
  void ResetSlot(int slot);
  /// Upgrades 1, 3 and 5 replace their first tier (0, 2, 4) in its slot;
  /// every other one takes the first free slot. Without such a slot nothing
  /// changes.
  void RecordUpgrade(int slot, int upgrade, int map, int level);
  /// Goodies 0–5; other numbers change nothing.
  void RecordGoodie(int slot, int goodie, int map, int level);

  /// Reads the ten lines of the top ten; a missing table reads as ten empty
  /// lines with score 0. 0, or the read error (reported).
  int ReadTopTen(stTopTenData out[kTopTenCount]);
  /// Enters the slot's name and total score before the first lower score
  /// (after equal ones) and writes the ten first lines back, making the
  /// table's folder when missing. A total not higher than any line is not
  /// entered and nothing is written. Returns the place entered (1–10), 0
  /// when not entered, or −1 when the table could not be read or written.
  int TopTenInsert(int slot);

  stPlayerProfile& Profile(int slot) { return m_profiles[slot]; }
  const stPlayerProfile& Profile(int slot) const { return m_profiles[slot]; }
  /// The current player's slot, always 0–9.
  int GetCurrentPlayer() const { return m_currentPlayer; }
  void SetCurrentPlayer(int slot);
  int GetSfxVolume() const { return m_sfxVolume; }
  int GetMusicVolume() const { return m_musicVolume; }
  /// Volumes are kept within 0–127.
  void SetSfxVolume(int volume);
  void SetMusicVolume(int volume);

  const C_Options& Store() const { return m_store; }

  /// Cuts text after maxCharacters UTF-8 characters, never inside one.
  static CxString CutCharacters(const CxString& text, int maxCharacters);
  /// Cuts text to at most maxBytes bytes, never inside a UTF-8 character.
  static CxString CutBytes(const CxString& text, int maxBytes);

private:
  static bool IsSlot(int slot) { return slot >= 0 && slot < kPlayerCount; }

  stPlayerProfile m_profiles[kPlayerCount];
  int m_currentPlayer = 0;
  int m_sfxVolume = 100;
  int m_musicVolume = 12;
  C_Options m_store;
  bool m_open = false;
  bool m_loaded = false;
  CxString m_storePath;
  CxString m_topTenPath;
};
