// State-sprite definition reader: any bytes must read without crashing, and
// every record it hands out must stay inside the limits sprites rely on.

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "orb/COrbSpriteDefinition.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

bool InsideScreenLimits(int x, int y) {
  return std::abs(x) <= COrbSpriteDefinition::kMaxCoordinate && std::abs(y) <= COrbSpriteDefinition::kMaxCoordinate;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  COrbSpriteDefinition definition;
  definition.Parse(reinterpret_cast<const char*>(data), size);
  const ST_ORB_SPRITE_DEF& sprite = definition.Sprite();
  Check(sprite.numStates >= 0 && sprite.numStates <= COrbSpriteDefinition::kMaxStates);
  for (int number : sprite.preLoadList) Check(number >= 0 && number < sprite.numStates);
  if (sprite.position) Check(InsideScreenLimits(sprite.position->x, sprite.position->y));

  for (int number = 0; number < sprite.numStates; ++number) {
    ST_ORB_STATE_DEF state;
    if (!definition.ReadState(number, &state)) continue;
    if (state.numFrames) {
      const int most = state.xyPerFrame ? COrbSpriteDefinition::kMaxPositionedFrames : COrbSpriteDefinition::kMaxFrames;
      Check(*state.numFrames >= 1 && *state.numFrames <= most);
    }
    Check(state.startFrame >= 0 && state.startFrame <= COrbSpriteDefinition::kMaxFrames);
    Check(std::isfinite(state.frameRate) && state.frameRate > 0.0f);
    Check(state.duration >= 0);
    Check(state.stateName.Length() < 63 && state.fileName.Length() < 255);
    if (state.position) Check(InsideScreenLimits(state.position->x, state.position->y));
    int previous = -1;
    for (const ST_ORB_FRAME_POS& p : state.framePositions) {
      Check(p.number > previous && InsideScreenLimits(p.x, p.y));
      previous = p.number;
    }
    const int frames = state.numFrames.value_or(1);
    for (int i = 0; i < frames; ++i) {
      const ST_ORB_FRAME_POS p = state.FramePosition(state.startFrame + i);
      Check(InsideScreenLimits(p.x, p.y));
    }
  }
  definition.TakeProblems();
  return 0;
}
