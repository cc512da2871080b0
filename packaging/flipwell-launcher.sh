#!/bin/sh
# Starts Flipwell from the desktop or a shell. The game keeps its data folder
# (settings and records) below the directory it starts in, so this launcher
# starts it in a folder of the player's own under the XDG data directory.
# The install step fills in where the game itself lies (as a path relative
# to this file's folder, so an installed tree can be moved as a whole).
set -eu

# A relative XDG_DATA_HOME is to be ignored, as the base directory rules say.
case "${XDG_DATA_HOME:-}" in
  /*) data_home="$XDG_DATA_HOME" ;;
  *) data_home="${HOME:?HOME is not set}/.local/share" ;;
esac
folder="$data_home/flipwell"
mkdir -p "$folder"

# Resolve a symbolic link to this launcher, so the game is found next to the
# real file.
# The game's own path is made plain too, so that the process shows as the
# program it is rather than as a way there through "..".
here="$(dirname "$(readlink -f "$0")")"
game="$(readlink -f "$here/@FLIPWELL_GAME_FROM_LAUNCHER@")"

cd "$folder"
exec "$game" "$@"
