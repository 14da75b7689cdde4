#pragma once
// The window backends' loader: a windowed run loads the SDL module and
// takes its backends from it; headless runs never map SDL.

#include <memory>
#include <string>

#include "platform/modules/ModuleAbi.h"

/// The SDL backends, or nullptr with *error saying why the module could not
/// be loaded.
std::unique_ptr<ElkWindowBackends> ElkLoadWindowBackends(std::string* error);
