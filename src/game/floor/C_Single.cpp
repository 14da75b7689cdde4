/*
 * Loads one dater from its script record through CLevelSchema and runs its behaviour during a
 * round. NeedTick fires timetabled needs against a level clock, drains happiness while the dater
 * wants something, and ends eating; UpdateLook then picks the sprite's look from happiness, mood,
 * table and request state. Load must run first, since it sets the room that gets notifications and
 * voice lines, and the positive maximum happiness that UpdateLook divides by.
 */
#include "game/floor/C_Single.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "game/CBaseWindow.h"
#include "game/floor/CLevelSchema.h"
#include "game/floor/C_Table.h"

using K = eLevelKey;

C_Single::C_Single() : C_ControlID(1) {
  // Until Load runs, every need slot has the far time and no want, so NeedTick raises nothing.
  for (int i = 0; i < kNeeds; ++i) {
    m_needTimes[i] = kNoNeedTime;
    m_needWants[i] = -1;
  }
}

C_Single::~C_Single() { Release(); }

void C_Single::VoiceFile(int n, CxString* out) const {
  char name[300];
  snprintf(name, sizeof(name), "%s%02d.mp3", m_voiceTag.c_str(), n);
  *out = name;
}

void C_Single::Load(CxLuaEngine& lua, const CLevelSchema& schema, const char* listPath, int id, CBaseWindow* room) {
  (void)lua;
  m_room = room;
  m_id = id;
  m_daterName = schema.Text(K::DaterName, listPath);
  m_voiceTag = schema.Text(K::DaterVoTag, listPath);
  m_type = schema.Int(K::DaterType, listPath);
  const int happiness = schema.Int(K::DaterHappiness, listPath);
  // The look divides by the maximum: a patience of 0 or less would divide by zero.
  m_maxHappiness = happiness > 0 ? happiness : kDefaultHappiness;
  m_happiness = m_maxHappiness;
  m_hairColor = schema.Int(K::DaterHairColor, listPath);
  m_favColor = schema.Int(K::DaterFavColor, listPath);
  // Read, as the schema lists them; they have no effect on play.
  (void)schema.Int(K::DaterAppetiteFirst, listPath);
  (void)schema.Int(K::DaterAppetiteRepeat, listPath);
  (void)schema.Int(K::DaterPercentSpecial, listPath);
  m_interestCount = 0;
  bool ended = false;
  // Interests end at the first 0, and later slots are set to 0 without being read: 4, 7, 0, 9
  // gives a count of 2. Script lists are 1-based, hence i + 1.
  for (int i = 0; i < kInterests; ++i) {
    m_interests[i] = ended ? 0 : schema.Int(K::DaterInterest, listPath, i + 1);
    if (m_interests[i] == 0) ended = true;
    else ++m_interestCount;
  }
  for (int j = 0; j < kNeeds; ++j) {
    m_needTimes[j] = schema.Int(K::DaterTime, listPath, j + 1);
    m_needWants[j] = schema.Int(K::DaterNeed, listPath, j + 1);
  }
  if (m_type >= 0 && m_type < 30) {
    char file[32];
    // Types 0–14 load male01–male15 and types 15–29 load fem01–fem15, so type 16 loads fem02.xni.
    if (m_type < 15) snprintf(file, sizeof(file), "male%02d.xni", m_type + 1);
    else snprintf(file, sizeof(file), "fem%02d.xni", m_type - 14);
    LoadDefinition(file, nullptr);
    m_hasSprite = GetStateCount() > 0;
  }
  if (m_room && !m_voiceTag.IsEmpty()) {
    CxString file;
    for (int n = 1; n <= kVoiceLines; ++n) {
      VoiceFile(n, &file);
      if (!m_room->GetSoundList().Find(file.c_str())) m_room->AddSound(file.c_str(), C_Wave::kVoice);
    }
  }
  if (m_room) SetNotifyTarget(m_room);
  SetLook(kLookStanding);
}

void C_Single::Release() {
  if (m_room && !m_voiceTag.IsEmpty()) {
    CxString file;
    for (int n = 1; n <= kVoiceLines; ++n) {
      VoiceFile(n, &file);
      m_room->GetSoundList().Remove(file.c_str());
    }
  }
  m_room = nullptr;
  m_table = nullptr;
  m_dated.clear();
  Unload();
}

