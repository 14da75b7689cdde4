#pragma once
// Every value the floor reads from the level scripts, with its type and the
// default a missing or mistyped value takes, in one table. Paths are printf
// formats ("gameObject.availableTables[%d].x"; dater keys take the list
// entry's path, "%s.name"). Reads never fail: the script engine logs what
// went wrong and the default stands.

#include "core/CxString.h"

class CxLuaEngine;

enum class eLevelKey : int {
  HostSpeed1, HostSpeed2, HostSpeed3,
  Map, Level, TotalTime, RevealLevel, HostMaxQueue, SnackTime, PassScore, HighScore, MaxChemistry,
  FoodFile, FoodUpgrade1, FoodUpgrade2, FoodUpgrade3, GiftFile, GiftUpgrade1, GiftUpgrade2, UsePodium,
  TableCount, TableType, TableX, TableY,
  CandleCount, CandleX, CandleY, CandleDuration,
  GameListCount, GameList, GameQueueCount, GameQueue,
  SeatedCount, GuestCount,
  DaterName, DaterVoTag, DaterType, DaterHappiness, DaterHairColor, DaterFavColor, DaterAppetiteFirst,
  DaterAppetiteRepeat, DaterPercentSpecial, DaterTableIdx, DaterInterest, DaterTime, DaterNeed,
  UpgradeIdx,
  Preferred, VenueEntry, DrinkEntry, MusicEntry,
  Count
};

struct stLevelSchemaEntry {
  eLevelKey key;
  const char* path;  // a printf format
  char type;         // 'i' integer, 'r' real, 't' text
  double def;        // for 'i' and 'r'
  const char* text;  // for 't'
};

class CLevelSchema {
public:
  /// Lists longer than this are read as this long (a count is a script's
  /// word, and "n = 1e12" is one).
  static constexpr int kMaxListLength = 64;

  explicit CLevelSchema(CxLuaEngine* lua) : m_lua(lua) {}
  static const stLevelSchemaEntry& Entry(eLevelKey key);

  int Int(eLevelKey key, ...) const;
  float Real(eLevelKey key, ...) const;
  CxString Text(eLevelKey key, ...) const;
  /// A list's length (a *Count key): 0 … kMaxListLength.
  int Length(eLevelKey key, ...) const;
  CxLuaEngine* Lua() const { return m_lua; }

private:
  CxLuaEngine* m_lua;  // the application's, borrowed
};
