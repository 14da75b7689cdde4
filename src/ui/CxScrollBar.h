#pragma once
// A scroll bar: a track with a decrement button, an increment button and a
// thumb placed by the value. Pressing an arrow steps at once and, held,
// again every 100 ms from about 500 ms on; pressing the track pages the
// same way; the thumb can be dragged. A new value goes to the listener, or
// else to the parent as OnNotify(1, bar handle, value, 0); the bar handle
// is the sprite's GetHandle(). CxVerticalScrollBar runs along the y axis.

#include <memory>

#include "base/CxTimer.h"
#include "graphics/CxSprite.h"
#include "ui/CxButton.h"

class CxScrollBar;
class CxDrawSurface;

/// Told of every new value in place of the parent.
class CxScrollBarListener {
public:
  virtual ~CxScrollBarListener() = default;
  virtual void OnScrollBarValue(CxScrollBar* bar, int value) = 0;
};

class CxScrollBar : public CxSprite, public CxTimerListener {
public:
  /// What a held press repeats.
  enum RepeatMode { kRepeatNone = 0, kRepeatStepDown, kRepeatPageDown, kRepeatPageUp, kRepeatStepUp, kRepeatDrag };
  static constexpr int kNotifyCode = 1;
  static constexpr uint32_t kRepeatInterval = 100;  // ms
  static constexpr int kRepeatDelay = 4;            // firings before the first repeat

  CxScrollBar();
  ~CxScrollBar() override;

  /// Also enables or disables the buttons and shows or hides the thumb.
  void Enable() override;
  void Disable() override;
  /// A bar holding the mouse hits itself wherever the mouse is.
  CxDisplayObject* HitTest(const CxPoint& screenPoint, uint32_t mask) override;
  void OnMouseMove(int flags, const CxPoint& point) override;
  void OnLButtonDown(int flags, const CxPoint& point) override;
  void OnLButtonUp(int flags, const CxPoint& point) override;
  /// The buttons report here; anything else goes on to the parent.
  void OnNotify(int a, int b, int c, int d) override;
  void OnTimer(CxTimerCallBack* timer) override;

  // Operations added, in slot order.
  /// Loads each part whose file name is given (nullptr or empty: none).
  virtual int LoadImages(const char* decrementFile, const char* incrementFile, const char* thumbFile);
  /// A new five-frame button of surface at the start of the bar.
  /// Errors: 13 for no surface, 1 when the button cannot be made.
  virtual int LoadLeftButton(std::unique_ptr<CxDrawSurface> surface);
  /// 13 "CxImageLoader::Load(%s) failed" when the file does not load.
  virtual int LoadLeftButton(const char* fileName);
  /// The same at the end of the bar.
  virtual int LoadRightButton(std::unique_ptr<CxDrawSurface> surface);
  virtual int LoadRightButton(const char* fileName);
  /// A new thumb of surface, then SetValue(minimum).
  /// Errors: 16 for no surface, 1 when the sprite cannot be made.
  virtual int LoadThumb(std::unique_ptr<CxDrawSurface> surface);
  virtual int LoadThumb(const char* fileName);
  /// Clamps v to the range and places the thumb (nothing more with 0
  /// positions); a changed value is reported.
  virtual void SetValue(int v);
  virtual int GetValue() const { return m_value; }
  /// The track between the decrement end and the thumb, and between the
  /// thumb and the increment end (bar coordinates, inclusive edges).
  virtual CxRect GetLowerTrack() const;
  virtual CxRect GetUpperTrack() const;
  virtual void OnLayout() {}
  /// The value a bar point stands for while it lies in the bar or the bar
  /// holds the mouse; the current value otherwise.
  virtual int ValueFromPoint(const CxPoint& point) const;

  void SetRange(int minimum, int maximum);
  int GetMinimum() const { return m_minimum; }
  int GetMaximum() const { return m_maximum; }
  /// The thumb moves only when this is not 0.
  void SetPositions(int positions) { m_positions = positions < 0 ? 0 : positions; }
  int GetPositions() const { return m_positions; }
  void SetStep(int step) { m_step = step; }
  void SetPage(int page) { m_page = page; }
  int GetPage() const { return m_page; }
  /// Stands in for a missing button's length.
  void SetArrowSize(int size) { m_arrowSize = size; }
  /// Borrowed; nullptr reports to the parent.
  void SetListener(CxScrollBarListener* listener) { m_listener = listener; }
  int GetRepeatMode() const { return m_repeatMode; }
  bool IsCaptured() const { return m_captured; }
  CxButton* GetDecrementButton() const { return m_decrement.get(); }
  CxButton* GetIncrementButton() const { return m_increment.get(); }
  CxSprite* GetThumb() const { return m_thumb.get(); }

protected:
  /// Bars along the y axis set this; positions, lengths and tracks follow it.
  bool m_vertical = false;

  /// The parts the common look makes itself.
  void AdoptButtons(std::unique_ptr<CxButton> decrement, std::unique_ptr<CxButton> increment);
  void AdoptThumb(std::unique_ptr<CxSprite> thumb);
  /// Length along the axis (width or height).
  int Along(const CxDisplayObject* object) const;
  int AlongBar() const { return m_vertical ? GetHeight() : GetWidth(); }
  int Across(const CxDisplayObject* object) const;
  int AcrossBar() const { return m_vertical ? GetWidth() : GetHeight(); }
  /// Decrement and increment lengths: the buttons', else the arrow size.
  int StartLength() const;
  int EndLength() const;
  /// Places a button at the start or end of the bar.
  void PlaceButton(CxButton* button, bool atEnd);
  void StartRepeat(int mode);
  void StopRepeat();
  void Report();

private:
  int LoadButton(std::unique_ptr<CxDrawSurface> surface, bool atEnd, const char* operation);
  int LoadButtonFile(const char* fileName, bool atEnd);

  CxScrollBarListener* m_listener = nullptr;
  CxTimerCallBack m_repeatTimer;
  std::unique_ptr<CxButton> m_decrement;
  std::unique_ptr<CxButton> m_increment;
  std::unique_ptr<CxSprite> m_thumb;
  CxPoint m_lastMouse;
  int m_minimum = 0;
  int m_maximum = 0;
  int m_value = -1;
  int m_step = 1;
  int m_page = 1;
  int m_arrowSize = 0;
  int m_positions = 0;
  int m_repeatMode = kRepeatNone;
  bool m_captured = false;
  int m_repeatDelay = kRepeatDelay;
  int m_countdown = 0;
};

class CxVerticalScrollBar : public CxScrollBar {
public:
  CxVerticalScrollBar() { m_vertical = true; }
};
