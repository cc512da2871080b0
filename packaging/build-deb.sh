#!/usr/bin/env bash
# Builds the Debian package: a release build without the tests in its own
# folder (build-deb/ here, or FLIPWELL_DEB_BUILD_DIR), then CPack. Progress
# goes to standard error; the one line on standard output is the .deb's path.
#   ./packaging/build-deb.sh && sudo apt-get install ./build-deb/flipwell_*.deb
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build_dir="${FLIPWELL_DEB_BUILD_DIR:-$root/build-deb}"

# CPack asks dpkg-shlibdeps for the package's dependencies.
if ! command -v dpkg-shlibdeps >/dev/null; then
  echo "build-deb.sh: dpkg-shlibdeps is missing (apt-get install dpkg-dev)" >&2
  exit 1
fi

generator=()
if command -v ninja >/dev/null; then generator=(-G Ninja); fi
{
  cmake -S "$root" -B "$build_dir" "${generator[@]}" \
    -DCMAKE_BUILD_TYPE=Release -DFLIPWELL_TESTS=OFF -DFLIPWELL_BENCH=OFF \
    -DFLIPWELL_FUZZ=OFF -DFLIPWELL_SANITIZE=OFF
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
