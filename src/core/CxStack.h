#pragma once
// Fixed-capacity stack with a 16-bit count and capacity. Pushing onto a full
// stack does nothing; its slots are kept between pops so a stack of texts can
// be pre-sized and then never allocate.

#include <cstdint>
#include <vector>

template <typename T>
class CxStack {
public:
  /// Discards the contents. Capacities outside 0..65535 are clamped.
  void SetCapacity(int capacity) {
    if (capacity < 0) capacity = 0;
    if (capacity > 0xFFFF) capacity = 0xFFFF;
    m_slots.assign(static_cast<size_t>(capacity), T());
    m_count = 0;
  }
  int Capacity() const { return static_cast<int>(m_slots.size()); }
  int Count() const { return m_count; }
  bool IsEmpty() const { return m_count == 0; }
  bool IsFull() const { return m_count >= Capacity(); }

  /// False (and nothing changes) when the stack is full.
  bool Push(const T& value) {
    if (IsFull()) return false;
    m_slots[m_count++] = value;
    return true;
  }
  /// The top entry, removed; a default value when empty.
  T Pop() {
    if (m_count == 0) return T();
    return m_slots[--m_count];
  }
  /// The top entry; a default value when empty.
  T Peek() const { return m_count == 0 ? T() : m_slots[m_count - 1]; }
  /// Entry counted from the bottom (0 = bottom).
  const T& At(int index) const { return m_slots[static_cast<size_t>(index)]; }
  void RemoveAll() { m_count = 0; }

private:
  std::vector<T> m_slots;
  uint16_t m_count = 0;
};
