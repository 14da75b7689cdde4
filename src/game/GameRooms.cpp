// The game's rooms without a class of their own yet ("GamePhase" registers
// beside CGamePhase). Each is a game room of the plain base, built from
// its room definition file, until its own class is written; its
// registration then moves beside that class.

#include <memory>

#include "app/CxGameRoomRegistrar.h"
#include "game/CBaseWindow.h"

namespace {

std::unique_ptr<CxGameWindow> NewGameRoom() { return std::make_unique<CBaseWindow>(); }

CxGameRoomRegistrar s_levelSelect("LevelSelect", &NewGameRoom);
CxGameRoomRegistrar s_matchPhase("MatchPhase", &NewGameRoom);
CxGameRoomRegistrar s_metaMap("MetaMap", &NewGameRoom);
CxGameRoomRegistrar s_upgradeSelect("UpgradeSelect", &NewGameRoom);

}  // namespace
