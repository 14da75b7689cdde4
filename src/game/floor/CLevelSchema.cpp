/*
 * Maps each eLevelKey to a script path, a type letter and a default, and reads values through the
 * borrowed script engine. Each reader looks up the key's entry, fills the printf-style path with
 * the caller's extra arguments, and asks the engine for an integer, number or string, passing the
 * entry's default; with no engine it returns the default directly. Length also clamps list counts
 * to 0…kMaxListLength.
 */
#include "game/floor/CLevelSchema.h"

#include <cstdarg>
#include <cstdio>

#include "core/CxLog.h"
#include "script/CxLuaEngine.h"

namespace {

using K = eLevelKey;

// The level scripts' schema: (path, type, default). Order follows eLevelKey.
const stLevelSchemaEntry kSchema[] = {
    {K::HostSpeed1, "basicSetting.hostSpeed1", 'r', 200, nullptr},
    {K::HostSpeed2, "basicSetting.hostSpeed2", 'r', 200, nullptr},
    {K::HostSpeed3, "basicSetting.hostSpeed3", 'r', 200, nullptr},
    {K::Map, "levelSetting.map", 'i', 1, nullptr},
    {K::Level, "levelSetting.level", 'i', 2, nullptr},
    {K::TotalTime, "levelSetting.totalTime", 'r', 100000, nullptr},
    {K::RevealLevel, "levelSetting.revealLevel", 'i', 1000, nullptr},
    {K::HostMaxQueue, "levelSetting.hostMaxQueue", 'i', 10, nullptr},
    {K::SnackTime, "levelSetting.snackTime", 'i', 999999, nullptr},
    {K::PassScore, "levelSetting.passScore", 'i', 1000, nullptr},
    {K::HighScore, "levelSetting.highScore", 'i', 2000, nullptr},
    {K::MaxChemistry, "levelSetting.maxChemistry", 'r', 1000, nullptr},
    {K::FoodFile, "levelSetting.foodFile", 't', 0, ""},
    {K::FoodUpgrade1, "levelSetting.foodUpgrade1", 't', 0, ""},
    {K::FoodUpgrade2, "levelSetting.foodUpgrade2", 't', 0, ""},
    {K::FoodUpgrade3, "levelSetting.foodUpgrade3", 't', 0, ""},
    {K::GiftFile, "levelSetting.giftFile", 't', 0, ""},
    {K::GiftUpgrade1, "levelSetting.giftUpgrade1", 't', 0, ""},
    {K::GiftUpgrade2, "levelSetting.giftUpgrade2", 't', 0, ""},
    {K::UsePodium, "levelSetting.usePodium", 'i', 0, nullptr},
    {K::TableCount, "table.getn(gameObject.availableTables)", 'i', 0, nullptr},
    {K::TableType, "gameObject.availableTables[%d].type", 'i', 0, nullptr},
    {K::TableX, "gameObject.availableTables[%d].x", 'i', 0, nullptr},
    {K::TableY, "gameObject.availableTables[%d].y", 'i', 0, nullptr},
    {K::CandleCount, "table.getn(gameObject.availableCandles)", 'i', 0, nullptr},
    {K::CandleX, "gameObject.availableCandles[%d].x", 'i', 0, nullptr},
    {K::CandleY, "gameObject.availableCandles[%d].y", 'i', 0, nullptr},
    {K::CandleDuration, "gameObject.availableCandles[%d].duration", 'i', 0, nullptr},
    {K::GameListCount, "table.getn(gameObject.gameList)", 'i', 0, nullptr},
    {K::GameList, "gameObject.gameList[%d]", 'i', -1, nullptr},
    {K::GameQueueCount, "table.getn(gameObject.gameQueue)", 'i', 0, nullptr},
    {K::GameQueue, "gameObject.gameQueue[%d]", 'i', -1, nullptr},
    {K::SeatedCount, "table.getn(gameObject.seatedList)", 'i', 0, nullptr},
    {K::GuestCount, "table.getn(gameObject.guestList)", 'i', 0, nullptr},
    {K::DaterName, "%s.name", 't', 0, ""},
    {K::DaterVoTag, "%s.voTag", 't', 0, ""},
    {K::DaterType, "%s.type", 'i', 0, nullptr},
    {K::DaterHappiness, "%s.happiness", 'i', 0, nullptr},
    {K::DaterHairColor, "%s.hairColor", 'i', 0, nullptr},
    {K::DaterFavColor, "%s.favColor", 'i', 0, nullptr},
    {K::DaterAppetiteFirst, "%s.appetiteFirst", 'i', 0, nullptr},
    {K::DaterAppetiteRepeat, "%s.appetiteRepeat", 'i', 0, nullptr},
    {K::DaterPercentSpecial, "%s.percentRequestSpecial", 'i', 0, nullptr},
    {K::DaterTableIdx, "%s.tableIdx", 'i', 0, nullptr},
    {K::DaterInterest, "%s.interests[%d]", 'i', 0, nullptr},
    {K::DaterTime, "%s.times[%d]", 'i', 0, nullptr},
    {K::DaterNeed, "%s.needs[%d]", 'i', 0, nullptr},
    {K::UpgradeIdx, "gameObject.upgradeIdx", 'i', -1, nullptr},
    {K::Preferred, "levelSelection[%d][%d]", 'i', 0, nullptr},
    {K::VenueEntry, "VenueEntries[%d][%d]", 't', 0, ""},
    {K::DrinkEntry, "DrinkEntries[%d][%d]", 't', 0, ""},
    {K::MusicEntry, "MusicEntries[%d][%d]", 't', 0, ""},
};
// Entry indexes this array by the key's numeric value and never reads the key field, so rows must
// stay in eLevelKey order; the assert catches a missing or extra row, but not two swapped rows.
static_assert(sizeof(kSchema) / sizeof(kSchema[0]) == static_cast<size_t>(K::Count), "one entry per key");

// Fills a 256-byte buffer; vsnprintf cuts a longer result and still terminates it, so a path over
// 255 characters is read cut short. The va_list is used up here, so each reader brackets exactly
// one Format call with va_start and va_end.
std::string Format(const char* format, va_list args) {
  char path[256];
  vsnprintf(path, sizeof(path), format, args);
  return path;
}

}  // namespace

