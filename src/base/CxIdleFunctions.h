#pragma once
// The list of idle functions the main loop calls once per frame. Services
// below the application class (timers, sound, animation, movies, events)
// register here when their first object appears and leave with the last.
// The list tolerates additions and removals while it is being walked.

using CxIdleFunction = void (*)();

/// Adds function unless it is already present.
void ElkAddIdleFunction(CxIdleFunction function);
void ElkRemoveIdleFunction(CxIdleFunction function);
bool ElkHasIdleFunction(CxIdleFunction function);
int ElkIdleFunctionCount();
/// Calls every function once, in order; entries removed at or before the
/// current one move the walk back, so none is skipped or called twice.
void ElkRunIdleFunctions();
void ElkRemoveAllIdleFunctions();
