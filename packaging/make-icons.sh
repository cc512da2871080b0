#!/usr/bin/env bash
# Makes the desktop icons under packaging/icons/ from the icon's large master.
# Run it again only when the master changes, then commit the new files: the
# build installs the committed PNGs and so never needs ImageMagick.
#   apt-get install -y imagemagick
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
master="$root/res/icons/master/flipwell-1024.png"
out="$root/packaging/icons"
mkdir -p "$out"
for size in 16 22 24 32 48 64 128 256 512; do
  # Lanczos keeps the card edges sharp at the small sizes. Stripping the
  # metadata and the time chunks makes a rerun give the same bytes.
  convert "$master" -filter Lanczos -resize "${size}x${size}" -strip \
    -define png:exclude-chunks=date,time -define png:color-type=6 \
    "$out/${size}x${size}.png"
done
echo "icons written to $out"
