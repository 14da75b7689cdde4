#pragma once
// The engine's owned byte text: UTF-8, NUL-terminated, at most 32766 bytes.
// Longer results are cut at that limit rather than failing, so a text never
// grows without bound from outside data.

#include <cstddef>
#include <cstdint>
#include <string>

class CxString {
public:
  static constexpr int kMaxLength = 32766;

  CxString() = default;
  CxString(const char* text);  // NOLINT: implicit, texts are passed as literals everywhere
  CxString(const char* text, int length);
  CxString(const std::string& text);  // NOLINT

  /// printf-style; the whole result is cut at kMaxLength.
  static CxString Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

  int Length() const { return static_cast<int>(m_text.size()); }
  bool IsEmpty() const { return m_text.empty(); }
  const char* c_str() const { return m_text.c_str(); }
  operator const char*() const { return m_text.c_str(); }  // NOLINT
  const std::string& str() const { return m_text; }

  /// Byte at index; 0 at or past the end (and for negative indices).
  char At(int index) const;

  CxString& operator=(const char* text);
  CxString& operator+=(const char* text);
  CxString& operator+=(char c);
  void Append(const char* text, int length);
  /// Appends printf-style text; the total is cut at kMaxLength.
  void AppendFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void Clear() { m_text.clear(); }
  /// Keeps the first length bytes.
  void Truncate(int length);

  int Compare(const char* other) const;
  int CompareNoCase(const char* other) const;
  bool Equals(const char* other) const { return Compare(other) == 0; }
  bool EqualsNoCase(const char* other) const { return CompareNoCase(other) == 0; }

  /// Index of the first occurrence at or after start, −1 when absent.
  int Find(char c, int start = 0) const;
  int Find(const char* text, int start = 0) const;
  CxString Mid(int start, int count = kMaxLength) const;
  CxString Left(int count) const { return Mid(0, count); }
  void Replace(char from, char to);
  void TrimRight(const char* characters = " \t");
  void TrimLeft(const char* characters = " \t");
  void MakeLower();
  void MakeUpper();

  friend bool operator==(const CxString& a, const CxString& b) { return a.m_text == b.m_text; }
  friend bool operator!=(const CxString& a, const CxString& b) { return a.m_text != b.m_text; }
  friend bool operator<(const CxString& a, const CxString& b) { return a.m_text < b.m_text; }

private:
  void Cap();
  std::string m_text;
};

/// ASCII case-insensitive comparison of two C texts (bytes above 127 compare as they are).
int ElkCompareNoCase(const char* a, const char* b);

/// Whether the bytes form well-formed UTF-8 (no overlongs, no surrogates, ≤ U+10FFFF).
bool ElkIsLegalUTF8(const char* text, size_t length);
