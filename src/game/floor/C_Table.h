#pragma once
// A table of the venue: where one seated dater and, each round, one guest
// have their date. It shows the venue's table with its chairs (a separate
// sprite behind it) and its number, gives the daters their seats, and grows
// the date's chemistry while the round runs. Clicking it asks for the host.

#include <memory>

#include "core/CxRect.h"
#include "game/C_HeartlineControl.h"
#include "orb/COrbSprite.h"

class C_Single;
class CxDisplayObject;

class C_Table : public COrbSprite, public C_ControlID {
public:
  enum State { kNoDate = 0, kDate = 1, kWaiting = 2, kItems = 3, kJoke = 4, kGame = 5 };
  /// Notifications to the room.
  enum Code { kChemistryFull = 0, kClickedEmpty = 1, kClickedDate = 2, kJokeDone = 3 };
  static constexpr const char* kTableFile = "game_table.xni";
  static constexpr const char* kChairsFile = "game_chairs.xni";
  static constexpr const char* kMarksFile = "marks.xni";
  // Seats in table coordinates.
  static constexpr CxPoint kSeatedSeat{10, 75};
  static constexpr CxPoint kGuestSeat{98, 75};
  static constexpr CxPoint kGuestStand{128, 75};

  C_Table();
  ~C_Table() override;

  /// Loads the table (state = venue), its chairs and its number mark, and
  /// places the table's bottom centre at (x, y) in room, the chairs at
  /// (x, y − 5) behind it. index is the 0-based table number.
  void SetUp(CxDisplayObject* room, int index, int x, int y, int venue, float maxChemistry);
  /// Unloads and detaches the table, its chairs and its mark.
  void Release();

  /// Draw layer: 1043 − y (the chairs 20 and seated daters 10 behind it).
  int GetLayer() const { return 1043 - m_y; }
  int GetIndex() const { return m_index; }
  CxPoint GetFloorPosition() const { return CxPoint{m_x, m_y}; }
  /// A seat (kSeatedSeat, kGuestSeat, kGuestStand) in room coordinates.
  CxPoint SeatPoint(const CxPoint& seat) const;
  /// The table's and the chairs' rectangles in room coordinates (obstacles).
  CxRect GetTableRect() const;
  CxRect GetChairsRect() const;

  /// Starts the date of the two daters present at chemistry c0 (+50 for
  /// each perfectly happy dater, +25 for each shared interest).
  void StartDate(float c0);
  void EndDate();
  void AddChemistry(float amount);
  /// A running round's tick: chemistry grows by the growth rate.
  void Tick(int elapsedMs);
  void RecomputeGrowth();

  C_Single* GetSeated() const { return m_seated; }
  C_Single* GetGuest() const { return m_guest; }
  void SetSeated(C_Single* dater) { m_seated = dater; }
  void SetGuest(C_Single* dater) { m_guest = dater; }
  int GetTableState() const { return m_state; }
  float GetChemistry() const { return m_chemistry; }
  float GetGrowth() const { return m_growth; }
  bool IsChemistryFull() const { return m_chemistryFull; }
  void SetFrozen(bool frozen) { m_frozen = frozen; }
  bool IsFrozen() const { return m_frozen; }
  int GetAlertWant() const { return m_alertWant; }
  /// Whether empty plates or glasses stand on the table.
  bool ShowsEmptyDishes() const { return m_emptyDishes; }
  void SetEmptyDishes(bool empty) { m_emptyDishes = empty; }
  COrbSprite& GetChairs() { return m_chairs; }
  COrbSprite& GetMarks() { return m_marks; }

  void OnLButtonDown(int flags, const CxPoint& point) override;

private:
  COrbSprite m_chairs;
  COrbSprite m_marks;
  int m_index = 0;
  int m_x = 0, m_y = 0;
  int m_state = kNoDate;
  bool m_chemistryFull = false;
  bool m_frozen = false;
  bool m_emptyDishes = false;
  int m_alertWant = -1;
  float m_chemistry = 0, m_growth = 0, m_growthBonus = 0;
  float m_maxChemistry = 1000;
  C_Single* m_seated = nullptr;  // the floor owns the daters
  C_Single* m_guest = nullptr;
};
