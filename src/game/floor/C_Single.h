#pragma once
// One single at the event: a sprite with a name, a voice, a look (its dater
// type), interests, a patience budget (happiness, in ms) and a timetable of
// needs. Seated daters keep their table all level; guests move one table on
// every round. Daters never walk: they sit, stand beside a table, or jump.

#include <cstdint>
#include <vector>

#include "core/CxString.h"
#include "game/C_HeartlineControl.h"
#include "orb/COrbSprite.h"

class CBaseWindow;
class CxLuaEngine;
class C_Table;
class CLevelSchema;

class C_Single : public COrbSprite, public C_ControlID {
public:
  enum Mood { kInitial = -1, kAlone = 0, kIdle = 1, kWanting = 2, kOrderTaken = 3, kBusy = 4, kEating = 5 };
  /// Look states of the sprite.
  enum Look { kLookHappy = 0, kLookContent = 2, kLookSad = 3, kLookRequest = 4, kLookBusy = 5, kLookEating = 6,
              kLookDrinking = 7, kLookInLove = 8, kLookStanding = 9 };
  static constexpr int kInterests = 6;
  static constexpr int kNeeds = 10;
  static constexpr int kVoiceLines = 12;
  static constexpr int kNoNeedTime = 999999;
  /// Patience used for a script's "happiness" of 0 or less (the look divides by it).
  static constexpr int kDefaultHappiness = 30000;
  static constexpr int kComplainAt = 5000;

  C_Single();
  ~C_Single() override;

  /// Reads the dater record at listPath ("gameObject.seatedList[2]") through
  /// the schema's defaults; loads its sprite (types 0–29 only) and its twelve
  /// voice lines into the room's sounds.
  void Load(CxLuaEngine& lua, const CLevelSchema& schema, const char* listPath, int id, CBaseWindow* room);
  /// Unloads the voice lines from the room and the sprite.
  void Release();
  virtual bool IsGuest() const { return false; }

  /// The need tick of a running round; the want raised, or −1.
  int NeedTick(int elapsedMs);
  /// Sits at table (or none): layer table + 10, look updated.
  void SitAt(C_Table* table);
  void SetAlone(bool alone);
  void SetWant(int want);
  void AddHappiness(int amount);
  /// Adds amount, then goes back to the saved mood (or idle).
  void Serve(int amount);
  void AddDated(C_Single* partner);
  void UpdateLook();
  /// Plays voice line n (1–12) unless this dater said it before or any voice
  /// line plays; true when it plays.
  bool Speak(int n);
  bool HasSpoken(int n) const { return n >= 1 && n <= kVoiceLines && m_spoken[n - 1]; }

  // Round changes, driven by the room.
  void OnRoundStart(int round, float roundTime);
  void OnRoundEnd();

  C_Table* GetTable() const { return m_table; }
  const CxString& GetDaterName() const { return m_daterName; }
  const CxString& GetVoiceTag() const { return m_voiceTag; }
  int GetType() const { return m_type; }
  bool IsMale() const { return m_type < 15; }
  int GetId() const { return m_id; }
  const int* GetInterests() const { return m_interests; }
  int GetInterestCount() const { return m_interestCount; }
  int GetMood() const { return m_mood; }
  int GetWant() const { return m_want; }
  int GetHappiness() const { return m_happiness; }
  int GetMaxHappiness() const { return m_maxHappiness; }
  int GetUnhappiness() const { return m_unhappiness; }
  int GetHairColor() const { return m_hairColor; }
  int GetFavColor() const { return m_favColor; }
  int GetLevelClock() const { return m_levelClock; }
  bool IsAlone() const { return m_alone; }
  bool IsChemistryFull() const { return m_chemistryFull; }
  void SetChemistryFull(bool full) { m_chemistryFull = full; }
  bool IsRequestPending() const { return m_requestPending; }
  void SetRequestPending(bool pending) { m_requestPending = pending; }
  void SetNeedsStopped(bool stopped) { m_needsStopped = stopped; }
  bool AreNeedsStopped() const { return m_needsStopped; }
  bool IsRevealed(int i) const { return i >= 0 && i < kInterests && m_revealed[i]; }
  /// Partners reached full chemistry with, in order.
  const std::vector<C_Single*>& GetDated() const { return m_dated; }
  int GetLook() const { return m_look; }
  bool HasSprite() const { return m_hasSprite; }

  void OnLButtonDown(int flags, const CxPoint& point) override;

private:
  void SetLook(int look);
  void VoiceFile(int n, CxString* out) const;

  C_Table* m_table = nullptr;  // the floor owns the tables
  CxString m_daterName;
  CxString m_voiceTag;
  int m_type = 0;
  int m_id = 0;
  int m_interests[kInterests] = {};
  int m_interestCount = 0;
  int m_savedMood = kInitial, m_mood = kInitial;
  int m_savedWant = -1, m_want = -1;
  int m_happiness = 0;
  int m_maxHappiness = kDefaultHappiness;
  int m_unhappiness = 0;
  int m_eatTimer = 0;
  int m_hairColor = 0, m_favColor = 0;
  int m_levelClock = 0;
  int m_needTimes[kNeeds];
  int m_nextNeed = 0;
  int m_needWants[kNeeds];
  bool m_alone = false;
  bool m_chemistryFull = false;
  bool m_requestPending = false;
  bool m_needsStopped = false;
  bool m_complained = false;
  bool m_spoken[kVoiceLines] = {};
  std::vector<C_Single*> m_dated;  // borrowed: the floor owns every dater
  bool m_revealed[kInterests] = {};
  int m_look = kLookStanding;
  bool m_hasSprite = false;
  CBaseWindow* m_room = nullptr;  // owns the dater
};

/// A dater who keeps one table all level (the female daters).
class C_Seated : public C_Single {
public:
  /// 1-based table number from the script ("tableIdx").
  int GetTableIndex() const { return m_tableIndex; }
  void SetTableIndex(int index) { m_tableIndex = index; }

private:
  int m_tableIndex = 0;
};

/// A dater who moves one table on every round (the male daters).
class C_Guest : public C_Single {
public:
  bool IsGuest() const override { return true; }
};
