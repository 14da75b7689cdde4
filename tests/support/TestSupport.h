#pragma once
// Shared test helpers: record reported errors (and fail on unexpected ones),
// capture the log, and give each test a fresh temporary folder.

#include <string>
#include <vector>

#include "core/CxError.h"
#include "core/CxLog.h"

/// Installs itself as the error callback for its lifetime and records every
/// report. Unless told to expect errors, any report fails the test.
class ErrorRecorder {
public:
  explicit ErrorRecorder(bool expectErrors = false);
  ~ErrorRecorder();
  ErrorRecorder(const ErrorRecorder&) = delete;
  ErrorRecorder& operator=(const ErrorRecorder&) = delete;

  struct Report {
    int code;
    std::string text;
  };
  const std::vector<Report>& Reports() const { return m_reports; }
  void ExpectErrors(bool expect) { m_expectErrors = expect; }
  bool Saw(int code) const;

private:
  CxErrorCallback m_previous;
  std::vector<Report> m_reports;
  bool m_expectErrors;
};

/// Captures log lines for its lifetime (standard error stays quiet).
class LogCapture : public CxLogListener {
public:
  LogCapture();
  ~LogCapture() override;
  void Output(const char* text) override { m_lines.emplace_back(text); }
  const std::vector<std::string>& Lines() const { return m_lines; }
  bool Contains(const std::string& fragment) const;

private:
  CxLogListener* m_previous;
  std::vector<std::string> m_lines;
};

/// A fresh folder under the system's temporary folder (or under parent),
/// removed afterwards. Path() ends with "/".
class TempDir {
public:
  explicit TempDir(const std::string& parent = "");
  ~TempDir();
  const std::string& Path() const { return m_path; }
  std::string File(const std::string& name) const { return m_path + name; }
  /// Writes bytes to a file inside the folder (creating sub-folders).
  std::string Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;

private:
  std::string m_path;
};

/// Path of a program from a Debian package (searched in the system's own
/// folders, so a Python from elsewhere on PATH is not taken for Debian's),
/// or "" when absent. Tests that need it skip without it.
std::string FindTool(const std::string& name);
/// Runs a shell command; true when it exits with 0.
bool RunCommand(const std::string& command);
/// A path quoted for the shell.
std::string ShellQuote(const std::string& text);
