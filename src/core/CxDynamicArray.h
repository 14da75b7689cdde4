#pragma once
// Growable array that keeps a list of its live iterators, so it may be
// changed while it is walked: removing entry i moves every iterator at or
// after i back by one, inserting before an iterator moves it forward. A walk
// therefore never skips an entry nor visits one twice.

#include <algorithm>
#include <vector>

template <typename T>
class CxDynamicArray;

/// A walk over a CxDynamicArray; registers itself for its lifetime.
template <typename T>
class CxDynamicArrayIterator {
public:
  explicit CxDynamicArrayIterator(CxDynamicArray<T>& array) : m_array(&array) { m_array->m_iterators.push_back(this); }
  ~CxDynamicArrayIterator() {
    if (m_array) {
      auto& list = m_array->m_iterators;
      list.erase(std::find(list.begin(), list.end(), this));
    }
  }
  CxDynamicArrayIterator(const CxDynamicArrayIterator&) = delete;
  CxDynamicArrayIterator& operator=(const CxDynamicArrayIterator&) = delete;

  void First() { m_position = 0; }
  bool Valid() const { return m_array && m_position >= 0 && m_position < m_array->Count(); }
  void Next() { ++m_position; }
  T& Current() const { return (*m_array)[m_position]; }
  int Position() const { return m_position; }

private:
  friend class CxDynamicArray<T>;
  CxDynamicArray<T>* m_array;
  int m_position = 0;
};

template <typename T>
class CxDynamicArray {
public:
  CxDynamicArray() = default;
  CxDynamicArray(const CxDynamicArray&) = delete;
  CxDynamicArray& operator=(const CxDynamicArray&) = delete;
  ~CxDynamicArray() {
    for (auto* iterator : m_iterators) iterator->m_array = nullptr;
  }

  int Count() const { return static_cast<int>(m_items.size()); }
  T& operator[](int index) { return m_items[static_cast<size_t>(index)]; }
  const T& operator[](int index) const { return m_items[static_cast<size_t>(index)]; }

  void Add(const T& value) { m_items.push_back(value); }

  void InsertAt(int index, const T& value) {
    m_items.insert(m_items.begin() + index, value);
    for (auto* iterator : m_iterators)
      if (iterator->m_position >= index) ++iterator->m_position;
  }

  void RemoveAt(int index) {
    m_items.erase(m_items.begin() + index);
    for (auto* iterator : m_iterators)
      if (iterator->m_position >= index) --iterator->m_position;
  }

  /// Index of the first entry equal to value, −1 when absent.
  int IndexOf(const T& value) const {
    auto at = std::find(m_items.begin(), m_items.end(), value);
    return at == m_items.end() ? -1 : static_cast<int>(at - m_items.begin());
  }

  bool Remove(const T& value) {
    const int index = IndexOf(value);
    if (index < 0) return false;
    RemoveAt(index);
    return true;
  }

  void RemoveAll() {
    while (!m_items.empty()) RemoveAt(Count() - 1);
  }

private:
  friend class CxDynamicArrayIterator<T>;
  std::vector<T> m_items;
  std::vector<CxDynamicArrayIterator<T>*> m_iterators;
};
