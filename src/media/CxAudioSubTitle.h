#pragma once
// A "sound" whose playing is a timed run of subtitle lines shown in a white
// strip along the bottom of the screen; sound events use it for ".TXT" files.
//
// A subtitle file holds one "<duration ms>,<text>" per line; the text starts
// after the comma with its leading spaces skipped, a negative duration means
// 50 ms per byte of the text, and reading stops at the first line without a
// comma. It plays like any sound (queues, waiting plays, completion) and
// counts as done once its last line's time is up.

#include <cstdint>
#include <memory>
#include <vector>

#include "base/CxTimer.h"
#include "core/CxString.h"
#include "media/CxSound.h"

class CxDrawText;

/// One line of a subtitle file.
struct CLineOfText {
  CxString text;
  int duration = 0;  // ms
};

class CxAudioSubTitle : public CxSound {
public:
  /// Height of the strip, in pixels.
  static constexpr int kStripHeight = 40;
  /// Milliseconds per byte for lines of duration −1.
  static constexpr int kMsPerByte = 50;
  /// Longest time one line may stay (a day); longer durations are cut.
  static constexpr int kMaxDuration = 86400000;

  CxAudioSubTitle();
  ~CxAudioSubTitle() override;

  // Replaced operations.
  /// Reads the whole file; a missing file leaves it without lines (no error).
  int Open(const char* name) override;
  /// Parses the text (bytes, size; need not end in a zero byte).
  int OpenMemory(const void* bytes, size_t size, bool borrow) override;
  int Close() override;
  /// The sound's update, then the next line once the current one's time is up.
  int Update() override;
  bool IsPlaying() const override { return m_running; }
  /// The last line's time is up (or it is not playing).
  bool IsDone() const override;
  /// Shows the first line at the bottom of the display root.
  int PlatformStart() override;
  int PlatformStop() override;
  int PlatformPause() override;
  int PlatformResume() override;

  int GetLineCount() const { return static_cast<int>(m_lines.size()); }
  const CLineOfText& GetLine(int index) const { return m_lines[static_cast<size_t>(index)]; }
  /// The line on screen; −1 when none.
  int GetCurrentLine() const { return m_running ? m_current : -1; }
  /// The strip on screen, or nullptr while not playing.
  CxDrawText* GetTextObject() const { return m_running ? m_text.get() : nullptr; }

private:
  void ShowLine(int index);
  bool LineIsOver() const;
  /// Moves on to the next line while the current one's time is up.
  void CatchUp();

  std::unique_ptr<CxDrawText> m_text;
  CxTimer m_lineTimer;
  std::vector<CLineOfText> m_lines;
  int m_current = 0;
  bool m_running = false;
};
