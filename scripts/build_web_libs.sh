#!/usr/bin/env bash
# Builds the C libraries the browser build links (SDL2, SDL2_ttf with freetype, SDL2_image,
# libsndfile with Ogg/Vorbis/FLAC/Opus/MP3) as static WebAssembly libraries into one prefix.
# emscripten's own ports download at build time, so everything comes from Debian's source
# packages. The prefix lives outside the clone; each library is rebuilt only when the
# way it is built changes (its recipe is stamped in the prefix).
# Usage: scripts/build_web_libs.sh <cache-dir> [jobs]   (installs into <cache-dir>/prefix)
set -euo pipefail

cache=${1:?cache folder}
jobs=${2:-6}
here=$(cd "$(dirname "$0")" && pwd)
src="$cache/src"
build="$cache/build"
prefix="$cache/prefix"

"$here/web_sources.sh" "$cache"
export NODE_PATH=/usr/share/nodejs
mkdir -p "$prefix/lib/pkgconfig" "$build"

# CMake's type-size probes answer nonsense under emcmake, so wasm32's sizes are given.
wasm32_sizes=(
  -DINT8_SIZE=1 -DINT16_SIZE=2 -DINT32_SIZE=4 -DINT64_SIZE=8
  -DSHORT_SIZE=2 -DINT_SIZE=4 -DLONG_SIZE=4 -DLONG_LONG_SIZE=8
  -DSIZEOF_SHORT=2 -DSIZEOF_INT=4 -DSIZEOF_LONG=4 -DSIZEOF_LONG_LONG=8
  -DSIZEOF_OFF_T=8 -DHAVE_SIZEOF_OFF_T=TRUE -DSIZEOF_VOIDP=4 -DSIZEOF_SIZE_T=4
  -DSIZEOF_SSIZE_T=4 -DSIZEOF_WCHAR_T=4
)
cmake_common=(
  -G Ninja
  -DCMAKE_BUILD_TYPE=Release
  -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG"
  -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG"
  -DCMAKE_INSTALL_PREFIX="$prefix"
  -DCMAKE_PREFIX_PATH="$prefix"
  -DCMAKE_FIND_ROOT_PATH="$prefix"
  -DBUILD_SHARED_LIBS=OFF
  -DBUILD_TESTING=OFF
  -DSDL2_DIR="$prefix/lib/cmake/SDL2"
  -DCMAKE_CROSSCOMPILING_EMULATOR="/usr/bin/node;--no-experimental-fetch"
  -DCMAKE_POLICY_DEFAULT_CMP0074=NEW
  "${wasm32_sizes[@]}"
)
export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig"

# A library is up to date when its stamp holds the recipe it was built with.
recipe_of() { printf '%s\n' "$@" "${cmake_common[@]}" | sha256sum | cut -d' ' -f1; }
up_to_date() { [ -f "$prefix/.stamp-$1" ] && [ "$(cat "$prefix/.stamp-$1")" = "$2" ]; }

build_cmake() {  # name source-dir [cmake options...]
  local name=$1 dir=$2
  shift 2
  local recipe
  recipe=$(recipe_of "$name" "$@")
  up_to_date "$name" "$recipe" && return 0
  echo "== $name"
  rm -rf "${build:?}/$name"
  emcmake cmake -S "$dir" -B "$build/$name" "${cmake_common[@]}" "$@" > "$build/$name.log" 2>&1 \
    || { tail -n 40 "$build/$name.log"; exit 1; }
  cmake --build "$build/$name" -j "$jobs" >> "$build/$name.log" 2>&1 \
    || { tail -n 40 "$build/$name.log"; exit 1; }
  cmake --install "$build/$name" >> "$build/$name.log" 2>&1 \
    || { tail -n 40 "$build/$name.log"; exit 1; }
  echo "$recipe" > "$prefix/.stamp-$name"
}

