#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each of them for a bounded
# time, all three at once: scripts/fuzz.sh [seconds-per-target], 600 unless
# given. Each starts from test fixtures in tests/data/ (see seeds_of), which
# reach both its accepting and its refusing paths; it only reads them, and
# keeps what it learns in its own corpus in the build folder. An input that
# crashes a target is written to the crash folder named below, and the script
# fails; such an input belongs in the fixture folder of its kind, with a test.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
seconds="${1:-600}"
build_dir="${FLIPWELL_FUZZ_BUILD_DIR:-$root/build-fuzz}"
crash_dir="$build_dir/fuzz-crashes"
targets=(fuzz_wave fuzz_settings fuzz_record)
dicts=(wave.dict ini.dict "")

# The seed files of a target, one a line: every wave image, settings file
# and record file of the fixtures.
seeds_of() {
  local data="$root/tests/data"
  case "$1" in
    fuzz_wave) printf '%s\n' "$data"/waves/*.wav ;;
    fuzz_settings) printf '%s\n' "$data"/settings/*.ini ;;
    fuzz_record) printf '%s\n' "$data"/records/*.sav ;;
  esac
}

# The set-up script installs clang with the other packages the project
# needs; it is run only when they are missing, since it also builds build/.
if ! command -v clang++ >/dev/null || ! command -v ninja >/dev/null; then
  "$root/scripts/setup.sh"
fi
# The fuzz build compiles only what the targets need, with the fuzzer flags.
CC=clang CXX=clang++ cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DFLIPWELL_FUZZ=ON -DFLIPWELL_TESTS=OFF >/dev/null
cmake --build "$build_dir" --parallel --target "${targets[@]}"

echo "== Fuzzing each target for ${seconds} s; crashes go to $crash_dir/<target>/"
pids=()
for i in "${!targets[@]}"; do
  target="${targets[$i]}"
  mkdir -p "$crash_dir/$target" "$build_dir/fuzz-corpus/$target"
  options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
           -artifact_prefix="$crash_dir/$target/")
  if [ -n "${dicts[$i]}" ]; then options+=(-dict="$root/fuzz/${dicts[$i]}"); fi
  options+=(-seed_inputs="$(seeds_of "$target" | paste -sd,)")
  "$build_dir/fuzz/$target" "${options[@]}" "$build_dir/fuzz-corpus/$target" \
    >"$build_dir/$target.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  target="${targets[$i]}"
  if wait "${pids[$i]}"; then
    runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build_dir/$target.log" | grep -o '[0-9]*$' || true)"
    echo "$target: no crash in ${seconds} s (${runs:-?} runs)"
  else
    failed=1
    echo "$target: FAILED; input kept in $crash_dir/$target/, log $build_dir/$target.log"
    tail -n 40 "$build_dir/$target.log"
  fi
done
exit "$failed"
