// A table on its own: what a click on it reports, and the chemistry of a
// date between two daters.

#include "game/floor/C_Table.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/floor/C_Single.h"

namespace {

struct Told {
  int sender, code;
  intptr_t data;
};

class Recorder : public C_HeartlineControl {
public:
  int OnControlNotify(int senderId, int code, intptr_t data) override {
    told.push_back({senderId, code, data});
    return 0;
  }
  std::vector<Told> told;
};

TEST(TableAlone, AClickAsksForTheHostWithTheGuestOrTheTable) {
  C_Table table;
  Recorder room;
  table.SetNotifyTarget(&room);
  C_Guest guest;
  table.OnLButtonDown(0, CxPoint{5, 5});
  table.SetGuest(&guest);
  table.OnLButtonDown(0, CxPoint{5, 5});
  ASSERT_EQ(room.told.size(), 2u);
  EXPECT_EQ(room.told[0].sender, 3);
  EXPECT_EQ(room.told[0].code, C_Table::kClickedEmpty);
  EXPECT_EQ(room.told[0].data, reinterpret_cast<intptr_t>(&table));
  EXPECT_EQ(room.told[1].code, C_Table::kClickedDate);
  EXPECT_EQ(room.told[1].data, reinterpret_cast<intptr_t>(&guest));
}

TEST(TableAlone, AFullDateIsToldOnceAndKeepsItsChemistry) {
  C_Table table;
  Recorder room;
  table.SetNotifyTarget(&room);
  C_Seated her;
  C_Guest him;
  her.AddHappiness(30000);  // at their full patience (30000 ms by default)
  him.AddHappiness(30000);
  table.SetSeated(&her);
  table.SetGuest(&him);
  table.StartDate(6);
  // Both perfectly happy (+50 each); no shared interest.
  EXPECT_FLOAT_EQ(table.GetChemistry(), 106);
  EXPECT_FLOAT_EQ(table.GetGrowth(), 10.0f / 15.0f);
  table.Tick(30);
  EXPECT_FLOAT_EQ(table.GetChemistry(), 106 + 10.0f / 15.0f);
  table.AddChemistry(5000);
  table.AddChemistry(5000);
  table.Tick(30);
  EXPECT_TRUE(table.IsChemistryFull());
  EXPECT_FLOAT_EQ(table.GetChemistry(), 1000);
  ASSERT_EQ(room.told.size(), 1u);
  EXPECT_EQ(room.told[0].code, C_Table::kChemistryFull);
  table.SetFrozen(true);
  table.StartDate(0);
  table.Tick(30);
  EXPECT_FLOAT_EQ(table.GetChemistry(), 100);  // a frozen table does not grow
}

}  // namespace
