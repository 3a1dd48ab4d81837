#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz in build/fuzz (clang) and runs each over its seed
# corpus in tests/fuzz/corpus/<target>.
#   scripts/fuzz.sh          a bounded run for ./test: PLUGBOARD_FUZZ_RUNS inputs each (2000),
#                            fixed seed, so the same tree gives the same run
#   scripts/fuzz.sh --long   PLUGBOARD_FUZZ_SECONDS each (300), random seeds; what a target
#                            learns is kept in build/fuzz/corpus/<target> for the next long run
# A crash, a sanitizer report or a failed property stops with the input saved as
# build/fuzz/crash-<target>-*; a fixed fault's input belongs in the seed corpus.
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/deps.sh
plugboard_install_missing clang libclang-rt-dev

mode=short
[[ "${1:-}" == "--long" ]] && mode=long

if ! command -v clang++ >/dev/null || ! clang++ -print-file-name=libclang_rt.fuzzer-x86_64.a |
  grep -q /; then
  echo "fuzz: clang++ with libFuzzer is not installed; skipped" >&2
  exit 0
fi

build=build/fuzz
targets=(level_table level_file save_records preference_file script)
# -O1: the readers run some thousand times a second instead of a hundred at -O0.
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS=-O1 -DPLUGBOARD_FUZZ=ON -DPLUGBOARD_TESTS=OFF -DPLUGBOARD_BENCH=OFF \
  -DPLUGBOARD_WERROR=ON >/dev/null
cmake --build "$build" -j "${PLUGBOARD_JOBS:-$(nproc)}" --target plugboard_fuzz

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
failed=()
for t in "${targets[@]}"; do
  work="$build/corpus/$t"
  [[ $mode == short ]] && rm -rf "$work"
  mkdir -p "$work"
  # New inputs go to the first folder (the build tree's); the seed corpus is only read.
  args=(-max_len=8192 -timeout=10 -rss_limit_mb=2048 "-artifact_prefix=$build/crash-$t-")
  if [[ $mode == short ]]; then
    args+=(-runs="${PLUGBOARD_FUZZ_RUNS:-2000}" -seed=1)
  else
    args+=(-max_total_time="${PLUGBOARD_FUZZ_SECONDS:-300}")
  fi
  log="$build/fuzz-$t.log"
  start=$SECONDS
  if "$build/tests/fuzz/fuzz_$t" "${args[@]}" "$work" "tests/fuzz/corpus/$t" >"$log" 2>&1; then
    echo "fuzz $t: $(grep -oE 'Done [0-9]+ runs' "$log" | tail -n 1 | cut -d' ' -f2) inputs, no fault ($((SECONDS - start)) s)"
  else
    echo "fuzz $t: FAULT, see $log" >&2
    grep -E 'ERROR|runtime error|fuzz property failed|Test unit written' "$log" | head -n 5 >&2
    failed+=("$t")
  fi
done
if ((${#failed[@]})); then
  echo "fuzz: faults in ${failed[*]}" >&2
  exit 1
fi
