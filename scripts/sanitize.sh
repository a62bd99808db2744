#!/usr/bin/env bash
# The sanitizer check: builds everything under AddressSanitizer and
# UndefinedBehaviorSanitizer in build-asan/, runs the whole test suite with
# leak checks on, then opens the game and its screen scenes in a real window
# for a few frames each: under Xvfb when it is installed (Debian: xvfb), else
# with SDL's offscreen video driver. Leaks inside system libraries are
# suppressed by name in sanitize/lsan.supp; anything else fails the check.
# Opt-in, not part of `make test` or CI.
#
#   scripts/sanitize.sh [FRAMES]      (default 60 frames per windowed run)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
frames="${1:-60}"
build="$root/build-asan"
jobs="${SANITIZE_BUILD_JOBS:-6}"
export LSAN_OPTIONS="suppressions=$root/sanitize/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1"
export SDL_AUDIODRIVER=dummy

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DUMBRAKIN_SANITIZE=ON "${launcher[@]}" >/dev/null
cmake --build "$build" -j "$jobs"
(cd "$build" && ctest -j "$jobs" --output-on-failure)

window=()
if command -v xvfb-run >/dev/null; then
  window=(xvfb-run -a -s "-screen 0 1280x720x24")
  echo "== windowed runs under Xvfb"
else
  export SDL_VIDEODRIVER=offscreen
  echo "== windowed runs with the offscreen driver (install xvfb for a real X11 window)"
fi
data="$(mktemp -d)"
shots="$(mktemp -d)"
trap 'rm -rf "$data" "$shots"' EXIT
status=0
for scene in "" title run-setup options codex hud shop pause end-won end-died crowd ui-kit engine; do
  args=(--frames "$frames" --screenshot "$shots/${scene:-game}.png")
  [ -n "$scene" ] && args+=(--scene "$scene")
  if XDG_DATA_HOME="$data" "${window[@]}" "$build/umbrakin" "${args[@]}" >"$shots/run.log" 2>&1; then
    echo "   ${scene:-game}: clean"
  else
    status=1
    echo "   ${scene:-game}: FAILED"
    grep -E "ERROR|SUMMARY|runtime error" "$shots/run.log" | head -5 | sed 's/^/      /'
  fi
done
exit $status
