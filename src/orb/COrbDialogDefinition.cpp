/*
 * Fills a dialog definition record from parsed options. ElkParseDialogDefinition loads raw text
 * into a CxOptions and hands it to ElkReadDialogDefinition. That function resets the record to its
 * defaults, reads the "Options" keys, and then reads the button sections with the dialog key set.
 */
#include "orb/COrbDialogDefinition.h"

#include <cstdio>

#include "core/CxOptions.h"

namespace {

CxString ReadText(CxOptions& options, const char* section, const char* key, int size, const char* def = "") {
  CxString text = options.GetString(section, key, def);
  text.Truncate(size);
  return text;
}

}  // namespace

void ElkReadDialogDefinition(CxOptions& options, COrbDialogDefinition* out) {
  using D = COrbDialogDefinition;
  *out = D();
  const char* kOptions = "Options";
  out->name = ReadText(options, kOptions, "Name", D::kNameSize);
  out->background = ReadText(options, kOptions, "Background", D::kTextSize);
  out->movieDriverFlags = options.GetInt(kOptions, "MovieDriverFlags", 0);
  options.GetPoint(kOptions, "TransparentPixel", &out->transparentPixel, CxPoint{-1, -1});
  options.GetPoint(kOptions, "Size", &out->size, CxPoint{100, 100});
  options.GetPoint(kOptions, "Position", &out->position, CxPoint{-1, -1});
  out->centered = options.GetBool(kOptions, "Centered", false);
  out->onDoModal = ReadText(options, kOptions, "OnDoModal", D::kTextSize);
  // The keys of one section bound the list, however the numbers run.
  const CxOptionSection* section = options.FindSection(kOptions);
  const int keyCount = section ? section->Variables().Count() : 0;
  for (int i = 1; i <= keyCount; ++i) {
    const CxString key = CxString::Format("OnTimeOut%d", i);
    // Unlike the room reader, a key that is present but empty still adds an empty script; with
    // OnTimeOut1, OnTimeOut2 and OnTimeOut4 present, two scripts are read and the fourth is never
    // reached.
    if (!options.FindVariable(kOptions, key.c_str())) break;
    out->timeOutScripts.push_back(ReadText(options, kOptions, key.c_str(), D::kTextSize));
  }
  out->idleTime = options.GetInt(kOptions, "IdleTime", 30000);
  out->maxIdleCount = options.GetInt(kOptions, "MaxIdleCount", 3);
  out->onLoad = ReadText(options, kOptions, "OnLoad", D::kTextSize);
  options.GetRect(kOptions, "TextArea", &out->textArea, D().textArea);
  // "r, g, b"; a value that does not read as three numbers keeps the default.
  const CxString color = options.GetString(kOptions, "TextColor", "248, 232, 200");
  int r = 0, g = 0, b = 0;
  char tail = 0;
  // The trailing %c turns any text after the third number into a fourth field, so "1, 2, 3, 4"
  // keeps the default colour; each part keeps only its low 8 bits, so a red of 300 becomes 44.
  if (std::sscanf(color.c_str(), "%d , %d , %d %c", &r, &g, &b, &tail) == 3)
    out->textColor = 0xff000000u | (static_cast<uint32_t>(r & 0xff) << 16) | (static_cast<uint32_t>(g & 0xff) << 8) |
                     static_cast<uint32_t>(b & 0xff);
  out->textSize = options.GetInt(kOptions, "TextSize", 20);

  out->buttons = ElkReadButtonDefinitions(options, COrbButtonKeys::kDialog);
}

void ElkParseDialogDefinition(const char* text, size_t length, COrbDialogDefinition* out) {
  CxOptions options;
  options.LoadFromText(text, length);
  ElkReadDialogDefinition(options, out);
}
