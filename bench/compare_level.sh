#!/usr/bin/env bash
# Level and power of the comparison of series: DRAWS pairs of series drawn
# from one curve (every rejection is a false alarm: the rate should be near
# 5 %) and DRAWS pairs from curves whose lives differ by a factor of two
# (the rate is the power), with fixed seeds, so the same figures on every run;
# each with the chi-square p-values and calibrated by CALIBRATE simulated
# sets per hypothesis (0: the chi-square figures only).
#
#   bench/compare_level.sh BUILD [DRAWS] [CALIBRATE]
set -euo pipefail
build=$(cd "$1" && pwd)
draws=${2:-200}
calibrate=${3:-400}
"$build/bench/compare_level" "$draws" 1 1 "$calibrate" &
"$build/bench/compare_level" "$draws" 2 1000001 "$calibrate" >"$build/compare_level_power.txt"
wait
cat "$build/compare_level_power.txt"
