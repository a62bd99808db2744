#!/bin/sh
# CPU the game burns at a 60 fps cap through OpenGL on Mesa's CPU
# rasteriser (llvmpipe), under the offscreen video driver: each scene runs
# FRAMES frames (600, ten seconds) and prints the process's CPU time as a
# share of one core over the run (100% is one whole core).
#
#   bench/gl_cpu.sh [GAME]
#
# SCENES overrides the scenes (title crowd), SIZE the window (1280x720).
# DRIVER=auto leaves the choice to the game (which draws with its own
# software renderer when OpenGL runs on the CPU); the default forces OpenGL.
set -eu
game=${1:-build/umbrakin}
frames=${FRAMES:-600}
size=${SIZE:-1280x720}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
mkdir -p "$data/umbrakin"
printf '[settings]\nmax_fps=60\n' >"$data/umbrakin/settings.cfg"
case ${DRIVER:-opengl} in
  auto) driver="SDL_RENDER_DRIVER=" ;;
  *) driver="SDL_RENDER_DRIVER=${DRIVER:-opengl}" ;;
esac
for scene in ${SCENES:-title crowd}; do
  out=$( { XDG_DATA_HOME=$data SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy env "$driver" \
    LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe /usr/bin/time -f 'cpu %U %S %e' \
    "$game" --scene "$scene" --size "$size" --frames "$frames" --frame-stats >/dev/null; } 2>&1 | grep '^cpu' || true)
  printf '%s\n' "$out" | awk -v s="$scene" '{ printf "%-12s %5.0f%% of one core (%.1f s user + %.1f s system over %.1f s)\n", s, 100 * ($2 + $3) / $4, $2, $3, $4 }'
done
