#pragma once
// An options store that keeps the ";" comments written after a variable and
// writes them back, so that a player's hand-edited profile file keeps its
// notes across the game's saves. Keys and values are kept as they stand,
// spaces included; a line holding only a comment is not kept.

#include <string>

#include "core/CxOptions.h"
#include "core/CxOwningList.h"
#include "core/CxString.h"

/// A comment and the variable it follows in the file.
struct C_OptionsComment {
  CxString text;                     // from the ";" on
  const CxOptionVariable* variable;  // borrowed: the store owns it
};

class C_Options : public CxOptions {
public:
  C_Options() = default;
  /// Writes the store when it is dirty and bound to a file, comments included.
  ~C_Options() override;

  /// Splits the line at its first ";": the rest is the comment. A "[" line
  /// names a section by the whole remaining line; a line with "=" after its
  /// first character defines a variable with the name and value untouched,
  /// except that the blanks between a value and its comment are not part of
  /// the value (they are the separator Save writes).
  void ParseLine(char* line) override;
  void RemoveKey(const char* section, const char* key) override;
  void RemoveSection(const char* section) override;
  void Clear() override;

  /// The store as Save writes it: each commented variable's line ends in ten
  /// spaces and its comment; no byte-order mark.
  std::string SavedText() const override;
  /// The comment written after variable, or nullptr.
  const CxString* CommentOf(const CxOptionVariable* variable) const;
  int CommentCount() const { return m_comments.Count(); }

private:
  void ForgetCommentOf(const CxOptionVariable* variable);

  CxOwningList<C_OptionsComment> m_comments;
};
