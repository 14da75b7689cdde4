// The profile store's commented options form: any bytes must parse without
// crashing, and once written the text must stay the same through every
// further read and write (parse, save, parse, save: the second and third
// texts are equal), or each save would change the player's file a little.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/C_Options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  C_Options first;
  first.LoadFromText(reinterpret_cast<const char*>(data), size);
  (void)first.GetInt("GLOBAL", "GlobalSfxVolume", 100);
  (void)first.GetString("PLAYER_000", "PlayerName", "");
  const std::string second = first.SavedText();

  C_Options again;
  again.LoadFromText(second.data(), second.size());
  const std::string third = again.SavedText();
  if (third != second) std::abort();

  // Changing a commented value keeps its comment and the form stable.
  again.SetInt("GLOBAL", "GlobalSfxVolume", 80);
  again.RemoveKey("PLAYER_000", "PlayerName");
  const std::string changed = again.SavedText();
  C_Options last;
  last.LoadFromText(changed.data(), changed.size());
  if (last.SavedText() != changed) std::abort();
  return 0;
}
