#include "game/C_Options.h"

#include <cstring>
#include <memory>
#include <unordered_map>

#include "core/CxFileSystem.h"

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
  std::string text;
  bool first = true;
  for (CxOptionSection* section : Sections()) {
    if (!first) text += '\n';
    first = false;
    text += section->GetName().str();
    text += '\n';
    for (CxOptionVariable* variable : section->Variables()) {
      text += variable->m_name.str();
      text += '=';
      text += variable->m_value.str();
      const auto comment = comments.find(variable);
      if (comment != comments.end()) {
        text += "          ";
        text += comment->second->str();
      }
      text += '\n';
    }
  }
  return text;
}

int C_Options::Save() {
  if (!IsDirty()) return SetErrorCode(kErrNone);
  if (GetFilePath().IsEmpty()) {
    MarkClean();
    return SetErrorCode(kErrNone);
  }
  const std::string text = SavedText();
  const int code = ElkFsWriteWholeFile(GetFilePath(), text.data(), text.size());
  // The old file is intact on disk and the changes stay in memory.
  if (code != kErrNone) return ReportError(code, "Could not write %s", GetFilePath().c_str());
  MarkClean();
  return SetErrorCode(kErrNone);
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
