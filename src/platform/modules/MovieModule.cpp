/*
 * Registers the three movie extensions with open functions that share one process-wide module
 * slot, so the FFmpeg module is loaded by the first movie opened. Each open then calls the
 * matching function of the module's table. When the module cannot be loaded, a placeholder driver
 * is returned whose Open has already failed with the slot's message, and which reports no size,
 * depth or frames.
 */
#include "platform/modules/MovieModule.h"

#include "platform/modules/ElkModule.h"
#include "platform/modules/ModuleAbi.h"

namespace {

// Stands for a movie whose module is missing: its Open has failed, and it
// shows nothing, as a driver given a file that is no movie.
class UnavailableMovie final : public CxMovieDriver {
public:
  explicit UnavailableMovie(const std::string& why) : m_why(why) {}
  int Open(const char*, int) override { return ReportError(kErrOpenFile, "%s", m_why.c_str()); }
  int Close() override { return 0; }
  int GetWidth() const override { return 0; }
  int GetHeight() const override { return 0; }
  int GetDepth() const override { return 0; }
  int GetFrameCount() const override { return 0; }
  void GotoFrame(int) override {}
  int GetCurrentFrame() const override { return 0; }
  int DecodeFrame(CxDecodeRequest*) override { return 0; }
  int SetupSurface(CxDrawSurface*, int) override { return 0; }

private:
  std::string m_why;
};

std::unique_ptr<CxMovieDriver> OpenBink(const char* fileName, int flags) {
  return ElkOpenModuleMovie(ElkMovieModuleSlot(), ElkMovieKind::kBink, fileName, flags);
}
std::unique_ptr<CxMovieDriver> OpenSmacker(const char* fileName, int flags) {
  return ElkOpenModuleMovie(ElkMovieModuleSlot(), ElkMovieKind::kSmacker, fileName, flags);
}
std::unique_ptr<CxMovieDriver> OpenApng(const char* fileName, int flags) {
  return ElkOpenModuleMovie(ElkMovieModuleSlot(), ElkMovieKind::kApng, fileName, flags);
}

}  // namespace

ElkModuleSlot& ElkMovieModuleSlot() {
  // The function-local static is built on the first call, and its empty folder list means the
  // usual folders are computed when Table first runs.
  static ElkModuleSlot slot(kElkMovieModuleFile, kElkMovieModuleEntry);
  return slot;
}

std::unique_ptr<CxMovieDriver> ElkOpenModuleMovie(ElkModuleSlot& slot, ElkMovieKind kind, const char* fileName,
                                                  int flags) {
  const auto* table = static_cast<const ElkMovieModule*>(slot.Table());
  if (!table) {
    auto driver = std::make_unique<UnavailableMovie>(slot.Error());
    // Calling Open records the error on the driver, as a real driver's failed Open would.
    driver->Open(fileName, flags);
    return driver;
  }
  switch (kind) {
    case ElkMovieKind::kBink: return table->openBink(fileName, flags);
    case ElkMovieKind::kSmacker: return table->openSmacker(fileName, flags);
    // kApng, and any value other than Bink or Smacker, reaches the animated PNG opener.
    case ElkMovieKind::kApng: break;
  }
  return table->openApng(fileName, flags);
}

void ElkRegisterMovieModule() {
  ElkRegisterMovieDriver(".bik", &OpenBink, 0);
  ElkRegisterMovieDriver(".smk", &OpenSmacker, 0);
  ElkRegisterMovieDriver(kElkOpenMovieExtension, &OpenApng, 0);
}
