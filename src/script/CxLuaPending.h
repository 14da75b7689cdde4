#pragma once
// An engine exception caught inside a bound function waits here while Lua
// unwinds, and is rethrown once the protected call has returned.

#include <exception>

void ElkLuaSetPending(std::exception_ptr exception);
/// Rethrows a waiting exception, if any.
void ElkLuaRethrowPending();
