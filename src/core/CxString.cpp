/*
 * Owned byte text held in a std::string and kept at or under kMaxLength. Constructors and plain
 * assignment cut with Cap, while appends clip to the room left, so no path stores more. Formatting
 * goes through one helper that measures, prints and then cuts. Two free functions serve callers
 * that have no object: an ASCII case-folding comparison and a strict UTF-8 validity check.
 */
#include "core/CxString.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string FormatArgs(const char* format, va_list args) {
  // Most texts are short: try a stack buffer, then size exactly up to the cap.
  char small[2048];
  va_list copy;
  // The first vsnprintf consumes the list it is given, so working on a copy leaves args intact for
  // the second pass.
  va_copy(copy, args);
  const int needed = std::vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  if (needed < 0) return std::string();
  if (needed < static_cast<int>(sizeof small)) return std::string(small, static_cast<size_t>(needed));
  const int length = needed > CxString::kMaxLength ? CxString::kMaxLength : needed;
  // The buffer holds the full output, so vsnprintf writes all of it and only length bytes are
  // kept. A 40000-byte result fills 40001 bytes and returns the first 32766.
  std::vector<char> big(static_cast<size_t>(needed) + 1);
  std::vsnprintf(big.data(), big.size(), format, args);
  return std::string(big.data(), static_cast<size_t>(length));
}

}  // namespace

CxString::CxString(const char* text) : m_text(text ? text : "") { Cap(); }

CxString::CxString(const char* text, int length) {
  if (text && length > 0) m_text.assign(text, static_cast<size_t>(length));
  Cap();
}

CxString::CxString(const std::string& text) : m_text(text) { Cap(); }

CxString CxString::Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  CxString result(FormatArgs(format, args));
  va_end(args);
  return result;
}

char CxString::At(int index) const {
  if (index < 0 || index >= Length()) return 0;
  return m_text[static_cast<size_t>(index)];
}

CxString& CxString::operator=(const char* text) {
  m_text = text ? text : "";
  Cap();
  return *this;
}

CxString& CxString::operator+=(const char* text) {
  if (text) Append(text, static_cast<int>(std::strlen(text)));
  return *this;
}

CxString& CxString::operator+=(char c) {
  // At the cap the character is dropped without any report.
  if (Length() < kMaxLength) m_text.push_back(c);
  return *this;
}

void CxString::Append(const char* text, int length) {
  if (!text || length <= 0) return;
  // With 32760 bytes held and 10 offered, room is 6 and only 6 bytes are appended.
  const int room = kMaxLength - Length();
  m_text.append(text, static_cast<size_t>(length < room ? length : room));
}

void CxString::AppendFormat(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string more = FormatArgs(format, args);
  va_end(args);
  Append(more.data(), static_cast<int>(more.size()));
}

void CxString::Truncate(int length) {
  if (length < 0) length = 0;
  // A length at or beyond the current one leaves the text unchanged.
  if (length < Length()) m_text.resize(static_cast<size_t>(length));
}

int CxString::Compare(const char* other) const { return std::strcmp(c_str(), other ? other : ""); }

int CxString::CompareNoCase(const char* other) const { return ElkCompareNoCase(c_str(), other ? other : ""); }

int CxString::Find(char c, int start) const {
  if (start < 0) start = 0;
  const size_t at = m_text.find(c, static_cast<size_t>(start));
  return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CxString::Find(const char* text, int start) const {
  if (!text || start < 0 || start > Length()) return -1;
  const size_t at = m_text.find(text, static_cast<size_t>(start));
  return at == std::string::npos ? -1 : static_cast<int>(at);
}

CxString CxString::Mid(int start, int count) const {
  if (start < 0) start = 0;
  if (start >= Length() || count <= 0) return CxString();
  // substr stops at the end, so the default count of kMaxLength means the rest of the text.
  return CxString(m_text.substr(static_cast<size_t>(start), static_cast<size_t>(count)));
}

void CxString::Replace(char from, char to) {
  for (char& c : m_text)
    if (c == from) c = to;
}

void CxString::TrimRight(const char* characters) {
  const size_t end = m_text.find_last_not_of(characters);
  // npos means every byte is a trim character, so the whole text is erased.
  m_text.erase(end == std::string::npos ? 0 : end + 1);
}

// When every byte is a trim character, find_first_not_of gives npos and erase clears the text.
void CxString::TrimLeft(const char* characters) { m_text.erase(0, m_text.find_first_not_of(characters)); }

void CxString::MakeLower() {
  for (char& c : m_text) c = FoldAscii(c);
}

void CxString::MakeUpper() {
  for (char& c : m_text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

void CxString::Cap() {
  if (Length() > kMaxLength) m_text.resize(kMaxLength);
}

int ElkCompareNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    const unsigned char ca = static_cast<unsigned char>(FoldAscii(*a));
    const unsigned char cb = static_cast<unsigned char>(FoldAscii(*b));
    // Stops at the first differing folded byte, or when both texts end together; the result is the
    // difference of the two unsigned bytes.
    if (ca != cb || ca == 0) return ca - cb;
  }
}

bool ElkIsLegalUTF8(const char* text, size_t length) {
  const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
  size_t i = 0;
  while (i < length) {
    const unsigned char c = s[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    int extra;
    unsigned min;
    unsigned code;
    if ((c & 0xE0) == 0xC0) {
      extra = 1, min = 0x80, code = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2, min = 0x800, code = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3, min = 0x10000, code = c & 0x07;
    } else {
      return false;
    }
    // The sequence needs bytes i through i + extra, so the last of them must lie before length.
    if (i + static_cast<size_t>(extra) >= length) return false;
    for (int k = 1; k <= extra; ++k) {
      const unsigned char d = s[i + static_cast<size_t>(k)];
      if ((d & 0xC0) != 0x80) return false;
      code = (code << 6) | (d & 0x3F);
    }
    // min rejects overlong forms. C0 80 decodes to 0, which is below 0x80, so it fails; C3 A9
    // decodes to 0xE9 and passes.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += static_cast<size_t>(extra) + 1;
  }
  return true;
}
