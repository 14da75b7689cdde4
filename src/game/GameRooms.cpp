// The game's ten rooms. Each is a plain room until its own class is written;
// its registration then moves beside that class.

#include "app/CxGameRoomRegistrar.h"
#include "app/CxGameWindow.h"

namespace {

CxGameWindow* NewPlainRoom() { return new CxGameWindow; }

CxGameRoomRegistrar s_gamePhase("GamePhase", &NewPlainRoom);          // plain room for now
CxGameRoomRegistrar s_levelSelect("LevelSelect", &NewPlainRoom);      // plain room for now
CxGameRoomRegistrar s_matchPhase("MatchPhase", &NewPlainRoom);        // plain room for now
CxGameRoomRegistrar s_metaMap("MetaMap", &NewPlainRoom);              // plain room for now
CxGameRoomRegistrar s_upgradeSelect("UpgradeSelect", &NewPlainRoom);  // plain room for now
CxGameRoomRegistrar s_helpMenu("HelpMenu", &NewPlainRoom);            // plain room for now
CxGameRoomRegistrar s_mainMenu("MainMenu", &NewPlainRoom);            // plain room for now
CxGameRoomRegistrar s_optionsMenu("OptionsMenu", &NewPlainRoom);      // plain room for now
CxGameRoomRegistrar s_playerMenu("PlayerMenu", &NewPlainRoom);        // plain room for now
CxGameRoomRegistrar s_scoreMenu("ScoreMenu", &NewPlainRoom);          // plain room for now

}  // namespace
