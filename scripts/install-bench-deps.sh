#!/usr/bin/env bash
# Installs what the benchmarks compare against (Debian packages): an
# independent Standard MIDI File reader, for side-by-side load timings in
# bench/midi/. A measurement aid only: building and testing need none of it.
set -euo pipefail
packages=(libportsmf-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && { echo "install-bench-deps: nothing missing"; exit 0; }
SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
