#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite: the style check, the suite
# under AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer, a
# short run of each fuzzer, then the normal build, whose summary ends the
# output.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
jobs="$(nproc)"

FLIPWELL_BUILD_DIR=build-sanitize "$root/scripts/setup.sh" -DFLIPWELL_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug \
  -DFLIPWELL_REQUIRE_E2E=ON
echo "== Style"
"$root/scripts/check-style.sh"
echo "== Test suite under AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer"
# Leaks are errors too, but for what the libraries in the suppressions keep.
ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$root/tests/lsan.supp" \
  UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-sanitize --output-on-failure --parallel "$jobs" -LE e2e

"$root/scripts/fuzz.sh" 20

# The measuring variants and benchmarks too, for the quick run of
# bench/measure.py among the end-to-end tests.
"$root/scripts/setup.sh" -DFLIPWELL_TESTS=ON -DFLIPWELL_BENCH=ON -DFLIPWELL_REQUIRE_E2E=ON
echo "== Test suite"
# A test that fails is run once more before it counts: a window test waits
# for a display server, a window manager or a compositor on a shared machine,
# and under load one of them now and then loses an input (seen: weston, after
# a maximise). A fault that fails every time still fails, and the log keeps
# the first run's failure with its output above the second run.
ctest --test-dir build --output-on-failure --parallel "$jobs" --repeat until-pass:2
