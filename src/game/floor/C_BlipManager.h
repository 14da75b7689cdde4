#pragma once
// The rising score blips of the floor. Empty until scoring is written.

class C_BlipManager {
public:
  void Update(int elapsedMs) { (void)elapsedMs; }
  void Clear() {}
};
