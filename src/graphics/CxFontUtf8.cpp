/*
 * Decodes, validates, counts and encodes UTF-8, treating each code point as one character and each
 * ill-formed byte as a character of its own. DecodeOne checks one sequence against the lead-byte
 * length table and the second-byte range for its lead. Step turns a failure into a one-byte
 * advance so a walk never stalls, and CharIndexOfByte, CharCount, ByteOffset and the Find
 * functions all walk text through Step. The substring functions search raw bytes with strstr and
 * turn a byte position into a character index only at the end. Decode and AppendCodePoint write
 * U+FFFD for what cannot be represented.
 */
#include "graphics/CxFontUtf8.h"

#include <cstring>

namespace {

// Sequence length by lead byte: 1 for ASCII, 2 for C2–DF, 3 for E0–EF,
// 4 for F0–F4, 0 for continuation bytes and bytes no sequence starts with.
constexpr uint8_t kLengths[256] = {
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 00
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 20
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 40
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 60
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 80
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // A0
    0, 0, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,  // C0
    3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // E0
};

// The well-formed sequence at text[0, length), or 0 when the bytes there
// do not form one. *codePoint receives its value.
int DecodeOne(const uint8_t* text, size_t length, uint32_t* codePoint) {
  // Precondition: length is at least 1, because text[0] is read before any check; every caller
  // passes an offset below the length.
  const uint8_t lead = text[0];
  const int n = kLengths[lead];
  // A continuation byte, an unusable lead or a sequence cut short by the end fails here: E2 82
  // with length 2 needs 3 bytes and returns 0.
  if (n == 0 || static_cast<size_t>(n) > length) return 0;
  if (n == 1) {
    *codePoint = lead;
    return 1;
  }
  // The second byte's range depends on the lead (no overlongs, no
  // surrogates, nothing past U+10FFFF); later bytes are 80–BF.
  uint8_t low = 0x80, high = 0xBF;
  if (lead == 0xE0)
    low = 0xA0;
  else if (lead == 0xED)
    high = 0x9F;
  else if (lead == 0xF0)
    low = 0x90;
  else if (lead == 0xF4)
    high = 0x8F;
  // Example: ED A0 80 would be a surrogate and fails here, since A0 is above ED's limit of 9F.
  if (text[1] < low || text[1] > high) return 0;
  for (int i = 2; i < n; ++i)
    if (text[i] < 0x80 || text[i] > 0xBF) return 0;
  // The lead keeps its low 7 − n bits (mask 1F, 0F or 07), and each later byte adds six bits. For
  // E2 82 AC the value goes 02, then 0x82, then 0x20AC.
  uint32_t value = lead & (0xFF >> (n + 1));
  for (int i = 1; i < n; ++i) value = (value << 6) | (text[i] & 0x3F);
  *codePoint = value;
  return n;
}

// Bytes of the character at text (well formed or not, at least 1).
int Step(const uint8_t* text, size_t length) {
  uint32_t ignored;
  const int n = DecodeOne(text, length, &ignored);
  // Ill-formed input advances one byte, so a walk always makes progress and each bad byte counts
  // as one character.
  return n > 0 ? n : 1;
}

// Counts the characters that start before byteOffset, stopping at the NUL. An offset inside a
// character counts that character: in 61 C3 A9, offset 2 gives 2.
int CharIndexOfByte(const char* text, size_t byteOffset) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text);
  const size_t length = std::strlen(text);
  int index = 0;
  for (size_t at = 0; at < byteOffset && at < length; at += static_cast<size_t>(Step(bytes + at, length - at))) ++index;
  return index;
}

}  // namespace

int ElkUtf8CharLength(uint8_t lead) { return kLengths[lead]; }

bool ElkUtf8IsWellFormed(const char* text, size_t length) {
  if (!text) return length == 0;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text);
  for (size_t at = 0; at < length;) {
    uint32_t ignored;
    const int n = DecodeOne(bytes + at, length - at, &ignored);
    if (n == 0) return false;
    at += static_cast<size_t>(n);
  }
  return true;
}

// The character count is the index reached at the offset of the terminating NUL.
int ElkUtf8CharCount(const char* text) { return text ? CharIndexOfByte(text, std::strlen(text)) : 0; }

int ElkUtf8ByteOffset(const char* text, int index) {
  if (!text) return 0;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text);
  const size_t length = std::strlen(text);
  size_t at = 0;
  // A zero or negative index gives 0, and an index past the end stops at the text's length.
  for (int i = 0; i < index && at < length; ++i) at += static_cast<size_t>(Step(bytes + at, length - at));
  return static_cast<int>(at);
}

int ElkUtf8CountSubstring(const char* text, const char* needle) {
  if (!text || !needle || !*needle) return 0;
  const size_t n = std::strlen(needle);
  int count = 0;
  // Matches bytes, not characters, and resumes after the whole match, so "aaaa" holds "aa" twice.
  for (const char* at = std::strstr(text, needle); at; at = std::strstr(at + n, needle)) ++count;
  return count;
}

int ElkUtf8FindFirst(const char* text, const char* needle) {
  if (!text || !needle || !*needle) return -1;
  const char* at = std::strstr(text, needle);
  return at ? CharIndexOfByte(text, static_cast<size_t>(at - text)) : -1;
}

int ElkUtf8FindLast(const char* text, const char* needle) {
  if (!text || !needle || !*needle) return -1;
  const char* last = nullptr;
  // Resumes one byte on, so overlapping matches are found: in "aaa" the last "aa" starts at index
  // 1.
  for (const char* at = std::strstr(text, needle); at; at = std::strstr(at + 1, needle)) last = at;
  return last ? CharIndexOfByte(text, static_cast<size_t>(last - text)) : -1;
}

bool ElkUtf8Decode(const char* text, size_t length, std::vector<uint32_t>* out, size_t* badOffset) {
  out->clear();
  if (!text) return true;
  // Each byte yields at most one code point, so reserving length covers the whole result.
  out->reserve(length);
  const auto* bytes = reinterpret_cast<const uint8_t*>(text);
  bool wellFormed = true;
  for (size_t at = 0; at < length;) {
    uint32_t codePoint = 0xFFFD;
    const int n = DecodeOne(bytes + at, length - at, &codePoint);
    if (n == 0) {
      // Only the first bad byte's offset is stored. "A\xFFB" gives 41, FFFD, 42, offset 1 and
      // false.
      if (wellFormed && badOffset) *badOffset = at;
      wellFormed = false;
      out->push_back(0xFFFD);
      ++at;
      continue;
    }
    out->push_back(codePoint);
    at += static_cast<size_t>(n);
  }
  return wellFormed;
}

void ElkUtf8AppendCodePoint(uint32_t c, std::string* out) {
  // Example: U+20AC takes the three-byte branch and appends E2 82 AC.
  if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = 0xFFFD;
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (c >> 6)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (c >> 12)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (c >> 18)));
    out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

void ElkUtf8Encode(const std::vector<uint32_t>& codePoints, std::string* out) {
  // Appends to out without clearing it first.
  for (uint32_t c : codePoints) ElkUtf8AppendCodePoint(c, out);
}
