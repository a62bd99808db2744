#!/usr/bin/env bash
# Builds the fuzz targets in fuzz/ with clang and libFuzzer (AddressSanitizer
# and UndefinedBehaviorSanitizer on) in build-fuzz/, then runs each one for
# SECONDS (default 300) on a working corpus seeded from fuzz/corpus/<name>/
# (the stores) or from what fuzz_seeds writes (tags and songs).
# Opt-in, not part of `make test` or CI.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]     e.g. scripts/fuzz.sh 60 fuzz_config_file
#
# Needs clang++ and the libFuzzer runtime (Debian: clang, libclang-rt-14-dev).
# Findings land in build-fuzz/findings/<target>/; the exit status is non-zero
# when any target found one.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-300}"
shift || true
build="$root/build-fuzz"
jobs="${FUZZ_BUILD_JOBS:-6}"

cxx="${CXX_FUZZ:-$(command -v clang++ || true)}"
if [ -z "$cxx" ]; then
  echo "fuzz.sh: clang++ not found (apt-get install clang libclang-rt-14-dev)" >&2
  exit 2
fi

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER="$cxx" "${launcher[@]}" \
  -DUMBRAKIN_FUZZ=ON -DUMBRAKIN_BUILD_TESTS=OFF -DUMBRAKIN_BUILD_BENCH=OFF >/dev/null

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(fuzz_json_stores fuzz_config_file fuzz_id3 fuzz_song_decoder)
fi
cmake --build "$build" -j "$jobs" --target fuzz_targets
# The tag and song seeds are written by a program, like the tests' fixtures.
"$build/fuzz/fuzz_seeds" "$build/fuzz/seeds" >/dev/null
export LSAN_OPTIONS="suppressions=$root/fuzz/lsan.supp"

status=0
for t in "${targets[@]}"; do
  name="${t#fuzz_}"
  corpus="$build/corpus/$name"
  findings="$build/findings/$t"
  mkdir -p "$corpus" "$findings"
  case "$name" in
    id3) seeds="$build/fuzz/seeds/id3" ;;
    song_decoder) seeds="$build/fuzz/seeds/song" ;;
    *) seeds="$root/fuzz/corpus/$name" ;;
  esac
  [ -d "$seeds" ] && cp -n "$seeds"/* "$corpus"/ 2>/dev/null || true
  echo "== $t for ${seconds}s"
  start=$(date +%s)
  # Leak checks stay on; inputs up to 64 KB reach the size and nesting limits' edges.
  if ! "$build/fuzz/$t" "$corpus" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 \
      -timeout=10 -print_final_stats=1 -artifact_prefix="$findings/" 2>"$build/$t.log"; then
    status=1
    echo "   FOUND a problem after $(( $(date +%s) - start ))s: see $build/$t.log and $findings/"
  else
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/$t.log" | grep -o '[0-9]*$' || echo "?")
    echo "   clean for $(( $(date +%s) - start ))s, $runs inputs"
  fi
done
exit $status
