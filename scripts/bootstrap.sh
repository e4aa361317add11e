#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need. Idempotent: when every
# package is present it only runs one dpkg query.
set -euo pipefail
PKGS=(
  build-essential cmake pkg-config git
  libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev libepoxy-dev
  libgl1-mesa-dri libegl-mesa0 libgl1-mesa-dev mesa-utils
  nlohmann-json3-dev libcurl4-openssl-dev libsqlite3-dev libstb-dev libssl-dev
  libvorbis-dev libogg-dev
  fonts-dejavu-core fonts-comfortaa
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  python3 xvfb xauth
  clang-format-14 libsndfile1-dev libkissfft-dev libnotify-dev
  dbus notification-daemon
)
missing=()
for p in "${PKGS[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
echo "bootstrap: installing ${missing[*]}" >&2
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
