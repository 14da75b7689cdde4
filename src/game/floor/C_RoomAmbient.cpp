#include "game/floor/C_RoomAmbient.h"

C_BookstoreAmbient::C_BookstoreAmbient(CxDisplayObject* parent)
    : m_glint(parent, "bookstore_ambient.xni", 1000, 6000, 307, 0, 0) {}

std::unique_ptr<C_RoomAmbient> NewVenueAmbient(int venue, CxDisplayObject* parent) {
  // The other venues' ambients come with their pictures.
  if (venue == 0) return std::make_unique<C_BookstoreAmbient>(parent);
  return nullptr;
}
