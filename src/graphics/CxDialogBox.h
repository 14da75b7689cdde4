#pragma once
// A sprite that runs modally: DoModal keeps running main-loop iterations
// (timers, animations, events and drawing go on) while mouse input goes to
// the dialog's subtree, until EndModalLoop, a quit requested during the
// loop, the platform's quit message or three reported errors.

#include <memory>

#include "graphics/CxSprite.h"

class CxDialogBox : public CxSprite {
public:
  /// Errors reported during one modal loop that end it.
  static constexpr int kMaxLoopErrors = 3;

  CxDialogBox();
  /// Safe while the dialog's own loop runs: that loop then returns at once.
  ~CxDialogBox() override;

  // Virtual operations added to the sprite's, in slot order.
  /// Runs the modal loop and returns the error code: at once when the code
  /// is not 0; 13 when no application runs the main loop; 16 when this
  /// dialog's loop is already running.
  virtual int DoModal();
  /// The running loop ends at the end of its current iteration.
  virtual void EndModalLoop() { m_end = true; }

  bool IsRunningModal() const { return m_running; }

protected:
  /// False once the dialog is deleted (a script run inside the loop may
  /// delete it); the caller must then not touch the dialog.
  std::shared_ptr<const bool> AliveToken() const { return m_alive; }

private:
  bool m_end = false;
  bool m_running = false;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
