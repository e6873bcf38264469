#!/usr/bin/env bash
# Installs the Debian packages Vexilla needs to build, test and run.
# Idempotent and non-interactive: only packages that are missing are installed.
set -euo pipefail

PACKAGES=(
  # build and tests
  cmake ninja-build g++ ccache pkg-config libgtest-dev libgmock-dev libbenchmark-dev
  # engine libraries
  libglm-dev nlohmann-json3-dev zlib1g-dev libsdl2-dev libbullet-dev librecast-dev libtbb-dev
  libepoxy-dev libgles-dev libegl-dev libstb-dev
  libfreetype-dev libharfbuzz-dev libfontconfig-dev libdbus-1-dev
  # fonts for all display languages
  fonts-noto-core fonts-noto-cjk
  # window tests and screenshots without a display
  xvfb xauth libgl1-mesa-dri libegl-mesa0
  # the independent reader and writer of terrain files in the tests (Mono's binary formatter)
  mono-mcs mono-runtime
  # a private session bus for the desktop notification tests
  dbus-daemon
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
