// The game's ten rooms. Each is a plain room of the game layer, built from
// its room definition file, until its own class is written; its
// registration then moves beside that class.

#include "app/CxGameRoomRegistrar.h"
#include "orb/COrbWindow.h"

namespace {

std::unique_ptr<CxGameWindow> NewOrbRoom() { return std::make_unique<COrbWindow>(); }

CxGameRoomRegistrar s_gamePhase("GamePhase", &NewOrbRoom);
CxGameRoomRegistrar s_levelSelect("LevelSelect", &NewOrbRoom);
CxGameRoomRegistrar s_matchPhase("MatchPhase", &NewOrbRoom);
CxGameRoomRegistrar s_metaMap("MetaMap", &NewOrbRoom);
CxGameRoomRegistrar s_upgradeSelect("UpgradeSelect", &NewOrbRoom);
CxGameRoomRegistrar s_helpMenu("HelpMenu", &NewOrbRoom);
CxGameRoomRegistrar s_mainMenu("MainMenu", &NewOrbRoom);
CxGameRoomRegistrar s_optionsMenu("OptionsMenu", &NewOrbRoom);
CxGameRoomRegistrar s_playerMenu("PlayerMenu", &NewOrbRoom);
CxGameRoomRegistrar s_scoreMenu("ScoreMenu", &NewOrbRoom);

}  // namespace
