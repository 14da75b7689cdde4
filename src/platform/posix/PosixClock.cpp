/*
 * Reads CLOCK_MONOTONIC as milliseconds cut to 32 bits, sleeps with nanosleep, and takes wall time
 * from time().
 */
#include "platform/posix/PosixClock.h"

#include <cerrno>
#include <ctime>

uint32_t PosixClock::Ticks() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
  return static_cast<uint32_t>(ms);
}

void PosixClock::Sleep(uint32_t ms) {
  timespec wait{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  // nanosleep writes the time still left into wait, so an interrupted sleep resumes only for the
  // rest.
  while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
  }
}

std::time_t PosixClock::WallTime() { return std::time(nullptr); }
