/*
 * Matches text against a list of wildcard patterns separated by unescaped semicolons, trying each
 * piece in turn until one matches. Each piece is matched by walking pattern and text together and
 * remembering the last star passed, so a failed element can back off and let that star take one
 * more text character. ElementMatches judges single elements: backtick escapes, '?', bracket sets
 * found by SetEnd and tested by InSet, and plain characters compared after ASCII lowercasing.
 */
#include "core/CxWildcard.h"

#include <cstring>

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// End of a "[...]" set starting at p (p points at "["), or nullptr when the
// set is not closed before end.
const char* SetEnd(const char* p, const char* end) {
  const char* q = p + 1;
  if (q < end && *q == '!') ++q;
  for (; q < end; ++q) {
    // A backtick hides the next character, so in "[`]]" the set closes at the second ']'.
    if (*q == '`' && q + 1 < end) {
      ++q;
      continue;
    }
    if (*q == ']') return q;
  }
  return nullptr;
}

bool InSet(const char* first, const char* close, char c) {
  bool negate = false;
  if (first < close && *first == '!') {
    negate = true;
    ++first;
  }
  const char lc = Lower(c);
  bool found = false;
  for (const char* q = first; q < close; ++q) {
    char low = *q;
    if (low == '`' && q + 1 < close) low = *++q;
    char high = low;
    // A '-' followed by a character forms a range; in "[a-]" nothing follows it, so 'a' and '-'
    // are members on their own.
    if (q + 2 < close && q[1] == '-') {
      high = q[2];
      if (high == '`' && q + 3 < close) {
        high = q[3];
        ++q;
      }
      q += 2;
    }
    low = Lower(low);
    high = Lower(high);
    if (low <= lc && lc <= high) found = true;
  }
  return found != negate;
}

// Whether the single pattern element at p matches c; *next receives the
// position after the element.
bool ElementMatches(const char* p, const char* end, char c, const char** next) {
  if (*p == '`') {
    if (p + 1 < end) {
      *next = p + 2;
      return Lower(p[1]) == Lower(c);
    }
    *next = p + 1;
    return c == '`';
  }
  if (*p == '?') {
    *next = p + 1;
    return true;
  }
  if (*p == '[') {
    if (const char* close = SetEnd(p, end)) {
      *next = close + 1;
      return InSet(p + 1, close, c);
    }
  }
  *next = p + 1;
  return Lower(*p) == Lower(c);
}

bool MatchOne(const char* p, const char* end, const char* t) {
  const char* starP = nullptr;
  const char* starT = nullptr;
  while (*t) {
    if (p < end && *p == '*') {
      while (p < end && *p == '*') ++p;
      starP = p;
      starT = t;
      continue;
    }
    const char* next = nullptr;
    if (p < end && ElementMatches(p, end, *t, &next)) {
      p = next;
      ++t;
      continue;
    }
    // With no star passed there is no way to back off; otherwise the star takes one more text
    // character.
    if (!starP) return false;
    p = starP;
    t = ++starT;
  }
  while (p < end && *p == '*') ++p;
  return p == end;
}

}  // namespace

bool ElkWildcardMatch(const char* pattern, const char* text) {
  if (!pattern || !text) return false;
  const char* start = pattern;
  for (const char* p = pattern;; ++p) {
    // A backtick also escapes ';', keeping it inside the current pattern.
    if (*p == '`' && p[1]) {
      ++p;
      continue;
    }
    if (*p == ';' || *p == '\0') {
      if (MatchOne(start, p, text)) return true;
      if (*p == '\0') return false;
      start = p + 1;
    }
  }
}
