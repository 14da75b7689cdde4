#pragma once
// The script functions of the application frame: the elk.app table, the
// room stack, and the small helpers scripts expect.

class CxApp;
class CxGameApp;

/// elk.app.Quit … elk.app.GetStartupPath (registered at Create).
void RegisterAppScriptFunctions(CxApp& app);
/// elk.app.GetInstallPath, the room functions and helpers (registered at Initialize).
void RegisterGameScriptFunctions(CxGameApp& app);
