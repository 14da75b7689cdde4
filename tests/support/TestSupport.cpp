/*
 * Implements the test helpers. ErrorRecorder and LogCapture swap their hooks in when built and put
 * the previous ones back when destroyed, so nested instances must be destroyed in reverse order.
 * TempDir makes its folder with mkdtemp and removes it afterwards, and the remaining functions
 * find and run shell tools.
 */
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

ErrorRecorder::ErrorRecorder(bool expectErrors) : m_expectErrors(expectErrors) {
  // The lambda captures this, so the recorder must stay alive while the callback is installed. The
  // previous callback is kept for the destructor to restore.
  m_previous = ElkSetErrorCallback([this](int code, const char* text) {
    m_reports.push_back({code, text});
    if (!m_expectErrors) ADD_FAILURE() << "unexpected error " << code << " (" << ElkErrorName(code) << "): " << text;
    return 0;
  });
}

ErrorRecorder::~ErrorRecorder() { ElkSetErrorCallback(std::move(m_previous)); }

bool ErrorRecorder::Saw(int code) const {
  for (const Report& report : m_reports)
    if (report.code == code) return true;
  return false;
}

LogCapture::LogCapture() : m_previous(ElkSetLogListener(this)) { ElkSetLogToStderr(false); }

LogCapture::~LogCapture() {
  ElkSetLogListener(m_previous);
  ElkSetLogToStderr(true);
}

bool LogCapture::Contains(const std::string& fragment) const {
  for (const std::string& line : m_lines)
    if (line.find(fragment) != std::string::npos) return true;
  return false;
}

TempDir::TempDir(const std::string& parent) {
  const std::filesystem::path under = parent.empty() ? std::filesystem::temp_directory_path() : std::filesystem::path(parent);
  std::string pattern = (under / "elk-test-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place, so the string's own buffer is passed to it.
  if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed";
  m_path = pattern + "/";
}

TempDir::~TempDir() {
  std::error_code ec;
  // Owner permissions are added first so that remove_all can enter folders a test made unreadable.
  // The error_code keeps both calls from throwing in a destructor.
  std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(m_path, ec);
}

std::string TempDir::Write(const std::string& name, const std::string& bytes) const {
  const std::filesystem::path path = m_path + name;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
  return path.string();
}

std::string TempDir::Read(const std::string& name) const {
  std::ifstream in(m_path + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string FindTool(const std::string& name) {
  for (const char* dir : {"/usr/bin/", "/bin/", "/usr/local/bin/"}) {
    const std::string path = dir + name;
    if (::access(path.c_str(), X_OK) == 0) return path;
  }
  return "";
}

bool RunCommand(const std::string& command) { return std::system(command.c_str()) == 0; }

std::string ShellQuote(const std::string& text) {
  // Wraps the text in single quotes and turns each ' into '\'' (close, escaped quote, reopen), so
  // it's becomes 'it'\''s'.
  std::string out = "'";
  for (char c : text) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}
