#!/usr/bin/env bash
# Installs what the browser build needs beyond the desktop build's packages:
# Debian's emscripten (the compiler), Chromium (the browser test), Python (the
# local web server), and puppeteer-core from npm for the test, which drives that
# Chromium (it downloads no browser of its own). Only what is missing is installed.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install_deps.sh

packages=(emscripten chromium python3 xz-utils bzip2)
command -v npm >/dev/null 2>&1 || packages+=(npm)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  echo "Installing: ${missing[*]}"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

if [ ! -d web/test/node_modules/puppeteer-core ]; then
  echo "Installing the browser test's puppeteer-core"
  (cd web/test && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
fi
