#!/bin/sh
# Screenshots of every prepared scene at 1280x720 and 720x1280, drawn with
# the software renderer under the offscreen video driver, into OUT_DIR as
# SCENE-WxH.png. Two such folders, taken before and after a change to the
# drawing code, are compared with bench/compare_shots.sh.
#
#   bench/scene_shots.sh OUT_DIR [GAME] [FRAMES]
#
# GAME defaults to build/umbrakin, FRAMES (how many frames each scene runs
# before the picture is taken) to 60. SCENES and SIZES override the lists.
set -eu
out=${1:?usage: bench/scene_shots.sh OUT_DIR [GAME] [FRAMES]}
game=${2:-build/umbrakin}
frames=${3:-60}
sizes=${SIZES:-"1280x720 720x1280"}
scenes=${SCENES:-$("$game" --help | sed -n 's/.*--scene NAME .*: //p' | tr -d ',')}
mkdir -p "$out"
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
for scene in $scenes; do
  for size in $sizes; do
    XDG_DATA_HOME=$data SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software \
      "$game" --scene "$scene" --size "$size" --frames "$frames" --screenshot "$out/$scene-$size.png" \
      >/dev/null 2>&1 || echo "$scene $size: the game failed" >&2
  done
done
