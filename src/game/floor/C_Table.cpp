/*
 * One floor table: SetUp loads the table sprite, its chairs in the room and its number mark on the
 * table; Release unloads all three. StartDate seeds the chemistry, and each Tick during a date
 * recomputes the growth from both daters' unhappiness and feeds it to AddChemistry, which caps the
 * chemistry and notifies the room once when it is full.
 */
#include "game/floor/C_Table.h"

#include "game/floor/C_Single.h"

C_Table::C_Table() : C_ControlID(3) {}

C_Table::~C_Table() { Release(); }

void C_Table::SetUp(CxDisplayObject* room, int index, int x, int y, int venue, float maxChemistry) {
  m_index = index;
  m_x = x;
  m_y = y;
  // A cap of zero or less would fill the date on the first AddChemistry, so it falls back to 1000.
  m_maxChemistry = maxChemistry > 0 ? maxChemistry : 1000;
  LoadDefinition(kTableFile, nullptr);
  SetState(venue);
  AttachTo(room);
  SetZOrder(static_cast<uint32_t>(GetLayer()));
  Show(x, y, 7);

  m_chairs.LoadDefinition(kChairsFile, nullptr);
  m_chairs.SetState(venue);
  m_chairs.AttachTo(room);
  m_chairs.SetZOrder(static_cast<uint32_t>(GetLayer() + 20));
  m_chairs.Show(x, y - 5, 7);
  // The chairs never take a click meant for the table or a dater.
  m_chairs.SetInputMask(0);

  m_marks.LoadDefinition(kMarksFile, nullptr);
  m_marks.SetState(index);
  m_marks.AttachTo(this);
  m_marks.SetZOrder(16);
  m_marks.Show(66, 6, 0);
  m_marks.SetInputMask(0);
}

void C_Table::Release() {
  m_seated = m_guest = nullptr;
  m_marks.Unload();
  m_chairs.Unload();
  Unload();
}

// With the rect's top-left at (200, 300), kGuestSeat gives (298, 375).
CxPoint C_Table::SeatPoint(const CxPoint& seat) const {
  const CxRect rect = GetTableRect();
  return CxPoint{rect.left + seat.x, rect.top + seat.y};
}

CxRect C_Table::GetTableRect() const { return GetRect(); }

CxRect C_Table::GetChairsRect() const { return m_chairs.GetRect(); }

void C_Table::RecomputeGrowth() {
  if (!m_seated || !m_guest) return;
  // An unhappiness sum of 4 gives (10 − 4) / 15 = 0.4 per tick plus the bonus; a sum above 10
  // makes growth negative, which AddChemistry floors at 0.
  m_growth = static_cast<float>(10 - (m_seated->GetUnhappiness() + m_guest->GetUnhappiness())) / 15.0f + m_growthBonus;
}

void C_Table::StartDate(float c0) {
  m_growth = 0;
  m_growthBonus = 0;
  m_chemistry = c0;
  m_chemistryFull = false;
  m_state = kDate;
  m_alertWant = -1;
  if (!m_seated || !m_guest) return;
  for (C_Single* dater : {m_seated, m_guest})
    if (dater->GetUnhappiness() == 0) m_chemistry += 50;
  const int* his = m_guest->GetInterests();
  const int* hers = m_seated->GetInterests();
  for (int i = 0; i < C_Single::kInterests; ++i) {
    // Each nonzero guest interest found anywhere in the seated dater's list adds 25 once; a
    // repeated guest interest counts again.
    if (his[i] == 0) continue;
    for (int j = 0; j < C_Single::kInterests; ++j)
      if (hers[j] == his[i]) {
        m_chemistry += 25;
        break;
      }
  }
  RecomputeGrowth();
}

void C_Table::EndDate() {
  m_growth = 0;
  m_growthBonus = 0;
  m_state = kNoDate;
}

void C_Table::AddChemistry(float amount) {
  // Once full, every further amount is ignored, so kChemistryFull goes out once per date.
  if (m_chemistryFull) return;
  m_chemistry += amount;
  if (m_chemistry < 0) m_chemistry = 0;
  if (m_chemistry >= m_maxChemistry) {
    m_chemistry = m_maxChemistry;
    m_growth = 0;
    m_chemistryFull = true;
    Notify(kChemistryFull, reinterpret_cast<intptr_t>(this));
  }
}

void C_Table::Tick(int elapsedMs) {
  (void)elapsedMs;
  if (m_frozen || m_chemistryFull) return;
  if (m_state != kDate && m_state != kItems) return;
  RecomputeGrowth();
  AddChemistry(m_growth);
}

void C_Table::OnLButtonDown(int flags, const CxPoint& point) {
  (void)flags;
  (void)point;
  if (m_guest) Notify(kClickedDate, reinterpret_cast<intptr_t>(m_guest));
  else Notify(kClickedEmpty, reinterpret_cast<intptr_t>(this));
}
