#pragma once
// The little life of a venue behind the daters, made of the ambient
// behaviours. The floor makes one for its venue when a level loads, updates
// it every floor tick and stops it when the room unloads.

#include <memory>

#include "game/floor/CAmbient.h"

class CxDisplayObject;

class C_RoomAmbient {
public:
  virtual ~C_RoomAmbient() = default;
  virtual void Start() = 0;
  virtual void Stop() = 0;
  virtual void Update() = 0;
};

/// A glint now and then on the bookstore's middle shelf.
class C_BookstoreAmbient : public C_RoomAmbient {
public:
  explicit C_BookstoreAmbient(CxDisplayObject* parent);
  void Start() override { m_glint.Start(); }
  void Stop() override { m_glint.Stop(); }
  void Update() override { m_glint.Update(); }

private:
  CRandomRangeAmbient m_glint;
};

/// The ambient of venue (0–7) with its sprites in parent (borrowed: the
/// floor). nullptr for a venue whose ambient is not drawn yet, and for any
/// other index.
std::unique_ptr<C_RoomAmbient> NewVenueAmbient(int venue, CxDisplayObject* parent);
