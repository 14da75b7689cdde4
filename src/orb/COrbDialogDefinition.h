#pragma once
// A dialog definition file as a plain record: the "Options" section (name,
// background, size and place, scripts, idle time-outs) and the "Button%d"
// sections, read as a room's buttons are but without a room's own keys. Reading never fails: a missing key takes its default, lists end
// at the first gap, and texts are cut to their sizes.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/CxRect.h"
#include "core/CxString.h"
#include "orb/COrbRoomDefinition.h"

class CxOptions;

struct COrbDialogDefinition {
  static constexpr int kNameSize = 31;
  static constexpr int kTextSize = 255;

  CxString name;  // empty: the dialog keeps its current name
  CxString background;
  int movieDriverFlags = 0;
  CxPoint transparentPixel{-1, -1};  // −1: no colour key from a pixel
  CxPoint size{100, 100};            // without a background; −1: the application's width or height
  CxPoint position{-1, -1};          // −1: not placed
  bool centered = false;
  CxString onDoModal;
  std::vector<CxString> timeOutScripts;  // "OnTimeOut1", "OnTimeOut2", … up to the first missing key
  int idleTime = 30000;                  // ms
  int maxIdleCount = 3;
  CxString onLoad;
  // The message text of dialogs that show one: its rectangle in dialog
  // coordinates (inclusive edges), colour (opaque 0xffRRGGBB) and size.
  CxRect textArea{85, 112, 331, 167};
  uint32_t textColor = 0xfff8e8c8u;  // "248, 232, 200"
  int textSize = 20;
  std::vector<COrbButtonDefinition> buttons;  // "Button0", … while "FileName" is not empty (dialog keys)
};

/// Fills out from options (a dialog definition already read).
void ElkReadDialogDefinition(CxOptions& options, COrbDialogDefinition* out);
/// Parses the text of a dialog definition file into out.
void ElkParseDialogDefinition(const char* text, size_t length, COrbDialogDefinition* out);
