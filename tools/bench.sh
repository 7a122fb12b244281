#!/bin/sh
# Builds the benchmarks in a Release tree (build-rel/) and runs each at 100,000 and
# 1,000,000 rows; every one prints its figures against its target and the floor it
# is measured against. Run after tools/setup.sh has installed what the build needs.
#   tools/bench.sh [rows...]     (default: 100000 1000000; or VUZUR_BENCH_SIZES)
#   VUZUR_BENCH="bench_rowset bench_export" tools/bench.sh 100000
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-rel
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVUZUR_TESTS=OFF
cmake --build "$build"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
if [ $# -gt 0 ]; then sizes="$*"; else sizes=${VUZUR_BENCH_SIZES:-"100000 1000000"}; fi
# These take the book's size; the others make books of their own fixed sizes.
sized="bench_rowset bench_statistics bench_export bench_yearreport bench_pdf bench_exit bench_import bench_statementstore bench_bigbooks"
benches=${VUZUR_BENCH:-"bench_startup bench_rowset bench_statistics bench_export bench_partners bench_journal bench_server bench_backup bench_changelog bench_monthclose bench_completer bench_yearreport bench_accounts bench_pdf bench_exit bench_import bench_reconcile bench_statementstore bench_bigbooks"}
for bench in $benches; do
  case " $sized " in
    *" $bench "*) ;;
    *)
      echo "== $bench"
      "$build/bench/$bench"
      continue
      ;;
  esac
  for rows in $sizes; do
    echo "== $bench $rows"
    VUZUR_BENCH_ROWS=$rows "$build/bench/$bench"
  done
done
