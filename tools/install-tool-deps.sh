#!/usr/bin/env bash
# Installs what the asset generators in tools/ need (Debian packages). Only for
# regenerating the package by hand: playing and testing need none of these.
set -euo pipefail
packages=(
  python3 python3-pil python3-cairo python3-numpy fonts-wqy-microhei fonts-wqy-zenhei fonts-dejavu-core fontconfig
  fluidsynth fluid-soundfont-gm lame sox libsox-fmt-mp3
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && { echo "install-tool-deps: nothing missing"; exit 0; }
SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
