#!/usr/bin/env bash
# Installs every Debian package that building, testing and playing viduv needs
# and that is not installed yet. Safe to run again: with nothing missing it does
# nothing. Everything goes in one apt-get install line, so that apt never
# removes one of our packages to satisfy another (jackd2 would otherwise).
set -euo pipefail

packages=(
  # toolchain and test tools
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev valgrind
  # libraries the system and the engine use
  rapidjson-dev libpng-dev zlib1g-dev libjpeg62-turbo-dev libfreetype-dev libfontconfig-dev
  fonts-wqy-microhei libtinyxml2-dev libsqlite3-dev libcurl4-openssl-dev
  # the notices service (service/): its HTTP server; Chromium checks its device page
  libcpp-httplib-dev chromium
  # desktop runtime: window, GL, sound, MIDI keyboard
  libsdl2-dev libsdl2-mixer-dev libgles-dev libegl-dev libgl1-mesa-dri
  librtmidi-dev libasound2-dev libjack-jackd2-dev jackd2
  # JNI host contract tests
  openjdk-17-jdk-headless
  # screenshots under a virtual display; driving and capturing the real
  # window there by hand (xdotool, xwd)
  xvfb xauth xdotool x11-apps
  # the Debian package (make package: CPack's dpkg-shlibdeps and file) and the
  # validators of its menu entry and metadata
  dpkg-dev file desktop-file-utils appstream
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: nothing missing"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# jackd2 asks whether to allow real-time priority; answer once, quietly.
echo "jackd2 jackd/tweak_rt_limits boolean false" | $SUDO debconf-set-selections 2>/dev/null || true
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
