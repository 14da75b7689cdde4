// Room definition and "orb.ini" readers: any bytes must read without
// crashing, and the records must keep their promises (at least one frame,
// names within 31 characters, milestones ascending, score sizes in range,
// cursor files named).

#include <cstdint>
#include <cstdlib>

#include "core/CxOptions.h"
#include "orb/COrbApp.h"
#include "orb/COrbWindow.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckButtons(const std::vector<COrbButtonDefinition>& buttons) {
  for (const COrbButtonDefinition& b : buttons) {
    Check(!b.fileName.IsEmpty() && b.fileName.Length() <= 255);
    Check(b.numFrames >= 1);
    Check(b.name.Length() <= 31);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CxOptions options;
  options.LoadFromText(reinterpret_cast<const char*>(data), size);

  COrbRoomDefinition room;
  ElkReadRoomDefinition(options, &room);
  CheckButtons(room.buttons);
  for (size_t i = 1; i < room.milestones.size(); ++i)
    Check(room.milestones[i - 1].threshold <= room.milestones[i].threshold);
  for (const COrbMilestone& m : room.milestones) Check(m.threshold != -1 && m.number >= 0);
  Check(room.score.pointSize >= 1 && room.score.pointSize <= 4095);
  Check((room.score.color >> 24) == 0xFF);
  for (const CxString& script : room.timeOutScripts) Check(!script.IsEmpty());
  for (const CxString& name : room.staticButtons) Check(!name.IsEmpty());

  COrbIniDefinition ini;
  ElkReadOrbIni(options, &ini);
  CheckButtons(ini.buttons);
  for (const COrbIniDefinition::Cursor& cursor : ini.cursors) Check(!cursor.file.IsEmpty());
  return 0;
}
