/*
 * Growable array and FIFO queue wrapping std::vector and std::deque behind int counts and indices.
 * Neither checks bounds: operator[], RemoveAt and Front need a valid index or a non-empty
 * container, while Pop alone copes with an empty queue by returning T().
 */
#pragma once
// Growable array of values, and a first-in first-out queue.

#include <deque>
#include <vector>

template <typename T>
class CxArray {
public:
  int Count() const { return static_cast<int>(m_items.size()); }
  bool IsEmpty() const { return m_items.empty(); }
  T& operator[](int index) { return m_items[static_cast<size_t>(index)]; }
  const T& operator[](int index) const { return m_items[static_cast<size_t>(index)]; }
  void Add(const T& value) { m_items.push_back(value); }
  // Shifts every later item down one place, so removing index 0 from n items moves the other n-1.
  void RemoveAt(int index) { m_items.erase(m_items.begin() + index); }
  void RemoveAll() { m_items.clear(); }
  auto begin() { return m_items.begin(); }
  auto end() { return m_items.end(); }
  auto begin() const { return m_items.begin(); }
  auto end() const { return m_items.end(); }

private:
  std::vector<T> m_items;
};

template <typename T>
class CxQueue {
public:
  int Count() const { return static_cast<int>(m_items.size()); }
  bool IsEmpty() const { return m_items.empty(); }
  void Push(const T& value) { m_items.push_back(value); }
  /// Removes and returns the oldest entry; a default value when empty.
  T Pop() {
    if (m_items.empty()) return T();
    T value = m_items.front();
    m_items.pop_front();
    return value;
  }
  const T& Front() const { return m_items.front(); }
  void RemoveAll() { m_items.clear(); }

private:
  std::deque<T> m_items;
};
