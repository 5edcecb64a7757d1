#!/usr/bin/env bash
# Times the report's confidence analysis (optimum, intervals, life bounds,
# design curve, plotted band, and the calibration of its thresholds by 200
# simulated series) against the fit it reports on.
#
#   bench/confidence_time.sh [BUILD_DIR] [RUNS]
#
# For the example data, the replicate series and the replicate series with
# runouts: the method-3 fit at itMax 150 (the demo's), then
# enfit-report on its result files with --svg: with the calibrated analysis
# (the default), with the chi-square one (--calibrate 0) and with
# --confidence none; each analysis takes the difference to the last. RUNS runs
# of each (default 5), medians of the wall-clock times, and the ratios: the
# whole calibrated report / fit, which must stay below 5, and analysis / fit,
# below 5 with the calibration and below 1 without. Also checks that two
# reports of one run are identical, text and JSON.
set -euo pipefail

build=${1:-build}
runs=${2:-5}
root=$(cd "$(dirname "$0")/.." && pwd)
fit="$root/$build/app/enfit"
report="$root/$build/report/enfit-report"
for binary in "$fit" "$report"; do
  [ -x "$binary" ] || { echo "confidence_time: $binary is missing; build first (make build BUILD=$build)"; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/enfit-confidence-XXXXXX")
trap 'rm -rf "$work"' EXIT

source "$root/bench/timing.sh"

echo "Confidence analysis against the method-3 fit at itMax 150, $runs runs each, $(nproc) cores"
failed=0
summary=""
for pair in "steel-synthetic 202000" "steel-replicates 200000" \
  "steel-replicates-runouts 200000"; do
  set -- $pair
  name=$1 modulus=$2
  dir="$work/$name"
  mkdir -p "$dir"
  cp "$root/examples/$name.dat" "$dir/"
  fitTimes="" withTimes="" plainTimes="" withoutTimes=""
  for ((r = 1; r <= runs; r++)); do
    rm -f "$dir"/*_itMax150.txt
    start=$(seconds)
    (cd "$dir" && printf '%s.dat\n%s\n150\n3\n' "$name" "$modulus" | "$fit" > /dev/null)
    fitTimes+="$(elapsed "$start" "$(seconds)" 4)"$'\n'
    args=("$name"_GA_itMax150.txt "$name"_DASA_itMax150.txt --data "$name.dat" --svg plot.svg)
    start=$(seconds)
    (cd "$dir" && "$report" "${args[@]}" --json out.json > run$r.txt && mv out.json run$r.json)
    withTimes+="$(elapsed "$start" "$(seconds)" 4)"$'\n'
    start=$(seconds)
    (cd "$dir" && "$report" "${args[@]}" --calibrate 0 > /dev/null)
    plainTimes+="$(elapsed "$start" "$(seconds)" 4)"$'\n'
    start=$(seconds)
    (cd "$dir" && "$report" "${args[@]}" --confidence none > /dev/null)
    withoutTimes+="$(elapsed "$start" "$(seconds)" 4)"$'\n'
    if [ "$r" -gt 1 ] && ! { cmp -s "$dir/run1.txt" "$dir/run$r.txt" && cmp -s "$dir/run1.json" "$dir/run$r.json"; }; then
      echo "  $name: run $r's report differs from run 1's"
      failed=1
    fi
  done
  fitMedian=$(printf '%s' "$fitTimes" | median)
  withMedian=$(printf '%s' "$withTimes" | median)
  withoutMedian=$(printf '%s' "$withoutTimes" | median)
  plainMedian=$(printf '%s' "$plainTimes" | median)
  analysis=$(awk -v a="$withMedian" -v b="$withoutMedian" 'BEGIN { printf "%.4f", a - b }')
  plain=$(awk -v a="$plainMedian" -v b="$withoutMedian" 'BEGIN { printf "%.4f", a - b }')
  ratio=$(awk -v a="$analysis" -v f="$fitMedian" 'BEGIN { printf "%.2f", a / f }')
  wholeRatio=$(awk -v a="$withMedian" -v f="$fitMedian" 'BEGIN { printf "%.2f", a / f }')
  plainRatio=$(awk -v a="$plain" -v f="$fitMedian" 'BEGIN { printf "%.2f", a / f }')
  summary+=$(printf '%-26s %9.3f s %9.3f s %9.3f s %9.3f s %9.3f s %7s %7s %7s' "$name" \
    "$fitMedian" "$withMedian" "$plainMedian" "$withoutMedian" "$analysis" "$wholeRatio" "$ratio" \
    "$plainRatio")$'\n'
  if awk -v w="$wholeRatio" -v r="$ratio" -v q="$plainRatio" \
    'BEGIN { exit !(w >= 5 || r >= 5 || q >= 1) }'; then failed=1; fi
done

printf '\n%-26s %11s %11s %11s %11s %11s %7s %7s %7s\n' "data" "fit" "report" "chi-square" \
  "no conf." "analysis" "report" "ratio" "chi-sq."
printf '%s' "$summary"
if [ "$failed" -ne 0 ]; then
  echo "confidence_time: the calibrated report or its analysis took five times the fit (or the chi-square one as long as the fit), or two reports differed"
  exit 1
fi
