#pragma once
// The one random number service. Its own generator, so every platform and C
// library gives the same sequence for a seed (replays depend on it).

#include <cstdint>
#include <functional>

class CxRandom {
public:
  /// Returns a number in 0..32767; installed to replace the built-in generator.
  using Generator = std::function<int()>;

  static void Seed(uint32_t seed);
  /// 0..32767 from the installed generator or the built-in one.
  static int Next();
  /// a + r mod (b − a + 1); a when b − a + 1 is 0.
  static int Range(int a, int b);
  /// True with a chance of percent in 100 (r mod 100 < percent).
  static bool Chance(int percent);
  /// Installs a replacement; an empty generator restores the built-in one.
  static void SetGenerator(Generator generator);
};
