#pragma once
// The application object at the root of the engine: it is the main options
// store, owns the run loop (Create, Initialize, Start, MainLoop, Stop,
// Shutdown, Destroy, again on restart) and the idle functions that give
// engine services their time each frame. One instance exists at a time and
// is reachable through CxApp::Get().

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/CxIdleFunctions.h"
#include "base/CxModalLoop.h"
#include "base/CxWindowPort.h"
#include "core/CxOptions.h"
#include "core/CxString.h"
#include "script/CxScriptHost.h"

/// How the application describes itself; the first argument of its constructor.
struct CxAppDescriptor {
  const char* name = "";
  const char* optionsFile = "";  // may hold "$WINDOWS" and "$EXEPATH"
  const char* buildStamp = "";
  uint8_t majorVersion = 0;
  uint8_t minorVersion = 0;
  uint16_t buildNumber = 0;
  int x = 0, y = 0;
  int width = 800, height = 600;
  int depth = 32;       // below 1: the desktop's depth
  int windowFlags = kWindowDirectDraw | kWindowCustomCursor;  // CxWindowFlags
  /// Runs once the options file is loaded, before any option is read (the
  /// random seed among them): the command line's settings go in here. What
  /// it sets holds for the run only and is never written back.
  std::function<void(CxOptions&)> configureOptions;
};

/// The one exception of the engine: a text that ends the current run (the
/// player chose "Quit" in an error box). Run catches it and shuts down.
class CxTextException : public std::exception {
public:
  explicit CxTextException(std::string text) : m_text(std::move(text)) {}
  const char* what() const noexcept override { return m_text.c_str(); }

private:
  std::string m_text;
};

class CxLuaEngine;

class CxApp : public CxOptions, public CxScriptHost, public CxModalLoopHost {
public:
  static constexpr const char* kEngineBuildStamp = "Mar  6 2008 00:08:40";

  explicit CxApp(const CxAppDescriptor& descriptor);
  ~CxApp() override;

  /// The application object, or nullptr when none exists.
  static CxApp* Get() { return s_app; }
  /// Runs Lua text on the application's script engine; nothing without an
  /// application, an engine or text. Errors are the engine's to report.
  static void RunScript(const char* text);

  // Virtual operations, in slot order.
  virtual bool IsFirstInstance() { return true; }
  virtual void SetCommandLine(const std::vector<std::string>& words) {}
  /// Runs the whole sequence, again while restart is set; returns the error code.
  virtual int Run();
  /// Lets the current room refuse a quit (clears quitting).
  virtual void OnQuitRequest() {}
  virtual void OnFrame() {}
  /// One main-loop iteration; true means "stop".
  virtual bool IdleStep() { return false; }
  virtual void Create();
  virtual void Initialize() {}
  virtual void Start() {}
  virtual void MainLoop();
  virtual void Stop() {}
  virtual void Shutdown() {}
  virtual void Destroy();
  virtual void PrintBanner();

  /// The entry function's work once the platform is chosen: refuses a second
  /// instance (returns 0 at once), records the local path, hands the words to
  /// SetCommandLine and runs. −1 when called from another thread than the
  /// one that constructed the application.
  int Main(const std::vector<std::string>& words);

  // Quit and restart: requests the current room may refuse.
  void RequestQuit();
  void RequestRestart();
  void SetQuitting(bool quitting) { m_quitting = quitting; }
  bool IsRestartPending() const { return m_restart; }

  // Idle functions: each at most once; safe to add or remove during the walk.
  void AddIdleFunction(CxIdleFunction function) { ElkAddIdleFunction(function); }
  void RemoveIdleFunction(CxIdleFunction function) { ElkRemoveIdleFunction(function); }
  bool HasIdleFunction(CxIdleFunction function) const { return ElkHasIdleFunction(function); }
  int IdleFunctionCount() const { return ElkIdleFunctionCount(); }

  const CxString& GetName() const { return m_name; }
  const CxString& GetBuildDate() const { return m_buildStamp; }
  const CxString& GetLocalPath() const { return m_localPath; }
  const CxString& GetStartupPath() const { return m_startupPath; }
  const CxString& GetOptionsFilePath() const { return m_optionsFilePath; }
  uint8_t GetMajorVersion() const { return m_major; }
  uint8_t GetMinorVersion() const { return m_minor; }
  uint16_t GetBuildNumber() const { return m_build; }
  /// "Heartline v1.00 build 127"
  CxString GetVersionText() const;

  /// The script engine, or nullptr when it could not be created.
  CxLuaEngine* GetScriptEngine() const { return m_scriptEngine.get(); }

  // CxScriptHost: what scripts may ask of the application.
  void ScriptQuit() override { RequestQuit(); }
  void ScriptRestart() override { RequestRestart(); }
  bool ScriptIsQuitting() override { return m_quitting; }
  const char* ScriptBuildDate() override { return m_buildStamp.c_str(); }
  const char* ScriptAppName() override { return m_name.c_str(); }
  const char* ScriptLocalPath() override { return m_localPath.c_str(); }
  const char* ScriptStartupPath() override { return m_startupPath.c_str(); }
  std::time_t ScriptWallTime() override;

  // CxModalLoopHost: modal dialogs run the main loop through these.
  /// Nothing here: the window level drops its pending paint and input messages.
  void DiscardPendingMessages() override {}
  /// One main-loop iteration. The platform's quit message it takes also
  /// sets quitting, so the main loop ends too once the modal loop returns.
  bool RunIteration() override;
  bool IsQuitting() const override { return m_quitting; }

  /// Replaces the application's error code (the exit code of the program).
  void SetAppError(int code) { m_error = code; }

protected:
  /// Calls every idle function once, in order, with a registered walk.
  void RunIdleFunctions() { ElkRunIdleFunctions(); }

  const CxAppDescriptor m_descriptor;

private:
  static CxApp* s_app;

  CxString m_name;
  CxString m_buildStamp = kEngineBuildStamp;
  CxString m_optionsFilePath = "default.ini";
  CxString m_localPath;
  CxString m_startupPath;
  uint8_t m_major = 0;
  uint8_t m_minor = 0;
  uint16_t m_build = 0;
  bool m_quitting = false;
  bool m_restart = false;
  std::unique_ptr<CxLuaEngine> m_scriptEngine;
  std::uintptr_t m_mainThread = 0;
};
