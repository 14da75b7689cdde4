#pragma once
// Doubly linked list of values (usually borrowed pointers). The list owns its
// nodes, never what the values point to (CxOwningList owns those).

#include <cstddef>
#include <iterator>
#include <memory>

template <typename T>
class CxLinkedList;

template <typename T>
class CxListNode {
public:
  T& Value() { return m_value; }
  const T& Value() const { return m_value; }
  CxListNode* Next() const { return m_next; }
  CxListNode* Prev() const { return m_prev; }

private:
  friend class CxLinkedList<T>;
  explicit CxListNode(const T& value) : m_value(value) {}
  T m_value;
  CxListNode* m_prev = nullptr;
  CxListNode* m_next = nullptr;
};

template <typename T>
class CxLinkedList {
public:
  using Node = CxListNode<T>;

  CxLinkedList() = default;
  CxLinkedList(const CxLinkedList&) = delete;
  CxLinkedList& operator=(const CxLinkedList&) = delete;
  ~CxLinkedList() { RemoveAll(); }

  Node* Head() const { return m_head; }
  Node* Tail() const { return m_tail; }
  int Count() const { return m_count; }
  bool IsEmpty() const { return m_count == 0; }

  Node* AddTail(const T& value) { return InsertAfter(m_tail, value); }
  Node* AddHead(const T& value) { return InsertBefore(m_head, value); }

  /// Inserts after node; nullptr inserts at the head.
  Node* InsertAfter(Node* node, const T& value) {
    Node* added = new Node(value);
    added->m_prev = node;
    added->m_next = node ? node->m_next : m_head;
    Link(added);
    return added;
  }

  /// Inserts before node; nullptr inserts at the tail.
  Node* InsertBefore(Node* node, const T& value) {
    Node* added = new Node(value);
    added->m_next = node;
    added->m_prev = node ? node->m_prev : m_tail;
    Link(added);
    return added;
  }

  /// Unlinks and deletes node; returns the node that followed it.
  Node* Remove(Node* node) {
    Node* next = node->m_next;
    (node->m_prev ? node->m_prev->m_next : m_head) = node->m_next;
    (node->m_next ? node->m_next->m_prev : m_tail) = node->m_prev;
    --m_count;
    const std::unique_ptr<Node> unlinked(node);  // every node is made by an Insert
    return next;
  }

  /// Removes the first node holding value; false when there is none.
  bool RemoveValue(const T& value) {
    Node* node = Find(value);
    if (!node) return false;
    Remove(node);
    return true;
  }

  Node* Find(const T& value) const {
    for (Node* node = m_head; node; node = node->m_next)
      if (node->m_value == value) return node;
    return nullptr;
  }

  void RemoveAll() {
    while (m_head) Remove(m_head);
  }

  /// Range-for over the values.
  class Iterator {
  public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = T*;
    using reference = T&;

    explicit Iterator(Node* node) : m_node(node) {}
    T& operator*() const { return m_node->Value(); }
    Iterator& operator++() {
      m_node = m_node->Next();
      return *this;
    }
    bool operator!=(const Iterator& other) const { return m_node != other.m_node; }

  private:
    Node* m_node;
  };
  Iterator begin() const { return Iterator(m_head); }
  Iterator end() const { return Iterator(nullptr); }

private:
  void Link(Node* added) {
    (added->m_prev ? added->m_prev->m_next : m_head) = added;
    (added->m_next ? added->m_next->m_prev : m_tail) = added;
    ++m_count;
  }

  Node* m_head = nullptr;
  Node* m_tail = nullptr;
  int m_count = 0;
};
