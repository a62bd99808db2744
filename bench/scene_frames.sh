#!/bin/sh
# Frame cost of every prepared scene with SDL's software renderer under the
# offscreen video driver: each scene runs FRAMES frames (300) at 1280x720 and
# at 720x1280, pinned to one core, and prints its whole-frame p95 (the number
# to hold at or under 16.7 ms) beside the median, the worst frame and the
# p95 of drawing (tessellating and batching) and presenting (rasterising).
#
#   bench/scene_frames.sh [GAME]
#
# GAME defaults to build/umbrakin. Environment: SCENES and SIZES override
# the lists, FRAMES the frame count, CPU the core to pin to ("none" pins
# nothing), RENDER_DRIVER the SDL render driver (software), JSON_DIR keeps
# each run's --frame-stats line as SCENE-WxH.json.
set -eu
game=${1:-build/umbrakin}
frames=${FRAMES:-300}
sizes=${SIZES:-"1280x720 720x1280"}
driver=${RENDER_DRIVER:-software}
scenes=${SCENES:-$("$game" --help | sed -n 's/.*--scene NAME .*: //p' | tr -d ',')}
cpu=${CPU:-$(taskset -pc $$ 2>/dev/null | sed 's/.*: *//; s/[,-].*//')}
pin=""
if [ "$cpu" != "none" ] && [ -n "$cpu" ] && command -v taskset >/dev/null; then pin="taskset -c $cpu"; fi
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
[ -n "${JSON_DIR:-}" ] && mkdir -p "$JSON_DIR"

# field NAME QUANTILE LINE: one number out of the --frame-stats line.
field() { printf '%s\n' "$3" | sed -n "s/.*\"$1\":{[^}]*\"$2\":\([0-9.]*\).*/\1/p"; }

printf '%-22s %-9s %9s %9s %9s %9s %9s\n' scene size "p95 ms" "p50 ms" "max ms" "draw p95" "pres p95"
over=0
worst=0
for scene in $scenes; do
  for size in $sizes; do
    line=$(XDG_DATA_HOME=$data SDL_VIDEODRIVER=${VIDEO_DRIVER:-offscreen} SDL_AUDIODRIVER=dummy \
      SDL_RENDER_DRIVER=$driver $pin "$game" --scene "$scene" --size "$size" --frames "$frames" --frame-stats \
      2>/dev/null | grep '"frame_stats"' || true)
    if [ -z "$line" ]; then
      printf '%-22s %-9s   failed\n' "$scene" "$size"
      over=$((over + 1))
      continue
    fi
    [ -n "${JSON_DIR:-}" ] && printf '%s\n' "$line" >"$JSON_DIR/$scene-$size.json"
    p95=$(field frame_ms p95 "$line")
    printf '%-22s %-9s %9s %9s %9s %9s %9s\n' "$scene" "$size" "$p95" "$(field frame_ms p50 "$line")" \
      "$(field frame_ms max "$line")" "$(field draw_ms p95 "$line")" "$(field present_ms p95 "$line")"
    if awk "BEGIN { exit !($p95 > 16.7) }"; then over=$((over + 1)); fi
    if awk "BEGIN { exit !($p95 > $worst) }"; then worst=$p95; fi
  done
done
echo "renderer $driver, $frames frames, ${pin:-not pinned}: worst p95 $worst ms; $over run(s) over 16.7 ms"
