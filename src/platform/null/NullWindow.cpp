/*
 * A scripted window: calls set flags and queue CxMessages, PollOne hands them out first in first
 * out, and tests read back creates, warps and error boxes. Show queues the activation pair when
 * the window turns visible, minimizing queues Size and Activate messages, and Destroy drops
 * everything queued.
 */
#include "platform/null/NullWindow.h"

#include "base/CxClock.h"

#include <algorithm>

NullWindow::NullWindow(int desktopWidth, int desktopHeight, int desktopDepth)
    : m_desktopWidth(desktopWidth), m_desktopHeight(desktopHeight), m_desktopDepth(desktopDepth) {}

bool NullWindow::ReadDesktopMetrics(int* width, int* height, int* bitsPerPixel) {
  *width = m_desktopWidth;
  *height = m_desktopHeight;
  *bitsPerPixel = m_desktopDepth;
  return true;
}

bool NullWindow::Create(const CxWindowDesc& desc) {
  // A refused Create clears the flag, so only one attempt fails and the window keeps its earlier
  // state.
  if (m_failNextCreate) {
    m_failNextCreate = false;
    return false;
  }
  m_client = desc.clientRect;
  m_created = true;
  ++m_createCount;
  return true;
}

void NullWindow::Destroy() {
  m_created = false;
  m_visible = false;
  // Pending messages are dropped so none reach a window created later.
  m_queue.clear();
}

void NullWindow::Show(ShowCommand command) {
  const bool wasVisible = m_visible;
  switch (command) {
    case kShow:
    case kRestore:
    case kMaximize:
      m_visible = true;
      break;
    case kHide:
      m_visible = false;
      break;
    // Minimizing leaves visibility as it is and queues Size with a = 1, then Activate with a = 0
    // and b = 1.
    case kMinimize:
      Push(CxMessage::Size, 1);
      Push(CxMessage::Activate, 0, 1);
      break;
  }
  // Only a change from hidden to visible activates: a second kShow queues nothing.
  if (!wasVisible && m_visible && m_activateOnShow) {
    Push(CxMessage::ActivateApp, 1);
    Push(CxMessage::Activate, 1, 0);
  }
}

bool NullWindow::PollOne(CxMessage* message) {
  if (m_queue.empty()) return false;
  *message = std::move(m_queue.front());
  m_queue.pop_front();
  return true;
}

void NullWindow::Push(CxMessage::Kind kind, int a, int b, int x, int y) {
  CxMessage message;
  message.kind = kind;
  message.a = a;
  message.b = b;
  message.x = x;
  message.y = y;
  m_queue.push_back(message);
}

void NullWindow::FlushMessages() {
  // Erase-remove keeps the order of the messages that are not flushable.
  m_queue.erase(std::remove_if(m_queue.begin(), m_queue.end(), [](const CxMessage& m) { return m.IsFlushable(); }),
                m_queue.end());
}

void NullWindow::PushClick(int x, int y) {
  for (CxMessage::Kind kind : {CxMessage::MouseMove, CxMessage::LDown, CxMessage::LUp}) {
    CxMessage message;
    message.kind = kind;
    message.x = x;
    message.y = y;
    message.buttons = kind == CxMessage::LDown ? 1u : 0u;  // the left button is held while pressed
    m_queue.push_back(message);
  }
}

bool NullWindow::ShowSystemErrorBox(const char* caption, const char* text) {
  m_systemBoxes.push_back(SystemBox{caption ? caption : "", text ? text : ""});
  return true;
}

void NullWindow::WarpMouse(int x, int y) {
  // The warp is logged with the clock's tick, and the resulting MouseMove is queued like a real
  // pointer move.
  m_warps.push_back(Warp{x, y, ElkClock().Ticks()});
  CxMessage message;
  message.kind = CxMessage::MouseMove;
  message.x = x;
  message.y = y;
  m_queue.push_back(message);
}
