#pragma once
// A set of named text variables and the expansion that replaces "$name" and
// "${name}" references in a text by their values. Names are case-sensitive;
// defining a name again replaces it (the new one goes to the end).

#include <memory>

#include "core/CxOwningList.h"
#include "core/CxString.h"

class CxVariable {
public:
  virtual ~CxVariable() = default;
  virtual CxString GetName() const = 0;
  virtual CxString GetValue() const = 0;
  virtual std::unique_ptr<CxVariable> Clone() const = 0;
};

class CxInterpolator {
public:
  class CStringConstantVariable : public CxVariable {
  public:
    CStringConstantVariable(const char* name, const char* value) : m_name(name), m_value(value) {}
    CxString GetName() const override { return m_name; }
    CxString GetValue() const override { return m_value; }
    std::unique_ptr<CxVariable> Clone() const override {
      return std::make_unique<CStringConstantVariable>(m_name, m_value);
    }

  private:
    const CxString m_name;
    const CxString m_value;
  };

  CxInterpolator() = default;
  CxInterpolator(const CxInterpolator& other);
  CxInterpolator& operator=(const CxInterpolator& other);
  virtual ~CxInterpolator();

  CxVariable* Find(const char* name) const;
  void Remove(const char* name);
  void SetString(const char* name, const char* value);
  /// format: printf style for one integer; "%d" when nullptr.
  void SetInt(const char* name, int value, const char* format = nullptr);
  /// The text with every reference replaced; unknown names stay as "$name".
  CxString Expand(const char* text) const;
  int Count() const { return m_variables.Count(); }

private:
  void DeleteAll();
  CxOwningList<CxVariable> m_variables;  // in the order defined
};
