#pragma once
// Port through which a modal loop below the application classes (dialogs,
// movies) runs the application's main-loop iterations: the application
// installs itself as the host while it lives.

class CxModalLoopHost {
public:
  virtual ~CxModalLoopHost() = default;
  /// Drops the window's pending paint and input messages, so that clicks
  /// made before a dialog appeared do not reach it.
  virtual void DiscardPendingMessages() = 0;
  /// One main-loop iteration; true means "stop" (the platform's quit message).
  virtual bool RunIteration() = 0;
  /// Whether a quit has been requested.
  virtual bool IsQuitting() const = 0;
};

/// Borrowed; nullptr removes the host. The application installs itself.
void ElkSetModalLoopHost(CxModalLoopHost* host);
/// The installed host, or nullptr when no application runs.
CxModalLoopHost* ElkModalLoopHost();