// Lookup by position: Map has value 3, so this returns kSchema[3], whose path is levelSetting.map.
const stLevelSchemaEntry& CLevelSchema::Entry(eLevelKey key) { return kSchema[static_cast<int>(key)]; }

// The extra arguments must match the path's conversions in number and type: Int(K::TableX, 2)
// reads gameObject.availableTables[2].x, and a dater key takes the list path first, as in
// Int(K::DaterInterest, path, 1). The type letter is not checked; the reader the caller picks
// decides how the value is read.
int CLevelSchema::Int(eLevelKey key, ...) const {
  const stLevelSchemaEntry& entry = Entry(key);
  va_list args;
  va_start(args, key);
  const std::string path = Format(entry.path, args);
  va_end(args);
  // The double default is cut to int, so SnackTime gives 999999 and GameList gives -1.
  const int def = static_cast<int>(entry.def);
  return m_lua ? m_lua->GetInteger(path.c_str(), def) : def;
}

float CLevelSchema::Real(eLevelKey key, ...) const {
  const stLevelSchemaEntry& entry = Entry(key);
  va_list args;
  va_start(args, key);
  const std::string path = Format(entry.path, args);
  va_end(args);
  const float def = static_cast<float>(entry.def);
  return m_lua ? m_lua->GetNumber(path.c_str(), def) : def;
}

CxString CLevelSchema::Text(eLevelKey key, ...) const {
  const stLevelSchemaEntry& entry = Entry(key);
  va_list args;
  va_start(args, key);
  const std::string path = Format(entry.path, args);
  va_end(args);
  // Text rows keep their default in the text field; def is not used for them.
  return m_lua ? m_lua->GetString(path.c_str(), entry.text) : CxString(entry.text);
}

int CLevelSchema::Length(eLevelKey key, ...) const {
  const stLevelSchemaEntry& entry = Entry(key);
  va_list args;
  va_start(args, key);
  const std::string path = Format(entry.path, args);
  va_end(args);
  // A count path such as table.getn(gameObject.availableTables) is read as an integer with 0
  // passed as the default.
  int length = m_lua ? m_lua->GetInteger(path.c_str(), 0) : 0;
  // A count of -3 becomes 0, and a count of 100 is logged and becomes 64, so a loop bounded by the
  // result never runs past kMaxListLength.
  if (length < 0) length = 0;
  if (length > kMaxListLength) {
    ElkLog("%s is %d long; the floor reads the first %d", path.c_str(), length, kMaxListLength);
    length = kMaxListLength;
  }
  return length;
}
