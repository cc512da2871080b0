#!/usr/bin/env bash
# Measures the game's performance: sets up a build with the benchmarks and
# the measuring variants, then, under Xvfb with OpenAL's null output, takes
# the whole-process figures (start-up, peak memory at the title and after a
# whole game, CPU at the idle title, frame pacing and clicks, beside a bare
# Qt window and lmemory, aisleriot and kpat where they are installed, with
# the game's start-up and memory as ratios to each, taken round by round)
# and runs the Google benchmarks. Prints tables; see docs/performance.md.
# Options go to bench/measure.py (--runs, --only, --json).
#
# The comparison games are not dependencies of the project; to include them:
#   apt-get install --no-install-recommends lmemory aisleriot kpat
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
build="${FLIPWELL_BUILD_DIR:-build-bench}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac

FLIPWELL_BUILD_DIR="$build" "$root/scripts/setup.sh" -DFLIPWELL_BENCH=ON -DFLIPWELL_TESTS=OFF

echo "== Measuring (this takes several minutes; other load on the machine shows in the figures)"
"$root/tests/e2e/with_xvfb.sh" 1920x1080 \
  env ALSOFT_DRIVERS=null python3 "$root/bench/measure.py" --build "$build" "$@"
