#!/usr/bin/env bash
# Non-metric scaling of 500 rows beside vegan::monoMDS on the same Bray-Curtis matrix
# (bench/mds_bench.cpp, bench/peers/mds_peer.R), interleaved round by round (default 5 rounds),
# medians in ms and their ratios to one monoMDS run:
#   one start, one thread      mds_bench BM_nmdsrun/500 with QARN_THREADS=1
#   the 11 starts on the pool  mds_bench BM_nmdscompute/500
#   the same on one thread     mds_bench BM_nmdscompute/500 with QARN_THREADS=1 (what the pool
#                              gives on a machine that other work keeps busy)
#   one monoMDS run            Rscript mds_peer.R monomds (one thread)
# Usage: bench/peers/mds_interleaved.sh [build directory] [rounds]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build-bench}
rounds=${2:-5}
bench=$build/bench/mds_bench
export OPENBLAS_NUM_THREADS=1 OMP_NUM_THREADS=1
ourtime() { # filter -> ms (real time)
  "$bench" --benchmark_filter="$1" --benchmark_format=csv 2>/dev/null |
    awk -F, 'NR > 1 && $1 ~ /BM_/ { t = $3; u = $5; gsub(/"/, "", u); if (u == "ns") t /= 1e6; else if (u == "us") t /= 1e3; else if (u == "s") t *= 1e3; print t; exit }'
}
one="" eleven="" eleven1="" peer=""
for ((r = 1; r <= rounds; r++)); do
  one+="$(QARN_THREADS=1 ourtime 'BM_nmdsrun/500$') "
  eleven+="$(ourtime 'BM_nmdscompute/500') "
  eleven1+="$(QARN_THREADS=1 ourtime 'BM_nmdscompute/500') "
  peer+="$(Rscript "$here/mds_peer.R" monomds | awk '{ print $2 }') "
done
median() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
p=$(echo "$peer" | median)
printf '%-22s %10s %8s   %s\n' work median_ms ratio rounds
for w in one eleven eleven1 peer; do
  m=$(echo "${!w}" | median)
  printf '%-22s %10.1f %8.2f   %s\n' "$w" "$m" "$(echo "$m / $p" | bc -l)" "${!w}"
done
uptime
