/*
 * Keeps the key-state query in use, falling back to the built-in held-key set.
 */
#include "base/CxKeyState.h"

namespace {

CxHeldKeys g_heldKeys;
CxKeyState* g_keyState = &g_heldKeys;

}  // namespace

CxKeyState& ElkKeyState() { return *g_keyState; }

void ElkSetKeyState(CxKeyState* state) { g_keyState = state ? state : &g_heldKeys; }

CxHeldKeys& ElkHeldKeys() { return g_heldKeys; }

bool ElkIsKeyHeld(int code) { return g_keyState->IsKeyHeld(code); }
