#pragma once
// UTF-8 helpers of the text code. Indices count characters (code points):
// a three-byte character is one character for widths, highlight ranges
// and positions.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

/// Bytes of the character that starts with lead (1–4), from a 256-entry
/// table; 0 for a byte that cannot start a character (80–C1, F5–FF).
int ElkUtf8CharLength(uint8_t lead);
/// Whether text[0, length) is well-formed UTF-8 (Unicode's table: lead
/// bytes C2–F4, E0 A0–BF, ED 80–9F, F0 90–BF, F4 80–8F).
bool ElkUtf8IsWellFormed(const char* text, size_t length);
/// Characters in a NUL-terminated text; each ill-formed byte counts as one.
int ElkUtf8CharCount(const char* text);
/// Byte offset of character index; the text's length when it has fewer.
int ElkUtf8ByteOffset(const char* text, int index);
/// Occurrences of needle in text (not overlapping); 0 for an empty needle.
int ElkUtf8CountSubstring(const char* text, const char* needle);
/// Character index of the first or last occurrence of needle, −1 when absent.
int ElkUtf8FindFirst(const char* text, const char* needle);
int ElkUtf8FindLast(const char* text, const char* needle);

/// Decodes length bytes into code points. Each ill-formed byte becomes
/// U+FFFD; the result tells whether the text was well formed, and
/// badOffset (when given) receives the first bad byte's offset.
bool ElkUtf8Decode(const char* text, size_t length, std::vector<uint32_t>* out, size_t* badOffset = nullptr);
/// Appends the UTF-8 form of code points (surrogates and values past
/// U+10FFFF are written as U+FFFD).
void ElkUtf8Encode(const std::vector<uint32_t>& codePoints, std::string* out);
void ElkUtf8AppendCodePoint(uint32_t codePoint, std::string* out);
