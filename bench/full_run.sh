#!/bin/sh
# A whole run, drawn: the `autoplay` scene (the autopilot plays a seeded run
# at the first level to its end, bosses included, and the game quits after
# the end screen) with the software renderer under the offscreen video
# driver, as fast as it draws. Prints the frame times (--frame-stats) and
# the process's peak memory.
#
#   bench/full_run.sh [GAME]
#
# SIZE sets the window (1280x720), CPU pins the run to one core.
set -eu
game=${1:-build/umbrakin}
size=${SIZE:-1280x720}
pin=${CPU:+taskset -c $CPU}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
out=$( { XDG_DATA_HOME=$data SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software \
  /usr/bin/time -f 'peak %M' $pin "$game" --scene autoplay --size "$size" --frames 1000000 --frame-stats; } 2>&1)
printf '%s\n' "$out" | grep '^{"frame_stats"'
printf '%s\n' "$out" | awk '/^peak/ { printf "peak memory %.1f MB\n", $2 / 1024 }'
