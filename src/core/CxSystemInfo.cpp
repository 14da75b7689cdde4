/*
 * Answers numbered queries about the machine from one process-wide Facts record, filled on the
 * first query. Gather reads the system name through uname and the usable processor count through
 * the affinity mask. On x86 only, it also reads the vendor, feature word, extended flag and brand
 * through cpuid. The speed is measured lazily on its own first request, by timing the cycle
 * counter across a one-second wait through clock hooks that tests can replace. The display-library
 * flag lives in the same record but is only set from outside, so it holds whether it is set before
 * or after the first query.
 */
#include "core/CxSystemInfo.h"

#include <sched.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#define ELK_HAVE_CPUID 1
#endif

namespace {

struct Facts {
  bool gathered = false;
  std::string osText;
  std::string vendor;
  std::string brand;
  int vendorClass = kCpuUnknown;
  uint32_t features = 0;
  bool threeDNow = false;
  int processors = 1;
  bool displayLibrary = false;
  int speedMHz = -1;  // measured on first request only
};

Facts& TheFacts() {
  static Facts facts;
  return facts;
}

uint32_t RealTicks() {
  return static_cast<uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

void RealSleep(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

uint32_t (*g_ticks)() = &RealTicks;
void (*g_sleep)(uint32_t) = &RealSleep;

void Gather() {
  Facts& facts = TheFacts();
  // The flag is set before any reading, so each fact is read at most once per process, even where
  // a read fails.
  if (facts.gathered) return;
  facts.gathered = true;

  struct utsname name {};
  if (::uname(&name) == 0) facts.osText = std::string(name.sysname) + " " + name.release;

  cpu_set_t set;
  CPU_ZERO(&set);
  // Counts only the processors this process may run on; a failed call or a count of 0 leaves 1.
  if (::sched_getaffinity(0, sizeof set, &set) == 0) facts.processors = CPU_COUNT(&set);
  if (facts.processors < 1) facts.processors = 1;

#ifdef ELK_HAVE_CPUID
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (__get_cpuid(0, &a, &b, &c, &d)) {
    char vendor[13];
    // Leaf 0 returns the 12-byte vendor text in ebx, edx and ecx, in that order.
    std::memcpy(vendor, &b, 4);
    std::memcpy(vendor + 4, &d, 4);
    std::memcpy(vendor + 8, &c, 4);
    vendor[12] = '\0';
    facts.vendor = vendor;
  }
  if (__get_cpuid(1, &a, &b, &c, &d)) facts.features = d;
  unsigned highest = __get_cpuid_max(0x80000000u, nullptr);
  if (highest >= 0x80000001u && __get_cpuid(0x80000001u, &a, &b, &c, &d)) facts.threeDNow = (d >> 31) & 1u;
  if (highest >= 0x80000004u) {
    char brand[49] = {};
    // Leaves 0x80000002 to 0x80000004 give 16 bytes each, 48 in all. The 49th byte stays zero and
    // ends the text, and leading spaces are dropped afterwards.
    for (unsigned leaf = 0; leaf < 3; ++leaf) {
      __get_cpuid(0x80000002u + leaf, &a, &b, &c, &d);
      std::memcpy(brand + leaf * 16, &a, 4);
      std::memcpy(brand + leaf * 16 + 4, &b, 4);
      std::memcpy(brand + leaf * 16 + 8, &c, 4);
      std::memcpy(brand + leaf * 16 + 12, &d, 4);
    }
    facts.brand = brand;
    const size_t first = facts.brand.find_first_not_of(' ');
    facts.brand = first == std::string::npos ? std::string() : facts.brand.substr(first);
  }
#endif
  if (facts.vendor == "GenuineIntel") facts.vendorClass = kCpuIntel;
  else if (facts.vendor == "AuthenticAMD") facts.vendorClass = kCpuAmd;
  else if (facts.vendor == "CyrixInstead") facts.vendorClass = kCpuCyrix;
  else if (facts.vendor == "CentaurHauls") facts.vendorClass = kCpuCentaur;
  else if (!facts.vendor.empty()) facts.vendorClass = kCpuOther;
}

int MeasureSpeed() {
#ifdef ELK_HAVE_CPUID
  const uint32_t start = g_ticks();
  const unsigned long long cycles = __rdtsc();
  g_sleep(1000);
  const unsigned long long spent = __rdtsc() - cycles;
  const uint32_t elapsed = g_ticks() - start;
  if (elapsed == 0) return 0;
  // Cycles per millisecond divided by 1000 gives cycles per microsecond, which is MHz:
  // 2,400,000,000 cycles over 1000 ms gives 2400. A clock that does not advance gives 0.
  return static_cast<int>(spent / (1000ull * elapsed));
#else
  return 0;
#endif
}

void Put(CxString* out, const std::string& text) {
  if (out) *out = text.c_str();
}

}  // namespace

int ElkSystemInfo(int kind, CxString* out) {
  Gather();
  Facts& facts = TheFacts();
  // Cleared first, so kinds without a text leave out empty.
  if (out) out->Clear();
  switch (kind) {
    case kSysInfoOsClass:
      Put(out, facts.osText);
      return 10;
    case kSysInfoCpuVendor:
      Put(out, facts.vendor);
      return facts.vendorClass;
    case kSysInfoMmx:
      return (facts.features >> 23) & 1;
    case kSysInfoTimerResolution:
      return 1;
    case kSysInfoCpuSpeed:
      // -1 marks "not measured". A measured 0 is cached too, so the one-second wait happens at
      // most once.
      if (facts.speedMHz < 0) facts.speedMHz = MeasureSpeed();
      return facts.speedMHz;
    case kSysInfoSse:
      return (facts.features >> 25) & 1;
    case kSysInfoFeatureWord:
      return static_cast<int>(facts.features);
    case kSysInfoSerialNumber:
      // Processors stopped exposing a serial number long ago.
      Put(out, "00000000 00000000");
      return 0;
    case kSysInfoProcessorCount:
      return facts.processors;
    case kSysInfo3DNow:
      return facts.threeDNow ? 1 : 0;
    case kSysInfoDisplayLibrary:
      return facts.displayLibrary ? 1 : 0;
    case kSysInfoDirectXVersion:
      Put(out, "4.09.00.0904");
      return 0;
    case kSysInfoVendorText:
      Put(out, facts.vendor);
      return 0;
    case kSysInfoBrandText:
      Put(out, facts.brand);
      return 0;
    case kSysInfoSse2:
      return (facts.features >> 26) & 1;
    default:
      return 0;
  }
}

void ElkSetDisplayLibraryAvailable(bool available) { TheFacts().displayLibrary = available; }

void ElkSetSystemInfoClock(uint32_t (*ticks)(), void (*sleep)(uint32_t)) {
  g_ticks = ticks ? ticks : &RealTicks;
  g_sleep = sleep ? sleep : &RealSleep;
}
