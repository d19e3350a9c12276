#!/usr/bin/env bash
# Builds the libFuzzer targets (clang; every library instrumented for coverage,
# AddressSanitizer and UBSan) in build-fuzz/ and runs each for SECONDS
# (default 60), one after the other:
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]
#
# Each target starts from its seed corpus in fuzz/corpus/<target>/ and keeps what
# it finds in build-fuzz/corpus/<target>/; a crash leaves its input in
# build-fuzz/artifacts/. The last lines give, per target, the coverage of the
# seeds alone, the final coverage and the number of executions.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
shift || true
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
  echo "usage: scripts/fuzz.sh [SECONDS] [TARGET...]" >&2
  exit 2
fi
if ! command -v clang++ >/dev/null; then
  echo "scripts/fuzz.sh needs clang and its fuzzer runtime: apt-get install clang libclang-rt-14-dev" >&2
  exit 1
fi

launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DVELMORA_FUZZ=ON -DVELMORA_TESTS=OFF -DVELMORA_BENCH=OFF "${launcher[@]}" >/dev/null
cmake --build build-fuzz --target fuzz_all

if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for dir in fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
fi

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
mkdir -p build-fuzz/artifacts build-fuzz/logs

# The figure after "cov:" on the last libFuzzer status line that has one.
coverage() { grep -o 'cov: [0-9]*' "$1" | tail -1 | cut -d' ' -f2; }

summary=()
status=0
for target in "${targets[@]}"; do
  binary="build-fuzz/fuzz/$target"
  seeds="fuzz/corpus/$target"
  if [ ! -x "$binary" ] || [ ! -d "$seeds" ]; then
    echo "no fuzz target or seed corpus named $target" >&2
    exit 2
  fi
  corpus="build-fuzz/corpus/$target"
  mkdir -p "$corpus"
  log="build-fuzz/logs/$target.log"

  # The seeds alone, run once: the coverage the fuzzing starts from.
  "$binary" -runs=0 "$seeds" >"build-fuzz/logs/$target.seeds.log" 2>&1 </dev/null || true
  seed_cov="$(coverage "build-fuzz/logs/$target.seeds.log")"

  echo "== $target: fuzzing for $seconds s"
  if "$binary" -max_total_time="$seconds" -timeout=20 -print_final_stats=1 \
       -artifact_prefix="build-fuzz/artifacts/$target-" "$corpus" "$seeds" >"$log" 2>&1 </dev/null; then
    result="ok"
  else
    result="FAILED (see $log and build-fuzz/artifacts/)"
    status=1
  fi
  execs="$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | cut -d' ' -f2)"
  summary+=("$(printf '%-16s seeds cov %-6s final cov %-6s execs %-10s %s' \
    "$target" "${seed_cov:-?}" "$(coverage "$log")" "${execs:-?}" "$result")")
done

printf '%s\n' "${summary[@]}"
exit "$status"
