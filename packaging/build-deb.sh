#!/usr/bin/env bash
# Builds the Debian package: a release build without the tests in its own
# folder (build-deb/ here, or FLIPWELL_DEB_BUILD_DIR), then CPack. It first
# installs the Debian packages the build needs, the game's and dpkg-dev's,
# through scripts/setup.sh (with sudo when not root). Progress goes to standard error; the one line
# on standard output is the .deb's path.
#   ./packaging/build-deb.sh && sudo apt-get install ./build-deb/flipwell_*.deb
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build_dir="${FLIPWELL_DEB_BUILD_DIR:-$root/build-deb}"

"$root/scripts/setup.sh" --package --packages-only >&2

# Debian's own compiler and linker flags for packages: fortified functions,
# stack protection, read-only relocations bound at start-up.
cppflags="$(dpkg-buildflags --get CPPFLAGS)"
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $cppflags"
cflags="$(dpkg-buildflags --get CFLAGS) $cppflags"
ldflags="$(DEB_BUILD_MAINT_OPTIONS=hardening=+bindnow dpkg-buildflags --get LDFLAGS)"

generator=()
if command -v ninja >/dev/null; then generator=(-G Ninja); fi
{
  # Games go to /usr/games, as Debian keeps them.
  cmake -S "$root" -B "$build_dir" "${generator[@]}" \
    -DCMAKE_BUILD_TYPE=Release -DFLIPWELL_TESTS=OFF -DFLIPWELL_BENCH=OFF \
    -DFLIPWELL_FUZZ=OFF -DFLIPWELL_SANITIZE=OFF -DCMAKE_INSTALL_BINDIR=games \
    -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_C_FLAGS="$cflags" \
    -DCMAKE_EXE_LINKER_FLAGS="$ldflags" -DCMAKE_SHARED_LINKER_FLAGS="$ldflags" \
    -DCMAKE_MODULE_LINKER_FLAGS="$ldflags"
  cmake --build "$build_dir" --parallel
  # A package left from an older version must not be mistaken for this one.
  rm -f "$build_dir"/flipwell_*.deb
  (cd "$build_dir" && cpack -G DEB)
} >&2

debs=("$build_dir"/flipwell_*.deb)
if [ "${#debs[@]}" -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  echo "build-deb.sh: expected one flipwell_*.deb in $build_dir" >&2
  exit 1
fi
echo "${debs[0]}"
