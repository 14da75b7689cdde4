#pragma once
// The store of settings and of every INI-style data file: sections of
// key=value lines read into memory, typed queries with defaults, changes
// recorded and written back. Section names and keys compare without regard
// to ASCII case; the first of several equal names wins a lookup.

#include <cstddef>
#include <functional>
#include <string>

#include "core/CxArray.h"
#include "core/CxError.h"
#include "core/CxLinkedList.h"
#include "core/CxObject.h"
#include "core/CxOwningList.h"
#include "core/CxRect.h"
#include "core/CxString.h"
#include "core/CxVec3.h"

class CxOptionVariable : public CxError, public CxObject {
public:
  CxOptionVariable(const char* name, const char* value) : m_name(name), m_value(value) {}
  CxString m_name;
  CxString m_value;
};

class CxOptionSection : public CxError, public CxObject {
public:
  /// name is stored as written in the file, brackets included ("[Engine]").
  explicit CxOptionSection(const char* name) : m_name(name) {}

  const CxString& GetName() const { return m_name; }
  /// First variable named key (case ignored), or nullptr.
  CxOptionVariable* Find(const char* key) const;
  /// The new variable, owned by the section.
  CxOptionVariable* Append(const char* key, const char* value);
  bool RemoveFirst(const char* key);

  /// Walk of the variables in file order (list-like sections).
  CxOptionVariable* FirstVariable();
  CxOptionVariable* NextVariable();
  const CxLinkedList<CxOptionVariable*>& Variables() const { return m_variables.Items(); }

private:
  CxString m_name;
  CxOwningList<CxOptionVariable> m_variables;
  CxListNode<CxOptionVariable*>* m_cursor = nullptr;
};

class CxOptions : public CxError {
public:
  CxOptions();
  /// Binds the store to path and loads it at once.
  explicit CxOptions(const char* path);
  /// Closes the store: a dirty store bound to a file is written first.
  ~CxOptions() override;
  CxOptions(const CxOptions&) = delete;
  CxOptions& operator=(const CxOptions&) = delete;

  // Virtual operations, in slot order.
  /// Writes the store when dirty and bound to a file, atomically (a crash
  /// mid-write keeps the old file). Stays dirty when the write fails, so a
  /// later save can still succeed. Returns 0 or the file error (4, 6).
  virtual int Save();
  /// Integer-list form "1, 2, 3"; 16 when section, key or list is missing.
  virtual int SetIntList(const char* section, const char* key, const CxArray<int>* list);
  virtual void SetInt(const char* section, const char* key, int value);
  virtual void SetString(const char* section, const char* key, const char* value);
  virtual int GetIntList(const char* section, const char* key, CxArray<int>* list);
  /// "%d, %d, %d, %d"; parts that do not scan keep the caller's values.
  virtual void GetRect(const char* section, const char* key, CxRect* out, const CxRect& def);
  virtual void GetVector(const char* section, const char* key, CxVec3* out, const CxVec3& def);
  /// "x,y"; also used for sizes. No "," gives 0 for the second part.
  virtual void GetPoint(const char* section, const char* key, CxPoint* out, const CxPoint& def);
  virtual void GetFloat(const char* section, const char* key, float* out, float def);
  virtual void GetInt(const char* section, const char* key, int* out, int def);
  /// Integer, non-zero is true: "true" reads as false, "2" as true.
  virtual void GetBool(const char* section, const char* key, bool* out, bool def);
  /// Copies at most size − 1 bytes, always terminated. A missing key gives
  /// def (stored first when export mode is on).
  virtual void GetString(const char* section, const char* key, char* out, const char* def, int size);
  /// Appends a variable even when one of that name exists.
  virtual void AddString(const char* section, const char* key, const char* value);
  virtual void RemoveKey(const char* section, const char* key);
  virtual void RemoveSection(const char* section);
  /// One line of the file format; lines are modified in place.
  virtual void ParseLine(char* line);

  // Convenience forms returning the value.
  int GetInt(const char* section, const char* key, int def);
  bool GetBool(const char* section, const char* key, bool def);
  float GetFloat(const char* section, const char* key, float def);
  CxString GetString(const char* section, const char* key, const char* def = "");

  /// Close, bind to path (at most 255 bytes), read. 9 when the file is
  /// missing. A leading UTF-8 byte-order mark is skipped and written back by
  /// Save. A UTF-16 file is not read: 10, logged, and the store stays empty
  /// and unbound, so the file is never overwritten.
  int Load(const char* path);
  /// Parses text as a file's contents; the store stays unbound and clean.
  void LoadFromText(const char* text, size_t length);
  /// Called for each variable as the store is written, to add what follows
  /// its value on its line.
  using AfterValue = std::function<void(const CxOptionVariable& variable, std::string* text)>;
  /// The store in the written form (without the byte-order mark Save adds):
  /// sections in order, a blank line between them, "key=value" lines with
  /// whatever afterValue adds after each value.
  std::string ToText(const AfterValue& afterValue = nullptr) const;
  /// What Save writes: the written form after the byte-order mark the file
  /// began with, if any. Stores that write more override it.
  virtual std::string SavedText() const;
  /// The file read began with a UTF-8 byte-order mark.
  bool HasUtf8Bom() const { return m_utf8Bom; }
  void Close();
  /// Deletes every section; virtual so that stores keeping data about their
  /// variables can forget it with them.
  virtual void Clear();

  CxOptionSection* FindSection(const char* name) const;
  CxOptionVariable* FindVariable(const char* section, const char* key) const;
  CxOptionVariable* FirstVariable(const char* section);
  CxOptionVariable* NextVariable(const char* section);
  bool FirstSectionName(CxString* out);
  bool NextSectionName(CxString* out);

  const CxString& GetFilePath() const { return m_filePath; }
  void SetFilePath(const char* path);
  bool IsDirty() const { return m_dirty; }
  /// Forgets the changes made so far as far as saving is concerned (values
  /// overridden for one run only, never to be written back).
  void MarkClean() { m_dirty = false; }
  bool IsExport() const { return m_export; }
  void SetExport(bool on) { m_export = on; }
  void SetNoExistenceCheck(bool on) { m_noExistenceCheck = on; }
  int SectionCount() const { return m_sections.Count(); }
  /// Every section in file order, repeated names included.
  const CxLinkedList<CxOptionSection*>& Sections() const { return m_sections.Items(); }

protected:
  /// For parsers of other line forms: the section variables now go to.
  CxOptionSection* CurrentSection() const { return m_currentSection; }
  /// Appends a section named as written (brackets included) and makes it current.
  CxOptionSection* AppendParsedSection(const char* name);

private:
  CxOptionSection* FindOrCreateSection(const char* section);
  void ParseBuffer(std::string text);
  void ReadExportFlag();

  CxString m_filePath;
  CxOwningList<CxOptionSection> m_sections;
  CxOptionSection* m_currentSection = nullptr;  // borrowed from m_sections
  CxListNode<CxOptionSection*>* m_sectionCursor = nullptr;
  bool m_dirty = false;
  bool m_export = false;
  bool m_noExistenceCheck = false;
  bool m_utf8Bom = false;
};
