#pragma once
// Deferred deletion: objects that may still be on the call stack (a timer
// killed from its own callback) are handed here and deleted at the next
// clean, after the frame's work is done.

#include <memory>
#include <vector>

class CxCleaner {
public:
  CxCleaner() = default;
  CxCleaner(const CxCleaner&) = delete;
  CxCleaner& operator=(const CxCleaner&) = delete;
  ~CxCleaner() { Clean(); }

  /// object is deleted by the next Clean.
  template <typename T>
  void Add(std::unique_ptr<T> object) {
    if (object) m_holders.push_back(std::make_unique<Generic<T>>(std::move(object)));
  }
  /// Deletes everything handed over so far (objects added meanwhile wait).
  void Clean() {
    std::vector<std::unique_ptr<GenericBase>> doomed;
    doomed.swap(m_holders);
  }
  bool IsEmpty() const { return m_holders.empty(); }

private:
  struct GenericBase {
    virtual ~GenericBase() = default;
  };
  template <typename T>
  struct Generic final : GenericBase {
    explicit Generic(std::unique_ptr<T> object) : held(std::move(object)) {}
    std::unique_ptr<T> held;
  };
  std::vector<std::unique_ptr<GenericBase>> m_holders;
};
