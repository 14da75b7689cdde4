#pragma once
// Registration of a room kind by name, made by a static object at program
// load. The first registrar becomes the head of the global list and every
// later one is inserted directly after the head, so rooms are created in the
// order: first registered, then the others in reverse order of registration.

#include <memory>

class CxGameWindow;

class CxGameRoomRegistrar {
public:
  using Factory = std::unique_ptr<CxGameWindow> (*)();

  /// name is cut to 31 characters.
  CxGameRoomRegistrar(const char* name, Factory factory);
  ~CxGameRoomRegistrar();
  CxGameRoomRegistrar(const CxGameRoomRegistrar&) = delete;
  CxGameRoomRegistrar& operator=(const CxGameRoomRegistrar&) = delete;

  const char* GetName() const { return m_name; }
  /// A new room, or nullptr when the factory failed.
  std::unique_ptr<CxGameWindow> CreateRoom() const;
  CxGameRoomRegistrar* Next() const { return m_next; }

  static CxGameRoomRegistrar* Head();
  /// First registration with that name (case ignored), or nullptr.
  static CxGameRoomRegistrar* Find(const char* name);

private:
  CxGameRoomRegistrar* m_prev = nullptr;
  CxGameRoomRegistrar* m_next = nullptr;
  Factory m_factory;
  char m_name[32];
};

/// Registers Class under name: `ELK_REGISTER_ROOM(CMainMenu, "MainMenu");`
#define ELK_REGISTER_ROOM(Class, name)            \
  static CxGameRoomRegistrar s_registrar_##Class( \
      name, []() -> std::unique_ptr<CxGameWindow> { return std::make_unique<Class>(); })
