#!/usr/bin/env bash
# Builds DROSK and runs every test: a normal build with warnings as errors, the same tests
# under the address and undefined-behaviour sanitizers (a clang build that also makes the
# fuzz targets), the threaded tests under the thread sanitizer, and each fuzz target for a
# short fixed time on its seed corpus, as many at once as there are cores.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh

jobs=$(nproc)
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export CCACHE_DIR="${CCACHE_DIR:-$PWD/build/ccache}"
# A CI run starts from a fresh clone with an empty cache, where ccache would only add the time
# to fill it (about a fifth of each compile).
[ -n "${CI:-}" ] && export CCACHE_DISABLE=1
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

step() { printf '\n=== %s ===\n' "$*"; }

# Configures a preset, builds it and runs the tests it builds.
build_and_test() {
  cmake --preset "$1" >/dev/null
  cmake --build "build/$1" -j "$jobs"
  ctest --test-dir "build/$1" -j "$jobs" --timeout 300 --output-on-failure
}

step "normal build"
build_and_test default

step "address and undefined-behaviour sanitizers"
build_and_test asan

step "thread sanitizer (threaded tests)"
build_and_test tsan

step "fuzz targets"
seconds="${DROSK_FUZZ_SECONDS:-20}"
# Runs a fuzz target on a copy of its seed corpus: its closing figures when it finds nothing,
# its whole report when it does.
fuzz() {
  local name corpus log
  name=$(basename "$1" _fuzz)
  corpus=$(mktemp -d)
  cp -r "fuzz/corpus/$name/." "$corpus/"
  echo "--- $name ($seconds s)"
  log="$corpus.log"
  if "$1" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$PWD/build/asan/" "$corpus" >"$log" 2>&1; then
    tail -n 3 "$log"
    rm -rf "$corpus" "$log"
  else
    grep -v -e '^#' -e 'Uses:' "$log" | tail -n 80
    return 1
  fi
}
# Each target runs single-threaded for its full time; the reports are shown in order at the end.
reports=$(mktemp -d)
failed=0
running=0
for fuzzer in build/asan/fuzz/*_fuzz; do
  [ -x "$fuzzer" ] || continue
  if [ "$running" -ge "$jobs" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
  fuzz "$fuzzer" >"$reports/$(basename "$fuzzer")" 2>&1 &
  running=$((running + 1))
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
cat "$reports"/*
rm -rf "$reports"
[ "$failed" -eq 0 ]

step "all tests passed"
