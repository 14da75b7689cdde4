#pragma once
// The "system" event creator: sleeps, nested sequence files, notifications,
// waits for other channels, and commands for every name it does not know.
// The game layer adds the sound and movie events by overriding
// CreateMediaEvent.

#include <vector>

#include "script/CxEvent.h"

class CxInterpolator;

class CxSystemEventCreator : public CxEventCreator {
public:
  /// Both borrowed: the command handler (the application) and the global
  /// variables sequence files are loaded with (may be nullptr).
  CxSystemEventCreator(CCommandHandler* handler, const CxInterpolator* variables)
      : m_handler(handler), m_variables(variables) {}

  std::unique_ptr<CxEvent> CreateEvent(const char* creator, const char* name,
                                       const std::vector<CxString>& arguments) override;

  /// Sound and movie events ("PlaySound", "PlayMovie", …); none here.
  virtual std::unique_ptr<CxEvent> CreateMediaEvent(const char* name, const std::vector<CxString>& arguments) {
    return nullptr;
  }
  /// Whether name is one of the sound or movie event names.
  static bool IsMediaEventName(const char* name);

  void SetVariables(const CxInterpolator* variables) { m_variables = variables; }

private:
  CCommandHandler* m_handler;
  const CxInterpolator* m_variables;
};

/// Decimal text to integer: stops at the first non-digit; 0 without a number.
int ElkEventArgumentToInt(const CxString& text);
