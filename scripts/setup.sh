#!/usr/bin/env bash
# Installs the Debian packages that are missing from one set, then
# configures and builds into build/ (or FLIPWELL_BUILD_DIR):
#   scripts/setup.sh [--game | --package] [--packages-only] [CMAKE-OPTIONS...]
# --game installs only what building and running the game needs (play.sh),
# --package that and what making the .deb needs (build-deb.sh); without
# either it installs the whole developer set: that, the test suites, the
# end-to-end tests' servers and tools, the fuzzers' and the benchmarks'
# needs and the package checks (test.sh, fuzz.sh, measure.sh). With
# --packages-only it stops after the packages (the package build configures
# a tree of its own).
set -euo pipefail
cd "$(dirname "$0")/.."

# Building and running the game: the compilers, CMake, Qt with its Wayland
# plug-in and its Japanese texts, OpenAL Soft, XCB for the display check,
# and a Japanese font.
GAME_PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-translations-l10n qt6-wayland libgl-dev
  libxcb1-dev
  libopenal-dev libopenal1
  fonts-noto-cjk
)
# Making the .deb: the build flags and dpkg-shlibdeps (dpkg-dev), and the
# file type check CPack makes before it.
PACKAGE_PACKAGES=(
  dpkg-dev file
)
# Everything else a developer runs: tests and benchmarks, the end-to-end
# tests' X server, window manager, compositor and tools, the fuzzers'
# compiler, the style check, and the package's checks.
DEVELOPER_PACKAGES=(
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool imagemagick x11-utils python3 openbox weston
  dbus at-spi2-core python3-pyatspi
  clang clang-format
  appstream desktop-file-utils lintian
)

set_name=developer
packages_only=false
while [ "$#" -gt 0 ]; do
  case "$1" in
    --game) set_name=game ;;
    --package) set_name=package ;;
    --packages-only) packages_only=true ;;
    *) break ;;
  esac
  shift
done

PACKAGES=("${GAME_PACKAGES[@]}")
case "$set_name" in
  package) PACKAGES+=("${PACKAGE_PACKAGES[@]}") ;;
  developer) PACKAGES+=("${PACKAGE_PACKAGES[@]}" "${DEVELOPER_PACKAGES[@]}") ;;
esac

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

if [ "$packages_only" = true ]; then exit 0; fi

build_dir="${FLIPWELL_BUILD_DIR:-build}"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build "$build_dir" --parallel
