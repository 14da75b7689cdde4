/*
 * Keeps every room registration in one intrusive doubly linked list, linked in by each registrar's
 * constructor, unlinked by its destructor and searched by name with case ignored.
 */
#include "app/CxGameRoomRegistrar.h"

#include <cstring>

#include "app/CxGameWindow.h"
#include "core/CxString.h"

namespace {
// A function-local head: registrars are static objects of other translation
// units, constructed in an unspecified order relative to any global here.
CxGameRoomRegistrar*& ListHead() {
  static CxGameRoomRegistrar* head = nullptr;
  return head;
}
}  // namespace

std::unique_ptr<CxGameWindow> CxGameRoomRegistrar::CreateRoom() const { return m_factory ? m_factory() : nullptr; }

CxGameRoomRegistrar::CxGameRoomRegistrar(const char* name, Factory factory) : m_factory(factory) {
  std::strncpy(m_name, name ? name : "", sizeof m_name - 1);
  m_name[sizeof m_name - 1] = '\0';
  CxGameRoomRegistrar*& head = ListHead();
  if (!head) {
    head = this;
    return;
  }
  // A later registrar goes straight after the head: registering A, B, C gives the order A, C, B.
  m_prev = head;
  m_next = head->m_next;
  if (m_next) m_next->m_prev = this;
  head->m_next = this;
}

CxGameRoomRegistrar::~CxGameRoomRegistrar() {
  CxGameRoomRegistrar*& head = ListHead();
  if (m_prev) m_prev->m_next = m_next;
  if (m_next) m_next->m_prev = m_prev;
  // Destroying the head hands the head to its successor, or leaves the list empty.
  if (head == this) head = m_next;
}

CxGameRoomRegistrar* CxGameRoomRegistrar::Head() { return ListHead(); }

CxGameRoomRegistrar* CxGameRoomRegistrar::Find(const char* name) {
  if (!name) return nullptr;
  for (CxGameRoomRegistrar* r = Head(); r; r = r->m_next)
    if (ElkCompareNoCase(r->m_name, name) == 0) return r;
  return nullptr;
}
