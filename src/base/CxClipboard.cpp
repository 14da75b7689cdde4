/*
 * Serves the clipboard in use through a file-level pointer that starts at, and falls back to, an
 * in-process memory clipboard.
 */
#include "base/CxClipboard.h"

namespace {

CxMemoryClipboard g_memoryClipboard;
CxClipboard* g_clipboard = &g_memoryClipboard;

}  // namespace

bool CxMemoryClipboard::SetText(const std::string& text) {
  m_text = text;
  m_hasText = true;
  return true;
}

bool CxMemoryClipboard::GetText(std::string* text) {
  // Before any SetText, or after Clear, there is no text, and *text is left untouched.
  if (!m_hasText) return false;
  *text = m_text;
  return true;
}

CxClipboard& ElkClipboard() { return *g_clipboard; }

// Passing nullptr restores the memory clipboard.
void ElkSetClipboard(CxClipboard* clipboard) { g_clipboard = clipboard ? clipboard : &g_memoryClipboard; }

CxMemoryClipboard& ElkMemoryClipboard() { return g_memoryClipboard; }
