// The entry of heartline_ffmpeg.so: the movie drivers over FFmpeg, handed
// to the stand-in that registered their extensions.
extern "C" {
#include <libavutil/log.h>
}

#include "platform/ffmpeg/FfmpegMovie.h"
#include "platform/modules/ModuleAbi.h"

extern "C" const ElkMovieModule* ElkFfmpegModule() {
  // Failures reach the engine through the drivers' own error codes.
  av_log_set_level(AV_LOG_QUIET);
  static const ElkMovieModule table{kElkModuleAbi, &ElkOpenBinkMovie, &ElkOpenSmackerMovie, &ElkOpenApngMovie};
  return &table;
}
