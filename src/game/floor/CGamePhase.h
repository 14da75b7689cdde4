#pragma once
// The dating floor, room "GamePhase": one level's speed-dating event. It
// reads the level from its scripts, opens with the level summary panel,
// runs as many rounds as the venue has tables (the guests moving one table
// on between rounds), routes every child's notification, and at the end
// writes the result into the profile and hands the daters to the match phase.
//
// States: −17 loaded, −15 panel up, −12 panel gone, −10 round running,
// −9 round over, −11 guests move on, −7 level over, −1 hand-over.

#include <memory>
#include <vector>

#include "core/CxRect.h"
#include "core/CxString.h"
#include "game/CBaseWindow.h"
#include "game/floor/C_Bar.h"
#include "game/floor/C_BlipManager.h"
#include "game/floor/C_Board.h"
#include "game/floor/C_BusStation.h"
#include "game/floor/C_CandleManager.h"
#include "game/floor/C_Host.h"
#include "game/floor/C_HostStation.h"
#include "game/floor/C_Survey.h"
#include "game/floor/C_UpgradeAlert.h"
#include "game/floor/C_UpgradeBar.h"
#include "game/minigames/C_GameManager.h"
#include "game/minigames/C_GameOutro.h"
#include "orb/COrbSprite.h"

class C_RoomAmbient;
class C_SelectScore;
class C_Single;
class C_Table;
class CLevelSchema;
struct stPlayerProfile;

/// The level's settings as the scripts give them (defaults in CLevelSchema).
struct stLevelSettings {
  float hostSpeed[3] = {200, 200, 200};
  float currentHostSpeed = 200;
  int map = 1;
  int level = 2;
  float roundTime = 100000;
  int revealLevel = 1000;
  int hostMaxQueue = 10;
  int snackTime = 999999;
  int snackCountdown = 999999;
  int passScore = 1000;
  int expertScore = 2000;
  float maxChemistry = 1000;
  int usePodium = 0;
  CxString foodFile, drinkFile, giftFile;
};

/// The points of each scoring event, from "Scripts/scoreData.ini".
struct stScoreTables {
  enum Event { GameRight, GameWrong, GotDrink, GotFood, GotJoke, GotGift, GotCleared, SetMood1, SetMood2, SetMood3,
               Waiting, MakeMatch, Count };
  static const char* const kNames[Count];
  int happy[Count] = {};
  float chemistry[Count] = {};
  float chemGrowth[Count] = {};
  int score[Count] = {};
};

class CGamePhase : public CBaseWindow {
public:
  enum State { kPanel = -15, kPanelGone = -12, kRound = -10, kRoundOver = -9, kMoveOn = -11, kLevelOver = -7,
               kHandOver = -1 };
  static constexpr const char* kScoreFile = "Scripts/scoreData.ini";
  static constexpr const char* kBasicScript = "Scripts/basicSetting.lua";

  CGamePhase();
  ~CGamePhase() override;

  /// The floor while a level is loaded, else nullptr (for scripts and tests).
  static CGamePhase* GetActive() { return s_active; }

  // Room operations.
  int OnRoomLoad() override;
  int OnRoomUnload() override;
  void LoadRoomSounds() override;
  void OnTick(int elapsedMs) override;
  void OnStateChange(int state) override;
  int OnControlNotify(int senderId, int code, intptr_t data) override;
  void OnKeyHit(int key, int flags) override;
  void OnPause() override;
  void OnResume() override;
  void OnTutorialGameEvent(int code) override;

  /// Every report to the tutorial goes through here: condition ("GAME_TRIGGER",
  /// "CHEMISTRY_FULL", …) with its code (−1 when it has none).
  virtual void ReportTutorial(const char* condition, int code);
  struct stReport {
    CxString condition;
    int code;
  };
  /// The reports of the level loaded, in order.
  const std::vector<stReport>& GetReports() const { return m_reports; }

  /// Ends the round now (Home, END_ROUND): only while a round runs.
  void EndRound();
  /// Ends the level now (End, END_GAME): from any state before −7.
  void EndLevel();

