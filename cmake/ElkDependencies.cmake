# Every outside library comes from the system (Debian packages, see
# scripts/install-deps.sh); nothing is vendored.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(LUA51 REQUIRED IMPORTED_TARGET lua5.1)
find_package(ZLIB REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(MPG123 REQUIRED IMPORTED_TARGET libmpg123)
pkg_check_modules(LIBPNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(FREETYPE2 REQUIRED IMPORTED_TARGET freetype2)
# Debian's libcups2-dev ships no pkg-config file; CMake's own module finds it.
find_package(Cups REQUIRED)
# Movies (Bink 1, Smacker, animated PNG) decode through FFmpeg.
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libswresample libavutil)

if(ELK_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(ELK_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
