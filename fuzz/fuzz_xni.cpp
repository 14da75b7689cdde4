// State-sprite definition reader: any bytes must read without crashing, and
// every record it hands out must stay inside the limits sprites rely on.

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "FuzzSupport.h"
#include "orb/COrbSpriteDefinition.h"

namespace {

// True only when both coordinates lie within kMaxCoordinate of zero, bounds included.
bool InsideScreenLimits(int x, int y) {
  return std::abs(x) <= COrbSpriteDefinition::kMaxCoordinate && std::abs(y) <= COrbSpriteDefinition::kMaxCoordinate;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  COrbSpriteDefinition definition;
  // The explicit size goes along with the bytes, so the input need not end in a NUL.
  definition.Parse(reinterpret_cast<const char*>(data), size);
  const ST_ORB_SPRITE_DEF& sprite = definition.Sprite();
  FUZZ_CHECK(sprite.numStates >= 0 && sprite.numStates <= COrbSpriteDefinition::kMaxStates);
  // Every preloaded number must name an existing state, from 0 to numStates - 1.
  for (int number : sprite.preLoadList) FUZZ_CHECK(number >= 0 && number < sprite.numStates);
  if (sprite.position) FUZZ_CHECK(InsideScreenLimits(sprite.position->x, sprite.position->y));

  for (int number = 0; number < sprite.numStates; ++number) {
    ST_ORB_STATE_DEF state;
    // A state that ReadState refuses is skipped, not checked.
    if (!definition.ReadState(number, &state)) continue;
    if (state.numFrames) {
      // The cap depends on the state's layout: kMaxPositionedFrames when frames carry their own
      // positions, kMaxFrames otherwise.
      const int most = state.xyPerFrame ? COrbSpriteDefinition::kMaxPositionedFrames : COrbSpriteDefinition::kMaxFrames;
      FUZZ_CHECK(*state.numFrames >= 1 && *state.numFrames <= most);
    }
    FUZZ_CHECK(state.startFrame >= 0 && state.startFrame <= COrbSpriteDefinition::kMaxFrames);
    FUZZ_CHECK(std::isfinite(state.frameRate) && state.frameRate >= 0.0f);  // 0: a still state
    FUZZ_CHECK(state.duration >= 0);
    FUZZ_CHECK(state.stateName.Length() < 63 && state.fileName.Length() < 255);
    if (state.position) FUZZ_CHECK(InsideScreenLimits(state.position->x, state.position->y));
    // Numbers must rise strictly, so duplicates and descending order fail; starting at -1 lets
    // frame 0 pass.
    int previous = -1;
    for (const ST_ORB_FRAME_POS& p : state.framePositions) {
      FUZZ_CHECK(p.number > previous && InsideScreenLimits(p.x, p.y));
      previous = p.number;
    }
    // Without a frame count, one frame is assumed; startFrame 2 with numFrames 3 probes frames 2,
    // 3 and 4.
    const int frames = state.numFrames.value_or(1);
    for (int i = 0; i < frames; ++i) {
      const ST_ORB_FRAME_POS p = state.FramePosition(state.startFrame + i);
      FUZZ_CHECK(InsideScreenLimits(p.x, p.y));
    }
  }
  // The problems gathered while reading are taken and dropped.
  definition.TakeProblems();
  return 0;
}
