#!/usr/bin/env bash
# Builds the browser page into build-web/page: the WebAssembly libraries (cached
# outside the clone), a native build for the build-time generators, whose
# resources are packed for the page (build-web/resources: the songs encoded
# smaller), and the game itself with emscripten.
# Environment: JOBS (default 6), UMBRAKIN_WEB_CACHE (default ~/.cache/umbrakin-web),
# UMBRAKIN_NATIVE_BUILD (a configured native build to take the generators from;
# default build-web/native).
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${JOBS:-6}
cache=${UMBRAKIN_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/umbrakin-web}
out=build-web
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

scripts/build_web_libs.sh "$cache" "$jobs"

echo "== native generators"
native=${UMBRAKIN_NATIVE_BUILD:-$out/native}
if [ ! -f "$native/CMakeCache.txt" ]; then
  cmake -S . -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DUMBRAKIN_BUILD_TESTS=OFF -DUMBRAKIN_BUILD_BENCH=OFF "${launcher[@]}" > /dev/null
fi
# The game's target depends on every generated resource.
cmake --build "$native" -j "$jobs" --target umbrakin web_pack
echo "== resources"
"$native/web_pack" "$native/resources" "$out/resources"

echo "== page"
# The library checks are cached: a build configured for another library
# cache starts over.
if [ -f "$out/wasm/CMakeCache.txt" ] &&
   ! grep -qxF "UMBRAKIN_WEB_PREFIX:PATH=$cache/prefix" "$out/wasm/CMakeCache.txt"; then
  rm -rf "$out/wasm"
fi
# emscripten's linker finds Debian's JavaScript modules through NODE_PATH.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S . -B "$out/wasm" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DCMAKE_CROSSCOMPILING_EMULATOR="/usr/bin/node;--no-experimental-fetch" \
  -DUMBRAKIN_WEB_PREFIX="$cache/prefix" \
  -DUMBRAKIN_WEB_RESOURCES="$PWD/$out/resources" \
  -DUMBRAKIN_PAGE_DIR="$PWD/$out/page" "${launcher[@]}" > /dev/null
cmake --build "$out/wasm" -j "$jobs" --target umbrakin
echo "Page ready in $out/page"
