-- The room stack driven from a script, as a level or menu script would.
assert(PeekRoom() == "", "empty stack peeks as an empty text")
assert(GetCurRoomName() == nil, "no room before the first frame")

GotoRoom("mainmenu")                 -- names ignore case
assert(PeekRoom() == "MainMenu")
assert(IsLeavingRoom() == true)
GotoRoom("LevelSelect")              -- one name: pushes without popping
assert(PeekRoom() == "LevelSelect")
GotoRoom("GamePhase")                -- two names: replaces the top
assert(PeekRoom() == "GamePhase")
PopRoom()
assert(PeekRoom() == "MainMenu")
PopRoom()                            -- the bottom name is never popped
assert(PeekRoom() == "MainMenu")
assert(IsLeavingRoom() == false, "a pop with one name clears the pending change")

GotoRoom("NoSuchRoom")               -- unknown names change nothing
assert(PeekRoom() == "MainMenu")

PushRoom("LevelSelect")
PushRoom("GamePhase")
PopUntil("levelselect")
assert(PeekRoom() == "LevelSelect")
PopUntil("NotOnTheStack")            -- ends at the bottom instead of looping
assert(PeekRoom() == "MainMenu")

PauseRoom() ResumeRoom() ReloadRoom()  -- without a current room these do nothing
assert(ElkIsLegalUTF8String("caf\195\169") == true)
assert(ElkIsLegalUTF8String("\192\175") == false)
assert(type(elk.app.GetInstallPath()) == "string")
assert(elk.app.GetAppName() == "Heartline")
assert(elk.app.IsQuiting() == false)
SetDebugWindowText("ignored") ShowDebugBar() HideDebugBar()
print("LUA TEST PASSED")
