/*
 * Holds an ordered list of owned variables and expands references to them in text. Expand copies
 * the text and hands it to ExpandRange, which copies literal runs and, at each '$', reads either a
 * braced name or a run of letters, digits and underscores, then looks it up with Find. SetString
 * and SetInt first remove any variable of that name, then append a new constant one.
 */
#include "script/CxInterpolator.h"

#include <cstdio>
#include <string>

namespace {

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Expands text[begin, end) into out. Returns false when an unclosed brace
// ends the text (everything from it on is dropped).
bool ExpandRange(const CxInterpolator& set, const std::string& text, size_t begin, size_t end, std::string* out) {
  size_t scan = begin;
  size_t literal = begin;
  for (;;) {
    const size_t dollar = text.find('$', scan);
    const bool found = dollar != std::string::npos && dollar < end;
    out->append(text, literal, (found ? dollar : end) - literal);
    if (!found) return true;
    // A '$' as the last character of the range is kept as is.
    if (dollar + 1 >= end) {
      *out += '$';
      return true;
    }
    std::string name;
    if (text[dollar + 1] == '{') {
      // close starts on the '{' itself, so depth is 1 after the first step; for "${a{b}c}" the
      // inner pair takes it to 2 and back, and the loop stops at the final '}'.
      int depth = 0;
      size_t close = dollar + 1;
      for (; close < end; ++close) {
        if (text[close] == '{') ++depth;
        else if (text[close] == '}' && --depth == 0) break;
      }
      if (close >= end) return false;
      // The braced text is expanded on its own first, so "${n$i}" with i set to 2 looks up "n2".
      if (!ExpandRange(set, text, dollar + 2, close, &name)) return false;
      scan = close + 1;
    } else {
      size_t stop = dollar + 1;
      while (stop < end && IsNameChar(text[stop])) ++stop;
      // A '$' followed by no name character gives an empty name, and scanning resumes just after
      // the '$'.
      name.assign(text, dollar + 1, stop - dollar - 1);
      scan = stop;
    }
    if (const CxVariable* variable = set.Find(name.c_str())) {
      *out += variable->GetValue().str();
    } else {
      *out += '$';
      *out += name;
    }
    literal = scan;
  }
}

}  // namespace

CxInterpolator::CxInterpolator(const CxInterpolator& other) { *this = other; }

CxInterpolator& CxInterpolator::operator=(const CxInterpolator& other) {
  // Without this guard DeleteAll would empty the source before it is copied.
  if (this == &other) return *this;
  DeleteAll();
  for (CxVariable* variable : other.m_variables) m_variables.AddTail(variable->Clone());
  return *this;
}

CxInterpolator::~CxInterpolator() { DeleteAll(); }

void CxInterpolator::DeleteAll() { m_variables.RemoveAll(); }

CxVariable* CxInterpolator::Find(const char* name) const {
  if (!name) return nullptr;
  for (CxVariable* variable : m_variables)
    if (variable->GetName().Equals(name)) return variable;
  return nullptr;
}

void CxInterpolator::Remove(const char* name) {
  if (CxVariable* variable = Find(name)) m_variables.RemoveValue(variable);
}

void CxInterpolator::SetString(const char* name, const char* value) {
  Remove(name);
  m_variables.AddTail(std::make_unique<CStringConstantVariable>(name, value));
}

void CxInterpolator::SetInt(const char* name, int value, const char* format) {
  char text[256];
  // The format comes from the engine's own callers, never from data.
  std::snprintf(text, sizeof text, format ? format : "%d", value);
  SetString(name, text);
}

CxString CxInterpolator::Expand(const char* text) const {
  const std::string copy = text ? text : "";
  std::string out;
  ExpandRange(*this, copy, 0, copy.size(), &out);
  return CxString(out);
}
