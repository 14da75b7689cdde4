#pragma once
// The image filter registry (pictures reach surfaces only through it, chosen
// by file-name extension) and the image loader the rest of the engine asks
// for new surfaces.
//
// The registry is one process-wide table used from the main thread.
// Registering a filter wires CxDrawSurface::Load and Save to it.

#include "graphics/CxDrawSurface.h"

/// Largest width or height a codec accepts; larger pictures are refused
/// before any pixel memory is allocated (16384 × 16384 × 4 bytes = 1 GiB).
constexpr int kElkMaxImageSide = 16384;

/// Whether fileName ends with extension, compared without regard to case;
/// an extension without its leading period is matched as if it had one.
bool ElkFileNameHasExtension(const char* fileName, const char* extension);

class CxImageFilters {
public:
  static constexpr int kCapacity = 20;
  /// Bytes of an extension, terminator included; longer ones are cut.
  static constexpr int kExtensionSize = 8;

  /// Stores the filter in the entry already holding extension (case ignored),
  /// else in the first free one. A full table stores nothing and returns 0.
  /// Either function may be null. Errors: 16 "Extension MUST include the
  /// period as in '.pcx'".
  static int Register(const char* extension, CxImageIoFn load, CxImageIoFn save);
  /// Clears every entry whose extension matches the ";"-separated wildcard
  /// patterns (core/CxWildcard.h). Always 0.
  static int Unregister(const char* patterns);
  /// The engine's own readers, in the game's order: ".png", then ".tga",
  /// each with a load function and no save function.
  static void RegisterEngineCodecs();

  /// The registry's side of CxDrawSurface::Load: the first entry whose
  /// extension ends fileName loads it; on success the surface takes the file
  /// name and, at 16 bpp, the screen's pixel layout. Errors: 13 "No image
  /// filter registered for '%s'", 16 "No Load function registered for
  /// '%s'", or the filter's code.
  static int Load(CxDrawSurface* surface, const char* fileName, int flags);
  /// The registry's side of CxDrawSurface::Save. Errors: 13 "No image filter
  /// registered for '%s'", 16 "No Save function registered for '%s'", or
  /// the filter's code.
  static int Save(CxDrawSurface* surface, const char* fileName, int flags);

  /// Index of the entry that serves fileName, −1 when none does.
  static int Find(const char* fileName);
  /// The extension stored in entry index ("" when free or out of range).
  static const char* GetExtension(int index);
  /// Number of entries in use.
  static int Count();
};

/// May serve image requests before the default does.
class CxImageLoaderHook {
public:
  virtual ~CxImageLoaderHook() = default;
  /// A new surface for fileName, or null to pass.
  virtual std::unique_ptr<CxDrawSurface> LoadImage(const char* fileName, int flags) { return nullptr; }
  /// A new blank surface, or null to pass.
  virtual std::unique_ptr<CxDrawSurface> NewBlankSurface(int width, int height, int bpp) { return nullptr; }
};

/// What the engine calls to get a new surface from a picture file.
class CxImageLoader {
public:
  /// Asks each hook in turn, else makes a surface and Loads it. The surface
  /// is returned even when loading failed: test its error code. Null only
  /// when no surface could be made.
  static std::unique_ptr<CxDrawSurface> Load(const char* fileName, int flags);
  /// Load for callers that need a usable picture: a failed load is deleted
  /// and reported as 13 "CxImageLoader::Load(%s) failed"; null then.
  static std::unique_ptr<CxDrawSurface> LoadOrReport(const char* fileName, int flags);
  /// Asks each hook in turn, else Creates a surface with the computed pitch
  /// and the automatic pixel format. Null (Create's error reported) when the
  /// surface cannot be made.
  static std::unique_ptr<CxDrawSurface> NewBlankSurface(int width, int height, int bpp);
  /// Hooks are borrowed; their owner removes them before deleting them.
  static void AddHook(CxImageLoaderHook* hook);
  static void RemoveHook(CxImageLoaderHook* hook);
};
