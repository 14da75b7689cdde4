// GetFloorInfo () → nil off the floor, else a table read-only by design (a
// fresh copy on every call):
//   state     the room state (−15 panel, −12, −10 round, −9, −11, −7 end, −1)
//   round     rounds started so far
//   rounds    the table count (the level's number of rounds)
//   clock     ms the board's clock shows in the running round
//   roundTime the round length in ms (−1: no clock)
//   score, passScore, expertScore
//   label     the board's level label ("5"; level 7 shows "9")
//   chemistry the first-date chemistry the level summary panel reported
//   map, level  the level being played (the profile's LastMap, LastLevel)
//   frozen    true while the tutorial holds the floor
//   daters    array in dater-list order (seated first), each
//             { id, name, type, male, table (1-based, 0 none), seat
//               ("seated", "guest", "standing" or "none"), alone, mood, want,
//               happiness, look, dated = { partner ids in order } }
//   tables    array in script order, each
//             { index (1-based), x, y, seated (dater id or −1), guest (dater
//               id or −1), state, chemistry, full }
// Later floor parts add fields; none is ever renamed.

#include "game/floor/FloorScriptFunctions.h"

#include "game/floor/CGamePhase.h"
#include "game/floor/C_Single.h"
#include "game/floor/C_Table.h"
#include "script/CxLuaBinding.h"
#include "script/CxLuaEngine.h"

namespace {

void SetNumber(lua_State* L, const char* key, double value) {
  lua_pushnumber(L, value);
  lua_setfield(L, -2, key);
}

void SetBool(lua_State* L, const char* key, bool value) {
  lua_pushboolean(L, value);
  lua_setfield(L, -2, key);
}

void SetText(lua_State* L, const char* key, const char* value) {
  lua_pushstring(L, value);
  lua_setfield(L, -2, key);
}

int TableNumber(const CGamePhase& floor, const C_Table* table) {
  const auto& tables = floor.GetTables();
  for (size_t i = 0; i < tables.size(); ++i)
    if (tables[i].get() == table) return static_cast<int>(i) + 1;
  return 0;
}

const char* SeatOf(const C_Single& dater) {
  const C_Table* table = dater.GetTable();
  if (!table) return "none";
  if (table->GetSeated() == &dater) return "seated";
  if (table->GetGuest() == &dater) return "guest";
  return "standing";
}

void PushDater(lua_State* L, const CGamePhase& floor, const C_Single& dater) {
  lua_createtable(L, 0, 13);
  SetNumber(L, "id", dater.GetId());
  SetText(L, "name", dater.GetDaterName().c_str());
  SetNumber(L, "type", dater.GetType());
  SetBool(L, "male", dater.IsMale());
  SetNumber(L, "table", TableNumber(floor, dater.GetTable()));
  SetText(L, "seat", SeatOf(dater));
  SetBool(L, "alone", dater.IsAlone());
  SetNumber(L, "mood", dater.GetMood());
  SetNumber(L, "want", dater.GetWant());
  SetNumber(L, "happiness", dater.GetHappiness());
  SetNumber(L, "look", dater.GetLook());
  const auto& dated = dater.GetDated();
  lua_createtable(L, static_cast<int>(dated.size()), 0);
  for (size_t i = 0; i < dated.size(); ++i) {
    lua_pushnumber(L, dated[i]->GetId());
    lua_rawseti(L, -2, static_cast<int>(i) + 1);
  }
  lua_setfield(L, -2, "dated");
}

void PushTable(lua_State* L, const C_Table& table) {
  lua_createtable(L, 0, 8);
  SetNumber(L, "index", table.GetIndex() + 1);
  SetNumber(L, "x", table.GetFloorPosition().x);
  SetNumber(L, "y", table.GetFloorPosition().y);
  SetNumber(L, "seated", table.GetSeated() ? table.GetSeated()->GetId() : -1);
  SetNumber(L, "guest", table.GetGuest() ? table.GetGuest()->GetId() : -1);
  SetNumber(L, "state", table.GetTableState());
  SetNumber(L, "chemistry", table.GetChemistry());
  SetBool(L, "full", table.IsChemistryFull());
}

int GetFloorInfo(lua_State* L) {
  CGamePhase* floor = CGamePhase::GetActive();
  if (!floor) {
    lua_pushnil(L);
    return 1;
  }
  C_Board& board = floor->GetBoard();
  lua_createtable(L, 0, 18);
  SetNumber(L, "state", floor->GetState());
  SetNumber(L, "round", floor->GetRound());
  SetNumber(L, "rounds", floor->GetTableCount());
  SetNumber(L, "clock", board.GetClockShown());
  SetNumber(L, "roundTime", board.GetRoundTime());
  SetNumber(L, "score", board.GetScore());
  SetNumber(L, "passScore", board.GetPassScore());
  SetNumber(L, "expertScore", board.GetExpertScore());
  SetText(L, "label", board.GetLabel().c_str());
  SetNumber(L, "chemistry", floor->GetFirstDateChemistry());
  SetNumber(L, "map", floor->GetPlayMap());
  SetNumber(L, "level", floor->GetPlayLevel());
  SetBool(L, "frozen", floor->IsFrozen());
  const auto& daters = floor->GetDaters();
  lua_createtable(L, static_cast<int>(daters.size()), 0);
  for (size_t i = 0; i < daters.size(); ++i) {
    PushDater(L, *floor, *daters[i]);
    lua_rawseti(L, -2, static_cast<int>(i) + 1);
  }
  lua_setfield(L, -2, "daters");
  const auto& tables = floor->GetTables();
  lua_createtable(L, static_cast<int>(tables.size()), 0);
  for (size_t i = 0; i < tables.size(); ++i) {
    PushTable(L, *tables[i]);
    lua_rawseti(L, -2, static_cast<int>(i) + 1);
  }
  lua_setfield(L, -2, "tables");
  return 1;
}

const CxScriptFunction kFloorFunctions[] = {
    {"GetFloorInfo", &GetFloorInfo},
};

}  // namespace

void RegisterFloorScriptFunctions(CxLuaEngine& engine) { ElkRegisterGlobals(engine, kFloorFunctions, nullptr); }