# Static SDL2_ttf and SDL2_image install no pkg-config file; the game's build reads one.
write_pc() {  # name version cflags libs requires
  cat > "$prefix/lib/pkgconfig/$1.pc" <<PC
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include
Name: $1
Description: $1 (static, WebAssembly)
Version: $2
Requires: $5
Cflags: -I\${includedir}/SDL2
Libs: -L\${libdir} $4
PC
}

build_cmake SDL2 "$src/libsdl2" \
  -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF

build_cmake freetype "$src/freetype" \
  -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON

build_cmake SDL2_ttf "$src/libsdl2-ttf" \
  -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF -DBUILD_SHARED_LIBS=OFF
write_pc SDL2_ttf 2.20.1 "" "-lSDL2_ttf" "sdl2 freetype2"

build_cmake SDL2_image "$src/libsdl2-image" \
  -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_SVG=ON -DSDL2IMAGE_VENDORED=OFF \
  -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF \
  -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF \
  -DSDL2IMAGE_BACKEND_IMAGEIO=OFF -DSDL2IMAGE_BACKEND_WIC=OFF
write_pc SDL2_image 2.6.3 "" "-lSDL2_image" "sdl2"

build_cmake ogg "$src/libogg" -DINSTALL_DOCS=OFF

build_cmake vorbis "$src/libvorbis"

build_cmake flac "$src/flac" \
  -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOCS=OFF -DBUILD_CXXLIBS=OFF \
  -DINSTALL_MANPAGES=OFF -DWITH_OGG=ON -DWITH_STACK_PROTECTOR=OFF -DWITH_FORTIFY_SOURCE=OFF

# The upstream tarball leaves out a file its CMake build includes.
touch "$src/opus/opus_buildtype.cmake"
build_cmake opus "$src/opus" -DOPUS_DISABLE_INTRINSICS=ON -DOPUS_STACK_PROTECTOR=OFF

lame_options=(--disable-shared --enable-static --disable-frontend --disable-decoder --disable-gtktest)
lame_recipe=$(recipe_of lame "${lame_options[@]}")
if ! up_to_date lame "$lame_recipe"; then
  echo "== lame"
  rm -rf "$build/lame" && cp -a "$src/lame" "$build/lame"
  (
    cd "$build/lame"
    # Its old config.sub does not know the wasm triple; the i686 host gives a plain C build.
    emconfigure ./configure --host=i686-pc-linux-gnu --prefix="$prefix" "${lame_options[@]}" CFLAGS="-O2 -DNDEBUG"
    emmake make -j "$jobs"
    emmake make install
  ) > "$build/lame.log" 2>&1 || { tail -n 40 "$build/lame.log"; exit 1; }
  echo "$lame_recipe" > "$prefix/.stamp-lame"
fi

# mpg123's CMake build uses check_type_size without including its module.
echo 'include(CheckTypeSize)' > "$build/mpg123-include.cmake"
build_cmake mpg123 "$src/mpg123/ports/cmake" \
  -DCMAKE_PROJECT_INCLUDE="$build/mpg123-include.cmake" \
  -DNETWORK=OFF -DBUILD_LIBOUT123=OFF -DBUILD_PROGRAMS=OFF

build_cmake sndfile "$src/libsndfile" \
  -DENABLE_EXTERNAL_LIBS=ON -DENABLE_MPEG=ON -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF \
  -DENABLE_CPACK=OFF -DENABLE_PACKAGE_CONFIG=ON -DINSTALL_PKGCONFIG_MODULE=ON \

grep -q 'ENABLE_MPEG.*ON\|HAVE_MPEG 1' "$build/sndfile/CMakeCache.txt" "$build/sndfile/src/config.h" 2>/dev/null \
  || { echo "libsndfile was built without MP3 support" >&2; exit 1; }
grep -q 'HAVE_EXTERNAL_XIPH_LIBS 1' "$build/sndfile/src/config.h" \
  || { echo "libsndfile was built without Ogg/Vorbis/FLAC/Opus support" >&2; exit 1; }

echo "Web libraries ready in $prefix"
