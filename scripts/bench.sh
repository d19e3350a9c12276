#!/usr/bin/env bash
# Builds the benchmarks (Release) and runs them all, or those named: scripts/bench.sh bench_audrin
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_TESTS=OFF -DVELMORA_BENCH=ON >/dev/null
cmake --build build-bench
cd build-bench/bench
if [ $# -gt 0 ]; then
  names=("$@")
else
  names=($(find . -maxdepth 1 -type f -executable -name 'bench_*' -printf '%f\n' | sort))
fi
for name in "${names[@]}"; do
  echo "== $name"
  "./$name" --benchmark_min_time=0.5
done
