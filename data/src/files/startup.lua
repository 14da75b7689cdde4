-- Runs once the game has started: enter the first room.
GotoRoom("MainMenu")
