/*
 * Next uses an installed generator when there is one, or else a shared linear congruential state
 * that Seed resets; Range and Chance both draw from Next.
 */
#include "core/CxRandom.h"

namespace {
uint32_t g_state = 1;
CxRandom::Generator g_generator;
}  // namespace

void CxRandom::Seed(uint32_t seed) { g_state = seed; }

int CxRandom::Next() {
  if (g_generator) return g_generator();
  // From state 1 this step gives 2745024, whose bits 16..30 are 41.
  g_state = g_state * 214013u + 2531011u;
  return static_cast<int>((g_state >> 16) & 0x7FFF);
}

int CxRandom::Range(int a, int b) {
  const long long span = static_cast<long long>(b) - a + 1;
  if (span == 0) return a;
  return static_cast<int>(a + Next() % span);
}

bool CxRandom::Chance(int percent) { return Next() % 100 < percent; }

void CxRandom::SetGenerator(Generator generator) { g_generator = std::move(generator); }