int C_Single::NeedTick(int elapsedMs) {
  if (m_needsStopped) return -1;
  if (m_levelClock <= 2147483647 - elapsedMs) m_levelClock += elapsedMs;
  int raised = -1;
  // A need is taken only while the dater is idle or initial, at most one per tick and in order; a
  // want outside 0–5 still uses up its slot.
  if (m_nextNeed < kNeeds && m_levelClock >= m_needTimes[m_nextNeed] && (m_mood == kIdle || m_mood == kInitial)) {
    const int want = m_needWants[m_nextNeed++];
    if (want >= 0 && want <= 5) {
      m_want = want;
      m_mood = kWanting;
      m_requestPending = true;
      raised = want;
    }
  }
  if (m_mood == kWanting) {
    // Waiting costs patience millisecond for millisecond, down to 0.
    m_happiness -= elapsedMs;
    if (m_happiness < 0) m_happiness = 0;
    UpdateLook();
  } else if (m_mood == kEating) {
    m_eatTimer -= elapsedMs;
    if (m_eatTimer <= 0) {
      m_want = 3;
      m_mood = kWanting;
      raised = 3;
    }
  } else if (m_mood == kIdle && m_happiness <= kComplainAt && !m_complained) {
    m_complained = true;
    Notify(1, reinterpret_cast<intptr_t>(this));
  }
  return raised;
}

void C_Single::SitAt(C_Table* table) {
  m_table = table;
  if (table) SetZOrder(static_cast<uint32_t>(table->GetLayer() + 10));
  UpdateLook();
}

void C_Single::SetAlone(bool alone) {
  m_alone = alone || !m_table;
  if (m_alone) m_mood = kAlone;
  else m_mood = (m_want >= 0 && m_want <= 5) ? kWanting : kIdle;
  UpdateLook();
}

void C_Single::SetWant(int want) {
  if (want >= 0 && want <= 5) m_mood = kWanting;
  m_want = want;
}

void C_Single::AddHappiness(int amount) {
  // The sum is taken in 64 bits, so a large amount cannot overflow before the clamp to 0…max.
  m_happiness = static_cast<int>(std::min<int64_t>(static_cast<int64_t>(m_happiness) + amount, m_maxHappiness));
  if (m_happiness > m_maxHappiness) m_happiness = m_maxHappiness;
  if (m_happiness < 0) m_happiness = 0;
  UpdateLook();
}

void C_Single::Serve(int amount) {
  m_happiness = static_cast<int>(std::min<int64_t>(static_cast<int64_t>(m_happiness) + amount, m_maxHappiness));
  if (m_happiness < 0) m_happiness = 0;
  // kInitial means no mood is saved; a restored wanting mood also gets its saved want back.
  if (m_savedMood != kInitial) {
    m_mood = m_savedMood;
    if (m_mood == kWanting) m_want = m_savedWant;
    m_savedMood = kInitial;
  } else {
    m_mood = kIdle;
    m_want = -1;
  }
  UpdateLook();
}

void C_Single::AddDated(C_Single* partner) {
  if (partner) m_dated.push_back(partner);
}

void C_Single::SetLook(int look) {
  m_look = look;
  if (m_hasSprite) SetState(look);
}

void C_Single::UpdateLook() {
  // Happiness 12000 of 30000 gives ratio 4 and unhappiness 5; full happiness gives ratio 10 and
  // unhappiness 0.
  const int ratio = static_cast<int>(static_cast<int64_t>(m_happiness) * 10 / m_maxHappiness);
  m_unhappiness = 9 - ratio;
  if (m_unhappiness < 0) m_unhappiness = 0;
  if (m_mood == kEating) return;
  const bool seated = m_table && !m_alone;
  // Order of looks: a pending request first, then low happiness, then standing when not seated,
  // then in love with full chemistry, otherwise content at ratio 5 or more and happy below that.
  if (m_requestPending) SetLook(kLookRequest);
  else if (ratio <= 1) SetLook(seated ? kLookSad : kLookStanding);
  else if (!seated) SetLook(kLookStanding);
  else if (m_chemistryFull) SetLook(kLookInLove);
  else SetLook(ratio >= 5 ? kLookContent : kLookHappy);
}

bool C_Single::Speak(int n) {
  // Each line plays at most once per dater, and never while any voice line is playing.
  if (n < 1 || n > kVoiceLines || m_spoken[n - 1] || !m_room || m_voiceTag.IsEmpty()) return false;
  if (m_room->GetSoundList().IsVoicePlaying()) return false;
  CxString file;
  VoiceFile(n, &file);
  m_spoken[n - 1] = true;
  m_room->PlaySound(file.c_str());
  return true;
}

void C_Single::OnRoundStart(int round, float roundTime) {
  m_requestPending = false;
  UpdateLook();
  // The level clock jumps to the start of the round, so need times count from the start of the
  // level: round 3 of 60000 ms starts at 120000.
  const double clock = static_cast<double>(round - 1) * roundTime;
  m_levelClock = clock >= 2147483647.0 ? 2147483647 : clock <= 0 ? 0 : static_cast<int>(clock);
}

void C_Single::OnRoundEnd() {
  m_chemistryFull = false;
  m_requestPending = false;
  // A dater still eating, or wanting 5, is served 0 to leave that state before the next round.
  if (m_want == 5 || m_mood == kEating) Serve(0);
  UpdateLook();
}

void C_Single::OnLButtonDown(int flags, const CxPoint& point) {
  (void)flags;
  (void)point;
  // Code 0 with this dater as the value tells the room it was clicked.
  Notify(0, reinterpret_cast<intptr_t>(this));
}
