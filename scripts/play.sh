#!/usr/bin/env bash
# Sets up, builds and starts the game. Its data folder (settings and records)
# is created below the folder you start it from.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh" --game -DFLIPWELL_TESTS=OFF
exec "$root/build/flipwell"
