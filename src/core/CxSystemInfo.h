#pragma once
// Facts about the machine, gathered once on the first query: the system
// class, the processor's vendor, brand and features, the processor count.

#include <cstdint>

#include "core/CxString.h"

// Query kinds.
enum : int {
  kSysInfoOsClass = 0,         // 10 here (the newest class); out: the system's name and release
  kSysInfoCpuVendor = 1,       // a CxCpuVendor value; out: the vendor text
  kSysInfoMmx = 2,             // 1 when present
  kSysInfoTimerResolution = 3, // milliseconds
  kSysInfoCpuSpeed = 4,        // MHz, measured over one second (the query waits that long)
  kSysInfoSse = 5,
  kSysInfoFeatureWord = 6,     // processor feature word (edx of leaf 1)
  kSysInfoSerialNumber = 7,    // out: two 32-bit words in hex (0 when the processor hides it)
  kSysInfoProcessorCount = 8,  // processors this process may run on
  kSysInfo3DNow = 9,
  kSysInfoDisplayLibrary = 10, // whether the display library could be started
  kSysInfoDirectXVersion = 11, // out: the version text presentation code compares against
  kSysInfoVendorText = 12,     // out
  kSysInfoBrandText = 13,      // out
  kSysInfoSse2 = 14,
};

enum CxCpuVendor : int {
  kCpuUnknown = 0,
  kCpuIntel = 1,     // "GenuineIntel"
  kCpuAmd = 2,       // "AuthenticAMD"
  kCpuCyrix = 3,     // "CyrixInstead"
  kCpuCentaur = 4,   // "CentaurHauls"
  kCpuOther = 5,     // any other identification
};

/// The value of one fact; out (may be nullptr) receives its text where the
/// kind has one. Unknown kinds give 0 and an empty text.
int ElkSystemInfo(int kind, CxString* out = nullptr);

/// Set by the presentation layer once its display library has started.
void ElkSetDisplayLibraryAvailable(bool available);

/// The clock the speed measurement waits on (a test's clock); nullptr
/// restores the real one.
void ElkSetSystemInfoClock(uint32_t (*ticks)(), void (*sleep)(uint32_t ms));
