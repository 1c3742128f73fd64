#!/usr/bin/env bash
# Wall time of benchmarks on the program's threads (MT: QARN_THREADS unset, so the pool uses the
# hardware's threads while they help) against one thread (QARN_THREADS=1, 1T), the two
# interleaved round by round so that a changing load falls on both alike. Prints each round with
# the load average, then per benchmark the medians and MT/1T (below 1: the threads help).
# Usage: bench/threadratio.sh BENCH_BINARY FILTER [ROUNDS]
#   e.g. bench/threadratio.sh build/bench/diversity_bench 'BM_diversitybootstrap/200/' 5
# Load the machine meanwhile to see what the threads do on a busy one, e.g. `stress -c 15`.
set -euo pipefail
bin=$1 filter=$2 rounds=${3:-5}
declare -A mt one
times() { # threads (0: the program's default) -> "name ms" lines (real time)
  if [ "$1" = 0 ]; then unset QARN_THREADS; else export QARN_THREADS=$1; fi
  "$bin" --benchmark_filter="$filter" --benchmark_format=csv 2>/dev/null |
    awk -F, 'NR > 1 && $1 ~ /BM_/ { n = $1; gsub(/"/, "", n); t = $3; u = $5; gsub(/"/, "", u)
      if (u == "ns") t /= 1e6; else if (u == "us") t /= 1e3; else if (u == "s") t *= 1e3; print n, t }'
}
for ((r = 1; r <= rounds; r++)); do
  # Which goes first alternates, so neither always meets the other's leftovers.
  if ((r % 2)); then order="0 1"; else order="1 0"; fi
  for t in $order; do
    while read -r name ms; do
      if [ "$t" = 1 ]; then one[$name]+="$ms "; else mt[$name]+="$ms "; fi
    done < <(times "$t")
  done
  echo "round $r done, load $(cut -d' ' -f1-3 /proc/loadavg)"
done
median() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
printf '%-44s %10s %10s %7s\n' benchmark 1T_ms MT_ms MT/1T
for name in $(printf '%s\n' "${!one[@]}" | sort); do
  o=$(echo "${one[$name]}" | median)
  m=$(echo "${mt[$name]}" | median)
  printf '%-44s %10.2f %10.2f %7.3f   1T: %s| MT: %s\n' "$name" "$o" "$m" "$(echo "$m / $o" | bc -l)" "${one[$name]}" "${mt[$name]}"
done
echo "load $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) processors"
