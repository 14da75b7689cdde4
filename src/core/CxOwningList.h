#pragma once
// A linked list that owns the objects its values point to: an object is
// destroyed when its node leaves the list (Remove, RemoveAll, the list's
// end), after it has been unlinked. Walks and lookups hand out plain
// pointers borrowed from the list.

#include <memory>

#include "core/CxLinkedList.h"

template <typename T>
class CxOwningList {
public:
  using Node = CxListNode<T*>;

  CxOwningList() = default;
  CxOwningList(const CxOwningList&) = delete;
  CxOwningList& operator=(const CxOwningList&) = delete;
  ~CxOwningList() { RemoveAll(); }

  Node* Head() const { return m_list.Head(); }
  Node* Tail() const { return m_list.Tail(); }
  int Count() const { return m_list.Count(); }
  bool IsEmpty() const { return m_list.IsEmpty(); }

  /// Appends object and returns it (borrowed: the list owns it).
  T* AddTail(std::unique_ptr<T> object) {
    T* added = object.get();
    m_list.AddTail(added);
    object.release();  // the list holds it now
    return added;
  }

  /// Unlinks node, then destroys its object; returns the node that followed.
  Node* Remove(Node* node) {
    const std::unique_ptr<T> leaving(node->Value());
    return m_list.Remove(node);
  }

  /// Removes and destroys object; false when the list does not hold it.
  bool RemoveValue(const T* object) {
    for (Node* node = Head(); node; node = node->Next()) {
      if (node->Value() != object) continue;
      Remove(node);
      return true;
    }
    return false;
  }

  /// Removes and destroys every object, head first.
  void RemoveAll() {
    while (Head()) Remove(Head());
  }

  /// The objects in order, as a list of borrowed pointers.
  const CxLinkedList<T*>& Items() const { return m_list; }
  typename CxLinkedList<T*>::Iterator begin() const { return m_list.begin(); }
  typename CxLinkedList<T*>::Iterator end() const { return m_list.end(); }

private:
  CxLinkedList<T*> m_list;
};