  const stLevelSettings& GetSettings() const { return m_settings; }
  const stScoreTables& GetScoreTables() const { return m_scoreTables; }
  int GetTableCount() const { return m_tableCount; }
  int GetRound() const { return m_round; }
  int GetVenue() const { return m_venue; }
  int GetFirstDateChemistry() const { return m_firstDateChemistry; }
  /// The level being played, as the profile named it at load.
  int GetPlayMap() const { return m_playMap; }
  int GetPlayLevel() const { return m_playLevel; }
  int GetScore() const { return m_board.GetScore(); }
  C_Board& GetBoard() { return m_board; }
  C_SelectScore* GetPanel() const { return m_panel.get(); }
  const std::vector<std::unique_ptr<C_Single>>& GetDaters() const { return m_daters; }
  const std::vector<std::unique_ptr<C_Table>>& GetTables() const { return m_tables; }
  const std::vector<CxRect>& GetObstacles() const { return m_obstacles; }
  const std::vector<int>& GetGameList() const { return m_gameList; }
  C_GameManager& GetGameManager() { return m_gameManager; }
  C_GameOutro& GetOutro() { return m_outro; }
  C_RoomAmbient* GetAmbient() const { return m_ambient.get(); }
  bool IsFrozen() const { return m_frozen; }
  /// The motion-blur sprites of the last table change (their states).
  std::vector<int> GetBlurStates() const;
  /// Whether goodie g of profile counts for level (map, level): owned and
  /// won at an earlier level.
  static bool GoodieCounts(const stPlayerProfile& profile, int goodie, int map, int level);
  /// The motion-blur state of a jump from one spot to another.
  static int BlurState(const CxPoint& from, const CxPoint& to);

private:
  void LoadLevel(const CLevelSchema& schema, const stPlayerProfile& profile);
  void LoadScoreTables();
  void CreateTables(const CLevelSchema& schema);
  void CreateDaters(const CLevelSchema& schema);
  void ClearLevel();
  void RemovePanel();

  // State entries.
  void StartRound();
  void CloseRound();
  void MoveGuestsOn();
  void FinishLevel();
  void HandOver();

  void RecordCouples();
  void StandGuestsUp();
  void QueueForHost(CxDisplayObject* target);
  void OnChemistryFull(C_Table* table);
  void Freeze(bool frozen);
  bool IsDater(intptr_t data) const;
  bool IsTable(intptr_t data) const;

  static CGamePhase* s_active;

  stLevelSettings m_settings;
  stScoreTables m_scoreTables;
  int m_playMap = 1, m_playLevel = 0;
  int m_tableCount = 0;
  int m_round = 0;
  int m_venue = 0;
  int m_firstDateChemistry = 0;
  int m_activeUpgrade = -1;
  CxDisplayObject* m_lastArrival = nullptr;  // one of the floor's objects
  int m_lastDelivered = -1;
  int m_combo = 0;
  bool m_frozen = false;

  std::unique_ptr<C_SelectScore> m_panel;
  std::unique_ptr<CxSprite> m_background;
  std::unique_ptr<C_RoomAmbient> m_ambient;  // none for a venue without one
  C_Bar m_bar{4};
  C_Bar m_shop{5};
  C_BusStation m_busStation;
  std::unique_ptr<C_HostStation> m_podium;
  C_Host m_host;
  C_UpgradeAlert m_alert;
  C_BlipManager m_blips;
  C_GameManager m_gameManager;
  C_CandleManager m_candles;
  C_Board m_board;
  C_UpgradeBar m_upgradeBar;
  C_Survey m_survey;
  C_GameOutro m_outro;
  std::vector<std::unique_ptr<C_Single>> m_daters;  // seated first, then guests, in script order
  std::vector<std::unique_ptr<C_Table>> m_tables;
  std::vector<CxRect> m_obstacles;
  std::vector<std::unique_ptr<COrbSprite>> m_blurs;
  std::vector<int> m_gameList;
  std::vector<stReport> m_reports;
};
