/*
 * Keeps the single movie opener that sprites use: setting it copies the struct in, and getting it
 * returns a reference to that copy.
 */
#include "graphics/CxMoviePicture.h"

namespace {
CxMoviePictureOpener g_opener;
}  // namespace

void ElkSetMoviePictureOpener(const CxMoviePictureOpener& opener) { g_opener = opener; }

const CxMoviePictureOpener& ElkGetMoviePictureOpener() { return g_opener; }
