#!/usr/bin/env bash
# Times whole runs of the plain binary and of the fast one side by side and
# checks that both wrote the same files.
#
#   bench/compare_runs.sh [BUILD_DIR] [RUNS] [ITMAX]
#
# The three data sets (the example data, the replicate series and the same
# series with runouts), method 3 (GA then DASA), ITMAX iterations (default 2000),
# RUNS runs of each binary (default 3), plain and fast alternating so that a
# change in the machine's load hits both alike. Prints every wall-clock time,
# the medians and their ratio, and fails when any result file or the console
# text differs between the two binaries.
set -euo pipefail

build=${1:-build}
runs=${2:-3}
itmax=${3:-2000}
root=$(cd "$(dirname "$0")/.." && pwd)
plain="$root/$build/app/enfit-plain"
fast="$root/$build/app/enfit"
for binary in "$plain" "$fast"; do
  [ -x "$binary" ] || { echo "compare_runs: $binary is missing; build first (make build BUILD=$build)"; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/enfit-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

source "$root/bench/timing.sh"

# One run in a fresh folder; prints the wall-clock seconds.
run_once() {
  local binary=$1 data=$2 modulus=$3 dir=$4
  rm -rf "$dir" && mkdir -p "$dir"
  cp "$root/examples/$data" "$dir/"
  local start
  start=$(seconds)
  (cd "$dir" && printf '%s\n%s\n%s\n3\n' "$data" "$modulus" "$itmax" | "$binary" > console.txt)
  elapsed "$start" "$(seconds)"
}

echo "Method 3, itMax $itmax, $runs runs of each binary, $(nproc) cores"
failed=0
summary=""
for pair in "steel-synthetic.dat 202000" "steel-replicates.dat 200000" \
  "steel-replicates-runouts.dat 200000"; do
  set -- $pair
  data=$1 modulus=$2
  plainTimes="" fastTimes=""
  for ((r = 1; r <= runs; r++)); do
    t=$(run_once "$plain" "$data" "$modulus" "$work/plain")
    plainTimes+="$t"$'\n'
    echo "  $data run $r: plain $t s"
    t=$(run_once "$fast" "$data" "$modulus" "$work/fast")
    fastTimes+="$t"$'\n'
    echo "  $data run $r: fast  $t s"
    if diff -r -q "$work/plain" "$work/fast" > /dev/null; then
      same="identical"
    else
      same="DIFFERENT"
      failed=1
      diff -r -q "$work/plain" "$work/fast" || true
    fi
  done
  plainMedian=$(printf '%s' "$plainTimes" | median)
  fastMedian=$(printf '%s' "$fastTimes" | median)
  ratio=$(awk -v p="$plainMedian" -v f="$fastMedian" 'BEGIN { printf "%.1f", p / f }')
  summary+=$(printf '%-28s %10.2f s %10.2f s %7sx   %s' "$data" "$plainMedian" "$fastMedian" "$ratio" "$same")$'\n'
done

printf '\n%-28s %12s %12s %8s   %s\n' "data" "plain median" "fast median" "ratio" "files"
printf '%s' "$summary"
if [ "$failed" -ne 0 ]; then
  echo "compare_runs: the fast binary wrote different files"
  exit 1
fi
