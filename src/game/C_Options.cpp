#include "game/C_Options.h"

#include <cstring>
#include <memory>
#include <unordered_map>

C_Options::~C_Options() {
  // The base destructor would save without the comments: this class is
  // already gone by then.
  Close();
}

void C_Options::ParseLine(char* line) {
  const char* comment = nullptr;
  if (char* semicolon = std::strchr(line, ';')) {
    *semicolon = '\0';
    comment = semicolon + 1;
  }
  if (line[0] == '[') {
    AppendParsedSection(line);
    return;
  }
  char* equals = std::strchr(line, '=');
  if (!equals || equals == line || !CurrentSection()) return;
  *equals = '\0';
  CxOptionVariable* variable = CurrentSection()->Append(line, equals + 1);
  if (!comment) return;
  // Save writes ten spaces before a comment; were they kept as part of the
  // value, every save would add ten more.
  variable->m_value.TrimRight();
  CxString text = ";";
  text += comment;
  m_comments.AddTail(std::make_unique<C_OptionsComment>(C_OptionsComment{text, variable}));
}

std::string C_Options::SavedText() const {
  // Looked up once per variable: stores may hold many commented lines.
  std::unordered_map<const CxOptionVariable*, const CxString*> comments;
  for (C_OptionsComment* comment : m_comments) comments.emplace(comment->variable, &comment->text);
  return ToText([&comments](const CxOptionVariable& variable, std::string* text) {
    const auto comment = comments.find(&variable);
    if (comment == comments.end()) return;
    *text += "          ";
    *text += comment->second->str();
  });
}

const CxString* C_Options::CommentOf(const CxOptionVariable* variable) const {
  for (C_OptionsComment* comment : m_comments)
    if (comment->variable == variable) return &comment->text;
  return nullptr;
}

void C_Options::ForgetCommentOf(const CxOptionVariable* variable) {
  for (auto* node = m_comments.Head(); node; node = node->Next()) {
    if (node->Value()->variable != variable) continue;
    m_comments.Remove(node);
    return;
  }
}

void C_Options::RemoveKey(const char* section, const char* key) {
  // The variable the base removes is the first of that name.
  if (CxOptionVariable* variable = FindVariable(section, key)) ForgetCommentOf(variable);
  CxOptions::RemoveKey(section, key);
}

void C_Options::RemoveSection(const char* section) {
  if (CxOptionSection* found = FindSection(section))
    for (CxOptionVariable* variable : found->Variables()) ForgetCommentOf(variable);
  CxOptions::RemoveSection(section);
}

void C_Options::Clear() {
  m_comments.RemoveAll();
  CxOptions::Clear();
}
