#pragma once
// Root of the engine's polymorphic objects: lets lists of unrelated objects
// (the cleaner, option sections) be deleted through one base.

class CxObject {
public:
  virtual ~CxObject() = default;
};
