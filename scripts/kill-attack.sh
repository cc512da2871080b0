#!/usr/bin/env bash
# Kills the built program (build/flipwell) with kill -9 at random moments and
# at the steps of its saves, and checks after each kill that the settings and
# record files are whole and that the next start leaves no temporary behind:
# scripts/kill-attack.sh [kills] [seed], 200 kills unless given. Runs under
# its own Xvfb with OpenAL's null output; see scripts/kill_attack.py.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
binary="${FLIPWELL_BINARY:-$root/build/flipwell}"
if [ ! -x "$binary" ]; then
  echo "no $binary: run scripts/setup.sh first" >&2
  exit 2
fi
# The end-to-end tests' own X server, which stays up when a killed program
# was its last client.
exec "$root/tests/e2e/with_xvfb.sh" 1280x1024 \
  python3 "$root/scripts/kill_attack.py" "$binary" "${1:-200}" "${2:-$RANDOM}"
