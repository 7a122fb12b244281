#!/bin/sh
# Builds the benchmarks in a Release tree (build-rel/) and runs each once; every one
# prints its figures against its target. Run after tools/setup.sh has installed
# what the build needs.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-rel
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVUZUR_TESTS=OFF
cmake --build "$build"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
for bench in bench_startup bench_rowset bench_statistics bench_export bench_partners bench_journal bench_server bench_backup bench_changelog; do
  echo "== $bench"
  "$build/bench/$bench"
done
