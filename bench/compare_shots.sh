#!/bin/sh
# Compares two folders of screenshots taken by bench/scene_shots.sh (before
# and after a change to the drawing code) and prints, per picture, the
# largest and mean channel difference, the share of pixels that differ and
# how many pixels away from any edge differ by more than THRESHOLD (8).
#
#   bench/compare_shots.sh BEFORE_DIR AFTER_DIR [THRESHOLD] [SHOT_DIFF]
set -u
before=${1:?usage: bench/compare_shots.sh BEFORE_DIR AFTER_DIR [THRESHOLD] [SHOT_DIFF]}
after=${2:?usage: bench/compare_shots.sh BEFORE_DIR AFTER_DIR [THRESHOLD] [SHOT_DIFF]}
threshold=${3:-8}
tool=${4:-build/shot_diff}
failed=0
for shot in "$before"/*.png; do
  name=$(basename "$shot" .png)
  if [ ! -f "$after/$name.png" ]; then
    printf '%-36s missing in %s\n' "$name" "$after"
    failed=$((failed + 1))
    continue
  fi
  printf '%-36s %s\n' "$name" "$("$tool" "$shot" "$after/$name.png" "$threshold")" || true
  "$tool" "$shot" "$after/$name.png" "$threshold" >/dev/null 2>&1 || failed=$((failed + 1))
done
echo "$failed picture(s) with differences away from edges (or missing)"
[ "$failed" -eq 0 ]
