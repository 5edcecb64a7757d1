# Timing helpers shared by the benchmark scripts; sourced, not run.

# Median of the numbers on standard input, one per line.
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# Wall-clock time in seconds, with nanoseconds.
seconds() { date +%s.%N; }
# Seconds from START to END, with DIGITS decimals (default 3).
elapsed() { awk -v s="$1" -v e="$2" -v d="${3:-3}" 'BEGIN { printf "%.*f\n", d, e - s }'; }
