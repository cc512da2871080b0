#!/usr/bin/env bash
# Installs the Debian packages the game and its tests need (only those that
# are missing), then configures and builds into build/. With --packages-only
# it stops after the packages (the package build configures a tree of its own).
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-translations-l10n libgl-dev
  libxcb1-dev
  libopenal-dev libopenal1
  fonts-noto-cjk
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-wayland
  xvfb xauth xdotool imagemagick x11-utils python3 openbox weston
  dbus at-spi2-core python3-pyatspi
  clang clang-format
  dpkg-dev appstream desktop-file-utils lintian
)

missing=()
for package in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if [ "${#missing[@]}" -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=()
  if [ "$(id -u)" -ne 0 ]; then SUDO=(sudo); fi
  "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
  "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

if [ "${1:-}" = "--packages-only" ]; then exit 0; fi

build_dir="${FLIPWELL_BUILD_DIR:-build}"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build "$build_dir" --parallel
