#!/usr/bin/env bash
# Fetches the upstream sources of the libraries the browser build links, from Debian's source
# packages. The source entries are derived from this machine's own apt sources (the same
# archives with type deb-src) and kept in a private apt configuration folder, so the system's
# apt setup is never changed.
# Usage: scripts/web_sources.sh <cache-dir>   (unpacks into <cache-dir>/src/<package>)
set -euo pipefail

cache=${1:?cache folder}
apt_dir="$cache/apt"
src_dir="$cache/src"
packages=(libsdl2 libsdl2-ttf libsdl2-image freetype libogg libvorbis flac opus lame mpg123 libsndfile)

write_source_entries() {
  mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  : > "$apt_dir/sources.list"
  rm -f "$apt_dir"/sources.list.d/*
  # One-line format: every enabled "deb" line becomes a "deb-src" line.
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -n 's/^[[:space:]]*deb[[:space:]]\+/deb-src /p' "$f" >> "$apt_dir/sources.list"
  done
  # deb822 format: the same stanzas with their Types set to deb-src.
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    sed 's/^Types:.*/Types: deb-src/' "$f" > "$apt_dir/sources.list.d/$(basename "$f")"
  done
}

apt_private() {
  apt-get -o Dir::Etc::SourceList="$apt_dir/sources.list" \
          -o Dir::Etc::SourceParts="$apt_dir/sources.list.d" \
          -o Dir::State::Lists="$apt_dir/lists" \
          -o Dir::Cache="$apt_dir/cache" \
          -o APT::Sandbox::User=root "$@"
}

# Debian's own patches carry the security fixes; one that no longer applies is reported and skipped.
apply_debian_patches() {
  local debian_tar
  debian_tar=$(ls -t "$src_dir"/download/"$1"_*.debian.tar.* 2>/dev/null | head -n 1 || true)
  [ -n "$debian_tar" ] || return 0
  local tmp
  tmp=$(mktemp -d)
  tar -xf "$debian_tar" -C "$tmp"
  if [ -f "$tmp/debian/patches/series" ]; then
    grep -v '^[[:space:]]*\(#\|$\)' "$tmp/debian/patches/series" | while read -r patch_name _; do
      if patch -d "$src_dir/$1" -p1 -N -f -s --dry-run < "$tmp/debian/patches/$patch_name" >/dev/null 2>&1; then
        patch -d "$src_dir/$1" -p1 -N -f -s < "$tmp/debian/patches/$patch_name"
      else
        echo "Patch $patch_name of $1 does not apply to the library sources; skipped"
      fi
    done
  fi
  rm -rf "$tmp"
}

unpacked() { [ -f "$src_dir/$1/.unpacked" ]; }

need=()
for p in "${packages[@]}"; do unpacked "$p" || need+=("$p"); done
[ ${#need[@]} -eq 0 ] && exit 0

write_source_entries
echo "Reading the source indexes"
# An archive without source indexes only warns; the packages below must still be found.
apt_private update -qq || true

mkdir -p "$src_dir/download"
for p in "${need[@]}"; do
  echo "Fetching the source of $p"
  (cd "$src_dir/download" && apt_private source --download-only -qq "$p") \
    || echo "Some files of $p did not download; unpacking its upstream tarball"
  orig=$(ls -t "$src_dir"/download/"${p}"_*.orig.tar.* 2>/dev/null | grep -v '\.asc$' | head -n 1 || true)
  if [ -z "$orig" ]; then
    echo "No upstream tarball for $p" >&2
    exit 1
  fi
  rm -rf "$src_dir/$p"
  mkdir -p "$src_dir/$p"
  tar -xf "$orig" -C "$src_dir/$p" --strip-components=1
  apply_debian_patches "$p"
  touch "$src_dir/$p/.unpacked"
done
