#pragma once
// The movie drivers' stand-in: registers ".bik", ".smk" and the open
// animation extension at once, and loads the FFmpeg module only when the
// first of those movies opens, so runs without movies never map FFmpeg.

#include <memory>

#include "media/CxMovieDriver.h"

class ElkModuleSlot;

/// Registers the three extensions with the stand-in's open functions.
void ElkRegisterMovieModule();

enum class ElkMovieKind { kBink, kSmacker, kApng };

/// Opens fileName through the module of slot. When the module cannot be
/// loaded the driver returned has failed its Open with error 2 and the
/// slot's message ("Could not load heartline_ffmpeg.so: ..."), as a file
/// that is no movie would.
std::unique_ptr<CxMovieDriver> ElkOpenModuleMovie(ElkModuleSlot& slot, ElkMovieKind kind, const char* fileName,
                                                  int flags);

/// The process's slot of the FFmpeg module.
ElkModuleSlot& ElkMovieModuleSlot();
